#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/errors.h"
#include "core/reader.h"
#include "core/statements_sql.h"
#include "lib/programfolder.h"
#include "support/testregistry.h"

#include <QTest>

#include <functional>
#include <memory>

// The statements of a long run keep the readers' contract: a read that has ended stays ended, a
// column it has not throws, a second execution never disturbs a read under way, and once the
// archive has closed under the run every statement fails as a closed archive does.
class TestStatements : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;

    core::Archivio &archivio() const { return m_folder->archivio(); }

    static QString fallimento(const std::function<void()> &azione)
    {
        try {
            azione();
        } catch (const core::errors::DbError &error) {
            return error.description();
        }
        return QStringLiteral("(no failure)");
    }

    const QString perChiave = QStringLiteral("SELECT [Key770], [Denominazione] FROM [") +
                              core::columns::Testa +
                              QStringLiteral("] WHERE [Key770] >= ? ORDER BY [Key770]");

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        for (int key = 1; key <= 3; ++key)
            core::exec(archivio(),
                       "INSERT INTO [" + core::columns::Testa +
                           "] ([Key770], [Denominazione]) VALUES (?, ?)",
                       {key, QStringLiteral("DITTA %1").arg(key)});
    }
    void cleanup() { m_folder.reset(); }

    void aRunsReadKeepsTheContract()
    {
        const core::db::Statements letture(archivio());
        core::db::Reader righe = letture.bind(perChiave, {3});
        QVERIFY(righe.next());
        QCOMPARE(righe.text(righe.columnIndex("denominazione")), QStringLiteral("DITTA 3"));
        QVERIFY(!righe.next());
        QVERIFY(!righe.next()); // never the first row again
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError, righe.columnIndex("bb"));
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError, righe.value(7));
        QCOMPARE(letture.execWrite("UPDATE [" + core::columns::Testa +
                                       "] SET [Denominazione] = 'X' WHERE [Key770] >= ?",
                                   {2}),
                 2);
    }

    // The same text run again while its first result is still read (a lookup inside a loop
    // over the same lookup): each reads its own rows to its own end.
    void aSecondRunLeavesTheFirstReading()
    {
        const core::db::Statements letture(archivio());
        core::db::Reader prima = letture.bind(perChiave, {1});
        QVERIFY(prima.next());
        QCOMPARE(prima.text(1), QStringLiteral("DITTA 1"));
        core::db::Reader seconda = letture.bind(perChiave, {3});
        QVERIFY(seconda.next());
        QCOMPARE(seconda.text(1), QStringLiteral("DITTA 3"));
        QVERIFY(prima.next());
        QCOMPARE(prima.text(1), QStringLiteral("DITTA 2"));
        QVERIFY(!seconda.next());
        QVERIFY(prima.next());
        QCOMPARE(prima.text(1), QStringLiteral("DITTA 3"));
        QVERIFY(!prima.next());
    }

    void theArchiveClosedUnderTheRunFailsItsStatements()
    {
        const core::db::Statements letture(archivio());
        core::db::Reader righe = letture.bind(perChiave, {1});
        QVERIFY(righe.next());
        archivio().chiudi();
        const QString atteso = QStringLiteral("Database non aperto");
        QCOMPARE(fallimento([&] { righe.next(); }), atteso);
        QCOMPARE(fallimento([&] { letture.bind(perChiave, {1}); }), atteso);
        QCOMPARE(fallimento([&] { letture.bind(perChiave + " LIMIT 1", {1}); }), atteso);
        QCOMPARE(fallimento([&] { core::db::Statements altre(archivio()); }), atteso);
    }
};

TELVARO_TEST_GUILESS(TestStatements)
#include "tst_statements.moc"
