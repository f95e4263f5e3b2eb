/*
 * Tests of app::aggiornaStruttura, the structure upgrade run at start. init builds a fresh program
 * folder holding three declarations and their modules. Each test then alters stored values, runs
 * the upgrade under a ScriptedUi that must consume every message it scripts, and reads the results
 * back from 770Testa or the module tables. The later tests hold the in-use mark or a write lock
 * from elsewhere, check that the upgrade then deletes and rewrites nothing, and check that a later
 * start done alone makes every repair.
 */
#include "app/upgrade.h"
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/segnouso.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/altroutente.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using testing::ScriptedUi;

namespace {

// The declarations of these tests: a company, a person, a person whose type was typed in lower
// case. Every module holds something, so that the purge of empty modules leaves them alone.
enum Key : qint32 { Societa = 1, Persona = 2, PersonaMinuscola = 3 };

// The eight module rows give Societa two ST ERARIO and two SX modules and one SY, Persona one ST
// REGIONI and one SX, and PersonaMinuscola one SV. prospettoCreaz relies on this layout of the SX
// rows.
void creaArchivio(core::Archivio &archivio)
{
    testing::inserisciDichiarazione(Societa, 0, "01234567890", "S", "ALFA COSTRUZIONI SRL");
    testing::inserisciDichiarazione(Persona, 0, "BNCNNA75B41F205X", "P", QVariant(), "BIANCHI",
                                    "ANNA");
    testing::inserisciDichiarazione(PersonaMinuscola, 0, "RSSMRA80A01H501U", "p", " ", "ROSSI",
                                    "MARIO");
    const QStringList modules{
        "INSERT INTO [770STerario] ([Key770], [Modulo], [ST002001]) VALUES (1, 1, '052016')",
        "INSERT INTO [770STerario] ([Key770], [Modulo], [ST002001]) VALUES (1, 2, '062016')",
        "INSERT INTO [770STregioni] ([Key770], [Modulo], [ST014001]) VALUES (2, 1, '052016')",
        "INSERT INTO [770SVcomuni] ([Key770], [Modulo], [SV002001]) VALUES (3, 1, '052016')",
        "INSERT INTO [770SX] ([Key770], [Modulo], [SX001001]) VALUES (1, 1, 10)",
        "INSERT INTO [770SX] ([Key770], [Modulo], [SX001001]) VALUES (1, 2, 20)",
        "INSERT INTO [770SX] ([Key770], [Modulo], [SX001001]) VALUES (2, 1, 30)",
        "INSERT INTO [770SY] ([Key770], [Modulo]) VALUES (1, 1)"};
    for (const QString &module : modules)
        core::exec(archivio, module);
}

// The column name is pasted into the SQL text and only the key is bound, so colonna must be a real
// column name of 770Testa.
QVariant testa(const core::Archivio &archivio, qint32 key, const QString &colonna)
{
    return core::scalar(archivio, "SELECT [" + colonna + "] FROM [770Testa] WHERE [Key770] = ?",
                        {key});
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;

    // Valid only between init and cleanup, because cleanup resets m_folder.
    core::Archivio &archivio() const { return m_folder->archivio(); }

private slots:
    // Every test starts from a newly opened folder with the same fixture, so rows changed by one
    // test never reach the next.
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        creaArchivio(archivio());
    }
    void cleanup() { m_folder.reset(); }

    // Each row gives the value stored in 770Testa before the upgrade and the value expected after
    // it. For example, Persona's Stato 3 becomes 0 while the company's 3 stays, and the
    // declaration whose type is "p" in lower case is repaired as a person too.
    void frontPageValues_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("afterStart");
        QTest::newRow("Creaz blank")
            << qint32(Societa) << "Creaz" << QVariant(" ") << QVariant("A");
        QTest::newRow("Creaz Null") << qint32(Societa) << "Creaz" << QVariant() << QVariant("A");
        QTest::newRow("Creaz M stays")
            << qint32(Societa) << "Creaz" << QVariant("M") << QVariant("M");
        QTest::newRow("extended signature empty")
            << qint32(Societa) << "firmaIncaEstesa" << QVariant("") << QVariant(" ");
        QTest::newRow("extended signature Null")
            << qint32(Societa) << "firmaConformEstesa" << QVariant() << QVariant(" ");
        QTest::newRow("extended signature stays")
            << qint32(Societa) << "firmaIncaEstesa" << QVariant("MARIO ROSSI")
            << QVariant("MARIO ROSSI");
        QTest::newRow("person: Stato") << qint32(Persona) << "Stato" << QVariant(3) << QVariant(0);
        QTest::newRow("person typed p: NaturaGiuridica")
            << qint32(PersonaMinuscola) << "NaturaGiuridica" << QVariant(2) << QVariant(0);
        QTest::newRow("person: Situazione")
            << qint32(Persona) << "Situazione" << QVariant(5) << QVariant(0);
        QTest::newRow("company keeps Stato")
            << qint32(Societa) << "Stato" << QVariant(3) << QVariant(3);
        QTest::newRow("TipoSostituto 0")
            << qint32(Societa) << "TipoSostituto" << QVariant(0) << QVariant(1);
        QTest::newRow("TipoSostituto Null")
            << qint32(PersonaMinuscola) << "TipoSostituto" << QVariant() << QVariant(1);
    }
    void frontPageValues()
    {
        QFETCH(qint32, key);
        QFETCH(QString, colonna);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, afterStart);
        // The ScriptedUi here scripts no message, so allConsumed holds with nothing said.
        testing::impostaTesta(key, colonna, stored);
        ScriptedUi ui;
        app::aggiornaStruttura(archivio());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // Both sides are compared as strings, so an integer read from the database matches
        // QVariant(0) whatever type the query returns.
        QCOMPARE(testa(archivio(), key, colonna).toString(), afterStart.toString());
    }

    void prospettoCreaz()
    {
        // Modules added in the register have a blank Creaz; one saved by hand keeps "M".
        core::exec(archivio(), "UPDATE [770SX] SET [Creaz] = ' '");
        // Read in Key770, Modulo order, the SX rows are (1,1) blank, (1,2) 'M' and (2,1) blank.
        // The upgrade turns each blank into 'A' and leaves the 'M', which gives "AMA".
        core::exec(archivio(), "UPDATE [770SX] SET [Creaz] = 'M' WHERE [SX001001] = 20");
        app::aggiornaStruttura(archivio());
        QCOMPARE(core::scalar(archivio(),
                              "SELECT GROUP_CONCAT([Creaz], '') FROM "
                              "(SELECT [Creaz] FROM [770SX] ORDER BY [Key770], [Modulo])")
                     .toString(),
                 "AMA");
        // IS NOT 'A' also counts Null rows, so every row of the other module tables must now hold
        // exactly 'A'.
        for (const char *table : {"770STerario", "770STregioni", "770SVcomuni", "770SY"})
            QCOMPARE(core::scalar(archivio(), "SELECT COUNT(*) FROM [" + QLatin1String(table) +
                                                  "] WHERE [Creaz] IS NOT 'A'")
                         .toInt(),
                     0);
    }

    void paymentLinesChecked()
    {
        // A zero-amount payment date is reported; the period boxes are repaired after it.
        for (int line = 2; line <= 13; ++line) // blank, as the Null repair leaves them
            core::exec(archivio(), QStringLiteral("UPDATE [770STerario] SET [%1] = ' ' "
                                                  "WHERE [%1] IS NULL")
                                       .arg(core::columns::cell("ST", line, 1)));
        // Only Societa's second module gets these values: a period of five characters, '12016', a
        // payment date, an amount of 0 and ST003001 '000000'. The zero amount with a date is what
        // the scripted warning reports.
        core::exec(archivio(),
                   "UPDATE [770STerario] SET [ST002001] = '12016', [ST002014] = '16022016', "
                   "[ST002007] = 0, [ST003001] = '000000' WHERE [Key770] = ? AND [Modulo] = 2",
                   {Societa});
        ScriptedUi ui;
        ui.expectMessage("Attenzione! Nel quadro ST ERARIO, per il 770 del sostituto d'imposta "
                         "ALFA COSTRUZIONI SRL sono state trovate");
        app::aggiornaStruttura(archivio());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // The row is found by its ST002014 value, which only the updated module holds. The period
        // '12016' must come back padded to six characters, '012016'.
        QCOMPARE(core::scalar(archivio(), "SELECT [ST002001] FROM [770STerario] "
                                          "WHERE [ST002014] = '16022016'")
                     .toString(),
                 "012016");
        QCOMPARE(core::scalar(archivio(), "SELECT [ST003001] FROM [770STerario] "
                                          "WHERE [ST002014] = '16022016'")
                     .toString(),
                 "");
    }

    void failingStepsAreSkipped()
    {
        // Without the SV table its steps fail; the steps after them still run.
        core::exec(archivio(), "DROP TABLE [770SVcomuni]");
        testing::impostaTesta(Societa, "TipoSostituto", 0);
        ScriptedUi ui;
        app::aggiornaStruttura(archivio());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(testa(archivio(), Societa, "TipoSostituto").toInt(), 1);
    }

    // Another workstation has the archive open (its in-use mark, held by another process), with
    // a new SV module still empty on screen: the start deletes and rewrites no row and says
    // nothing. The next start, alone, does it all. Either way this instance goes on holding the
    // mark shared.
    void repairsWaitForNoOtherWorkstation()
    {
        // A second SV module for key 3 with no values. This is the empty record that the start
        // made alone later deletes, leaving one row.
        core::exec(archivio(), "INSERT INTO [770SVcomuni] ([Key770], [Modulo]) VALUES (3, 2)");
        testing::impostaTesta(Societa, "TipoSostituto", 0);
        testing::impostaTesta(Societa, "Creaz", QVariant());
        const auto moduliSV = [this] {
            return core::scalar(archivio(), "SELECT COUNT(*) FROM [770SVcomuni] WHERE [Key770] = 3")
                .toInt();
        };
        // backup is opened before altra. After altra is released, backup still cannot be
        // exclusive, because this instance's archive keeps holding the mark shared.
        core::SegnoUso backup(archivio().segno()->archivio()); // as another instance's backup
        auto altra = std::make_unique<core::SegnoUso>(archivio().segno()->archivio());
        QVERIFY(altra->condiviso());
        {
            ScriptedUi ui;
            // With altra holding the mark shared, nothing is said. The SV count stays at 2,
            // TipoSostituto stays 0 and Creaz stays Null.
            app::aggiornaStruttura(archivio());
            QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        }
        QCOMPARE(moduliSV(), 2);
        QCOMPARE(testa(archivio(), Societa, "TipoSostituto").toInt(), 0);
        QVERIFY(testa(archivio(), Societa, "Creaz").isNull());
        altra.reset();
        QVERIFY(!backup.esclusivo());

        ScriptedUi ui;
        // Now alone, the start reports the empty SV record, deletes it and makes the front-page
        // repairs.
        ui.expectMessage("Per il quadro SV sono stati trovati del record nulli!");
        app::aggiornaStruttura(archivio());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(moduliSV(), 1);
        QCOMPARE(testa(archivio(), Societa, "TipoSostituto").toInt(), 1);
        QCOMPARE(testa(archivio(), Societa, "Creaz").toString(), QStringLiteral("A"));
        QVERIFY(!backup.esclusivo());
    }

    // An office that shares the data folder through a group, with the private mark that root's
    // first start left: a workstation of another OS user has the archive open (a new SV module
    // still empty on its screen). Root's start sees it: it deletes and rewrites no row.
    void repairsWaitForAnotherUsersWorkstation()
    {
        // The test is skipped when no second OS user can be prepared; motivo gives the reason.
        testing::AltroUtente imp1;
        if (!imp1.pronto())
            QSKIP(qPrintable(imp1.motivo));
        core::exec(archivio(), "INSERT INTO [770SVcomuni] ([Key770], [Modulo]) VALUES (3, 2)");
        testing::impostaTesta(Societa, "TipoSostituto", 0);
        const QString percorso = archivio().segno()->archivio();
        // The archive is closed so the folder can be shared with the other user before the child
        // opens it.
        m_folder->close();
        QVERIFY(imp1.condividi(m_folder->path(), m_folder->dataFolder(), percorso));
        testing::Child lavora("apriComeUtente", imp1.argomenti(percorso));
        // Waits until the child holds the mark, which shows as no new SegnoUso being able to be
        // exclusive.
        QTRY_VERIFY(!core::SegnoUso(percorso).esclusivo());
        m_folder->open();
        ScriptedUi ui;
        app::aggiornaStruttura(archivio());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(core::scalar(archivio(), "SELECT COUNT(*) FROM [770SVcomuni] WHERE [Key770] = 3")
                     .toInt(),
                 2);
        QCOMPARE(testa(archivio(), Societa, "TipoSostituto").toInt(), 0);
    }

    // Another workstation holds a write: the upgrade waits once, logs one line and leaves
    // everything for the next start, where it runs whole.
    void aBusyArchiveIsLeftForTheNextStart()
    {
        testing::impostaTesta(Societa, "TipoSostituto", 0);
        testing::impostaTesta(Societa, "Creaz", QVariant());
        // A short wait for the archive makes the blocked attempt give up quickly. It is put back
        // to 5000 before the second start.
        core::setAttesaArchivio(50);
        {
            core::db::Connection altra;
            altra.open(core::percorsoDatabase(), {});
            // BEGIN IMMEDIATE on a second connection takes the write lock, and the UPDATE keeps it
            // held until the ROLLBACK.
            core::db::exec(altra, "BEGIN IMMEDIATE");
            core::db::exec(altra, "UPDATE [770Testa] SET [Creaz] = 'M' WHERE [Key770] = 2");
            // Any other "schema upgrade: " warning fails the test. The one line saying the upgrade
            // was skipped because of another workstation is expected once.
            QTest::failOnWarning(QRegularExpression("schema upgrade: "));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^schema upgrade \\(skipped: "
                                                                  "another workstation"));
            ScriptedUi ui;
            app::aggiornaStruttura(archivio());
            QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
            core::db::exec(altra, "ROLLBACK");
        }
        // After the rollback the front page still holds TipoSostituto 0 and a Null Creaz, so the
        // upgrade wrote nothing.
        QCOMPARE(testa(archivio(), Societa, "TipoSostituto").toInt(), 0);
        QVERIFY(testa(archivio(), Societa, "Creaz").isNull());
        core::setAttesaArchivio(5000);
        ScriptedUi ui;
        app::aggiornaStruttura(archivio());
        QCOMPARE(testa(archivio(), Societa, "TipoSostituto").toInt(), 1);
        QCOMPARE(testa(archivio(), Societa, "Creaz").toString(), QStringLiteral("A"));
    }
};

// Registers the child that repairsWaitForAnotherUsersWorkstation launches to open the archive as
// the other OS user.
TELVARO_CHILD(apriComeUtente, testing::lavoraComeUtente)
TELVARO_TEST_GUILESS(TestUpgrade)
#include "tst_upgrade.moc"
