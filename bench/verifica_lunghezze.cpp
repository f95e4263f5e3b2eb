// The check of the cells' lengths that the opening of an archive runs (every text cell against
// its column's width), on a generated archive, in turn with its floor: with SQLite's C API, one
// scan of each table that asks SQLite whether any text cell is longer than its column, the
// cheapest way to find a cell too long. The whole check at opening (SQLite's quick check, the
// foreign triggers and views, the lengths) is timed beside its floor: SQLite's quick check, the
// read of the schema's triggers and views, and the same scans.
// What the floors leave out: finding the table's columns (the program asks SQLite which columns
// an archive has, since an archive not yet upgraded lacks the newest), telling the blanks after a
// text apart (the program looks at them only in a cell already too long), and naming the cell
// that is too long.
//   verifica_lunghezze [N declarations, default 30000] [--seed S] [--runs R]

#include "core/archivio_sql.h"
#include "core/errors.h"
#include "core/schema.h"
#include "lib/bench.h"
#include "lib/programfolder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "The check of the cells' lengths at an archive's opening, and the whole opening check,\n"
        "each against its floor on SQLite's C API (one scan a table asking for a text longer\n"
        "than its column; with SQLite's quick check and the schema's triggers and views read).\n"
        "The floors leave out finding the archive's columns, the blanks after a text, and\n"
        "naming the cell too long.",
        30000);
    try {
        testing::ProgramFolder folder;
        testing::apriArchivioGenerato(folder, arguments);
        const QStringList tables = core::schema::mainTables();
        std::printf("verifica_lunghezze: %d declarations, %d rows (seed %u)\n", arguments.count,
                    testing::righeDi(tables), arguments.seed);
        const core::db::Connection &archivio = core::connection(testing::archivio());
        testing::VerificaC pavimento(testing::archivioC());
        testing::alterna(
            "verificaLunghezze", arguments.runs,
            [&] {
                return testing::milliseconds([&] { core::schema::verificaLunghezze(archivio); });
            },
            [&] { return testing::milliseconds([&] { pavimento.lunghezze(); }); });
        testing::alterna(
            "verificaArchivio", arguments.runs,
            [&] {
                return testing::milliseconds([&] { core::schema::verificaArchivio(archivio); });
            },
            [&] { return testing::milliseconds([&] { pavimento.tutto(); }); });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "verifica_lunghezze: %s\n",
                     qPrintable(core::errors::descriptionOf(error)));
        return 1;
    }
    return 0;
}
