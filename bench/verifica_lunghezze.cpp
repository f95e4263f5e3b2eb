// The check of the cells' lengths that the opening of an archive runs (every text cell against
// its column's width), on a generated archive, in turn with its floor: one raw read of every
// value of the main database's tables with SQLite's C API. The whole check at opening (SQLite's
// quick check, the foreign triggers and views, the lengths) is timed beside them.
//   verifica_lunghezze [N declarations, default 30000] [--seed S] [--runs R]

#include "core/errors.h"
#include "core/schema.h"
#include "lib/bench.h"
#include "lib/programfolder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments =
        testing::benchArguments(app.arguments().mid(1), 30000);
    try {
        testing::ProgramFolder folder;
        testing::apriArchivioGenerato(folder, arguments);
        const QStringList tables = core::schema::mainTables();
        std::printf("verifica_lunghezze: %d declarations, %d rows (seed %u)\n", arguments.count,
                    testing::righeDi(tables), arguments.seed);
        const core::db::Connection &archivio = testing::archivio().connessione();
        testing::alterna(
            "verificaLunghezze", arguments.runs,
            [&] {
                return testing::milliseconds([&] { core::schema::verificaLunghezze(archivio); });
            },
            [&] { return testing::milliseconds([&] { testing::readEverything(tables); }); });
        testing::alterna(
            "verificaArchivio", arguments.runs,
            [&] {
                return testing::milliseconds([&] { core::schema::verificaArchivio(archivio); });
            },
            [&] { return testing::milliseconds([&] { testing::readEverything(tables); }); });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "verifica_lunghezze: %s\n",
                     qPrintable(core::errors::descriptionOf(error)));
        return 1;
    }
    return 0;
}
