// calcolosx: the SX computation of every declaration (calcolaSX(0)) on a generated archive,
// every question answered, against its floor in the same run: a raw read of the rows it reads
// and a raw write, in one transaction, of the SX rows it writes.
//   calcolosx [N=3000] [runs=5]

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "declaration/calcolosx.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "support/scripted_ui.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>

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
};

// The rows and columns that the computation reads, read raw: the four amounts of every payment
// line of the declarations with SX, their SX rows, the names and the supply keys.
double floorRead()
{
    QStringList queries{
        "SELECT [Key770], [Denominazione], [Cognome], [Nome] FROM [770Testa]",
        "SELECT [Key770] FROM [TelematicoDettaglio]",
        "SELECT [Key770], [Modulo], [SX001001], [SX001002], [SX001003], [SX004002], [SX004003], "
        "[SX004004], [SX004006], [SX004007], [SX032001], [SX032002], [SX033001], [SX033002], "
        "[SX047001], [SX047002], [SX047003], [SX047004] FROM [770SX]"};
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
    QElapsedTimer timer;
    timer.start();
    double sum = 0;
    for (const QString &sql : queries) {
        QSqlQuery q = core::db::exec(core::cnArchivio(), sql);
        const int columnCount = q.record().count();
        while (q.next())
            for (int i = 0; i < columnCount; ++i)
                sum += q.value(i).toDouble();
    }
    volatile double keep = sum;
    (void)keep;
    return timer.nsecsElapsed() / 1e6;
}

double floorWrite()
{
    QList<std::pair<qint64, qint64>> rows;
    QSqlQuery q = core::db::exec(core::cnArchivio(),
                                 "SELECT [Key770], MIN([Modulo]) FROM [770SX] GROUP BY [Key770]");
    while (q.next())
        rows << std::pair{q.value(0).toLongLong(), q.value(1).toLongLong()};
    q.finish();
    QStringList sets;
    for (const char *cell : {"SX001001", "SX001002", "SX001003", "SX004002", "SX004003", "SX004004",
                             "SX004006", "SX004007", "SX032001", "SX032002", "SX033001", "SX033002",
                             "SX047001", "SX047002", "SX047003", "SX047004"})
        sets << QStringLiteral("[%1] = [%1]").arg(cell);
    QElapsedTimer timer;
    timer.start();
    core::db::Transaction transaction(core::cnArchivio());
    for (const auto &[key, modulo] : rows)
        core::db::exec(core::cnArchivio(),
                       "UPDATE [770SX] SET " + sets.join(", ") +
                           " WHERE [Key770] = ? AND [Modulo] = ?",
                       {key, modulo});
    transaction.commit();
    return timer.nsecsElapsed() / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 3000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    try {
        testing::ProgramFolder folder;
        const QString generated = folder.file("generato.mdb");
        synthetic::generaArchivio(generated, count, 1);

        QList<double> computed, floors;
        int questions = 0;
        for (int run = 0; run < runs; ++run) {
            // Every run starts from the generated archive: a run changes what the next would ask.
            folder.close();
            QFile::remove(folder.databasePath());
            if (!QFile::copy(generated, folder.databasePath()))
                throw core::errors::AppError(core::errors::PathFileAccess, "copy failed");
            folder.open();
            const double read = floorRead();
            const double write = floorWrite();
            floors << read + write;
            std::printf("run %d: floor read %.1f ms, floor write %.1f ms", run + 1, read, write);

            Risponditore ui;
            QElapsedTimer timer;
            timer.start();
            declaration::sx::calcolaSX(0, declaration::Domande{platform::chiedi});
            computed << timer.nsecsElapsed() / 1e6;
            std::printf(", calcolaSX(0) %.1f ms\n", computed.last());
            questions = ui.domande;
        }
        std::printf("calcolaSX(0), %d declarations, %d questions answered: median %.1f ms over "
                    "%d runs\n",
                    count, questions, median(computed), runs);
        std::printf("floor (raw read of the rows + raw write of the SX rows in one transaction): "
                    "median %.1f ms; "
                    "ratio %.2f\n",
                    median(floors), median(computed) / median(floors));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "calcolosx: %s\n", qPrintable(core::errors::descriptionOf(error)));
        return 1;
    }
    return 0;
}
