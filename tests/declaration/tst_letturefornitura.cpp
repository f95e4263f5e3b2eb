/*
 * Tests that the statements a LettureFornitura run keeps follow the archive readers' rules. Each
 * test opens a fresh program folder, inserts two Testa rows with keys 1 and 2, and drops the
 * folder in cleanup.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/errors.h"
#include "core/reader.h"
#include "declaration/letturefornitura.h"
#include "lib/programfolder.h"
#include "support/testregistry.h"

#include <QTest>

#include <functional>
#include <memory>

// The statements a supply run keeps for the whole run keep the readers' contract: a read that
// has ended stays ended, a column it has not throws, and once the archive has closed under the
// run every statement fails as a closed archive does.
class TestLettureFornitura : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;

    core::Archivio &archivio() const { return m_folder->archivio(); }

    // Returns the description of the DbError the action throws, or a marker text when it throws
    // none, so a failed QCOMPARE shows which statement went through. Other exception types pass
    // on.
    static QString fallimento(const std::function<void()> &azione)
    {
        try {
            azione();
        } catch (const core::errors::DbError &error) {
            return error.description();
        }
        return QStringLiteral("(no failure)");
    }

    // Selects by lower key bound: 1 returns both inserted rows, 2 only the second.
    const QString perChiave = QStringLiteral("SELECT [Key770], [Denominazione] FROM [") +
                              core::columns::Testa + QStringLiteral("] WHERE [Key770] >= ?");

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        for (int key = 1; key <= 2; ++key)
            core::exec(archivio(),
                       "INSERT INTO [" + core::columns::Testa +
                           "] ([Key770], [Denominazione]) VALUES (?, ?)",
                       {key, QStringLiteral("DITTA %1").arg(key)});
    }
    void cleanup() { m_folder.reset(); }

    void aRunsReadKeepsTheContract()
    {
        declaration::supply::LettureFornitura letture(archivio());
        // righe is a reference that is still used after later exec and execWrite calls on the same
        // run.
        auto &righe = letture.exec(perChiave, {2});
        QVERIFY(righe.next());
        // The column is asked in lower case although the query names it Denominazione.
        QCOMPARE(righe.text(righe.columnIndex("denominazione")), QStringLiteral("DITTA 2"));
        QVERIFY(!righe.next());
        QVERIFY(!righe.next()); // never the first row again
        // A name the query does not return throws rather than answering an index.
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError, righe.columnIndex("bb"));
        QVERIFY(letture.exec(perChiave, {1}).next());
        // The query returns two columns, so index 7 throws even after the run has executed another
        // bound.
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError, righe.value(7));
        // Bound 1 matches both rows, so the write reports 2.
        QCOMPARE(letture.execWrite("UPDATE [" + core::columns::Testa +
                                       "] SET [Denominazione] = 'X' WHERE [Key770] >= ?",
                                   {1}),
                 2);
    }

    void theArchiveClosedUnderTheRunFailsItsStatements()
    {
        declaration::supply::LettureFornitura letture(archivio());
        auto &righe = letture.exec(perChiave, {1});
        QVERIFY(righe.next());
        // Closes the archive while righe is past its first row and letture is still alive.
        archivio().chiudi();
        const QString atteso = QStringLiteral("Database non aperto");
        QCOMPARE(fallimento([&] { righe.next(); }), atteso);
        QCOMPARE(fallimento([&] { letture.exec(perChiave, {1}); }), atteso);
        // A text not yet run on this run fails the same way as the one already run.
        QCOMPARE(fallimento([&] { letture.exec(perChiave + " ORDER BY 1", {1}); }), atteso);
        QCOMPARE(fallimento([&] { declaration::supply::LettureFornitura altre(archivio()); }),
                 atteso);
    }
};

TELVARO_TEST_GUILESS(TestLettureFornitura)
#include "tst_letturefornitura.moc"
