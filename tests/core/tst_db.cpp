#include "core/database.h"
#include "core/db.h"
#include "lib/programfolder.h"
#include "support/altrapostazione.h"
#include "support/testregistry.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTemporaryDir>

#include <memory>

namespace {

QSqlDatabase cn()
{
    return core::cnArchivio();
}

QStringList nomi(QSqlQuery query)
{
    QStringList letti;
    while (query.next())
        letti << query.value(0).toString();
    return letti;
}

const QString perChiave = QStringLiteral("SELECT [Denominazione] FROM [770Testa] WHERE "
                                         "[Key770] >= ? ORDER BY [Key770]");

} // namespace

// The statements that core::db::exec keeps, per connection, for the next call with the same SQL.
class TestDb : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        for (int key = 1; key <= 3; ++key)
            core::db::exec(cn(), "INSERT INTO [770Testa] ([Key770], [Denominazione]) VALUES (?, ?)",
                           {key, QStringLiteral("DITTA %1").arg(key)});
    }
    void cleanup() { m_folder.reset(); }

    // An immediate transaction holds the write lock from its start, so that what it reads
    // first stays as read until it ends; a deferred one only from its first write.
    void anImmediateTransactionLocksOutOtherWritersFromItsStart()
    {
        testing::AltraPostazione altra;
        {
            core::db::Transaction differita(cn());
            altra.esegui("UPDATE [770Testa] SET [Denominazione] = 'ALTRA' WHERE [Key770] = 1");
        }
        {
            core::db::Transaction immediata(cn(), core::db::Transaction::Immediata);
            QVERIFY_THROWS_EXCEPTION(
                core::errors::DbError,
                altra.esegui("UPDATE [770Testa] SET [Denominazione] = 'NO' WHERE [Key770] = 1"));
            core::db::exec(cn(), "UPDATE [770Testa] SET [Denominazione] = 'NOSTRA' "
                                 "WHERE [Key770] = 2");
            immediata.commit();
        }
        altra.esegui("UPDATE [770Testa] SET [Denominazione] = 'DOPO' WHERE [Key770] = 3");
        QCOMPARE(nomi(core::db::exec(cn(), perChiave, {1})),
                 (QStringList{"ALTRA", "NOSTRA", "DOPO"}));
    }

    void sameStatementInsideItsOwnLoop()
    {
        // A lookup run again while an earlier run of it is still being read, and one whose
        // caller read only its first row: each reads its own rows.
        QCOMPARE(core::db::scalar(cn(), perChiave, {2}).toString(), QStringLiteral("DITTA 2"));
        QSqlQuery esterna = core::db::exec(cn(), perChiave, {1});
        QStringList viste;
        while (esterna.next()) {
            viste << esterna.value(0).toString() + '/' +
                         nomi(core::db::exec(cn(), perChiave, {3})).join(',');
        }
        QCOMPARE(viste, (QStringList{"DITTA 1/DITTA 3", "DITTA 2/DITTA 3", "DITTA 3/DITTA 3"}));
        QCOMPARE(nomi(core::db::exec(cn(), perChiave, {2})), (QStringList{"DITTA 2", "DITTA 3"}));
    }

    void aFailureLeavesTheStatementUsable()
    {
        const QString inserisci =
            QStringLiteral("INSERT INTO [770Testa] ([Key770], [Denominazione]) VALUES (?, ?)");
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, core::db::exec(cn(), inserisci, {1, "DOPPIA"}));
        core::db::exec(cn(), inserisci, {4, "DITTA 4"});
        QCOMPARE(core::db::scalar(cn(), "SELECT COUNT(*) FROM [770Testa]").toInt(), 4);
    }

    void aQueryLeftUnreadHoldsNoLock()
    {
        // Only the first row read, then dropped: another connection may write at once.
        {
            QSqlQuery prima = core::db::exec(cn(), perChiave, {1});
            QVERIFY(prima.next());
        }
        const QString altra = QStringLiteral("altra");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), altra);
            db.setDatabaseName(m_folder->databasePath());
            QVERIFY(db.open());
            QSqlQuery scrivi(db);
            QVERIFY(scrivi.exec("UPDATE [770Testa] SET [Denominazione] = 'NUOVA' "
                                "WHERE [Key770] = 1"));
            db.close();
        }
        QSqlDatabase::removeDatabase(altra);
        QCOMPARE(core::db::scalar(cn(), perChiave, {1}).toString(), QStringLiteral("NUOVA"));
    }

    void reopenedConnection_data()
    {
        QTest::addColumn<bool>("perNome");
        QTest::newRow("closeConnection") << true;
        QTest::newRow("QSqlDatabase::close") << false;
    }
    void reopenedConnection()
    {
        // The Null repair closes and reopens the archive: what was kept for the old connection
        // must not be used on the new one, whichever way it was closed.
        QFETCH(bool, perNome);
        QCOMPARE(core::db::scalar(cn(), perChiave, {1}).toString(), QStringLiteral("DITTA 1"));
        QSqlQuery tenuta = core::db::exec(cn(), perChiave, {2}); // still held across the reopen
        if (perNome) {
            core::closeConnection(cn().connectionName());
        } else {
            QSqlDatabase db = cn();
            db.close();
        }
        QSqlDatabase db = cn();
        QVERIFY(db.open());
        QCOMPARE(core::db::scalar(cn(), perChiave, {1}).toString(), QStringLiteral("DITTA 1"));
        QCOMPARE(nomi(core::db::exec(cn(), perChiave, {3})), QStringList{"DITTA 3"});
    }

    void separateConnectionsKeepTheirOwn()
    {
        QTemporaryDir dir;
        core::db::withFile(dir.filePath("altro.db"), [](QSqlDatabase &altro) {
            core::db::exec(altro, "CREATE TABLE [770Testa] ([Key770] INTEGER, [Denominazione] "
                                  "TEXT)");
            core::db::exec(altro, "INSERT INTO [770Testa] VALUES (9, 'ALTRO')");
            QCOMPARE(nomi(core::db::exec(altro, perChiave, {1})), QStringList{"ALTRO"});
            QCOMPARE(nomi(core::db::exec(cn(), perChiave, {3})), QStringList{"DITTA 3"});
        });
        QCOMPARE(nomi(core::db::exec(cn(), perChiave, {3})), QStringList{"DITTA 3"});
    }
};

TELVARO_TEST_GUILESS(TestDb)
#include "tst_db.moc"
