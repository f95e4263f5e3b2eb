// The module housekeeping and the Null repair passes on a generated archive, each against its
// floor measured in the same run: one raw read of every value of the tables the pass visits.
// One declaration in ten gets an empty module in each prospetto first, so that the purge and
// the renumbering have work to do.
//   manutenzione_moduli [N declarations, default 3000] [--seed S]

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/riparazione.h"
#include "declaration/storage/moduli.h"
#include "lib/bench.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using testing::milliseconds;
using testing::readEverything;

namespace {

int emptyModules(int count)
{
    int added = 0;
    core::db::Transaction transaction(core::connection(testing::archivio()));
    for (int key = 1; key <= count; key += 10)
        for (int quadro = core::columns::ProspettoSTErario; quadro <= core::columns::ProspettoSY;
             ++quadro) {
            core::exec(testing::archivio(),
                       "INSERT INTO [" + core::columns::declarationTable(quadro) +
                           "] ([Key770], [Modulo]) VALUES (?, 99)",
                       {key});
            ++added;
        }
    transaction.commit();
    return added;
}

QStringList everyTable()
{
    QStringList names;
    core::db::Reader query = core::exec(
        testing::archivio(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                             "LIKE 'sqlite%'");
    while (query.next())
        names << query.value(0).toString();
    return names;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "The module housekeeping and the Null repair, against raw reads of the same tables.");
    const int count = arguments.count;
    const quint32 seed = arguments.seed;

    testing::SilentUi ui;
    platform::setUserInterface(&ui);
    try {
        testing::ProgramFolder folder;
        testing::apriArchivioGenerato(folder, arguments);
        const int added = emptyModules(count);
        QStringList prospetti = core::columns::declarationTables();
        prospetti.removeAll(core::columns::Testa);
        const int rows = testing::righeDi(prospetti);
        std::printf("archive: %d declarations (seed %u), %d module rows, %d of them empty\n", count,
                    seed, rows, added);

        long long values = 0;
        const double floor = milliseconds([&] { values = readEverything(prospetti); });
        std::printf("floor, raw read of the %lld values of the prospetto tables: %.1f ms\n", values,
                    floor);
        for (int quadro = core::columns::ProspettoSTErario; quadro <= core::columns::ProspettoSX;
             ++quadro) {
            bool purged = false;
            QStringList avvisi; // the notices the screen would show after the purge
            const double ms = milliseconds([&] {
                purged =
                    declaration::checks::eliminaModuliVuoti(testing::archivio(), quadro, &avvisi);
            });
            std::printf("eliminaModuliVuoti(%d): %8.1f ms (%s)\n", quadro, ms,
                        purged ? "purged" : "nothing purged");
        }
        bool renumbered = false;
        const double renumber = milliseconds(
            [&] { renumbered = declaration::checks::rinumeraModuli(testing::archivio()); });
        std::printf("rinumeraModuli:        %8.1f ms (%s)\n", renumber,
                    renumbered ? "ok" : "FAILED");

        // The start-up pass gets an untouched copy, so that both passes find every Null.
        const QString copy = folder.file("copia.mdb");
        QFile::copy(folder.databasePath(), copy);
        const QStringList tables = everyTable();
        const double repairFloor = milliseconds([&] { values = readEverything(tables); });
        std::printf("floor, raw read of the %lld values of every table: %.1f ms\n", values,
                    repairFloor);
        const double repair = milliseconds([] { core::ripristinaDatabase(testing::archivio()); });
        std::printf("ripristinaDatabase:    %8.1f ms\n", repair);
        const double startUp = milliseconds([&] { core::sostituisciNull(copy); });
        std::printf("sostituisciNull:       %8.1f ms\n", startUp);
        std::printf("messages shown: %d\n", ui.messages);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "manutenzione_moduli: %s\n", error.what());
        return 1;
    }
    platform::setUserInterface(nullptr);
    return 0;
}
