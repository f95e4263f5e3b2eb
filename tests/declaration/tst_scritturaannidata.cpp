/*
 * Exercises ScritturaAnnidata against a real archive folder. The cambiato handler records the
 * tables it is told. At that same moment it counts the committed rows through a separate
 * connection. This lets the tests prove that a write on its own signals only after a commit and
 * holds the write lock meanwhile. Inside a caller's Transaction the write signals nothing, and
 * what it kept shares the caller's fate.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "declaration/common/scritturaannidata.h"
#include "lib/programfolder.h"
#include "support/altrapostazione.h"
#include "support/testregistry.h"

#include <QTest>

#include <memory>

// A write on its own is a unit of work that tells the listeners after its commit; inside a
// caller's transaction it is a savepoint of it, and tells nobody.
class TestScritturaAnnidata : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    QStringList m_udite;
    // Committed rows another connection saw when the signal came; -1 means no signal yet.
    int m_righeQuandoUdite = -1;

    core::Archivio &archivio() const { return m_folder->archivio(); }

    void scrivi(int ideForn)
    {
        core::exec(archivio(), "INSERT INTO [" + core::columns::Forn + "] ([IdeForn]) VALUES (?)",
                   {ideForn});
    }

    // The rows as another connection finds them in the file: what has been committed.
    int righeSulFile() const
    {
        int righe = -1;
        // withFile opens its own connection, so writes the archive's connection has not committed
        // stay invisible to it.
        core::db::withFile(m_folder->databasePath(), [&](core::db::Connection &cn) {
            righe =
                core::db::scalar(cn, "SELECT COUNT(*) FROM [" + core::columns::Forn + "]").toInt();
        });
        return righe;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        m_udite.clear();
        m_righeQuandoUdite = -1;
        connect(&archivio(), &core::Archivio::cambiato, this, [this](const QStringList &tabelle) {
            m_udite << tabelle;
            // Counting here, inside the handler, shows whether the commit had already happened
            // when the listeners were told.
            m_righeQuandoUdite = righeSulFile();
        });
    }
    void cleanup() { m_folder.reset(); }

    void onItsOwnItHoldsTheLockAndTellsAfterTheCommit()
    {
        {
            declaration::ScritturaAnnidata scrittura(archivio(), {core::columns::Forn},
                                                     QStringLiteral("prova"));
            // Another workstation cannot write while this scope holds the write, even before
            // anything is inserted.
            QVERIFY(!testing::altraPostazioneScrive(m_folder->databasePath()));
            scrivi(7);
            QVERIFY(m_udite.isEmpty());
            scrittura.commit();
        }
        QCOMPARE(m_udite, QStringList{core::columns::Forn});
        // One row on file at signal time: the signal followed the commit.
        QCOMPARE(m_righeQuandoUdite, 1);
        {
            declaration::ScritturaAnnidata nonConfermata(archivio(), {core::columns::Forn},
                                                         QStringLiteral("prova"));
            scrivi(8);
        }
        // Destroyed without a commit, the write drops row 8 and sends no second signal.
        QCOMPARE(righeSulFile(), 1);
        QCOMPARE(m_udite.size(), 1);
    }

    void insideACallersTransactionItIsPartOfIt()
    {
        {
            core::db::Transaction chiamante(core::connection(archivio()));
            {
                declaration::ScritturaAnnidata scrittura(archivio(), {core::columns::Forn},
                                                         QStringLiteral("prova"));
                scrivi(7);
                scrittura.commit();
            }
            {
                declaration::ScritturaAnnidata nonConfermata(archivio(), {core::columns::Forn},
                                                             QStringLiteral("prova"));
                scrivi(8);
            }
            // The caller's connection sees row 7 kept and row 8 undone with its unconfirmed nested
            // write; the file sees neither.
            QCOMPARE(core::scalar(archivio(), "SELECT COUNT(*) FROM [" + core::columns::Forn + "]")
                         .toInt(),
                     1);
            QCOMPARE(righeSulFile(), 0);
            // The caller ends without a commit: what the nested write kept goes with it.
        }
        QCOMPARE(righeSulFile(), 0);
        QVERIFY(m_udite.isEmpty());
    }
};

TELVARO_TEST_GUILESS(TestScritturaAnnidata)
#include "tst_scritturaannidata.moc"
