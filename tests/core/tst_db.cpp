#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/reader.h"
#include "core/statements_sql.h"
#include "lib/programfolder.h"
#include "support/altrapostazione.h"
#include "support/testregistry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include <sqlite3.h>

namespace {

QStringList nomi(core::db::Reader query)
{
    QStringList letti;
    while (query.next())
        letti << query.value(0).toString();
    return letti;
}

// The ways to a reader of rows: exec(), run up to its first row, Reader made by hand with its
// values, and Reader made by hand and bound later.
enum class Lettore { Exec, Reader, Bound };

QStringList nomi(Lettore lettore, const core::db::Connection &db, const QString &sql,
                 const QVariantList &values)
{
    if (lettore == Lettore::Exec)
        return nomi(core::db::exec(db, sql, values));
    QStringList letti;
    std::optional<core::db::Reader> fatta;
    if (lettore == Lettore::Reader)
        fatta.emplace(db, sql, values);
    else
        fatta.emplace(db, sql, core::db::Reader::BindLater).bind(values);
    core::db::Reader &lettura = *fatta;
    while (lettura.next())
        letti << lettura.text(0);
    return letti;
}

// The statements prepared on the connection now, kept or in use.
int istruzioniPreparate(const core::db::Connection &db)
{
    int quante = 0;
    for (sqlite3_stmt *s = sqlite3_next_stmt(db.handle(), nullptr); s;
         s = sqlite3_next_stmt(db.handle(), s))
        ++quante;
    return quante;
}

const QString perChiave = QStringLiteral("SELECT [Denominazione] FROM [770Testa] WHERE "
                                         "[Key770] >= ? ORDER BY [Key770]");

} // namespace

// The statements that core::db::exec keeps, per connection, for the next call with the same SQL.
class TestDb : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;

    const core::db::Connection &cn() const { return core::connection(m_folder->archivio()); }
    void riapri() { m_folder->archivio().apri(m_folder->databasePath()); }

    // The descriptors of this process open on the archive's file.
    int descrittori() const
    {
        const QString percorso = core::percorsoReale(m_folder->databasePath());
        int aperti = 0;
        const QDir fd(QStringLiteral("/proc/self/fd"));
        const auto voci = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
        for (const QFileInfo &voce : fd.entryInfoList(voci))
            aperti += voce.symLinkTarget() == percorso;
        return aperti;
    }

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
            core::db::Transaction immediata(cn(), core::db::Transaction::Immediate);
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

    void sameStatementInsideItsOwnLoop_data()
    {
        QTest::addColumn<Lettore>("esterno");
        QTest::addColumn<Lettore>("interno");
        QTest::newRow("exec in exec") << Lettore::Exec << Lettore::Exec;
        QTest::newRow("Reader in Reader") << Lettore::Reader << Lettore::Reader;
        QTest::newRow("exec in Reader") << Lettore::Reader << Lettore::Exec;
        QTest::newRow("Reader in exec") << Lettore::Exec << Lettore::Reader;
    }
    void sameStatementInsideItsOwnLoop()
    {
        // A lookup run again while an earlier run of it is still being read, by either reader,
        // and one whose caller read only its first row: each reads its own rows.
        QFETCH(Lettore, esterno);
        QFETCH(Lettore, interno);
        QCOMPARE(core::db::scalar(cn(), perChiave, {2}).toString(), QStringLiteral("DITTA 2"));
        QStringList viste;
        const auto vista = [&](const QString &nome) {
            viste << nome + '/' + nomi(interno, cn(), perChiave, {3}).join(',');
        };
        if (esterno == Lettore::Exec) {
            core::db::Reader query = core::db::exec(cn(), perChiave, {1});
            while (query.next())
                vista(query.value(0).toString());
        } else {
            core::db::Reader lettura(cn(), perChiave, {1});
            while (lettura.next())
                vista(lettura.text(0));
        }
        QCOMPARE(viste, (QStringList{"DITTA 1/DITTA 3", "DITTA 2/DITTA 3", "DITTA 3/DITTA 3"}));
        QCOMPARE(nomi(esterno, cn(), perChiave, {2}), (QStringList{"DITTA 2", "DITTA 3"}));
    }

    // One cache of statements per connection: a read straight from SQLite takes the statement
    // that exec() prepared for the same SQL, and leaves it with none of its values bound.
    void bothReadersShareTheKeptStatements()
    {
        QCOMPARE(nomi(core::db::exec(cn(), perChiave, {3})), QStringList{"DITTA 3"});
        const int preparate = istruzioniPreparate(cn());
        {
            core::db::Reader lettura(cn(), perChiave, {2});
            QVERIFY(lettura.next());
            QCOMPARE(istruzioniPreparate(cn()), preparate);
        }
        QCOMPARE(nomi(core::db::exec(cn(), perChiave, {1})).size(), 3);
        QCOMPARE(istruzioniPreparate(cn()), preparate);
        const QString nullo = QStringLiteral("SELECT ? IS NULL");
        QCOMPARE(nomi(Lettore::Reader, cn(), nullo, {1}), QStringList{"0"});
        QCOMPARE(nomi(Lettore::Reader, cn(), nullo, {QVariant()}), QStringList{"1"});
    }

    // SQLite's numbered parameters bind by their number, whatever their order in the text and
    // however often one is used, through either reader.
    void numberedParametersBindByTheirNumber_data()
    {
        QTest::addColumn<Lettore>("lettore");
        QTest::newRow("exec") << Lettore::Exec;
        QTest::newRow("Reader") << Lettore::Reader;
    }
    void numberedParametersBindByTheirNumber()
    {
        QFETCH(Lettore, lettore);
        QCOMPARE(nomi(lettore, cn(), "SELECT ?2 || '/' || ?1 || '/' || ?2", {"uno", "due"}),
                 QStringList{"due/uno/due"});
        QCOMPARE(nomi(lettore, cn(),
                      "SELECT [Denominazione] FROM [770Testa] WHERE [Key770] BETWEEN ?2 AND ?1 "
                      "ORDER BY [Key770]",
                      {3, 2}),
                 (QStringList{"DITTA 2", "DITTA 3"}));
    }

    // A value that holds nothing (a null text, bytes or moment, as a box or a map may hand over)
    // is written as Null, as Qt's own driver writes it; an empty text stays a text.
    void aValueHoldingNothingIsWrittenAsNull_data()
    {
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("null text") << QVariant(QString()) << "null";
        QTest::newRow("null bytes") << QVariant(QByteArray()) << "null";
        QTest::newRow("null moment") << QVariant(QDateTime()) << "null";
        QTest::newRow("null day") << QVariant(QDate()) << "null";
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "text";
    }
    void aValueHoldingNothingIsWrittenAsNull()
    {
        QFETCH(QVariant, valore);
        QFETCH(QString, tipo);
        core::db::exec(cn(), "UPDATE [770Testa] SET [Denominazione] = ? WHERE [Key770] = 1",
                       {valore});
        QCOMPARE(core::db::scalar(cn(), "SELECT typeof([Denominazione]) FROM [770Testa] "
                                        "WHERE [Key770] = 1")
                     .toString(),
                 tipo);
    }

    void aFailureLeavesTheStatementUsable()
    {
        const QString inserisci =
            QStringLiteral("INSERT INTO [770Testa] ([Key770], [Denominazione]) VALUES (?, ?)");
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, core::db::exec(cn(), inserisci, {1, "DOPPIA"}));
        core::db::exec(cn(), inserisci, {4, "DITTA 4"});
        QCOMPARE(core::db::scalar(cn(), "SELECT COUNT(*) FROM [770Testa]").toInt(), 4);
    }

    void aQueryLeftUnreadHoldsNoLock_data()
    {
        QTest::addColumn<Lettore>("lettore");
        QTest::newRow("exec") << Lettore::Exec;
        QTest::newRow("Reader") << Lettore::Reader;
    }
    void aQueryLeftUnreadHoldsNoLock()
    {
        // Only the first row read, then dropped: another connection may write at once.
        QFETCH(Lettore, lettore);
        if (lettore == Lettore::Exec) {
            core::db::Reader prima = core::db::exec(cn(), perChiave, {1});
            QVERIFY(prima.next());
        } else {
            core::db::Reader prima(cn(), perChiave, {1});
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
        QTest::addColumn<Lettore>("lettore");
        QTest::newRow("exec") << Lettore::Exec;
        QTest::newRow("Reader") << Lettore::Reader;
    }
    void reopenedConnection()
    {
        // What was kept for the old connection must not be used on the new one, nor by a reader
        // still held across the reopen.
        QFETCH(Lettore, lettore);
        QCOMPARE(nomi(lettore, cn(), perChiave, {1}).value(0), QStringLiteral("DITTA 1"));
        {
            std::optional<core::db::Reader> lettura;
            if (lettore == Lettore::Exec)
                lettura.emplace(core::db::exec(cn(), perChiave, {2}));
            else
                lettura.emplace(cn(), perChiave, QVariantList{2});
            m_folder->archivio().chiudi();
            // Closed for good, the statement still held included: no lock of it is left, and
            // its reader fails.
            testing::AltraPostazione altra;
            altra.esegui("BEGIN EXCLUSIVE");
            altra.esegui("COMMIT");
            QVERIFY_THROWS_EXCEPTION(core::db::DbError, lettura->next());
            riapri();
            QVERIFY_THROWS_EXCEPTION(core::db::DbError, lettura->next());
        }
        QCOMPARE(core::db::scalar(cn(), perChiave, {1}).toString(), QStringLiteral("DITTA 1"));
        QCOMPARE(nomi(lettore, cn(), perChiave, {3}), QStringList{"DITTA 3"});
        QCOMPARE(nomi(Lettore::Exec, cn(), perChiave, {3}), QStringList{"DITTA 3"});
    }

    // A read that fails after its first rows throws, through either reader, the rows before
    // it read: a list cut short is never taken for a whole one.
    void aFailureAfterTheFirstRowsThrows_data()
    {
        QTest::addColumn<Lettore>("lettore");
        QTest::newRow("exec") << Lettore::Exec;
        QTest::newRow("Reader") << Lettore::Reader;
    }
    void aFailureAfterTheFirstRowsThrows()
    {
        QFETCH(Lettore, lettore);
        core::db::exec(cn(), "CREATE TABLE t (v)");
        for (const qint64 v : {qint64(1), qint64(2), std::numeric_limits<qint64>::min(), qint64(4)})
            core::db::exec(cn(), "INSERT INTO t VALUES (?)", {v});
        QStringList letti;
        const QString sql = QStringLiteral("SELECT abs(v) FROM t ORDER BY rowid");
        try {
            if (lettore == Lettore::Exec) {
                core::db::Reader query = core::db::exec(cn(), sql);
                while (query.next())
                    letti << query.value(0).toString();
            } else {
                core::db::Reader lettura(cn(), sql);
                while (lettura.next())
                    letti << lettura.text(0);
            }
            QFAIL("the read ended without its error");
        } catch (const core::db::DbError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains("integer overflow"), error.what());
        }
        QCOMPARE(letti, (QStringList{"1", "2"}));
        // The statement is free and usable again.
        QCOMPARE(nomi(lettore, cn(), "SELECT count(*) FROM t", {}), QStringList{"4"});
    }

    // Nothing is bound as Null by every entry point alike: a null text, bytes, day or moment is
    // Null, an empty text a text.
    void nothingIsBoundAsNullByEveryReader_data()
    {
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<bool>("nullo");
        QTest::newRow("no value") << QVariant() << true;
        QTest::newRow("null text") << QVariant(QString()) << true;
        QTest::newRow("null bytes") << QVariant(QByteArray()) << true;
        QTest::newRow("null moment") << QVariant(QDateTime()) << true;
        QTest::newRow("null day") << QVariant(QDate()) << true;
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << false;
        QTest::newRow("empty bytes") << QVariant(QByteArray("")) << false;
        QTest::newRow("zero") << QVariant(0) << false;
    }
    void nothingIsBoundAsNullByEveryReader()
    {
        QFETCH(QVariant, valore);
        QFETCH(bool, nullo);
        const QString sql = QStringLiteral("SELECT ? IS NULL");
        const QString atteso = nullo ? "1" : "0";
        QCOMPARE(nomi(Lettore::Exec, cn(), sql, {valore}), QStringList{atteso});
        QCOMPARE(nomi(Lettore::Reader, cn(), sql, {valore}), QStringList{atteso});
        core::db::Reader veloce(cn(), sql, core::db::Reader::BindLater);
        QVERIFY(veloce.bind({valore}).next());
        QCOMPARE(veloce.integer(0), qint64(nullo));
    }

    // A read that has ended stays ended: a next() after the last row never starts it over; only
    // running it again does.
    void aReaderThatEndedStaysEnded_data()
    {
        QTest::addColumn<Lettore>("lettore");
        QTest::newRow("exec") << Lettore::Exec;
        QTest::newRow("Reader") << Lettore::Reader;
    }
    void aReaderThatEndedStaysEnded()
    {
        QFETCH(Lettore, lettore);
        if (lettore == Lettore::Exec) {
            core::db::Reader query = core::db::exec(cn(), perChiave, {3});
            QVERIFY(query.next());
            QVERIFY(!query.next());
            QVERIFY(!query.next());
            return;
        }
        core::db::Reader lettura(cn(), perChiave, {3});
        QVERIFY(lettura.next());
        for (int volta = 0; volta < 3; ++volta)
            QVERIFY(!lettura.next());
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, lettura.text(0));
        QVERIFY(lettura.bind({2}).next());
        QCOMPARE(lettura.text(0), QStringLiteral("DITTA 2"));
        QVERIFY(lettura.next());
        QVERIFY(!lettura.next());
        QVERIFY(!lettura.next());
    }

    // A column the row has not, by number or by name, and a read where the reader stands on no
    // row, throw: none reads as an empty text or a zero.
    void aColumnTheRowHasNotThrows()
    {
        core::db::Reader lettura(cn(), "SELECT [Key770], [Denominazione] FROM [770Testa]");
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, lettura.text(0)); // before the first row
        QVERIFY(lettura.next());
        QCOMPARE(lettura.text(1), QStringLiteral("DITTA 1"));
        QCOMPARE(lettura.columnIndex("denominazione"), 1);
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, lettura.columnIndex("bb"));
        QVERIFY(!lettura.findColumn("bb"));
        for (int colonna : {2, 7, -1}) {
            QVERIFY_THROWS_EXCEPTION(core::db::DbError, lettura.text(colonna));
            QVERIFY_THROWS_EXCEPTION(core::db::DbError, lettura.value(colonna));
            QVERIFY_THROWS_EXCEPTION(core::db::DbError, lettura.number(colonna));
            QVERIFY_THROWS_EXCEPTION(core::db::DbError, lettura.isNull(colonna));
            QVERIFY_THROWS_EXCEPTION(core::db::DbError, lettura.integer(colonna));
        }
        core::db::Reader query = core::db::exec(cn(), "SELECT [Key770] FROM [770Testa]");
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, query.value(0)); // before next()
        QVERIFY(query.next());
        QCOMPARE(query.value("key770").toInt(), 1);
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, query.value(7));
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, query.value(-1));
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, query.value("bb"));
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, query.text("bb"));
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, query.isNull(1));
        QVERIFY_THROWS_EXCEPTION(core::db::DbError, query.isNull("bb"));
    }

    // A statement kept past the archive's close, run again or bound, fails as a closed archive
    // does, never on freed memory; the run's writes bind through the same reader.
    void aStatementRunAgainPastTheCloseThrows()
    {
        core::db::Reader lettura(cn(), perChiave, core::db::Reader::BindLater);
        core::db::Reader scrittura(cn(),
                                   "UPDATE [770Testa] SET [Denominazione] = ? WHERE [Key770] = ?",
                                   core::db::Reader::BindLater);
        QVERIFY(lettura.bind({1}).next());
        scrittura.bind({QStringLiteral("NUOVA"), 1});
        QCOMPARE(scrittura.runToEnd(), 1);
        m_folder->archivio().chiudi();
        const auto nonAperto = [](const std::function<void()> &azione) {
            try {
                azione();
            } catch (const core::db::DbError &error) {
                return error.description();
            }
            return QStringLiteral("(no failure)");
        };
        const QString atteso = QStringLiteral("Database non aperto");
        QCOMPARE(nonAperto([&] { lettura.bind({1}); }), atteso);
        QCOMPARE(nonAperto([&] { lettura.next(); }), atteso);
        QCOMPARE(nonAperto([&] { scrittura.bind(1, 2.5); }), atteso);
        QCOMPARE(nonAperto([&] { scrittura.bind(2, qint64(1)); }), atteso);
        QCOMPARE(nonAperto([&] { scrittura.runToEnd(); }), atteso);
        QCOMPARE(nonAperto([&] { core::db::Reader nuova(cn(), perChiave, {1}); }), atteso);
    }

    // Closing the archive while statements are kept and one is still lent, or while a statement
    // that is not its own lives on the connection (Qt's own close then fails), leaves no SQLite
    // connection and no descriptor of the file open, round after round.
    void aClosedConnectionLeavesNoDescriptor_data()
    {
        QTest::addColumn<bool>("estranea");
        QTest::newRow("kept and lent statements") << false;
        QTest::newRow("a statement not its own") << true;
    }
    void aClosedConnectionLeavesNoDescriptor()
    {
        QFETCH(bool, estranea);
        m_folder->archivio().chiudi();
        const int prima = descrittori();
        for (int giro = 0; giro < 3; ++giro) {
            riapri();
            QCOMPARE(descrittori(), prima + 1); // counted where SQLite keeps the file open
            QCOMPARE(nomi(Lettore::Exec, cn(), perChiave, {3}), QStringList{"DITTA 3"});
            core::db::Reader tenuta(cn(), perChiave, {1}); // lent while it closes
            QVERIFY(tenuta.next());
            sqlite3_stmt *propria = nullptr;
            if (estranea)
                QCOMPARE(sqlite3_prepare_v2(cn().handle(), "SELECT 1", -1, &propria, nullptr),
                         SQLITE_OK);
            m_folder->archivio().chiudi();
            QVERIFY_THROWS_EXCEPTION(core::db::DbError, tenuta.next());
            // Its owner finalizes it at last: the connection goes with it.
            sqlite3_finalize(propria);
            QCOMPARE(descrittori(), prima);
        }
        riapri();
    }

    // Every reader refuses values that do not match the statement's parameters, in one way.
    void valuesNotMatchingTheParametersAreRefused_data()
    {
        QTest::addColumn<Lettore>("lettore");
        QTest::addColumn<QVariantList>("valori");
        QTest::newRow("exec, one missing") << Lettore::Exec << QVariantList{1};
        QTest::newRow("exec, one too many") << Lettore::Exec << QVariantList{1, 2, 3};
        QTest::newRow("Reader, one missing") << Lettore::Reader << QVariantList{1};
        QTest::newRow("Reader, one too many") << Lettore::Reader << QVariantList{1, 2, 3};
        QTest::newRow("Reader, none") << Lettore::Reader << QVariantList{};
        QTest::newRow("bound later, one missing") << Lettore::Bound << QVariantList{1};
        QTest::newRow("bound later, one too many") << Lettore::Bound << QVariantList{1, 2, 3};
        QTest::newRow("bound later, none") << Lettore::Bound << QVariantList{};
    }
    void valuesNotMatchingTheParametersAreRefused()
    {
        QFETCH(Lettore, lettore);
        QFETCH(QVariantList, valori);
        try {
            nomi(lettore, cn(), "SELECT [Denominazione] FROM [770Testa] WHERE [Key770] IN (?, ?)",
                 valori);
            QFAIL("read without a word");
        } catch (const core::db::DbError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains("Parameter count mismatch"),
                     error.what());
        }
    }

    // A reader kept past the archive's close throws "Database non aperto" at its next call,
    // whichever: its statement has been finalized. A misspelled name is among them: the close
    // comes first.
    void aReaderKeptPastTheCloseThrows_data()
    {
        QTest::addColumn<Lettore>("lettore");
        QTest::newRow("exec") << Lettore::Exec;
        QTest::newRow("Reader") << Lettore::Reader;
    }
    void aReaderKeptPastTheCloseThrows()
    {
        QFETCH(Lettore, lettore);
        {
            std::optional<core::db::Reader> lettura;
            if (lettore == Lettore::Exec)
                lettura.emplace(core::db::exec(cn(), perChiave, {1}));
            else
                lettura.emplace(cn(), perChiave, QVariantList{1});
            QVERIFY(lettura->next());
            m_folder->archivio().chiudi();
            const QList<std::function<void()>> letture{[&] { lettura->value(0); },
                                                       [&] { lettura->value(QStringLiteral("Denominazione")); },
                                                       [&] { lettura->text(0); },
                                                       [&] { lettura->integer(0); },
                                                       [&] { lettura->isNull(0); },
                                                       [&] { lettura->record(); },
                                                       [&] { lettura->next(); },
                                                       [&] { lettura->bind({1}); }};
            for (const std::function<void()> &leggi : letture) {
                try {
                    leggi();
                    QFAIL("read past the close");
                } catch (const core::db::DbError &error) {
                    QCOMPARE(error.description(), QStringLiteral("Database non aperto"));
                }
            }
            QVERIFY(!m_folder->archivio().aperto());
        }
        riapri();
        QCOMPARE(nomi(lettore, cn(), perChiave, {3}), QStringList{"DITTA 3"});
    }

    // Two archives open read-only at once, each on a connection of its own: each reads its own
    // file, and a reader of the first outlives the opening and closing of the second.
    void twoReadOnlyArchivesAtOnce()
    {
        QTemporaryDir dir;
        const QString altro = dir.filePath("altro.db");
        core::db::withFile(altro, [](core::db::Connection &db) {
            core::db::exec(db, "CREATE TABLE [770Testa] ([Key770] INTEGER, [Denominazione] TEXT)");
            core::db::exec(db, "INSERT INTO [770Testa] VALUES (9, 'ALTRO')");
        });
        core::db::Connection primo;
        primo.open(m_folder->databasePath(), {QStringLiteral("770Testa")}, true);
        core::db::Reader tenuta = core::db::exec(primo, perChiave, {1});
        {
            core::db::Connection secondo;
            secondo.open(altro, {QStringLiteral("770Testa")}, true);
            QCOMPARE(nomi(core::db::exec(secondo, perChiave, {1})), QStringList{"ALTRO"});
            QCOMPARE(nomi(core::db::exec(primo, perChiave, {3})), QStringList{"DITTA 3"});
            QVERIFY_THROWS_EXCEPTION(core::db::DbError,
                                     core::db::exec(secondo, "DELETE FROM [770Testa]"));
        }
        QVERIFY(tenuta.next());
        QCOMPARE(tenuta.text(0), QStringLiteral("DITTA 1"));
        QVERIFY(primo.name() != cn().name());
    }

    // A read transaction ends with a commit: what a savepoint wrote inside it is kept. A write
    // transaction cannot begin inside it, and refusing it leaves the read going.
    void insideAReadTransaction()
    {
        {
            core::db::ReadTransaction lettura(cn());
            QCOMPARE(nomi(core::db::exec(cn(), perChiave, {3})), QStringList{"DITTA 3"});
            QVERIFY_THROWS_EXCEPTION(core::db::DbError, core::db::Transaction scrittura(cn()));
            core::db::Savepoint punto(cn(), QStringLiteral("dentro"));
            core::db::exec(cn(), "UPDATE [770Testa] SET [Denominazione] = 'DENTRO' "
                                 "WHERE [Key770] = 3");
            punto.release();
        }
        QVERIFY(sqlite3_get_autocommit(cn().handle()));
        QCOMPARE(nomi(core::db::exec(cn(), perChiave, {3})), QStringList{"DENTRO"});
    }

    // A connection's kept statements serve the thread that opened it: another thread's call is
    // refused rather than sharing them unguarded; a connection of that thread's own serves it.
    void anotherThreadIsRefused()
    {
        QCOMPARE(nomi(core::db::exec(cn(), perChiave, {3})), QStringList{"DITTA 3"});
        QString esito;
        QString suPropria;
        QTemporaryDir dir;
        std::unique_ptr<QThread> altro(QThread::create([&] {
            try {
                core::db::exec(cn(), "SELECT 1");
                esito = QStringLiteral("read");
            } catch (const core::db::DbError &error) {
                esito = QString::fromUtf8(error.what());
            }
            core::db::withFile(dir.filePath("altro.db"), [&](core::db::Connection &db) {
                suPropria = core::db::scalar(db, "SELECT 'propria'").toString();
            });
        }));
        altro->start();
        QVERIFY(altro->wait());
        QVERIFY2(esito.contains("one thread"), qPrintable(esito));
        QCOMPARE(suPropria, QStringLiteral("propria"));
    }

    // An SQL Null reads the same through either reader, whatever the column's type: a null
    // value, which every reader of values takes as nothing ("" and 0).
    void aNullReadsTheSameThroughEitherReader_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("text") << "SELECT [Denominazione] FROM [770Testa] WHERE [Key770] = 1";
        QTest::newRow("integer") << "SELECT [Stato] FROM [770Testa] WHERE [Key770] = 1";
        QTest::newRow("real") << "SELECT [ST002002] FROM [770STerario] WHERE [Key770] = 1";
    }
    void aNullReadsTheSameThroughEitherReader()
    {
        QFETCH(QString, sql);
        core::db::exec(cn(), "UPDATE [770Testa] SET [Denominazione] = NULL, [Stato] = NULL");
        core::db::exec(cn(), "INSERT INTO [770STerario] ([Key770], [Modulo]) VALUES (1, 1)");
        core::db::Reader query = core::db::exec(cn(), sql);
        QVERIFY(query.next());
        const QVariant daExec = query.value(0);
        core::db::Reader lettura(cn(), sql);
        QVERIFY(lettura.next());
        const QVariant daLettura = lettura.value(0);
        QVERIFY(daExec.isNull());
        QVERIFY(daLettura.isNull());
        QCOMPARE(daLettura.metaType(), daExec.metaType());
        QVERIFY(query.isNull(0));
        QVERIFY(lettura.isNull(0));
        QCOMPARE(lettura.text(0), core::db::text(daExec));
        QCOMPARE(lettura.number(0), core::db::number(daExec));
        QCOMPARE(core::db::text(daExec), QString());
        QCOMPARE(core::db::number(daLettura), 0.0);
    }

    // Many values bound at once from one buffer are stored as each bound on its own: the same
    // type and bytes, whatever their kind, however long the texts (the buffer grows mid-row),
    // with a Null taking the value given for its place, and the buffer reused for the next row.
    void valuesBoundTogetherAreStoredAsEachAlone()
    {
        const QString lungo =
            QStringLiteral("ÀÈ€ ").repeated(60) + QStringLiteral("x").repeated(300);
        QVariantList valori{QVariant(),
                            QVariant(QMetaType::fromType<QString>()),
                            QVariant(QMetaType::fromType<int>()),
                            QStringLiteral(""),
                            QString(),
                            QStringLiteral("ROSSI"),
                            QStringLiteral("CAFFÈ–BAR"),
                            QString(QChar(0xD800)) + QStringLiteral("a"), // a lone surrogate
                            QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                            lungo,
                            lungo + lungo,
                            -7,
                            qlonglong(1) << 40,
                            12.5,
                            true,
                            QDate(2017, 6, 30),
                            QByteArray("bytes"),
                            QVariant(),
                            QVariant()};
        for (int i = 0; i < 20; ++i)
            valori << QStringLiteral("testo %1 ").arg(i).repeated(i);
        QVariantList nullReplacements(valori.size());
        nullReplacements[0] = 0;
        nullReplacements[17] = QStringLiteral("al posto di Null");
        const int n = int(valori.size());

        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        QStringList colonne, segnaposti, letture;
        for (int i = 0; i < n; ++i) {
            colonne << QStringLiteral("c%1").arg(i);
            segnaposti << QStringLiteral("?");
            letture << QStringLiteral("typeof(c%1) || ':' || quote(c%1)").arg(i);
        }
        const QByteArray crea = ("CREATE TABLE t (riga, " + colonne.join(", ") + ")").toUtf8();
        QCOMPARE(sqlite3_exec(db, crea.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        const QByteArray sql = ("INSERT INTO t VALUES (?, " + segnaposti.join(", ") + ")").toUtf8();
        sqlite3_stmt *insieme = nullptr;
        sqlite3_stmt *uno = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, sql.constData(), -1, &insieme, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_prepare_v2(db, sql.constData(), -1, &uno, nullptr), SQLITE_OK);
        std::string testi;
        for (int giro = 0; giro < 2; ++giro) {
            // The row number goes first: the values from the second parameter on.
            QVariantList conRiga = QVariantList{10 + giro} + valori;
            QVariantList sostituti = QVariantList{QVariant()} + nullReplacements;
            QCOMPARE(core::db::bindValuesInPlace(insieme, conRiga, testi, &sostituti), SQLITE_OK);
            QCOMPARE(sqlite3_step(insieme), SQLITE_DONE);
            sqlite3_reset(insieme);
            for (int i = 0; i < conRiga.size(); ++i) {
                const QVariant &atteso = conRiga.at(i).isNull() && sostituti.at(i).isValid()
                                             ? sostituti.at(i)
                                             : conRiga.at(i);
                QCOMPARE(core::db::bindValue(uno, i + 1, i == 0 ? QVariant(20 + giro) : atteso),
                         SQLITE_OK);
            }
            QCOMPARE(sqlite3_step(uno), SQLITE_DONE);
            sqlite3_reset(uno);
            valori.swapItemsAt(5, 9); // the next row's texts stand elsewhere
        }
        sqlite3_finalize(insieme);
        sqlite3_finalize(uno);

        const QByteArray leggi =
            ("SELECT " + letture.join(", ") + " FROM t WHERE riga = ?").toUtf8();
        auto riga = [&](int numero) {
            sqlite3_stmt *s = nullptr;
            sqlite3_prepare_v2(db, leggi.constData(), -1, &s, nullptr);
            sqlite3_bind_int(s, 1, numero);
            QStringList letti;
            if (sqlite3_step(s) == SQLITE_ROW)
                for (int i = 0; i < n; ++i)
                    letti << QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(s, i)),
                        sqlite3_column_bytes(s, i));
            sqlite3_finalize(s);
            return letti;
        };
        for (int giro = 0; giro < 2; ++giro) {
            const QStringList legati = riga(10 + giro);
            QCOMPARE(legati.size(), n);
            QCOMPARE(legati, riga(20 + giro));
        }
        QCOMPARE(riga(10).at(0), QStringLiteral("integer:0"));
        QCOMPARE(riga(10).at(17), QStringLiteral("text:'al posto di Null'"));
        QCOMPARE(riga(10).at(1), QStringLiteral("null:NULL"));
        sqlite3_close(db);
    }

    // A brace among a reader's arguments is an empty list of values, checked against the
    // statement's parameters like any other: never a statement left unbound.
    void aBraceIsAnEmptyListOfValues()
    {
        try {
            core::db::Reader lettura(cn(), "SELECT ? IS NULL", {});
            QFAIL("read with a parameter left unbound");
        } catch (const core::db::DbError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains("Parameter count mismatch"),
                     error.what());
        }
        core::db::Reader senza(cn(), "SELECT 7", {});
        QVERIFY(senza.next());
        QCOMPARE(senza.integer(0), 7);
    }

    // A write runs once for each binding: core::db::exec has run it whole, so a runToEnd() after
    // it, or a second one, runs nothing more and answers the same count; a binding runs
    // nothing by itself, and only after one does the write run again.
    void aWriteRunsOncePerBinding_data()
    {
        QTest::addColumn<QString>("via");
        QTest::addColumn<int>("righe");
        QTest::newRow("exec, then run to the end") << "exec" << 1;
        QTest::newRow("a reader run to the end twice") << "reader" << 1;
        QTest::newRow("bound later, run to the end twice") << "bound later" << 1;
        QTest::newRow("bound, run, bound again, run") << "bound again" << 2;
        QTest::newRow("bound and never run") << "bound only" << 0;
        QTest::newRow("bound by the run's statements") << "statements" << 0;
    }
    void aWriteRunsOncePerBinding()
    {
        QFETCH(QString, via);
        QFETCH(int, righe);
        core::db::exec(cn(), "CREATE TEMP TABLE [righe] ([x])");
        const QString inserisci = QStringLiteral("INSERT INTO [righe] VALUES (?)");
        if (via == "exec") {
            core::db::Reader scrittura = core::db::exec(cn(), inserisci, {1});
            QCOMPARE(scrittura.numRowsAffected(), 1);
            QCOMPARE(scrittura.runToEnd(), 1);
        } else if (via == "reader") {
            core::db::Reader scrittura(cn(), inserisci, {1});
            QCOMPARE(scrittura.runToEnd(), 1);
            QCOMPARE(scrittura.runToEnd(), 1);
        } else if (via == "statements") {
            const core::db::Statements letture(m_folder->archivio());
            letture.bind(inserisci, {1});
        } else {
            core::db::Reader scrittura(cn(), inserisci, core::db::Reader::BindLater);
            scrittura.bind({1});
            if (via == "bound later" || via == "bound again") {
                QCOMPARE(scrittura.runToEnd(), 1);
                QCOMPARE(scrittura.runToEnd(), 1);
            }
            if (via == "bound again")
                QCOMPARE(scrittura.bind({2}).runToEnd(), 1);
        }
        QCOMPARE(core::db::scalar(cn(), "SELECT count(*) FROM [righe]").toInt(), righe);
    }

    // What a reader says it changed and inserted is its own statement's run, whatever the
    // connection wrote before it (here an INSERT of three rows): a read, a write that changed
    // nothing and one that changed rows without inserting give no rowid; through exec() and
    // through a reader run to its end alike.
    void whatARunWroteIsItsOwn_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("righe");
        QTest::addColumn<QVariant>("rowid");
        QTest::newRow("a read") << "SELECT [x] FROM [righe]" << 0 << QVariant();
        QTest::newRow("a count") << "SELECT count(*) FROM [righe]" << 0 << QVariant();
        QTest::newRow("a DELETE of no row")
            << "DELETE FROM [righe] WHERE [x] > 9" << 0 << QVariant();
        QTest::newRow("an UPDATE of two rows")
            << "UPDATE [righe] SET [x] = [x] + 10 WHERE [x] < 3" << 2 << QVariant();
        QTest::newRow("a DELETE of one row")
            << "DELETE FROM [righe] WHERE [x] = 3" << 1 << QVariant();
        QTest::newRow("an INSERT of one row")
            << "INSERT INTO [righe] VALUES (4)" << 1 << QVariant(qlonglong(4));
        QTest::newRow("an INSERT of two rows")
            << "INSERT INTO [righe] VALUES (4), (5)" << 2 << QVariant(qlonglong(5));
        QTest::newRow("an INSERT of none")
            << "INSERT OR IGNORE INTO [righe] VALUES (1)" << 0 << QVariant();
        QTest::newRow("a table made") << "CREATE TEMP TABLE [altre] ([y])" << 0 << QVariant();
        QTest::newRow("a transaction begun") << "BEGIN" << 0 << QVariant();
    }
    void whatARunWroteIsItsOwn()
    {
        QFETCH(QString, sql);
        QFETCH(int, righe);
        QFETCH(QVariant, rowid);
        for (const bool comeExec : {true, false}) {
            core::db::exec(cn(), "CREATE TEMP TABLE [righe] ([x] UNIQUE)");
            core::db::exec(cn(), "INSERT INTO [righe] VALUES (1), (2), (3)");
            std::optional<core::db::Reader> corsa;
            if (comeExec) {
                corsa.emplace(core::db::exec(cn(), sql));
            } else {
                corsa.emplace(cn(), sql);
                QCOMPARE(corsa->runToEnd(), righe);
            }
            QCOMPARE(corsa->numRowsAffected(), righe);
            QCOMPARE(corsa->lastInsertId(), rowid);
            corsa.reset();
            if (!sqlite3_get_autocommit(cn().handle()))
                core::db::exec(cn(), "ROLLBACK");
            core::db::exec(cn(), "DROP TABLE IF EXISTS [altre]");
            core::db::exec(cn(), "DROP TABLE [righe]");
        }
    }

    // A text bound by its bytes is the reader's own from then on: the caller's bytes may go (a
    // temporary) and their memory serve another text before the run, and the stored text is
    // still the one bound; an empty text stays a text. A place the statement has not throws.
    void aTextBoundByItsBytesIsKept_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::newRow("ASCII") << QStringLiteral("ROSSI MARIO");
        QTest::newRow("accented") << QStringLiteral("CAFFÈ DEL CORSO");
        QTest::newRow("long") << QStringLiteral("x").repeated(5000);
        QTest::newRow("empty") << QStringLiteral("");
    }
    void aTextBoundByItsBytesIsKept()
    {
        QFETCH(QString, testo);
        core::db::exec(cn(), "CREATE TEMP TABLE [testi] ([a], [b])");
        core::db::Reader scrittura(cn(), "INSERT INTO [testi] VALUES (?, ?)",
                                   core::db::Reader::BindLater);
        for (int giro = 0; giro < 2; ++giro) {
            scrittura.bind(1, QByteArrayView(testo.toUtf8())); // the bytes go at once
            scrittura.bind(2, QByteArrayView(QStringLiteral("altro %1").arg(giro).toUtf8()));
            // Memory freed just now serves other bytes before the write runs.
            const QByteArray sopra(testo.toUtf8().size() + 1, 'Z');
            QCOMPARE(scrittura.runToEnd(), 1);
            QVERIFY(!sopra.isEmpty());
        }
        core::db::Reader letti = core::db::exec(cn(), "SELECT typeof([a]), [a], [b] FROM [testi]");
        for (int giro = 0; giro < 2; ++giro) {
            QVERIFY(letti.next());
            QCOMPARE(letti.text(0), QStringLiteral("text"));
            QCOMPARE(letti.text(1), testo);
            QCOMPARE(letti.text(2), QStringLiteral("altro %1").arg(giro));
        }
        QVERIFY(!letti.next());
        for (const int fuori : {0, 3})
            QVERIFY_THROWS_EXCEPTION(core::db::DbError, scrittura.bind(fuori, QByteArrayView("x")));
    }

    // A reader of the connection's statements serves the connection's thread at every call, not
    // only when it is made: another thread's call throws and leaves the read as it stood, and
    // another thread cannot close the connection under its owner.
    void anotherThreadIsRefusedAtEveryCall()
    {
        core::db::Connection propria;
        propria.open(m_folder->databasePath(), {QStringLiteral("770Testa")}, true);
        core::db::Reader lettura(propria, perChiave, {1});
        QVERIFY(lettura.next());
        const QList<std::pair<const char *, std::function<void()>>> chiamate{
            {"next", [&] { lettura.next(); }},
            {"value", [&] { lettura.value(0); }},
            {"text", [&] { lettura.text(0); }},
            {"integer", [&] { lettura.integer(0); }},
            {"value by name", [&] { lettura.value(QStringLiteral("Denominazione")); }},
            {"record", [&] { lettura.record(); }},
            {"finish", [&] { lettura.finish(); }},
            {"bind", [&] { lettura.bind({1}); }},
            {"runToEnd", [&] { lettura.runToEnd(); }},
            {"close", [&] { propria.close(); }}};
        QStringList lasciate;
        std::unique_ptr<QThread> altro(QThread::create([&] {
            for (const auto &[nome, chiamata] : chiamate) {
                try {
                    chiamata();
                    lasciate << QString::fromLatin1(nome);
                } catch (const core::db::DbError &error) {
                    if (!QString::fromUtf8(error.what()).contains("one thread"))
                        lasciate << QString::fromLatin1(nome) + ": " + error.what();
                }
            }
        }));
        altro->start();
        QVERIFY(altro->wait());
        QCOMPARE(lasciate, QStringList());
        QVERIFY(propria.isOpen());
        QCOMPARE(lettura.text(0), QStringLiteral("DITTA 1"));
        QVERIFY(lettura.next());
        QCOMPARE(lettura.text(0), QStringLiteral("DITTA 2"));
    }

    // A name the statement repeats reads as its first column, by name as in record(), as
    // QSqlRecord::indexOf finds it.
    void aRepeatedNameIsItsFirstColumn()
    {
        core::db::Reader riga = core::db::exec(cn(), "SELECT 1 AS k, 2 AS k, 3 AS K");
        QVERIFY(riga.next());
        QCOMPARE(riga.columnIndex("k"), 0);
        QCOMPARE(riga.columnIndex("K"), 0);
        QCOMPARE(riga.value("k").toInt(), 1);
        QCOMPARE(riga.record().indexOf("k"), 0);
        QCOMPARE(riga.record().value("k").toInt(), 1);
    }

    // An empty blob reads as empty bytes, not as Null, and written back stays an empty blob.
    void anEmptyBlobStaysAnEmptyBlob()
    {
        core::db::exec(cn(), "CREATE TEMP TABLE [byte] ([x])");
        core::db::exec(cn(), "INSERT INTO [byte] VALUES (x'')");
        core::db::Reader letta = core::db::exec(cn(), "SELECT [x] FROM [byte]");
        QVERIFY(letta.next());
        const QVariant vuoto = letta.value(0);
        QCOMPARE(vuoto.typeId(), QMetaType::QByteArray);
        QVERIFY(!vuoto.isNull());
        QVERIFY(vuoto.toByteArray().isEmpty());
        QVERIFY(!letta.isNull(0));
        letta.finish();
        core::db::exec(cn(), "DELETE FROM [byte]");
        core::db::exec(cn(), "INSERT INTO [byte] VALUES (?)", {vuoto});
        core::db::Reader scritta =
            core::db::exec(cn(), "SELECT typeof([x]), length([x]) FROM [byte]");
        QVERIFY(scritta.next());
        QCOMPARE(scritta.text(0), QStringLiteral("blob"));
        QCOMPARE(scritta.integer(1), 0);
    }

    // A value as SQLite stores it, read in one call: its class and its number or text, as the
    // row's other reads give them.
    void aStoredValueIsReadAsItStands()
    {
        core::db::Reader riga =
            core::db::exec(cn(), "SELECT 7, -2.5, 'ÀB c', '', NULL, x'00ff', 9223372036854775807");
        QVERIFY(riga.next());
        const core::db::StoredValue intero = riga.stored(0);
        QCOMPARE(intero.type, SQLITE_INTEGER);
        QCOMPARE(intero.integer, qint64(7));
        const core::db::StoredValue reale = riga.stored(1);
        QCOMPARE(reale.type, SQLITE_FLOAT);
        QCOMPARE(reale.real, -2.5);
        const core::db::StoredValue testo = riga.stored(2);
        QCOMPARE(testo.type, SQLITE_TEXT);
        QCOMPARE(QString::fromUtf8(testo.text), riga.text(2));
        QVERIFY(testo.text == *riga.rawText(2));
        const core::db::StoredValue vuoto = riga.stored(3);
        QCOMPARE(vuoto.type, SQLITE_TEXT);
        QVERIFY(vuoto.text.isEmpty());
        QCOMPARE(riga.stored(4).type, SQLITE_NULL);
        QCOMPARE(riga.stored(5).type, SQLITE_BLOB);
        QCOMPARE(riga.stored(6).integer, std::numeric_limits<qint64>::max());
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError, riga.stored(7));
        core::db::StoredValue tutti[7];
        riga.stored(0, 7, tutti);
        QCOMPARE(tutti[1].real, -2.5);
        QVERIFY(tutti[2].text == testo.text);
        QCOMPARE(tutti[6].integer, std::numeric_limits<qint64>::max());
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError, riga.stored(1, 7, tutti));
    }

    // A connection's own wait for another workstation's lock outlives a reopen and a new wait
    // for the archive.
    void anOwnBusyTimeoutIsKept()
    {
        core::db::Connection propria;
        propria.open(m_folder->databasePath(), {QStringLiteral("770Testa")});
        propria.setBusyTimeout(123);
        propria.open(m_folder->databasePath(), {QStringLiteral("770Testa")});
        QCOMPARE(core::db::scalar(propria, "PRAGMA busy_timeout").toInt(), 123);
        const int attesa = core::attesaArchivio();
        core::setAttesaArchivio(attesa + 7);
        QCOMPARE(core::db::scalar(propria, "PRAGMA busy_timeout").toInt(), 123);
        QCOMPARE(core::db::scalar(cn(), "PRAGMA busy_timeout").toInt(), attesa + 7);
        core::setAttesaArchivio(attesa);
        propria.close();
        propria.openOrCreate(m_folder->databasePath());
        QCOMPARE(core::db::scalar(propria, "PRAGMA busy_timeout").toInt(), 123);
    }

    void separateConnectionsKeepTheirOwn()
    {
        QTemporaryDir dir;
        core::db::withFile(dir.filePath("altro.db"), [this](core::db::Connection &altro) {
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
