#include "core/db.h"
#include "core/schema.h"
#include "declaration/archivioprecedente.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace declaration::sx;

namespace {

QByteArray impronta(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestAnnoPrecedente : public QObject
{
    Q_OBJECT

private slots:
    void percorso_data()
    {
        QTest::addColumn<QString>("cartella");
        QTest::addColumn<QString>("archivio");
        QTest::newRow("the default folder") << "/home/u/TelvaroA17/TelvaroDAT"
                                            << "/home/u/TelvaroA16/TelvaroDAT/TelvaroDB.mdb";
        QTest::newRow("with a final slash") << "/home/u/TelvaroA17/TelvaroDAT/"
                                            << "/home/u/TelvaroA16/TelvaroDAT/TelvaroDB.mdb";
        QTest::newRow("every A17 replaced") << "/dati/A17/TelvaroA17"
                                            << "/dati/A16/TelvaroA16/TelvaroDB.mdb";
        QTest::newRow("lower case is no A17") << "/home/u/Telvaroa17/TelvaroDAT"
                                              << "";
        QTest::newRow("no A17: no archive, never this year's") << "/home/u/Dati"
                                                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void percorso()
    {
        QFETCH(QString, cartella);
        QFETCH(QString, archivio);
        QCOMPARE(declaration::sx::percorsoArchivioPrecedente(cartella), archivio);
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_archivio = QDir(m_dir->path()).filePath("TelvaroA16/TelvaroDB.mdb");
        QDir(m_dir->path()).mkpath("TelvaroA16");
        core::schema::createEmptyDatabase(m_archivio, core::schema::Database::Main);
        core::db::withFile(m_archivio, [](QSqlDatabase &cn) {
            const auto testa = [&](int key, const QString &codFisc) {
                core::db::exec(
                    cn, "INSERT INTO [770Testa] ([Key770], [CodFiscDichiarante]) VALUES (?, ?)",
                    {key, codFisc});
            };
            const auto sx = [&](int key, int modulo, double credito) {
                core::db::exec(cn,
                               "INSERT INTO [770SX] ([Key770], [Modulo], [SX004002], [SX004004]) "
                               "VALUES (?, ?, ?, 1)",
                               {key, modulo, credito});
            };
            testa(4, "01234567890"); // a second sending: the first by key counts
            testa(2, "01234567890");
            sx(2, 3, 300.5);
            sx(2, 1, 100.25); // the lowest module
            sx(4, 1, 999);
            testa(-1, "NEGATIVO");
            sx(-1, 1, 5);
            testa(5, "SENZASX");
            testa(6, "NULLO");
            sx(6, 1, 0);
            core::db::exec(cn, "UPDATE [770SX] SET [SX004002] = NULL WHERE [Key770] = 6");
        });
    }
    void cleanup() { m_dir.reset(); }

    void credito_data()
    {
        QTest::addColumn<QString>("codFisc");
        QTest::addColumn<bool>("riuscito");
        QTest::addColumn<double>("credito");
        QTest::newRow("found") << "01234567890" << true << 100.25;
        QTest::newRow("fiscal code not found") << "99999999999" << true << -1.0;
        QTest::newRow("key not above 0") << "NEGATIVO" << true << -1.0;
        QTest::newRow("no SX module") << "SENZASX" << true << -1.0;
        QTest::newRow("a quote is only a character") << "x\" OR \"1\" = \"1" << true << -1.0;
        QTest::newRow("Null credit fails") << "NULLO" << false << -1.0;
    }
    void credito()
    {
        QFETCH(QString, codFisc);
        QFETCH(bool, riuscito);
        QFETCH(double, credito);
        const QByteArray prima = impronta(m_archivio);
        platform::ScriptedUi ui;
        declaration::sx::ArchivioPrecedente archivio(m_archivio);
        double letto = -1; // the caller's value stays when nothing is found
        QCOMPARE(archivio.creditoSXPrecedente(codFisc, letto), riuscito);
        QCOMPARE(letto, credito);
        QVERIFY(ui.messages.isEmpty());
        // Read-only: the archive refuses a write and is left byte for byte as it was.
        QVERIFY(archivio.apriDB770_AnnoPrec());
        QSqlQuery scrittura(archivio.connessione());
        QVERIFY(!scrittura.exec("DELETE FROM [770SX]"));
        archivio.chiudiArchivioPrecedente();
        QCOMPARE(impronta(m_archivio), prima);
    }

    void missingArchiveIsReportedOncePerCommand()
    {
        const QString mancante = QDir(m_dir->path()).filePath("TelvaroA15/TelvaroDB.mdb");
        platform::ScriptedUi ui;
        ui.expectMessage("Non esiste il database in " + mancante);
        {
            declaration::sx::ArchivioPrecedente archivio(mancante);
            double credito = 7;
            QVERIFY(!archivio.creditoSXPrecedente("01234567890", credito));
            QVERIFY(!archivio.creditoSXPrecedente("01234567890", credito));
            QCOMPARE(credito, 7.0);
        }
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages.at(0).text, "Non esiste il database in " + mancante);
        QCOMPARE(ui.messages.at(0).style, 48);
        QVERIFY(!QFile::exists(mancante)); // never created

        // A new command tells the user again.
        ui.expectMessage("Non esiste il database in ");
        declaration::sx::ArchivioPrecedente altro(mancante);
        QVERIFY(!altro.apriDB770_AnnoPrec());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void damagedArchiveIsReported()
    {
        const QString rotto = QDir(m_dir->path()).filePath("rotto.mdb");
        QFile file(rotto);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        platform::ScriptedUi ui;
        ui.expectMessage("In apriDB770_AnnoPrec() ");
        declaration::sx::ArchivioPrecedente archivio(rotto);
        double credito = 0;
        QVERIFY(!archivio.creditoSXPrecedente("01234567890", credito));
        QVERIFY(!archivio.creditoSXPrecedente("01234567890", credito));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.at(0).style, 0);
    }

    void noPathNoArchive()
    {
        platform::ScriptedUi ui;
        declaration::sx::ArchivioPrecedente archivio{QString()};
        double credito = 3;
        QVERIFY(!archivio.creditoSXPrecedente("01234567890", credito));
        QCOMPARE(credito, 3.0);
        QVERIFY(ui.messages.isEmpty());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_archivio;
};

TELVARO_TEST(TestAnnoPrecedente)
#include "tst_annoprecedente.moc"
