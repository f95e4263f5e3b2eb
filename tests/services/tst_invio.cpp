#include "sitoprova.h"

#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "platform/archivio_zip.h"
#include "platform/scripted_ui.h"
#include "services/copiadb.h"
#include "services/invio.h"
#include "services/servizi.h"
#include "services/sito.h"
#include "shell/common/db.h"
#include "shell/database.h"
#include "support/testregistry.h"

#include <QFile>
#include <QTest>

using platform::ScriptedUi;

class tst_invio : public QObject
{
    Q_OBJECT

    std::unique_ptr<SitoDiProva> m_sito;
    std::unique_ptr<testing::ProgramFolder> m_folder;

    QString remoto() const { return m_sito->fileFtp("UPLOAD/BackupDB77017/CopiaDB770.zip"); }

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
        QDir().mkpath(m_sito->fileFtp("UPLOAD/BackupDB77017"));
    }

    void cleanupTestCase() { m_sito.reset(); }

    void init()
    {
        QFile::remove(remoto());
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_sito->configura(*m_folder);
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
        QCOMPARE(window.inviadatabase(), 0);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.at(0).style, 64);
        QCOMPARE(ui.messages.at(1).style, 64);
        QVERIFY(!services::invioDBInCorso());
        const QStringList log = window.log().split('\n', Qt::SkipEmptyParts);
        const QStringList steps{" - Inizio copia database in uso",
                                " - Inizio compressione database in uso",
                                " - Inizio cancellazione database copiato",
                                " - Inizio invio database zippato al sito", " - Attendere..."};
        QCOMPARE(log.size(), steps.size());
        for (int i = 0; i < steps.size(); ++i)
            QVERIFY2(log.at(i).endsWith(steps.at(i)), qPrintable(log.at(i)));
        QVERIFY(QFile::exists(m_folder->file("Aggiorna/CopiaDB770.zip")));
        QVERIFY(!QFile::exists(m_folder->file("Aggiorna/CopiaDB770.mdb")));

        // What reached the site opens only with the database password, and is the archive.
        QVERIFY(QFile::exists(remoto()));
        QVERIFY_THROWS_EXCEPTION(platform::ZipError,
                                 platform::zipRead(remoto(), "CopiaDB770.mdb", "altra-password"));
        QVERIFY_THROWS_EXCEPTION(platform::ZipError, platform::zipRead(remoto(), "CopiaDB770.mdb"));
        const QByteArray copia = platform::zipRead(remoto(), "CopiaDB770.mdb", "test-password");
        const QString estratto = m_folder->file("estratto.mdb");
        QFile out(estratto);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(copia);
        out.close();
        QCOMPARE(services::controllaIntegrita(estratto), QStringLiteral("ok"));
        const QStringList tables{"770Testa", "770STerario", "770SX", "TelematicoTestata"};
        QCOMPARE(services::contaRighe(estratto, tables),
                 services::contaRighe(m_folder->databasePath(), tables));
    }

    void refusedLoginSaysOnlyThatItFailed()
    {
        account("sbagliata");
        ScriptedUi ui;
        ui.expectMessage("Non riesco a collegarmi al sito per il trasferimento dati!");
        QVERIFY(!services::inviadatabase());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages.last().style, 16);
        QVERIFY(!services::invioDBInCorso());
        QVERIFY(!QFile::exists(remoto()));
    }

    void nothingLeavesUnencrypted()
    {
        m_folder->setSetting("database/password", QString());
        ScriptedUi ui;
        ui.expectMessage("la copia non può essere cifrata");
        QVERIFY(!services::inviadatabase());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QVERIFY(!QFile::exists(remoto()));
        QVERIFY(!QFile::exists(m_folder->file("Aggiorna/CopiaDB770.mdb")));
    }

    void reminderStoresTheDateOfASuccessfulUpload()
    {
        ScriptedUi ui;
        ui.expectMessage("Non hai mai inviato il db sul nostro sito.\r\nVuoi inviare il db adesso?",
                         platform::vbYes);
        ui.expectMessage("File inviato correttamente");
        ui.expectMessage("Operazione di invio database completata");
        services::avvisoInvioDB(0, "12/12/2026");
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(db::scalar(shell::cnArchivio(),
                            "SELECT [DataInvioDB] FROM [MyParametri] WHERE [mykey] = 1")
                     .toString(),
                 QStringLiteral("12/12/2026"));
        QVERIFY(QFile::exists(remoto()));
    }
};

TELVARO_TEST(tst_invio)
#include "tst_invio.moc"
