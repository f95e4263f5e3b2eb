// calcolosx: the SX computation of every declaration (calcolaSX(0)) on a generated archive,
// every question answered, in turn with its floor (below).
//   calcolosx [N=3000] [--seed S] [--runs R]

#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "declaration/sx/calcolosx.h"
#include "lib/bench.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "support/scripted_ui.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

// Answers every question, Yes and No in turn, and counts them.
class Risponditore : public testing::ScriptedUi
{
public:
    int domande = 0;
    int msgBox(const QString &, int, const QString &) override
    {
        return ++domande % 2 == 0 ? platform::vbYes : platform::vbNo;
    }
    // Every question answered for its own firm: the offer of the same answer is never taken.
    platform::Risposta chiedi(const platform::Domanda &) override
    {
        return {msgBox({}, 0, {}), false};
    }
};

const char *const kCelleSX[] = {
    "SX001001", "SX001002", "SX001003", "SX004002", "SX004003", "SX004004", "SX004006", "SX004007",
    "SX032001", "SX032002", "SX033001", "SX033002", "SX047001", "SX047002", "SX047003", "SX047004"};
constexpr int kNumeroCelleSX = int(std::size(kCelleSX));

// The first SX row of a declaration as the computation left it: what the floor writes.
struct RigaScritta
{
    qint64 key = 0;
    qint64 modulo = 0;
    std::array<double, kNumeroCelleSX> celle{};
};

QString celleSX()
{
    QStringList celle;
    for (const char *cella : kCelleSX)
        celle << QStringLiteral("[%1]").arg(cella);
    return celle.join(", ");
}

// The first SX rows of the archive (not timed): after the program's run, what it wrote.
std::vector<RigaScritta> righeScritte(sqlite3 *db)
{
    testing::Istruzione righe(db, "SELECT [Key770], [Modulo], " + celleSX() +
                                      " FROM [770SX] AS s WHERE [Modulo] = (SELECT MIN([Modulo]) "
                                      "FROM [770SX] WHERE [Key770] = s.[Key770])");
    std::vector<RigaScritta> scritte;
    while (sqlite3_step(righe.handle()) == SQLITE_ROW) {
        RigaScritta riga;
        riga.key = sqlite3_column_int64(righe.handle(), 0);
        riga.modulo = sqlite3_column_int64(righe.handle(), 1);
        for (int i = 0; i < kNumeroCelleSX; ++i)
            riga.celle[size_t(i)] = sqlite3_column_double(righe.handle(), 2 + i);
        scritte.push_back(riga);
    }
    sqlite3_reset(righe.handle());
    return scritte;
}

// The floor, with SQLite's C API: the rows and columns that the computation reads (the four
// amounts of every payment line of the declarations with SX, their SX rows, the names and the
// supply keys), and a prepared update of every first SX row with the values the program left in
// it, bound as numbers, in one transaction: the rows the program changes are written, journaled
// and synced as the program's are.
void pavimento(sqlite3 *db, const std::vector<RigaScritta> &scritte)
{
    QStringList queries{"SELECT [Key770], [Denominazione], [Cognome], [Nome] FROM [770Testa]",
                        "SELECT [Key770] FROM [TelematicoDettaglio]",
                        "SELECT [Key770], [Modulo], " + celleSX() + " FROM [770SX]"};
    for (int prospetto : {core::columns::ProspettoSTErario, core::columns::ProspettoSTRegioni,
                          core::columns::ProspettoSV}) {
        QStringList cells;
        for (int line = core::columns::firstLine(prospetto);
             line <= core::columns::lastLine(prospetto); ++line)
            for (int column : {2, 6, 7, 8})
                cells << "[" +
                             core::columns::cell(core::columns::letters(prospetto), line, column) +
                             "]";
        queries << "SELECT [Key770], [Modulo], " + cells.join(", ") + " FROM [" +
                       core::columns::declarationTable(prospetto) +
                       "] WHERE [Key770] IN (SELECT [Key770] FROM [770SX])";
    }
    QStringList sets;
    for (const char *cell : kCelleSX)
        sets << QStringLiteral("[%1] = ?").arg(cell);
    testing::eseguiC(db, "BEGIN");
    for (const QString &sql : queries)
        testing::Istruzione(db, sql).esegui();
    testing::Istruzione aggiorna(db, "UPDATE [770SX] SET " + sets.join(", ") +
                                         " WHERE [Key770] = ? AND [Modulo] = ?");
    sqlite3_stmt *stmt = aggiorna.handle();
    for (const RigaScritta &riga : scritte) {
        for (int i = 0; i < kNumeroCelleSX; ++i)
            sqlite3_bind_double(stmt, i + 1, riga.celle[size_t(i)]);
        sqlite3_bind_int64(stmt, kNumeroCelleSX + 1, riga.key);
        sqlite3_bind_int64(stmt, kNumeroCelleSX + 2, riga.modulo);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error("the floor's update failed");
        sqlite3_reset(stmt);
    }
    testing::eseguiC(db, "COMMIT");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "The SX computation of every declaration, against its floor on SQLite's C API.");
    try {
        testing::ProgramFolder folder;
        const QString generated = folder.file("generato.mdb");
        synthetic::generaArchivio(generated, arguments.count, arguments.seed);

        std::printf("calcolosx: %d declarations (seed %u)\n", arguments.count, arguments.seed);
        int questions = 0;
        std::vector<RigaScritta> scritte;
        // Every run starts from the generated archive: a run changes what the next would ask.
        testing::alterna(
            "calcolaSX(0)", arguments.runs,
            [&] {
                testing::ripristinaArchivio(folder, generated);
                Risponditore ui;
                const double ms = testing::milliseconds([] {
                    declaration::sx::calcolaSX(testing::archivio(), 0,
                                               declaration::Domande{platform::chiedi});
                });
                questions = ui.domande;
                scritte = righeScritte(testing::archivioC());
                return ms;
            },
            [&] {
                testing::ripristinaArchivio(folder, generated);
                sqlite3 *db = testing::archivioC();
                return testing::milliseconds([&] { pavimento(db, scritte); });
            });
        std::printf("  %d questions answered\n", questions);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "calcolosx: %s\n", qPrintable(core::errors::descriptionOf(error)));
        return 1;
    }
    return 0;
}
