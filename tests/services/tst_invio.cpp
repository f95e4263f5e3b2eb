/*
 * Tests the database upload against a local test site. Each test gets a fresh program folder
 * configured for the site, with the installation id "ufficio-a", a test archive and an FTP account
 * that is published and read back. The test then starts the upload through the window or the
 * service call, while a scripted interface answers the expected messages in order. The checks look
 * at what reached the site's upload folder, by decrypting the zip with the database password, and
 * at what stays in the folder's Aggiorna directory with its permission bits. A child process
 * killed in the middle of zipping checks that an interrupted compression leaves no plain copy
 * behind. The site lives for the whole test case, while the folder is replaced before each test.
 */
#include "sitoprova.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/copiaarchivio.h"
#include "core/database.h"
#include "core/sql.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "platform/archivio_zip.h"
#include "services/inviodb.h"
#include "services/servizi.h"
#include "services/sito.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QFile>
#include <QProgressBar>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <zip.h>

using testing::ScriptedUi;

namespace {

// The content of the entry `name` of the zip `path`, decrypted with `password` when it is not
// empty; nothing when it cannot be read so (a wrong or missing password among the causes). The
// program never reads back what it uploads: the site does, as this does.
std::optional<QByteArray> voceZip(const QString &path, const char *name, const QByteArray &password)
{
    // With a null error pointer, a zip that cannot be opened simply gives nothing.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!zip)
        return std::nullopt;
    std::optional<QByteArray> letta;
    // An empty password opens the entry as stored, any other one asks for decryption. A wrong
    // password may fail here or on a later read, and both cases leave the result empty.
    zip_file_t *voce = password.isEmpty() ? zip_fopen(zip, name, 0)
                                          : zip_fopen_encrypted(zip, name, 0, password.constData());
    if (voce) {
        QByteArray dati;
        char buffer[65536];
        zip_int64_t n = 0;
        // zip_fread gives the bytes read, 0 at the end and -1 on error. Only a loop that ends on 0
        // yields data, so a read failing midway returns nothing rather than a partial entry.
        while ((n = zip_fread(voce, buffer, sizeof buffer)) > 0)
            dati.append(buffer, n);
        if (n == 0)
            letta = dati;
        zip_fclose(voce);
    }
    // The archive was opened read-only, so it is discarded rather than closed with writing.
    zip_discard(zip);
    return letta;
}

// The permission bits of a file; -1 when there is none.
int permessi(const QString &path)
{
    struct stat info;
    // The mask keeps the permission bits together with setuid, setgid and sticky, so a result
    // compares directly with 0600. -1 tells a missing file apart from one whose bits are all 0.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Zips ZIP from COPY and is killed in the middle, as a program killed while zipping.
int zipUcciso(const QStringList &paths)
{
    // The progress callback raises SIGKILL on its first call, so the process dies once zipping has
    // started and before it ends, with no cleanup run.
    platform::zipOneFile(
        paths.value(0), paths.value(1), "CopiaDB770.mdb", "test-password",
        [](int) { ::raise(SIGKILL); }, true);
    // Reached only if the callback is never called; the test expects the child to give -1 instead.
    return 0;
}

} // namespace

// Each test runs against the one site, kept for the whole case, and a program folder rebuilt in
// init and dropped in cleanup.
class tst_invio : public QObject
{
    Q_OBJECT

    std::unique_ptr<SitoDiProva> m_sito;
    std::unique_ptr<testing::ProgramFolder> m_folder;

    // This installation's copy on the site.
    QString remoto() const
    {
        // The name carries the installation id that init sets, so it is this folder's copy only.
        return m_sito->fileFtp("UPLOAD/BackupDB77017/CopiaDB770-ufficio-a.zip");
    }

    // The number of declarations in the archive that an uploaded copy holds.
    qint64 dichiarazioniNellaCopia(const QString &zip)
    {
        // When the entry cannot be decrypted an empty file is written, and the count falls back to
        // -1 when contaRighe gives no value for the table.
        const QString estratto = m_folder->file("estratto.mdb");
        QFile::remove(estratto);
        QFile out(estratto);
        if (!out.open(QIODevice::WriteOnly))
            return -1;
        out.write(voceZip(zip, "CopiaDB770.mdb", "test-password").value_or(QByteArray()));
        out.close();
        return core::contaRighe(estratto, {"770Testa"}).value("770Testa", -1);
    }

    // Publishes the password for the site's account, then reads the FTP data again so the next
    // upload logs in with it.
    void account(const QByteArray &password)
    {
        m_sito->pubblicaAccount(SitoDiProva::kUtente, password);
        services::leggiDatiFTP();
    }

private slots:
    void initTestCase()
    {
        m_sito = std::make_unique<SitoDiProva>();
        QVERIFY(m_sito->running());
        // The remote upload directory has to exist before anything is sent there.
        QDir().mkpath(m_sito->fileFtp("UPLOAD/BackupDB77017"));
    }

    void cleanupTestCase() { m_sito.reset(); }

    void init()
    {
        // Emptied and recreated so that every test starts with no copies on the site.
        QDir(m_sito->fileFtp("UPLOAD/BackupDB77017")).removeRecursively();
        QDir().mkpath(m_sito->fileFtp("UPLOAD/BackupDB77017"));
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_sito->configura(*m_folder);
        // Set before open, this id decides the remote name that remoto() expects.
        m_folder->setSetting("installazione/id", "ufficio-a");
        m_folder->open();
        testing::creaArchivioDiProva();
        account(SitoDiProva::kPassword);
    }

    void cleanup() { m_folder.reset(); }

    void uploadedCopyDecryptsToAnIntactDatabase()
    {
        ScriptedUi ui;
        ui.expectMessage("File inviato correttamente");
        ui.expectMessage("Operazione di invio database completata");
        services::InvioDB window;
        window.show();
        // The window runs the whole upload and reports its outcome.
        QVERIFY(window.inviadatabase() == services::EsitoInvio::Inviato);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.at(0).style, 64);
        QCOMPARE(ui.messages.at(1).style, 64);
        QVERIFY(!services::invioDBInCorso());
        // Each log line must end with its step, in this order. Whatever comes before the step on
        // the line is not compared.
        const QStringList log = window.log().split('\n', Qt::SkipEmptyParts);
        const QStringList steps{" - Inizio copia database in uso",
                                " - Inizio compressione database in uso",
                                " - Inizio cancellazione database copiato",
                                " - Inizio invio database zippato al sito", " - Attendere..."};
        QCOMPARE(log.size(), steps.size());
        for (int i = 0; i < steps.size(); ++i)
            QVERIFY2(log.at(i).endsWith(steps.at(i)), qPrintable(log.at(i)));
        // After the upload the zip stays and the plain copy is gone.
        QVERIFY(QFile::exists(m_folder->file("Aggiorna/CopiaDB770.zip")));
        QVERIFY(!QFile::exists(m_folder->file("Aggiorna/CopiaDB770.mdb")));

        // What reached the site opens only with the database password, and is the archive.
        QVERIFY(QFile::exists(remoto()));
        // A wrong password and no password must both fail to read the entry.
        QVERIFY(!voceZip(remoto(), "CopiaDB770.mdb", "altra-password"));
        QVERIFY(!voceZip(remoto(), "CopiaDB770.mdb", {}));
        const QByteArray copia = voceZip(remoto(), "CopiaDB770.mdb", "test-password").value();
        const QString estratto = m_folder->file("estratto.mdb");
        QFile out(estratto);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(copia);
        out.close();
        QCOMPARE(core::controllaIntegrita(estratto), QStringLiteral("ok"));
        const QStringList tables{"770Testa", "770STerario", "770SX", "TelematicoTestata"};
        // Row counts of the main tables must match the live archive, so the copy is complete.
        QCOMPARE(core::contaRighe(estratto, tables),
                 core::contaRighe(m_folder->databasePath(), tables));
    }

    void everyInstallationUploadsItsOwnCopy()
    {
        // Declarations in this office's archive, which the uploaded copy must later match.
        const qint64 nostre =
            core::scalar(m_folder->archivio(), "SELECT COUNT(*) FROM [770Testa]").toLongLong();
        QVERIFY(nostre > 0);
        ScriptedUi ui;
        ui.expectMessage("File inviato correttamente");
        ui.expectMessage("Operazione di invio database completata");
        QVERIFY(services::inviadatabase());

        // Another office, whose folder was laid out before installations had an identifier,
        // with an archive of its own.
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_sito->configura(*m_folder);
        m_folder->open();
        const QString impostazioni = m_folder->file("impostazioni.ini");
        // The settings start as owner read/write, and they must still be 0600 after the program
        // writes the new id into them.
        QVERIFY(QFile::setPermissions(impostazioni, QFile::ReadOwner | QFile::WriteOwner));
        // Two uploads from the same office: the first creates the id and the second must reuse it,
        // replacing the same remote file.
        for (int volta = 0; volta < 2; ++volta) {
            ui.expectMessage("File inviato correttamente");
            ui.expectMessage("Operazione di invio database completata");
            QVERIFY(services::inviadatabase());
        }
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        const QString id =
            QSettings(impostazioni, QSettings::IniFormat).value("installazione/id").toString();
        // The generated id must pass nomeSicuro and differ from the first office's.
        QVERIFY(services::nomeSicuro(id));
        QVERIFY(id != "ufficio-a");
        QCOMPARE(permessi(impostazioni), 0600); // the settings hold the database password

        // One file per office; the second upload of the same office replaced its own.
        const QDir cartella(m_sito->fileFtp("UPLOAD/BackupDB77017"));
        QStringList copie = cartella.entryList(QDir::Files, QDir::Name);
        // Both offices' files, sorted as entryList sorts by name.
        QStringList attese{"CopiaDB770-ufficio-a.zip", "CopiaDB770-" + id + ".zip"};
        attese.sort();
        QCOMPARE(copie, attese);
        QCOMPARE(dichiarazioniNellaCopia(remoto()), nostre);
        // The second archive was opened without test data, so 0 declarations proves the two copies
        // were not mixed.
        QCOMPARE(dichiarazioniNellaCopia(cartella.filePath("CopiaDB770-" + id + ".zip")), 0);
    }

    void theCopiesAreTheOwnersOnlyAndThePlainOneNeverStays()
    {
        // What the folder holds at each turn that the upload gives the interface.
        services::InvioDB window;
        window.show();
        const QString copia = m_folder->file("Aggiorna/CopiaDB770.mdb");
        // -2 stays only if no sample was taken before the zipping.
        int copiaPrimaDelloZip = -2;
        QList<int> copiaDuranteLoZip;
        QTimer osserva;
        // A zero interval fires whenever the event loop is free, so the folder is sampled at each
        // turn the upload yields.
        osserva.setInterval(0);
        connect(&osserva, &QTimer::timeout, this, [&] {
            const QString log = window.log();
            // Only the compression phase is sampled. The visible "indica" progress bar separates
            // the time during zipping from the time just before it.
            if (log.contains("Inizio compressione") && !log.contains("Inizio cancellazione")) {
                if (window.findChild<QProgressBar *>("indica")->isVisible())
                    copiaDuranteLoZip << permessi(copia);
                else
                    copiaPrimaDelloZip = permessi(copia);
            }
        });
        osserva.start();
        ScriptedUi ui;
        ui.expectMessage("File inviato correttamente");
        ui.expectMessage("Operazione di invio database completata");
        QVERIFY(window.inviadatabase() == services::EsitoInvio::Inviato);
        osserva.stop();
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // Before zipping the plain copy exists with owner-only bits, and at every sample during
        // zipping it is already absent.
        QCOMPARE(copiaPrimaDelloZip, 0600);
        QVERIFY(!copiaDuranteLoZip.isEmpty());
        QCOMPARE(copiaDuranteLoZip, QList<int>(copiaDuranteLoZip.size(), -1));
        QCOMPARE(permessi(m_folder->file("Aggiorna/CopiaDB770.zip")), 0600);
        QCOMPARE(permessi(copia), -1);

        // A program killed while zipping leaves no plain copy either.
        core::copiaDatabase(m_folder->databasePath(), copia);
        const QString zip = m_folder->file("Aggiorna/CopiaDB770.zip");
        // The child dies by SIGKILL inside zipOneFile, and wait() is expected to give -1 for it.
        QCOMPARE(testing::Child("zipUcciso", {zip, copia}).wait(), -1);
        QCOMPARE(permessi(copia), -1);
        // Whatever the killed zipping left in Aggiorna must be owner-only.
        for (const QString &name : QDir(m_folder->file("Aggiorna")).entryList(QDir::Files))
            QCOMPARE(permessi(m_folder->file("Aggiorna/" + name)), 0600);

        // What the killed zipping left is gone after the next upload; only the archive stays.
        QVERIFY(!QDir(m_folder->file("Aggiorna")).entryList({"CopiaDB770.zip.*"}).isEmpty());
        ui.expectMessage("File inviato correttamente");
        ui.expectMessage("Operazione di invio database completata");
        QVERIFY(window.inviadatabase() == services::EsitoInvio::Inviato);
        // After a complete upload only the finished zip remains.
        QCOMPARE(QDir(m_folder->file("Aggiorna")).entryList(QDir::Files),
                 QStringList({"CopiaDB770.zip"}));
    }

    void refusedLoginSaysOnlyThatItFailed()
    {
        // The site now holds a password other than the one the program will use, so the login is
        // refused.
        account("sbagliata");
        ScriptedUi ui;
        ui.expectMessage("Non riesco a collegarmi al sito per il trasferimento dati!");
        QVERIFY(!services::inviadatabase());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // One error message with no further detail.
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages.last().style, 16);
        QVERIFY(!services::invioDBInCorso());
        QVERIFY(!QFile::exists(remoto()));
        // A refused login leaves no plain copy in the folder.
        QVERIFY(!QFile::exists(m_folder->file("Aggiorna/CopiaDB770.mdb")));
    }

    void nothingLeavesUnencrypted()
    {
        // With no database password the copy could not be encrypted, so the upload is refused.
        m_folder->setSetting("database/password", QString());
        ScriptedUi ui;
        ui.expectMessage("la copia non può essere cifrata");
        QVERIFY(!services::inviadatabase());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QVERIFY(!QFile::exists(remoto()));
        QVERIFY(!QFile::exists(m_folder->file("Aggiorna/CopiaDB770.mdb")));
    }

    // A folder without a site says so, and makes no copy to send nowhere.
    void withoutASiteSaysThereIsNone()
    {
        // An empty FTP address means there is no site to send to.
        m_folder->setSetting("sito/ftp", QString());
        ScriptedUi ui;
        ui.expectMessage("Nessun sito per il trasferimento dati");
        QVERIFY(!services::inviadatabase());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(!services::invioDBInCorso());
        // No zip is made when it has nowhere to go.
        QVERIFY(!QFile::exists(m_folder->file("Aggiorna/CopiaDB770.zip")));
    }

    // A site in clear gives no account, as the start's notice says: no upload is tried.
    void withoutTheAccountSaysSoAndSendsNothing()
    {
        // With the site's web address in clear, the account is not downloaded. nuovoAvvio resets
        // the start state, and leggiDatiFTP then finds no account.
        m_folder->setSetting("sito/web", m_sito->webInChiaro());
        services::nuovoAvvio();
        services::leggiDatiFTP();
        // The FTP connection count is kept so the test can check that the refusal opens no
        // connection.
        const int connessioni = m_sito->connessioniFtp();
        ScriptedUi ui;
        ui.expectMessage("Invio del database non possibile: l'account per i trasferimenti non è "
                         "stato scaricato dal sito " +
                         m_sito->webInChiaro() + " all'avvio del programma.");
        QVERIFY(!services::inviadatabase());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(m_sito->connessioniFtp(), connessioni);
        QVERIFY(!QFile::exists(m_folder->file("Aggiorna/CopiaDB770.zip")));
    }

    void reminderStoresTheDateOfASuccessfulUpload()
    {
        ScriptedUi ui;
        // Answering vbYes to the reminder starts the upload, and after it succeeds the given date
        // string must be stored in MyParametri.
        ui.expectMessage("Non hai mai inviato il db sul nostro sito.\r\nVuoi inviare il db adesso?",
                         platform::vbYes);
        ui.expectMessage("File inviato correttamente");
        ui.expectMessage("Operazione di invio database completata");
        services::avvisoInvioDB(m_folder->archivio(), 0, "12/12/2026");
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(core::scalar(m_folder->archivio(),
                              "SELECT [DataInvioDB] FROM [MyParametri] WHERE [mykey] = 1")
                     .toString(),
                 QStringLiteral("12/12/2026"));
        QVERIFY(QFile::exists(remoto()));
    }
};

// Registers zipUcciso as the child entry point that testing::Child starts by name.
TELVARO_CHILD(zipUcciso, zipUcciso)
TELVARO_TEST(tst_invio)
#include "tst_invio.moc"
