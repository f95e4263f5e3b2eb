#include "sitoprova.h"

#include "lib/programfolder.h"
#include "platform/archivio_zip.h"
#include "services/frmdownload.h"
#include "services/servizi.h"
#include "services/sito.h"
#include "support/firmaprova.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

using testing::ScriptedUi;

namespace {

QByteArray contenuto(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void scrivi(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

const char *const kNome = "Agg_170601"; // an update of 1 June 2017

// Only a build with TELVARO_TEST_HOOKS takes the tests' own key from the settings; any other
// refuses what the tests sign, as it must, so what follows an accepted package cannot be seen.
const char *const kSenzaChiaveDiProva =
    "this build checks packages against the built-in key only (TELVARO_TEST_HOOKS is off)";

} // namespace

class tst_aggiornamento : public QObject
{
    Q_OBJECT

    std::unique_ptr<SitoDiProva> m_sito;
    std::unique_ptr<testing::ProgramFolder> m_folder;
    QByteArray m_public;
    QByteArray m_secret;

    QString remoto(const QString &suffix = ".zip") const
    {
        return m_sito->fileFtp(QStringLiteral("Download/770/7702017/") + kNome + suffix);
    }

    // A package of one file, `entry`, holding `data`; signed with `secret` unless it is empty,
    // under the name of `path` unless `signedAs` names another.
    void pacchetto(const QString &path, const QString &entry, const QByteArray &data,
                   const QByteArray &secret, const QString &signedAs = {})
    {
        const QString source = m_folder->file("contenuto.tmp");
        scrivi(source, data);
        QDir().mkpath(QFileInfo(path).path());
        platform::zipOneFile(path, source, entry, {});
        QFile::remove(path + ".sig");
        const QString name = signedAs.isEmpty() ? QFileInfo(path).completeBaseName() : signedAs;
        if (!secret.isEmpty())
            QVERIFY(testing::firmaFile(path, path + ".sig", secret, name.toLatin1() + "\n"));
    }

    // One byte more after the signature was made.
    static void altera(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("!");
    }

    void offerta(const QByteArray &nameLine) { scrivi(m_folder->file("Aggiorna17.txt"), nameLine); }

    QString domanda(const QString &date) const
    {
        return "E' disponibile in Internet un aggiornamento del programma\r\n770 Semplificato/2017  "
               "del "
               + date + "\r\n(Attualmente possiedi la versione del 22/05/2017)\r\nVuoi procedere "
                        "allo scarico?";
    }

private slots:
    void initTestCase()
    {
        testing::creaChiavi(m_public, m_secret);
        m_sito = std::make_unique<SitoDiProva>();
        QVERIFY(m_sito->running());
        m_sito->pubblicaAccount(SitoDiProva::kUtente, SitoDiProva::kPassword);
    }

    void cleanupTestCase() { m_sito.reset(); }

    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_sito->configura(*m_folder);
        m_folder->setSetting("aggiornamento/chiavePubblica", QString::fromLatin1(m_public.toHex()));
        m_folder->open();
        services::leggiDatiFTP();
        QFile::remove(m_sito->fileWeb("Download/770/Aggiorna17.txt"));
    }

    void cleanup() { m_folder.reset(); }

    // True when the program checks packages against the key the tests sign with.
    bool chiaveDiProva() const { return services::chiavePubblicaAggiornamenti() == m_public; }

    void datesOfUpdateNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("date");
        QTest::newRow("free prefix, then yymmdd") << "Agg_170601" << QDate(2017, 6, 1);
        QTest::newRow("longer name") << "7700170522-bis" << QDate(2017, 5, 22);
        QTest::newRow("month 13") << "Agg_171301" << QDate();
        QTest::newRow("too short") << "Agg_17060" << QDate();
        QTest::newRow("path separator") << "../_170601" << QDate();
        QTest::newRow("trailing blank") << "Agg_170601 " << QDate();
        QTest::newRow("dot") << "Agg_170601.x" << QDate();
    }
    void datesOfUpdateNames()
    {
        QFETCH(QString, name);
        QFETCH(QDate, date);
        QCOMPARE(services::dataAggiornamento(name).value_or(QDate()), date);
    }

    void offerOfTheUpdate_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("error");
        QTest::newRow("same date as the program") << QByteArray("Agg_170522,altro\r\n") << false
                                                  << false;
        QTest::newRow("earlier date") << QByteArray("Agg_170101\r\n") << false << false;
        QTest::newRow("later date, answered No") << QByteArray("Agg_170601,x\r\n") << true << false;
        QTest::newRow("name that is not a date") << QByteArray("Aggiornamento\r\n") << false << true;
        QTest::newRow("name with a path") << QByteArray("../../170601\r\n") << false << true;
    }
    void offerOfTheUpdate()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, asked);
        QFETCH(bool, error);
        offerta(file);
        ScriptedUi ui;
        if (asked)
            ui.expectMessage(domanda("01/06/2017"), platform::vbNo);
        QCOMPARE(services::AggiornaDaWeb(m_folder->archivio()), error);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        if (asked)
            QCOMPARE(ui.messages.last().style, 36);
        // Read once: only the error road leaves the file for another look.
        QCOMPARE(QFile::exists(m_folder->file("Aggiorna17.txt")), error);
        QVERIFY(!QFile::exists(services::fileDatiunzip()));
        // A later load of the main window finds nothing to offer.
        if (!error)
            QVERIFY(!services::AggiornaDaWeb(m_folder->archivio()));
    }

    void statusOfTheStartUpFetch()
    {
        ScriptedUi ui;
        services::scaricaAggiorna(m_folder->archivio());
        QCOMPARE(contenuto(m_folder->file("SITOGET.TXT")).trimmed(), QByteArray("2"));
        QCOMPARE(contenuto(m_folder->file("Sito.txt")).trimmed(), QByteArray("\\770\\Aggiorna17.txt"));
        m_sito->pubblica(m_sito->fileWeb("Download/770/Aggiorna17.txt"), "Agg_170301,\r\n");
        services::scaricaAggiorna(m_folder->archivio());
        QCOMPARE(contenuto(m_folder->file("SITOGET.TXT")).trimmed(), QByteArray("3"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void signedUpdateGoesToTheUnpacker()
    {
        if (!chiaveDiProva())
            QSKIP(kSenzaChiaveDiProva);
        pacchetto(remoto(), "LEGGIMI.txt", "nuova versione", m_secret);
        const QString unpacker = m_folder->file("Gonfia770RAR");
        scrivi(unpacker, "#!/bin/sh\n");
        offerta(QByteArray(kNome) + "\r\n");
        ScriptedUi ui;
        ui.expectMessage(domanda("01/06/2017"), platform::vbYes);
        ui.expectMessage("File received!");
        services::AggiornaDaWeb(m_folder->archivio());
        QVERIFY(platform::programEnding());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        const QString archivio = m_folder->file(QStringLiteral("Aggiorna/") + kNome + ".zip");
        QCOMPARE(contenuto(archivio), contenuto(remoto()));
        QCOMPARE(contenuto(services::fileDatiunzip()), (archivio + "\ntelvaro770\n").toUtf8());
        QCOMPARE(ui.startedPrograms, QStringList{unpacker + " " + m_folder->path()});
    }

    void missingUnpackerIsSaidAndTheProgramEnds()
    {
        if (!chiaveDiProva())
            QSKIP(kSenzaChiaveDiProva);
        pacchetto(remoto(), "LEGGIMI.txt", "nuova versione", m_secret);
        offerta(QByteArray(kNome) + "\r\n");
        ScriptedUi ui;
        ui.expectMessage(domanda("01/06/2017"), platform::vbYes);
        ui.expectMessage("File received!");
        ui.expectMessage("Impossibile trovare il file " + m_folder->file("Gonfia770RAR")
                         + "!!!\r\nAggiornamento non possibile!");
        services::AggiornaDaWeb(m_folder->archivio());
        QVERIFY(platform::programEnding());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.last().style, 16);
    }

    void packageWithoutAValidSignatureIsRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("name"); // the package's name on the site
        QTest::addColumn<QString>("date"); // the date it is offered with
        QTest::newRow("no signature") << "unsigned" << kNome << "01/06/2017";
        QTest::newRow("signed with another key") << "other key" << kNome << "01/06/2017";
        QTest::newRow("altered after signing") << "tampered" << kNome << "01/06/2017";
        QTest::newRow("signed without its name") << "no name" << kNome << "01/06/2017";
        // A package of 1 June, genuinely signed, that the site names "Agg_171231": offered as
        // the update of 31 December, then refused once downloaded.
        QTest::newRow("signed under an older name") << "replayed"
                                                    << "Agg_171231"
                                                    << "31/12/2017";
    }
    void packageWithoutAValidSignatureIsRefused()
    {
        QFETCH(QString, fault);
        QFETCH(QString, name);
        QFETCH(QString, date);
        if (fault == "replayed" && !chiaveDiProva())
            QSKIP(kSenzaChiaveDiProva);
        QByteArray otherPublic, otherSecret;
        testing::creaChiavi(otherPublic, otherSecret);
        const QString package = m_sito->fileFtp("Download/770/7702017/" + name + ".zip");
        pacchetto(package, "LEGGIMI.txt", "nuova versione",
                  fault == "unsigned"    ? QByteArray()
                  : fault == "other key" ? otherSecret
                                         : m_secret,
                  fault == "replayed" ? kNome : QString());
        if (fault == "tampered")
            altera(package);
        if (fault == "no name") // the package's bytes alone, as packages were once signed
            QVERIFY(testing::firmaFile(package, package + ".sig", m_secret, {}));
        scrivi(m_folder->file("Gonfia770RAR"), "#!/bin/sh\n");
        offerta(name.toLatin1() + "\r\n");
        ScriptedUi ui;
        ui.expectMessage(domanda(date), platform::vbYes);
        ui.expectMessage("File received!");
        ui.expectMessage("Il pacchetto di aggiornamento scaricato (" + name +
                         ".zip) non porta una firma valida per questo nome e questa versione: "
                         "aggiornamento rifiutato!");
        QVERIFY(!services::AggiornaDaWeb(m_folder->archivio()));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.last().style, 16);
        QVERIFY(!platform::programEnding());
        QVERIFY(ui.startedPrograms.isEmpty());
        QVERIFY(!QFile::exists(services::fileDatiunzip()));
        QVERIFY(!QFile::exists(m_folder->file("Aggiorna/" + name + ".zip")));
    }

    void failedDownloadLetsTheProgramGoOn()
    {
        offerta(QByteArray("Agg_170701") + "\r\n"); // no such package on the site
        ScriptedUi ui;
        ui.expectMessage(domanda("01/07/2017"), platform::vbYes);
        ui.expectMessage("12003 - Error in FtpGetFile");
        ui.expectMessage(services::testoErroreInternet(12003));
        ui.expectMessage("remoteFile = Download/770/7702017/Agg_170701.zip");
        ui.expectMessage("localFile = ");
        ui.expectMessage("Non riesco a scaricare in automatico dal sito\r\nDevi utilizzare la "
                         "normale procedura di aggiornamento");
        QVERIFY(!services::AggiornaDaWeb(m_folder->archivio()));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void unpacker_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // on standard error
        QTest::newRow("signed package") << "" << 0 << "";
        QTest::newRow("altered package") << "tampered" << 3 << "no valid signature";
        QTest::newRow("signed under an older name") << "replayed" << 3 << "no valid signature";
        QTest::newRow("signed, not newer than the program") << "old" << 3 << "not newer";
        QTest::newRow("entry outside the folder") << "escape" << 4 << "";
        QTest::newRow("package outside Aggiorna/") << "elsewhere" << 2 << "refused package";
        QTest::newRow("program name with a path") << "program" << 2 << "refused program";
    }
    void unpacker()
    {
        QFETCH(QString, fault);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        // Past the signature check only with the tests' key.
        if ((exitCode == 0 || fault == "escape") && !chiaveDiProva())
            QSKIP(kSenzaChiaveDiProva);
        const QString folder = m_folder->path();
        QString archivio = m_folder->file("Aggiorna/Agg_170601.zip");
        if (fault == "elsewhere")
            archivio = m_folder->file("Agg_170601.zip");
        else if (fault == "replayed")
            archivio = m_folder->file("Aggiorna/Agg_171231.zip");
        else if (fault == "old")
            archivio = m_folder->file("Aggiorna/Agg_170522.zip"); // the program's own date
        pacchetto(archivio, fault == "escape" ? "../fuori.txt" : "REPORT/nuovo.txt",
                  "versione nuova", m_secret, fault == "replayed" ? kNome : QString());
        if (fault == "tampered")
            altera(archivio);
        // The program that the unpacker starts leaves a mark, so the test sees that it ran.
        scrivi(m_folder->file("avvio"), "#!/bin/sh\ntouch avviato\n");
        QFile::setPermissions(m_folder->file("avvio"), QFile::ReadOwner | QFile::ExeOwner);
        scrivi(services::fileDatiunzip(),
               (archivio + "\n" + (fault == "program" ? "../avvio" : "avvio") + "\n").toUtf8());

        QProcess process;
        process.start(QCoreApplication::applicationDirPath() + "/../Gonfia770RAR", {folder});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), exitCode);
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(errors.contains(said), qPrintable(errors));
        QCOMPARE(QFile::exists(m_folder->file("REPORT/nuovo.txt")), exitCode == 0);
        QVERIFY(!QFile::exists(QDir(folder).filePath("../fuori.txt")));
        if (exitCode == 0) {
            QCOMPARE(contenuto(m_folder->file("REPORT/nuovo.txt")), QByteArray("versione nuova"));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_folder->file("avviato")), 20000);
        } else {
            QVERIFY(!QFile::exists(m_folder->file("avviato")));
        }
    }
};

TELVARO_TEST(tst_aggiornamento)
#include "tst_aggiornamento.moc"
