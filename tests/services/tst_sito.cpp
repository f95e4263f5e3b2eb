/*
 * Exercises the site services against a local test site that serves web texts over HTTPS and plain
 * HTTP, and files over FTP with and without TLS, while recording the requests and logins it
 * receives. The site is started once in initTestCase, with one text and the FTP account published.
 * Each test gets a fresh program folder configured to point at it, after services::nuovoAvvio has
 * reset the run's state. The tests cover downloads stored whole or not at all, size limits, the
 * account read into memory, error reasons, going offline, FTP round trips, encryption, notices
 * about unprotected addresses and the check on names sent by the site.
 */
#include "sitoprova.h"

#include "lib/programfolder.h"
#include "platform/transfer.h"
#include "services/sito.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using testing::ScriptedUi;

namespace {

// Reads a whole file, or returns the marker "<missing>" when it cannot be opened, so tests can
// assert that a file is absent by comparing contents.
QByteArray contenuto(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// m_sito lives for the whole run; m_folder is replaced for every test.
class tst_sito : public QObject
{
    Q_OBJECT

    std::unique_ptr<SitoDiProva> m_sito;
    std::unique_ptr<testing::ProgramFolder> m_folder;

private slots:
    void initTestCase()
    {
        m_sito = std::make_unique<SitoDiProva>();
        QVERIFY(m_sito->running());
        // The text that the download tests and the offline check fetch.
        m_sito->pubblica(m_sito->fileWeb("Download/dati.txt"), "contenuto nuovo\n");
        m_sito->pubblicaAccount(SitoDiProva::kUtente, SitoDiProva::kPassword);
    }

    void cleanupTestCase() { m_sito.reset(); }

    void init()
    {
        // Run state is reset before the folder is made, and the folder is told the site's
        // addresses before it is opened.
        services::nuovoAvvio();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_sito->configura(*m_folder);
        m_folder->open();
    }

    void cleanup() { m_folder.reset(); }

    // The old file has 500 bytes against 16 new ones, so exact equality proves the file was
    // replaced rather than overwritten in place with an old tail left behind.
    void downloadReplacesTheWholeFile()
    {
        const QString local = m_folder->file("dati.txt");
        QFile old(local);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'x'));
        old.close();
        QVERIFY(services::DownloadFile(m_sito->web() + "/Download/dati.txt", local));
        QCOMPARE(contenuto(local), QByteArray("contenuto nuovo\n"));
    }

    // Four ways a download can fail: the test site serves the first two under prefixed paths, the
    // third is absent, and the empty row aims at port 9 on loopback.
    void incompleteDownloadsStoreNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no Content-Length") << "/senza-lunghezza/Download/dati.txt";
        QTest::newRow("body shorter than announced") << "/troncato/Download/dati.txt";
        QTest::newRow("not found (404)") << "/Download/manca.txt";
        QTest::newRow("nothing listening") << "";
    }
    void incompleteDownloadsStoreNothing()
    {
        QFETCH(QString, path);
        const QString url =
            path.isEmpty() ? QStringLiteral("http://127.0.0.1:9/x") : m_sito->web() + path;
        const QString fresh = m_folder->file("nuovo.txt");
        // A fresh target must not be created by a failed download.
        QVERIFY(!services::DownloadFile(url, fresh));
        QVERIFY(!QFile::exists(fresh));
        // An earlier copy is left as it was.
        const QString existing = m_folder->file("vecchio.txt");
        QFile old(existing);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("vecchio");
        old.close();
        // scaricaHTTP on a file that already exists must leave its old content untouched.
        QVERIFY(!services::scaricaHTTP(url, existing));
        QCOMPARE(contenuto(existing), QByteArray("vecchio"));
        // Only vecchio.txt matches the pattern, so neither call left a partial or side file whose
        // name extends .txt.
        QCOMPARE(QDir(m_folder->path()).entryList({"*.txt*"}, QDir::Files).size(), 1);
    }

    // Boundary pairs: a text exactly at kMaxTextBytes is stored and one byte more is refused; an
    // FTP file uses the explicit limit of 70000 in the same way.
    void downloadsBeyondTheirLimitAreRefused_data()
    {
        QTest::addColumn<bool>("ftp"); // else a text of the site over HTTP
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit"); // for FTP; HTTP texts have theirs
        QTest::addColumn<bool>("stored");
        const qint64 testi = platform::kMaxTextBytes;
        QTest::newRow("text at the limit") << false << testi << qint64(0) << true;
        QTest::newRow("text one byte beyond") << false << testi + 1 << qint64(0) << false;
        QTest::newRow("FTP file at the limit") << true << qint64(70000) << qint64(70000) << true;
        QTest::newRow("FTP file beyond") << true << qint64(70001) << qint64(70000) << false;
    }
    void downloadsBeyondTheirLimitAreRefused()
    {
        QFETCH(bool, ftp);
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(bool, stored);
        const QByteArray data(size, 'z');
        const QString local = m_folder->file("scaricato.bin");
        if (ftp) {
            // Loads the account first, since utenteFTP and passwordFTP are read from memory.
            services::leggiDatiFTP();
            m_sito->pubblica(m_sito->fileFtp("Download/grande.bin"), data);
            const platform::Transfer t =
                platform::ftpDownload(m_sito->ftp() + "/Download/grande.bin", services::utenteFTP(),
                                      services::passwordFTP(), local, limit);
            QCOMPARE(t.ok, stored);
            // A refusal over FTP must say in its error that the limit was the cause.
            if (!stored)
                QVERIFY2(t.error.contains("limit"), qPrintable(t.error));
        } else {
            m_sito->pubblica(m_sito->fileWeb("Download/grande.txt"), data);
            QCOMPARE(services::DownloadFile(m_sito->web() + "/Download/grande.txt", local), stored);
        }
        // In both branches the file exists only when stored, so a refused download leaves nothing
        // behind, and a stored one has exactly the published size.
        QCOMPARE(QFile::exists(local), stored);
        if (stored)
            QCOMPARE(QFileInfo(local).size(), size);
    }

    void accountStaysInMemory()
    {
        ScriptedUi ui;
        // A leftover account file from an earlier run must be gone once the account has been read,
        // and no box may be shown.
        QFile stale(m_folder->file("fra.txt"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("vecchio\nvecchia\n");
        stale.close();
        services::leggiDatiFTP();
        QCOMPARE(services::utenteFTP(), QString::fromLatin1(SitoDiProva::kUtente));
        QCOMPARE(services::passwordFTP(), QString::fromLatin1(SitoDiProva::kPassword));
        QVERIFY(!QFile::exists(m_folder->file("fra.txt")));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // A failed account download is one box that names the address once and says why.
    void failedAccountDownloadSaysWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not on the site") << "missing"
                                         << "il file non è sul sito";
        QTest::newRow("certificate not trusted") << "untrusted"
                                                 << "il certificato del sito non è attendibile";
        QTest::newRow("connection refused") << "refused"
                                            << "il sito ha rifiutato la connessione";
    }
    void failedAccountDownloadSaysWhy()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        // Each fault is made from the working address: a wrong path for "missing", port 1 on
        // loopback for "refused", and an emptied trust list for "untrusted".
        QString web = m_sito->web();
        if (fault == "missing")
            web += "/altrove";
        if (fault == "refused")
            web = "https://127.0.0.1:1";
        if (fault == "untrusted")
            platform::setTrustedCertificates(QString());
        m_folder->setSetting("sito/web", web);
        ScriptedUi ui;
        const QString address = web + "/Download/fra.txt";
        ui.expectMessage("Impossibile scaricare " + address + ": " + reason + ".");
        services::leggiDatiFTP();
        // The site's certificate is trusted again right after the call and before any check, so a
        // failing check cannot leave later tests with the emptied list.
        platform::setTrustedCertificates(m_sito->certificato());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), 1);
        // The address must appear exactly once in the box.
        QCOMPARE(ui.messages.last().text.count(address), 1);
        QCOMPARE(ui.messages.last().style, 16);
    }

    // A site that answers steadily but too slowly (2 bytes a second) is given up at the texts'
    // deadline, said once, and not asked again: the rest of the run is offline.
    void aSlowSiteIsGivenUpOnce()
    {
        // Shortens the texts' deadline so the slow path is given up quickly; the usual 8000 is set
        // back at the end.
        platform::setTextDeadline(1500);
        m_folder->setSetting("sito/web", m_sito->web() + "/lento");
        ScriptedUi ui;
        const QString address = m_sito->web() + "/lento/Download/fra.txt";
        ui.expectMessage("Impossibile scaricare " + address +
                         ": il sito non ha risposto in tempo.");
        services::leggiDatiFTP();
        // After giving up, the run is offline and holds no account.
        QVERIFY(services::sitoFuoriLinea());
        QVERIFY(services::utenteFTP().isEmpty());
        // Even a text that the site would serve at once is not asked for.
        QVERIFY(!services::DownloadFile(m_sito->web() + "/Download/dati.txt",
                                        m_folder->file("dati.txt")));
        QVERIFY(!QFile::exists(m_folder->file("dati.txt")));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        platform::setTextDeadline(8000);
        // Clears the offline state so later tests reach the site again.
        services::nuovoAvvio();
    }

    // A missing local file gives FileMancante without the site's connection counter moving, so the
    // check comes before any connection.
    void uploadOfMissingFileDoesNotConnect()
    {
        const int before = m_sito->connessioniFtp();
        QVERIFY(services::inviaFTP(m_folder->file("manca.zip"), "x.zip", "UPLOAD") ==
                services::EsitoInvio::FileMancante);
        QCOMPARE(m_sito->connessioniFtp(), before);
    }

    void ftpRoundTrip()
    {
        services::leggiDatiFTP();
        QDir().mkpath(m_sito->fileFtp("UPLOAD/prova"));
        const QString local = m_folder->file("in.bin");
        QByteArray data;
        // i*7 truncated to a char cycles through all 256 byte values because 7 is odd, so the
        // 70000 bytes include every value.
        for (int i = 0; i < 70000; ++i)
            data.append(char(i * 7));
        QFile out(local);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
        out.close();
        QVERIFY(services::inviaFTP(local, "su.bin", "UPLOAD/prova") ==
                services::EsitoInvio::Inviato);
        QCOMPARE(contenuto(m_sito->fileFtp("UPLOAD/prova/su.bin")), data);

        // Back down as the update is fetched, with nothing to say.
        ScriptedUi ui;
        // Fetched with the package limit; the 70000 bytes must fit within it, and the transfer
        // must raise no box.
        QVERIFY(platform::ftpDownload(m_sito->ftp() + "/UPLOAD/prova/su.bin", services::utenteFTP(),
                                      services::passwordFTP(), m_folder->file("giu.bin"),
                                      platform::kMaxPackageBytes)
                    .ok);
        QCOMPARE(contenuto(m_folder->file("giu.bin")), data);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // A server that offers AUTH TLS gets the login and the file over TLS: USER and PASS never
    // travel in clear. One whose certificate does not check is left, never used in clear.
    void ftpIsEncryptedWhereTheServerOffersTls_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("upload") << true << true;
        QTest::newRow("download") << false << true;
        QTest::newRow("upload, certificate that does not check") << true << false;
    }
    void ftpIsEncryptedWhereTheServerOffersTls()
    {
        QFETCH(bool, upload);
        QFETCH(bool, trusted);
        services::leggiDatiFTP();
        // The account is read from the usual site first, and then the FTP address is switched to
        // the TLS server that the transfer will use.
        m_folder->setSetting("sito/ftp", m_sito->ftpTls());
        QDir().mkpath(m_sito->fileFtp("UPLOAD/tls"));
        const QString local = m_folder->file("copia.bin");
        const QString remote = m_sito->fileFtp("UPLOAD/tls/copia.bin");
        // The remote copy is removed so that a stale file cannot satisfy the upload check;
        // pubblica then writes the content on the side the transfer reads from.
        QFile::remove(remote);
        m_sito->pubblica(upload ? local : remote, "dati riservati");
        // Only logins after this point are compared.
        const int before = m_sito->accessiFtp().size();
        if (!trusted)
            platform::setTrustedCertificates(QString()); // the system's, which lack the site's
        bool ok = false;
        ScriptedUi ui;
        if (upload) {
            ok = services::inviaFTP(local, "copia.bin", "UPLOAD/tls") ==
                 services::EsitoInvio::Inviato;
        } else {
            ok = platform::ftpDownload(m_sito->ftpTls() + "/UPLOAD/tls/copia.bin",
                                       services::utenteFTP(), services::passwordFTP(), local,
                                       platform::kMaxPackageBytes)
                     .ok;
        }
        platform::setTrustedCertificates(m_sito->certificato());
        QCOMPARE(ok, trusted);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // When trusted, exactly USER and PASS for the TLS account are logged; when not, none are,
        // so the credentials never went out after the failed check.
        QCOMPARE(m_sito->accessiFtp().mid(before),
                 trusted ? QStringList({"USER tls", "PASS tls"}) : QStringList());
        // An untrusted upload must leave no remote file; the other rows must end with the
        // published content at the destination.
        QCOMPARE(contenuto(upload ? remote : local),
                 upload && !trusted ? QByteArray("<missing>") : QByteArray("dati riservati"));
    }

    // The account opens the FTP site: from a web address in clear it is not even asked for.
    void accountIsNeverFetchedInClear()
    {
        m_folder->setSetting("sito/web", m_sito->webInChiaro());
        ScriptedUi ui; // the start's notice says it, not this step
        services::leggiDatiFTP();
        QVERIFY(services::utenteFTP().isEmpty());
        QVERIFY(services::passwordFTP().isEmpty());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // Any logged request that names fra.txt must have gone over HTTPS.
        for (const QString &request : m_sito->richiesteWeb())
            QVERIFY2(!request.contains("fra.txt") || request.startsWith("https "),
                     qPrintable(request));
        // The same site over HTTPS gives it.
        m_folder->setSetting("sito/web", m_sito->web());
        services::leggiDatiFTP();
        QCOMPARE(services::utenteFTP(), QString::fromLatin1(SitoDiProva::kUtente));
    }

    void unprotectedAddressesAreToldInOneNotice_data()
    {
        QTest::addColumn<QString>("web");
        QTest::addColumn<QString>("ftp");
        QTest::addColumn<QStringList>("said"); // the parts of the one notice; none when empty
        const QString sitoInChiaro =
            "L'indirizzo del sito http://sito.example non è protetto: l'account per i "
            "trasferimenti non viene scaricato, quindi l'invio del database e lo scarico degli "
            "aggiornamenti non sono possibili. Indicare nelle impostazioni un indirizzo https://.";
        const QString ftpInChiaro =
            "L'indirizzo FTP ftp://ftp.example non è protetto: l'accesso e i file viaggiano "
            "cifrati solo se il server lo consente. Se possibile, indicare nelle impostazioni un "
            "indirizzo ftps://.";
        // Each row gives a web address, an FTP address and the parts expected in the single
        // notice.
        QTest::newRow("https and ftps") << "https://sito.example"
                                        << "ftps://ftp.example" << QStringList();
        QTest::newRow("http") << "http://sito.example"
                              << "ftps://ftp.example" << QStringList{sitoInChiaro};
        QTest::newRow("ftp") << "https://sito.example"
                             << "ftp://ftp.example" << QStringList{ftpInChiaro};
        QTest::newRow("http and ftp")
            << "http://sito.example"
            << "ftp://ftp.example" << QStringList{sitoInChiaro, ftpInChiaro};
        // Schemes are recognised regardless of case.
        QTest::newRow("capitals") << "HTTPS://sito.example"
                                  << "FTPS://ftp.example" << QStringList();
        QTest::newRow("no site") << ""
                                 << "" << QStringList();
        QTest::newRow("ftp without a web address")
            << ""
            << "ftp://ftp.example" << QStringList{ftpInChiaro};
        // An FTP address without a scheme counts as unprotected, and the notice quotes it as
        // written.
        QTest::newRow("ftp without a scheme")
            << "https://sito.example"
            << "ftp.example"
            << QStringList{QString(ftpInChiaro).replace("ftp://ftp.example", "ftp.example")};
        QTest::newRow("ftps without a web address") << ""
                                                    << "ftps://ftp.example" << QStringList();
    }
    void unprotectedAddressesAreToldInOneNotice()
    {
        QFETCH(QString, web);
        QFETCH(QString, ftp);
        QFETCH(QStringList, said);
        m_folder->setSetting("sito/web", web);
        m_folder->setSetting("sito/ftp", ftp);
        ScriptedUi ui;
        if (!said.isEmpty())
            ui.expectMessage(said.join("\r\n\r\n"));
        services::avvisaSitoNonProtetto();
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        if (!said.isEmpty()) {
            QCOMPARE(ui.messages.size(), 1);
            QCOMPARE(ui.messages.first().text, said.join("\r\n\r\n"));
            QCOMPARE(ui.messages.first().style, 48);
        }
    }

    // A refused login fetches nothing, and says why in the user's words.
    void refusedLoginSaysWhy()
    {
        const QString local = m_folder->file("giu.bin");
        m_sito->pubblica(m_sito->fileFtp("UPLOAD/qualcosa.bin"), "dati");
        // The right user with the wrong password "sbagliata".
        const platform::Transfer t =
            platform::ftpDownload(m_sito->ftp() + "/UPLOAD/qualcosa.bin", SitoDiProva::kUtente,
                                  "sbagliata", local, platform::kMaxPackageBytes);
        QVERIFY(!t.ok);
        // motivoTrasferimento turns the failed transfer into the reason shown to the user, in
        // Italian.
        QCOMPARE(services::motivoTrasferimento(t, platform::kMaxPackageBytes),
                 QStringLiteral("il sito ha rifiutato l'accesso (utente o password)"));
        QVERIFY(!QFile::exists(local));
    }

    // One row is accepted, with letters, digits, - and _; each other row shows a kind of name that
    // is refused.
    void namesFromTheSite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("letters, digits, - and _") << "Agg_17-0522" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("separator") << "a/b" << false;
        QTest::newRow("parent folder") << ".." << false;
        QTest::newRow("trailing blank") << "abc " << false;
        QTest::newRow("control character") << "ab\tc" << false;
        QTest::newRow("accented letter") << "aggiornò" << false;
    }
    void namesFromTheSite()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(services::nomeSicuro(name), safe);
    }
};

TELVARO_TEST(tst_sito)
#include "tst_sito.moc"
