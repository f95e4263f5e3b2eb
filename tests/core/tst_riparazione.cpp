/*
 * Checks the two passes that replace Null cells in the archive. ripristinaDatabase runs on the
 * open archive, optionally behind a confirmation. sostituisciNull runs at start-up on a database
 * path. init opens a fresh program folder with the test archive and leaves some cells Null on
 * purpose. Each test runs one pass and reads cells back through core::scalar. The scripted
 * interface records messages and beeps, and cleanup fails the test if an expectation was left
 * unused.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/riparazione.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/archiviotrattenuto.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QFile>
#include <QTest>

#include <memory>

using namespace testing::fixture;

// The Null repair passes on the fixture archive.
class TestRiparazione : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_ui = std::make_unique<testing::ScriptedUi>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        // INSERT OR REPLACE leaves a row keyed 1 in MsgCircolari and MyParametri with every other
        // column Null, which the cases below read. The update also makes Alba's fiscal code Null.
        testing::creaArchivioDiProva();
        const core::db::Connection &cn = core::connection(archivio());
        core::db::exec(cn, "INSERT OR REPLACE INTO [MsgCircolari] ([myKey]) VALUES (1)");
        core::db::exec(cn, "INSERT OR REPLACE INTO [MyParametri] ([mykey]) VALUES (1)");
        core::db::exec(cn, "UPDATE [770Testa] SET [CodFiscDichiarante] = NULL WHERE [Key770] = ?",
                       {Alba});
    }
    void cleanup()
    {
        m_folder.reset();
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        m_ui.reset();
    }

    void aNullBecomesWhatItsTypeAsks_data()
    {
        QTest::addColumn<bool>("ripristina"); // else sostituisciNull
        QTest::addColumn<QString>("query");
        QTest::addColumn<QVariant>("expected"); // invalid: still Null

        struct Caso
        {
            const char *name;
            const char *query;
            QVariant ripristina;
            QVariant sostituisci;
        };
        // In each case, ripristina is what the repair leaves and sostituisci what the start-up
        // pass leaves; an invalid QVariant means the cell stays Null. On text the repair writes
        // one blank, while start-up fills the 16 the column takes. Only start-up turns the memo
        // into an empty string. Dates and the Boolean stay Null under both passes.
        const Caso casi[] = {
            {"text of size 16", "SELECT [CodFiscDichiarante] FROM [770Testa] WHERE [Key770] = 5",
             QString(" "), QString(16, ' ')},
            {"double amount", "SELECT [ST002002] FROM [770STerario] WHERE [Key770] = 1", 0, 0},
            {"small integer", "SELECT [nrVedi] FROM [MsgCircolari]", 0, 0},
            {"memo", "SELECT [Testo] FROM [MsgCircolari]", QVariant(), QString("")},
            {"date: a Null sending date means not sent",
             "SELECT [dataInvio] FROM [TelematicoTestata] WHERE [keyTestata] = 2", QVariant(),
             QVariant()},
            {"date-time audit", "SELECT [dataVariaz] FROM [770STerario] WHERE [Key770] = 1",
             QVariant(), QVariant()},
            {"Boolean", "SELECT [MessaggioInvioDB] FROM [MyParametri]", QVariant(), QVariant()},
        };
        // Each case becomes two rows, one for each pass, named 'repair, …' and 'start-up, …'.
        for (const Caso &caso : casi) {
            QTest::addRow("repair, %s", caso.name) << true << caso.query << caso.ripristina;
            QTest::addRow("start-up, %s", caso.name) << false << caso.query << caso.sostituisci;
        }
    }
    void aNullBecomesWhatItsTypeAsks()
    {
        QFETCH(bool, ripristina);
        QFETCH(QString, query);
        QFETCH(QVariant, expected);
        // The cell must start Null, so a query that reads a filled cell fails here rather than
        // passing by chance.
        QVERIFY(valore(query).isNull());
        if (ripristina)
            core::ripristinaDatabase(archivio());
        else
            core::sostituisciNull(m_folder->databasePath());
        const QVariant after = valore(query);
        QCOMPARE(after.isNull(), !expected.isValid());
        // Values are compared as text, so a 0 from the double and a 0 from the small integer both
        // read as "0".
        if (expected.isValid())
            QCOMPARE(after.toString(), expected.toString());
        QVERIFY(archivio().aperto());
        QVERIFY(m_ui->messages.isEmpty()); // silent on a healthy database
    }

    void namesFromTheFileAreOnlyNames_data()
    {
        QTest::addColumn<bool>("ripristina");
        QTest::newRow("repair") << true;
        QTest::newRow("start-up") << false;
    }
    void namesFromTheFileAreOnlyNames()
    {
        // Someone's table whose name, pasted into an update, would blank every firm's name.
        QFETCH(bool, ripristina);
        const core::db::Connection &cn = core::connection(archivio());
        // The double quotes make the whole string one table name. Spliced between brackets into an
        // UPDATE, its text would close the bracket and set Denominazione in 770Testa instead.
        const QString tabella = "\"770Testa] SET [Denominazione] = ? --\"";
        core::db::exec(cn, "CREATE TABLE " + tabella + " ([Valore] INTEGER)");
        core::db::exec(cn, "INSERT INTO " + tabella + " VALUES (NULL)");
        // These column names hold a double quote and a closing bracket, and both cells are Null.
        // They show whether each pass can address such names.
        core::db::exec(cn, "CREATE TABLE [Strana] ([quota\"strana] INTEGER, \"a]b\" DOUBLE)");
        core::db::exec(cn, "INSERT INTO [Strana] VALUES (NULL, NULL)");
        // The names that are there (a Null or blank one is the repair's to fill).
        const QString names = "SELECT group_concat([Denominazione], '|') FROM "
                              "(SELECT [Denominazione] FROM [770Testa] "
                              "WHERE trim([Denominazione]) <> '' ORDER BY [Key770])";
        // Only non-blank names are gathered, in key order and joined by |. Names the repair fills
        // from Null therefore do not change the comparison.
        const QString before = valore(names).toString();
        QVERIFY(before.contains("ALFA COSTRUZIONI SRL"));
        if (ripristina)
            core::ripristinaDatabase(archivio());
        else
            core::sostituisciNull(m_folder->databasePath());
        QCOMPARE(valore(names).toString(), before);
        // The repair mends odd names like any other; the start-up pass keeps to the program's
        // own tables.
        QCOMPARE(valore("SELECT [Valore] FROM " + tabella).isNull(), !ripristina);
        QCOMPARE(valore("SELECT [quota\"strana] + \"a]b\" FROM [Strana]").isNull(), !ripristina);
        QVERIFY(m_ui->messages.isEmpty());
    }

    // A file's own declarations never size the start-up's blanks: a column the program does not
    // know stays as it is, whatever size it claims, and the program's columns take the size the
    // program gives them.
    void theStartUpPassKeepsToTheProgramsColumns()
    {
        const core::db::Connection &cn = core::connection(archivio());
        // A new column on a known table and a whole unknown table both declare TEXT(100000).
        // Neither is filled, while the known CodFiscDichiarante still gets 16 blanks.
        core::db::exec(cn, "ALTER TABLE [770Testa] ADD COLUMN [Enorme] TEXT(100000)");
        core::db::exec(cn, "CREATE TABLE [Altrui] ([Testo] TEXT(100000))");
        core::db::exec(cn, "INSERT INTO [Altrui] VALUES (NULL)");
        core::sostituisciNull(m_folder->databasePath());
        QVERIFY(valore("SELECT [Enorme] FROM [770Testa] WHERE [Key770] = 5").isNull());
        QVERIFY(valore("SELECT [Testo] FROM [Altrui]").isNull());
        QCOMPARE(
            valore("SELECT [CodFiscDichiarante] FROM [770Testa] WHERE [Key770] = 5").toString(),
            QString(16, ' '));
    }

    void aDeclinedConfirmationChangesNothing()
    {
        // With the confirmation refused, nothing is written and the call returns false. Accepted,
        // the same call fills nrVedi with 0. The two calls together beep twice.
        QVERIFY(!core::ripristinaDatabase(archivio(), [] { return false; }));
        QVERIFY(valore("SELECT [nrVedi] FROM [MsgCircolari]").isNull());
        QVERIFY(core::ripristinaDatabase(archivio(), [] { return true; }));
        QCOMPARE(valore("SELECT [nrVedi] FROM [MsgCircolari]").toInt(), 0);
        QCOMPARE(m_ui->beeps, 2);
    }

    void aFailingTableIsReportedOnceAndThePassGoesOn()
    {
        // Both triggers abort any update on their tables, so the repair meets two failing tables
        // in one run.
        core::db::exec(core::connection(archivio()),
                       "CREATE TRIGGER [blocca] BEFORE UPDATE ON [MsgCircolari] "
                       "BEGIN SELECT RAISE(ABORT, 'tabella bloccata'); END");
        core::db::exec(core::connection(archivio()),
                       "CREATE TRIGGER [blocca2] BEFORE UPDATE ON [MyParametri] "
                       "BEGIN SELECT RAISE(ABORT, 'anche questa'); END");
        try {
            core::ripristinaDatabase(archivio());
            QFAIL("a table that failed was reported as repaired");
        } catch (const core::errors::AppError &error) {
            // The first of the two failures, for the caller to tell once.
            QVERIFY2(error.description().contains("tabella bloccata") ||
                         error.description().contains("anche questa"),
                     qPrintable(error.description()));
            // testoRiparazioneFallita puts Codice Errore and the number on one line and the
            // description on the next, joined by CR LF.
            QCOMPARE(core::testoRiparazioneFallita(error),
                     "Codice Errore: " + QString::number(error.number()) + "\r\n" +
                         error.description());
        }
        QVERIFY(m_ui->messages.isEmpty());
        // nrVedi was Null before the run and is still Null, so the failing pass kept nothing of
        // MsgCircolari.
        QVERIFY(valore("SELECT [nrVedi] FROM [MsgCircolari]").isNull()); // all of it or nothing
        QCOMPARE(valore("SELECT [ST002002] FROM [770STerario] WHERE [Key770] = 1").toInt(), 0);
    }

    // Another workstation in the middle of a write: the repair says so to its caller at once,
    // shows nothing (the scripted user fails on any box), and leaves the program's connection open,
    // the same one, ready for the next try.
    void aHeldArchiveIsReportedWithTheConnectionKept()
    {
        const core::db::Connection &cn = core::connection(archivio());
        // A temporary table exists only on the connection that created it. Finding it after the
        // failure shows the repair neither closed nor reopened the connection.
        core::db::exec(cn, "CREATE TEMP TABLE [segno] ([x] INTEGER)"); // lives with the connection
        {
            const testing::ArchivioTrattenuto altra(m_folder->databasePath());
            // trattiene confirms that the other connection really holds the file before the repair
            // is tried.
            QVERIFY(altra.trattiene());
            try {
                core::ripristinaDatabase(archivio());
                QFAIL("a repair that could not write was reported as done");
            } catch (const core::errors::AppError &error) {
                QCOMPARE(error.number(), int(core::errors::CouldNotSaveLocked));
            }
            QVERIFY(m_ui->messages.isEmpty());
            // The failure does not set the program to end.
            QVERIFY(!platform::programEnding());
        }
        QVERIFY(archivio().aperto());
        QCOMPARE(valore("SELECT COUNT(*) FROM temp.[segno]").toInt(), 0);
        // Nothing was written while the archive was held. Once altra is gone at the end of the
        // block, the same repair succeeds and writes the single blank.
        QVERIFY(valore("SELECT [CodFiscDichiarante] FROM [770Testa] WHERE [Key770] = 5").isNull());
        QVERIFY(core::ripristinaDatabase(archivio()));
        QCOMPARE(valore("SELECT [CodFiscDichiarante] FROM [770Testa] WHERE [Key770] = 5"),
                 QVariant(" "));
    }

    void theStartUpPassesIgnoreWhatFails()
    {
        // The path does not exist. The start-up pass returns without throwing and without creating
        // the file.
        core::sostituisciNull(m_folder->file("mancante.mdb"));
        QVERIFY(!QFile::exists(m_folder->file("mancante.mdb")));
        // A zero-length text is stored as it is.
        core::db::exec(core::connection(archivio()), "UPDATE [MsgCircolari] SET [Testo] = ''");
        QCOMPARE(valore("SELECT [Testo] FROM [MsgCircolari]").toString(), QString(""));
        QVERIFY(!valore("SELECT [Testo] FROM [MsgCircolari]").isNull());
    }

private:
    // Both helpers go through the archive owned by the program folder. Reads therefore use the
    // same connection the repair uses, which the temporary table test relies on.
    core::Archivio &archivio() const { return m_folder->archivio(); }
    QVariant valore(const QString &sql) const { return core::scalar(archivio(), sql); }

    std::unique_ptr<testing::ScriptedUi> m_ui;
    std::unique_ptr<testing::ProgramFolder> m_folder;
};

TELVARO_TEST_GUILESS(TestRiparazione)
#include "tst_riparazione.moc"
