#include "sitoprova.h"

#include "core/globals.h"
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

#include <sys/stat.h>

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

// The owner's, the group's and the others' permissions of a file.
QFileDevice::Permissions modo(const QString &path)
{
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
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

    // A package of `entries` (name, Unix mode in octal, content each), made by Python's zipfile
    // so that any mode, a symbolic link's among them, can be given; signed with the tests' key.
    void pacchettoDi(const QString &path, const QStringList &entries)
    {
        const char *script = "import sys, zipfile\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                             "    a = sys.argv[2:]\n"
                             "    for i in range(0, len(a), 3):\n"
                             "        info = zipfile.ZipInfo(a[i])\n"
                             "        info.create_system = 3\n"
                             "        info.external_attr = int(a[i + 1], 8) << 16\n"
                             "        info.compress_type = zipfile.ZIP_DEFLATED\n"
                             "        z.writestr(info, a[i + 2])\n";
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        QCOMPARE(QProcess::execute("/usr/bin/python3",
                                   QStringList{"-c", QString::fromLatin1(script), path} + entries),
                 0);
        QVERIFY(testing::firmaFile(path, path + ".sig", m_secret,
                                   QFileInfo(path).completeBaseName().toLatin1() + "\n"));
    }

    // Runs the unpacker on the program folder; its exit code.
    int gonfia(QString *errors = nullptr)
    {
        QProcess process;
        process.start(QCoreApplication::applicationDirPath() + "/../Gonfia770RAR",
                      {m_folder->path()});
        if (!process.waitForFinished(60000))
            return -1;
        if (errors)
            *errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // One byte more after the signature was made.
    static void altera(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("!");
    }

    void offerta(const QByteArray &nameLine) { scrivi(m_folder->file("Aggiorna17.txt"), nameLine); }

    QString domanda(const QString &date, const QString &installata = "22/05/2017") const
    {
        return "E' disponibile in Internet un aggiornamento del programma\r\n770 Semplificato/2017 "
               " "
               "del " +
               date + "\r\n(Attualmente possiedi la versione del " + installata +
               ")\r\nVuoi procedere allo scarico?";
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
        QTest::newRow("64 characters") << "Agg_170601" + QString(54, 'x') << QDate(2017, 6, 1);
        QTest::newRow("4000 characters") << "Agg_170601" + QString(3990, 'x') << QDate();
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
        QTest::addColumn<QString>("refused"); // the name the refusal quotes; empty: none
        QTest::newRow("same date as the program")
            << QByteArray("Agg_170522,altro\r\n") << false << "";
        QTest::newRow("earlier date") << QByteArray("Agg_170101\r\n") << false << "";
        QTest::newRow("later date, answered No") << QByteArray("Agg_170601,x\r\n") << true << "";
        QTest::newRow("name that is not a date")
            << QByteArray("Aggiornamento\r\n") << false << "\"Aggiornamento\"";
        QTest::newRow("name with a path")
            << QByteArray("../../etc/Agg_171231\r\n") << false << "\"../../etc/Agg_171231\"";
        QTest::newRow("name of 4000 characters")
            << "Agg_171231" + QByteArray(3990, 'x') + "\r\n"
            << false << "\"Agg_171231" + QString(30, 'x') + "… (4000 caratteri)\"";
    }
    // A name that is no package name is refused with the reason, once: the site offers it again
    // at every start.
    void offerOfTheUpdate()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, asked);
        QFETCH(QString, refused);
        scrivi(m_folder->file("Gonfia770RAR"), "#!/bin/sh\n");
        for (int volta = 0; volta < 2; ++volta) {
            offerta(file);
            ScriptedUi ui;
            if (asked)
                ui.expectMessage(domanda("01/06/2017"), platform::vbNo);
            if (!refused.isEmpty() && volta == 0)
                ui.expectMessage("Errore nella procedura di aggiornamento da WEB: il sito offre "
                                 "come aggiornamento " +
                                 refused +
                                 ", che non è il nome di un pacchetto (da 10 a 64 "
                                 "lettere, cifre, \"-\" o \"_\", con la data aammgg "
                                 "dal quinto carattere).");
            QVERIFY(!services::AggiornaDaWeb(m_folder->archivio()));
            QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
            QCOMPARE(ui.messages.size(), asked || (!refused.isEmpty() && volta == 0) ? 1 : 0);
            if (asked)
                QCOMPARE(ui.messages.last().style, 36);
            else if (!ui.messages.isEmpty())
                QCOMPARE(ui.messages.last().style, 48);
            // Read once, whatever it named.
            QVERIFY(!QFile::exists(m_folder->file("Aggiorna17.txt")));
            QVERIFY(!QFile::exists(services::fileDatiunzip()));
            // A later load of the main window finds nothing to offer.
            QVERIFY(!services::AggiornaDaWeb(m_folder->archivio()));
        }
    }

    // Once an update is installed, neither it nor an older one is offered again; a later one
    // is, over the version installed. A value that names no package leaves the program's date.
    void noUpdateNoNewerThanTheInstalledOne_data()
    {
        QTest::addColumn<QString>("installato");
        QTest::addColumn<QByteArray>("offerto");
        QTest::addColumn<QString>("versione"); // the version the question says; empty: not asked
        QTest::newRow("the one installed") << kNome << QByteArray("Agg_170601\r\n") << "";
        QTest::newRow("an older one, signed as well")
            << kNome << QByteArray("Agg_170530\r\n") << "";
        QTest::newRow("a later one") << kNome << QByteArray("Agg_170615\r\n") << "01/06/2017";
        QTest::newRow("a setting that names no package")
            << "../Agg_171231" << QByteArray("Agg_170601\r\n") << "22/05/2017";
    }
    void noUpdateNoNewerThanTheInstalledOne()
    {
        QFETCH(QString, installato);
        QFETCH(QByteArray, offerto);
        QFETCH(QString, versione);
        scrivi(m_folder->file("Gonfia770RAR"), "#!/bin/sh\n");
        m_folder->setSetting("aggiornamento/installato", installato);
        offerta(offerto);
        ScriptedUi ui;
        if (!versione.isEmpty())
            ui.expectMessage(
                domanda(services::dataAggiornamento(offerto.trimmed())->toString("dd/MM/yyyy"),
                        versione),
                platform::vbNo);
        QVERIFY(!services::AggiornaDaWeb(m_folder->archivio()));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), versione.isEmpty() ? 0 : 1);
    }

    void statusOfTheStartUpFetch()
    {
        ScriptedUi ui;
        services::scaricaAggiorna(m_folder->archivio());
        QCOMPARE(contenuto(m_folder->file("SITOGET.TXT")).trimmed(), QByteArray("2"));
        QCOMPARE(contenuto(m_folder->file("Sito.txt")).trimmed(),
                 QByteArray("\\770\\Aggiorna17.txt"));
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
        ui.expectMessage("File ricevuto correttamente");
        services::AggiornaDaWeb(m_folder->archivio());
        QVERIFY(platform::programEnding());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        const QString archivio = m_folder->file(QStringLiteral("Aggiorna/") + kNome + ".zip");
        QCOMPARE(contenuto(archivio), contenuto(remoto()));
        QCOMPARE(contenuto(services::fileDatiunzip()), (archivio + "\ntelvaro770\n").toUtf8());
        QCOMPARE(ui.startedPrograms, QStringList{unpacker + " " + m_folder->path()});
    }

    // A folder without the unpacker (one laid out by the scripts) is updated by being built
    // again: an offered update is said once, by its date, never asked for or fetched, and the
    // program goes on.
    void missingUnpackerIsSaidOnceAndTheProgramGoesOn()
    {
        pacchetto(remoto(), "LEGGIMI.txt", "nuova versione", m_secret);
        const int connessioni = m_sito->connessioniFtp();
        for (int volta = 0; volta < 2; ++volta) {
            offerta(QByteArray(kNome) + "\r\n");
            ScriptedUi ui;
            if (volta == 0)
                ui.expectMessage("E' disponibile in Internet un aggiornamento del programma 770 "
                                 "Semplificato/2017 del 01/06/2017, ma in questa cartella manca il "
                                 "programma di aggiornamento (" +
                                 m_folder->file("Gonfia770RAR") +
                                 "): questa installazione si aggiorna ricostruendola.");
            QVERIFY(!services::AggiornaDaWeb(m_folder->archivio()));
            QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
            QCOMPARE(ui.messages.size(), volta == 0 ? 1 : 0);
            QVERIFY(!platform::programEnding());
        }
        QCOMPARE(m_sito->connessioniFtp(), connessioni);
        QVERIFY(!QFile::exists(m_folder->file(QStringLiteral("Aggiorna/") + kNome + ".zip")));
        // The settings keep their other lines.
        QVERIFY(contenuto(m_folder->file("impostazioni.ini")).contains("password="));
    }

    // With a web address in clear the account is not fetched, so no update can be: none is
    // looked for on the site, none is offered, and the FTP server is not contacted.
    void siteInClearOffersNoUpdate()
    {
        m_folder->setSetting("sito/web", m_sito->webInChiaro());
        services::nuovoAvvio();
        services::leggiDatiFTP();
        m_sito->pubblica(m_sito->fileWeb("Download/770/Aggiorna17.txt"), "Agg_170601,\r\n");
        scrivi(m_folder->file("Gonfia770RAR"), "#!/bin/sh\n");
        const int connessioni = m_sito->connessioniFtp();
        ScriptedUi ui;
        services::scaricaAggiorna(m_folder->archivio());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(m_sito->connessioniFtp(), connessioni);
        for (const QString &request : m_sito->richiesteWeb())
            QVERIFY2(!request.contains("Aggiorna17.txt") || request.startsWith("https "),
                     qPrintable(request));
        // An offer left on disk by an earlier run is not asked either.
        offerta("Agg_170601\r\n");
        QVERIFY(!services::AggiornaDaWeb(m_folder->archivio()));
        QVERIFY(ui.messages.isEmpty());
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
        ui.expectMessage("File ricevuto correttamente");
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

    // A failed download is one box that names the package's address once and says why.
    void failedDownloadLetsTheProgramGoOn_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not on the site") << "missing"
                                         << "il file non è sul sito";
        QTest::newRow("over the size limit") << "large"
                                             << "il file supera il limite di 256 MB del programma";
        QTest::newRow("login refused") << "login"
                                       << "il sito ha rifiutato l'accesso (utente o password)";
        // The signature is the file over its limit: the box names it, not the package.
        QTest::newRow("signature over the size limit")
            << "large signature"
            << "il file supera il limite di 2 MB del programma";
    }
    void failedDownloadLetsTheProgramGoOn()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const QString nome = fault == "missing" ? "Agg_170701" : kNome;
        const QString package = m_sito->fileFtp("Download/770/7702017/" + nome + ".zip");
        if (fault == "large") { // sparse: it takes no room, and the server announces its size
            QFile grande(package);
            QDir().mkpath(QFileInfo(package).path());
            QVERIFY(grande.open(QIODevice::WriteOnly));
            QVERIFY(grande.resize(platform::kMaxPackageBytes + 1));
        }
        const bool firmaGrande = fault == "large signature";
        if (firmaGrande) {
            pacchetto(package, "LEGGIMI.txt", "nuova versione", m_secret);
            QFile grande(package + ".sig");
            QVERIFY(grande.open(QIODevice::WriteOnly));
            QVERIFY(grande.resize(platform::kMaxTextBytes + 1));
        }
        if (fault == "login") {
            m_sito->pubblicaAccount(SitoDiProva::kUtente, "sbagliata");
            services::nuovoAvvio();
            services::leggiDatiFTP();
            m_sito->pubblicaAccount(SitoDiProva::kUtente, SitoDiProva::kPassword);
        }
        scrivi(m_folder->file("Gonfia770RAR"), "#!/bin/sh\n");
        offerta(nome.toLatin1() + "\r\n");
        const QString file = nome + (firmaGrande ? ".zip.sig" : ".zip");
        const QString indirizzo = m_sito->ftp() + "/Download/770/7702017/" + file;
        ScriptedUi ui;
        ui.expectMessage(domanda(nome == kNome ? "01/06/2017" : "01/07/2017"), platform::vbYes);
        ui.expectMessage("Non riesco a scaricare in automatico l'aggiornamento: " + reason + " (" +
                         file + ").\r\nIndirizzo: " + indirizzo +
                         "\r\nDevi utilizzare la normale procedura di aggiornamento");
        QVERIFY(!services::AggiornaDaWeb(m_folder->archivio()));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), 2);
        QCOMPARE(ui.messages.last().text.count("127.0.0.1"), 1);
        QVERIFY(!platform::programEnding());
        QVERIFY(!QFile::exists(m_folder->file("Aggiorna/" + nome + ".zip")));
        QVERIFY(!QFile::exists(m_folder->file("Aggiorna/" + nome + ".zip.sig")));
        QFile::remove(package);
        QFile::remove(package + ".sig");
    }

    void unpacker_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said"); // on standard error
        QTest::newRow("signed package") << "" << 0 << "";
        // The one installed last, or an older one, signed as they were, are not put back.
        QTest::newRow("signed, the one installed last")
            << "again" << 3 << "non è più recente della versione installata, del 01/06/2017";
        QTest::newRow("signed, older than the one installed")
            << "older" << 3 << "non è più recente della versione installata, del 01/06/2017";
        QTest::newRow("altered package") << "tampered" << 3 << "non ha una firma valida";
        QTest::newRow("signed under an older name") << "replayed" << 3 << "non ha una firma valida";
        QTest::newRow("signed, not newer than the program")
            << "old" << 3 << "non è più recente della versione installata, del 22/05/2017";
        QTest::newRow("entry outside the folder") << "escape" << 4 << "";
        QTest::newRow("package outside Aggiorna/") << "elsewhere" << 2 << "pacchetto rifiutato";
        QTest::newRow("program name with a path") << "program" << 2 << "programma rifiutato";
        QTest::newRow("instructions in a named pipe") << "pipe" << 2 << "non è un file regolare";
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
        else if (fault == "older")
            archivio = m_folder->file("Aggiorna/Agg_170530.zip");
        const QString installato = fault == "again" || fault == "older" ? kNome : "";
        if (!installato.isEmpty())
            m_folder->setSetting("aggiornamento/installato", installato);
        pacchetto(archivio, fault == "escape" ? "../fuori.txt" : "REPORT/nuovo.txt",
                  "versione nuova", m_secret, fault == "replayed" ? kNome : QString());
        if (fault == "tampered")
            altera(archivio);
        // The program that the unpacker starts leaves a mark, so the test sees that it ran.
        scrivi(m_folder->file("avvio"), "#!/bin/sh\ntouch avviato\n");
        QFile::setPermissions(m_folder->file("avvio"), QFile::ReadOwner | QFile::ExeOwner);
        scrivi(services::fileDatiunzip(),
               (archivio + "\n" + (fault == "program" ? "../avvio" : "avvio") + "\n").toUtf8());
        if (fault == "pipe") {
            QFile::remove(services::fileDatiunzip());
            QCOMPARE(::mkfifo(QFile::encodeName(services::fileDatiunzip()).constData(), 0600), 0);
        }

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
        // What was installed is kept as the version installed; a refusal changes nothing.
        QCOMPARE(core::impostazione("aggiornamento/installato"),
                 exitCode == 0 ? QString(kNome) : installato);
        // The next start says a refused package in Italian, and why.
        if (exitCode == 3) {
            ScriptedUi ui;
            ui.expectMessage("L'ultimo aggiornamento del programma non è riuscito: il pacchetto " +
                             QFileInfo(archivio).fileName() + " è stato rifiutato (" +
                             (said.startsWith("non è più recente")
                                  ? said
                                  : "non porta una firma valida per questo nome e "
                                    "questa versione") +
                             "): nulla è stato installato.");
            services::segnalaAggiornamentoNonRiuscito();
            QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        }
    }

    // An update is installed whole or not at all: a link entry, an entry over a folder or a
    // failure while the files are moved into place leave every file as it was, and the next
    // start says what failed. A replaced file keeps its mode, never wider.
    void unpackerInstallsWholeOrNothing_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        const QStringList nuovo{"REPORT/nuovo.txt", "100644", "versione nuova"};
        const QStringList vecchio{"vecchio.txt", "100755", "sostituito"};
        QTest::newRow("installed") << nuovo + vecchio << 0 << "";
        QTest::newRow("a symbolic link entry")
            << nuovo + QStringList{"collegamento", "120777", "/etc/passwd"} << 4
            << "non è un file semplice";
        QTest::newRow("a file over a folder")
            << nuovo + QStringList{"REPORT", "100644", "x"} << 4 << "sostituirebbe una cartella";
        // The last name is too long for the file system: it fails only as it is moved.
        QTest::newRow("a failure half-way")
            << nuovo + vecchio + QStringList{QString(300, 'x'), "100644", "y"} << 4 << "";
    }
    void unpackerInstallsWholeOrNothing()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        if (!chiaveDiProva())
            QSKIP(kSenzaChiaveDiProva);
        const QString archivio = m_folder->file("Aggiorna/Agg_170601.zip");
        pacchettoDi(archivio, entries);
        const QString vecchio = m_folder->file("vecchio.txt");
        scrivi(vecchio, "di prima");
        QVERIFY(QFile::setPermissions(vecchio, QFile::ReadOwner | QFile::WriteOwner));
        scrivi(m_folder->file("avvio"), "#!/bin/sh\n");
        QFile::setPermissions(m_folder->file("avvio"), QFile::ReadOwner | QFile::ExeOwner);
        scrivi(services::fileDatiunzip(), (archivio + "\navvio\n").toUtf8());

        QString errors;
        QCOMPARE(gonfia(&errors), exitCode);
        QVERIFY2(errors.contains(said), qPrintable(errors));
        const bool installato = exitCode == 0;
        QCOMPARE(QFile::exists(m_folder->file("REPORT/nuovo.txt")), installato);
        QCOMPARE(contenuto(vecchio),
                 installato ? QByteArray("sostituito") : QByteArray("di prima"));
        QCOMPARE(modo(vecchio), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!QFileInfo(m_folder->file("collegamento")).isSymLink());
        QVERIFY(QFileInfo(m_folder->file("REPORT")).isDir());
        QVERIFY(QDir(m_folder->path())
                    .entryList({".aggiornamento-*"}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
        if (installato) {
            QCOMPARE(modo(m_folder->file("REPORT/nuovo.txt")),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            return;
        }
        // The program has ended when the unpacker runs: its next start tells what failed, once.
        ScriptedUi ui;
        ui.expectMessage("L'ultimo aggiornamento del programma non è riuscito: il pacchetto "
                         "Agg_170601.zip non è stato installato (");
        services::segnalaAggiornamentoNonRiuscito();
        services::segnalaAggiornamentoNonRiuscito();
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), 1);
    }
};

TELVARO_TEST(tst_aggiornamento)
#include "tst_aggiornamento.moc"
