// bench_riempimento [N] [--seed S]: the register's list on a generated archive of N declarations
// (30,000 unless given), every third in a supply. Measures, against the raw read of the same rows
// in the same run: the fill while the register loads hidden, and the refill of the shown register
// by "Tutti". Peak memory is the growth of the resident set over each phase.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise (e.g. under xvfb-run).

#include "core/database.h"
#include "core/db.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "registry/frmscelta770.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// Resets the high-water mark of the resident set to the current resident set.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Figure
{
    double milliseconds = 0;
    double peakMb = 0;
};

// The best of `runs` timings, and the largest growth of the resident set over a run.
Figure measure(int runs, const std::function<void()> &work)
{
    Figure figure{1e300, 0};
    for (int i = 0; i < runs; ++i) {
        const long before = statusKb("VmRSS");
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        work();
        figure.milliseconds = std::min<double>(figure.milliseconds, timer.nsecsElapsed() / 1e6);
        figure.peakMb = std::max(figure.peakMb, (statusKb("VmHWM") - before) / 1024.0);
    }
    return figure;
}

// The floor: the rows the register lists, read as plainly as they can be.
int rawRead()
{
    QSqlQuery query = core::db::exec(
        core::cnArchivio(), "SELECT [Key770], [NumInvio], [CodFiscDichiarante], "
                            "[Denominazione], [Cognome], [Nome], [Tipodit] FROM [770Testa] "
                            "WHERE [Key770] > 0 ORDER BY [Key770]");
    int rows = 0;
    while (query.next()) {
        for (int i = 0; i < 7; ++i)
            (void)query.value(i).toString();
        ++rows;
    }
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    quint32 seed = 2017;
    if (const qsizetype at = arguments.indexOf("--seed"); at >= 0 && at + 1 < arguments.size()) {
        seed = arguments.at(at + 1).toUInt();
        arguments.remove(at, 2);
    }
    const int count = arguments.isEmpty() ? 30000 : arguments.first().toInt();

    testing::ScriptedUi ui; // any message would be a failure of the fill
    testing::ProgramFolder folder;
    QFile::remove(folder.databasePath());
    synthetic::generaArchivio(folder.databasePath(), count, seed);
    folder.open();
    testing::fornitureOgniTreDichiarazioni(count);

    int rows = 0;
    const Figure floor = measure(5, [&] { rows = rawRead(); });

    int listed = 0;
    const Figure hidden = measure(3, [&] {
        registry::frmScelta770 form; // the list fills while the form loads, not yet shown
        listed = form.findChild<QTableWidget *>("grid770")->rowCount();
    });

    auto *form = new registry::frmScelta770;
    form->show();
    QApplication::processEvents();
    auto *tutti = form->findChild<QPushButton *>("cmdTutti");
    const Figure visible = measure(5, [&] {
        tutti->click();
        QApplication::processEvents();
    });
    const int relisted = form->findChild<QTableWidget *>("grid770")->rowCount();
    const QString counter = form->findChild<QLabel *>("lbCont")->text();
    delete form;

    std::printf("bench_riempimento: %d declarations (seed %u), platform %s\n", count, seed,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  raw read (floor)   %9.1f ms  %6.1f MB  %d rows\n", floor.milliseconds,
                floor.peakMb, rows);
    std::printf("  hidden fill        %9.1f ms  %6.1f MB  x%.1f of the floor, %d rows\n",
                hidden.milliseconds, hidden.peakMb, hidden.milliseconds / floor.milliseconds,
                listed);
    std::printf("  visible refill     %9.1f ms  %6.1f MB  x%.1f of the floor, %d rows, \"%s\"\n",
                visible.milliseconds, visible.peakMb, visible.milliseconds / floor.milliseconds,
                relisted, qPrintable(counter));
    if (!ui.allConsumed()) {
        std::fprintf(stderr, "unexpected: %s\n", qPrintable(ui.pendingDescription()));
        return 1;
    }
    return listed == rows && relisted == rows ? 0 : 1;
}
