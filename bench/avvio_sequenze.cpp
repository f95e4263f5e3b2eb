// The start-up upgrade and the rebuild of every declaration's payment lines, on a generated
// archive, each in turn with its floor, written with SQLite's C API:
//   upgrade floor: one raw read of every value of the six declaration tables;
//   rebuild floor: one raw read of every row of the three payment tables in module order, and
//   the declarations that the rebuild changes deleted and their new rows inserted with prepared
//   statements, in one transaction.
//   avvio_sequenze [N declarations, default 3000] [--seed S] [--runs R]

#include "app/upgrade.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "declaration/storage/sequenze.h"
#include "lib/bench.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSqlRecord>

#include <cstdio>

using testing::milliseconds;
using testing::readEverything;

namespace {

using Righe = QHash<qint64, QList<QVariantList>>; // the rows of each declaration, in module order

// What the rebuild writes: per table, the rows after it of the declarations it changed.
struct Riscrittura
{
    QString table;
    QStringList colonne;
    Righe dopo;
};

// Runs the rebuild on the generated archive `generato` (open as the folder's archive) and keeps
// what it wrote. The changed declarations are found in SQL, against the generated archive
// attached: whole tables read into memory and freed would leave the heap in a state that slows
// every timed run after them.
QList<Riscrittura> riscrittureDellaRicostruzione(const QStringList &tables, const QString &generato)
{
    declaration::checks::compattaQuadri(testing::archivio(),
                                        declaration::Domande{platform::chiedi});
    core::exec(testing::archivio(), "ATTACH DATABASE ? AS [prima]", {generato});
    QList<Riscrittura> riscritture;
    for (const QString &table : tables) {
        Riscrittura r{table, {}, {}};
        const QSqlRecord record = core::connection(testing::archivio()).record(table);
        for (int i = 0; i < record.count(); ++i)
            r.colonne << '[' + record.fieldName(i) + ']';
        QList<qint64> cambiate;
        {
            core::db::Reader q = core::exec(
                testing::archivio(), "SELECT [Key770] FROM (SELECT * FROM main.[" + table +
                                         "] EXCEPT SELECT * FROM prima.[" + table +
                                         "]) UNION SELECT [Key770] FROM (SELECT * FROM prima.[" +
                                         table + "] EXCEPT SELECT * FROM main.[" + table + "])");
            while (q.next())
                cambiate << q.value(0).toLongLong();
        }
        for (qint64 key : std::as_const(cambiate)) {
            QList<QVariantList> &righe = r.dopo[key];
            core::db::Reader q = core::exec(
                testing::archivio(),
                "SELECT * FROM main.[" + table + "] WHERE [Key770] = ? ORDER BY [Modulo]", {key});
            while (q.next()) {
                QVariantList riga;
                for (int i = 0; i < record.count(); ++i)
                    riga << q.value(i);
                righe << riga;
            }
        }
        riscritture << r;
    }
    core::exec(testing::archivio(), "DETACH DATABASE [prima]");
    return riscritture;
}

// The floor of the rebuild: every row read in module order, and the declarations it changes
// deleted and written again with prepared statements, in one transaction.
void pavimentoRicostruzione(sqlite3 *db, const QList<Riscrittura> &riscritture)
{
    testing::eseguiC(db, "BEGIN");
    for (const Riscrittura &r : riscritture) {
        testing::Istruzione(db, "SELECT * FROM [" + r.table + "] ORDER BY [Key770], [Modulo]")
            .esegui();
        testing::Istruzione cancella(db, "DELETE FROM [" + r.table + "] WHERE [Key770] = ?");
        testing::Istruzione inserisci(db, "INSERT INTO [" + r.table + "] (" + r.colonne.join(", ") +
                                              ") VALUES (" +
                                              QStringList(r.colonne.size(), "?").join(", ") + ")");
        for (auto it = r.dopo.cbegin(); it != r.dopo.cend(); ++it) {
            cancella.esegui({it.key()});
            for (const QVariantList &riga : it.value())
                inserisci.esegui(riga);
        }
    }
    testing::eseguiC(db, "COMMIT");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "The start-up upgrade and the rebuild of every declaration's payment lines, each\n"
        "against its floor on SQLite's C API.");
    testing::SilentUi ui;
    platform::setUserInterface(&ui);
    try {
        testing::ProgramFolder folder;
        const double generated = testing::apriArchivioGenerato(folder, arguments);
        const QStringList payments{core::columns::STErario, core::columns::STRegioni,
                                   core::columns::SVComuni};
        const int rows = testing::righeDi(payments);
        std::printf("avvio_sequenze: %d declarations (seed %u), %d payment module rows, "
                    "generated in %.0f ms\n",
                    arguments.count, arguments.seed, rows, generated);
        folder.close();
        const QString generato = folder.file("generato.mdb");
        QFile::copy(folder.databasePath(), generato);

        // Every run starts from the generated archive.
        testing::alterna(
            "start-up upgrade", arguments.runs,
            [&] {
                testing::ripristinaArchivio(folder, generato);
                return milliseconds([] { app::aggiornaStruttura(testing::archivio()); });
            },
            [&] {
                testing::ripristinaArchivio(folder, generato);
                return milliseconds([] { readEverything(core::columns::declarationTables()); });
            });
        testing::ripristinaArchivio(folder, generato);
        const QList<Riscrittura> riscritture = riscrittureDellaRicostruzione(payments, generato);
        qsizetype riscritte = 0;
        for (const Riscrittura &r : riscritture)
            riscritte += r.dopo.size();
        bool ok = true;
        testing::alterna(
            "compattaQuadri", arguments.runs,
            [&] {
                testing::ripristinaArchivio(folder, generato);
                return milliseconds([&] {
                    ok = declaration::checks::compattaQuadri(
                             testing::archivio(), declaration::Domande{platform::chiedi}) &&
                         ok;
                });
            },
            [&] {
                testing::ripristinaArchivio(folder, generato);
                sqlite3 *db = testing::archivioC();
                return milliseconds([&] { pavimentoRicostruzione(db, riscritture); });
            });
        std::printf("  compattaQuadri %s, %lld declarations of a table rewritten, messages shown: "
                    "%d\n",
                    ok ? "ok" : "FAILED", static_cast<long long>(riscritte), ui.messages);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "avvio_sequenze: %s\n", error.what());
        return 1;
    }
    platform::setUserInterface(nullptr);
    return 0;
}
