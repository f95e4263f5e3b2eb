#pragma once

#include "core/database.h"
#include "core/db.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "platform/ui.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cstdlib>
#include <functional>

// What the benchmarks share: a user who answers every message with OK, a stopwatch, and the
// floor of a pass that looks at whole tables.
namespace testing {

class SilentUi : public platform::UserInterface
{
public:
    int messages = 0;
    int msgBox(const QString &, int, const QString &) override
    {
        ++messages;
        return platform::vbOK;
    }
    platform::InputBoxResult inputBox(const platform::InputBoxOptions &) override { return {}; }
    void showModal(QWidget *) override {}
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    bool openFolder(const QString &) override { return false; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
    void pause(int) override {}
    void beep() override {}
    void endProgram(int exitCode) override { std::exit(exitCode); } // a measurement has no loop
};

inline double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// A benchmark's arguments: [N declarations, default 3000] [--seed S, default 1].
struct BenchArguments
{
    int count = 3000;
    quint32 seed = 1;
};
inline BenchArguments benchArguments(QStringList arguments)
{
    BenchArguments result;
    if (const qsizetype at = arguments.indexOf("--seed"); at >= 0) {
        result.seed = arguments.value(at + 1).toUInt();
        arguments.remove(at, qMin<qsizetype>(2, arguments.size() - at));
    }
    if (!arguments.isEmpty())
        result.count = arguments.first().toInt();
    return result;
}

// Generates the archive of the program folder and opens it; the milliseconds the generation took.
inline double apriArchivioGenerato(ProgramFolder &folder, const BenchArguments &arguments)
{
    QFile::remove(folder.databasePath());
    const double generated = milliseconds([&] {
        synthetic::generaArchivio(folder.databasePath(), arguments.count, arguments.seed);
    });
    folder.open();
    return generated;
}

// The rows of the tables of the main database, for a benchmark's heading.
inline int righeDi(const QStringList &tables)
{
    int rows = 0;
    for (const QString &table : tables)
        rows +=
            core::db::scalar(core::cnArchivio(), "SELECT COUNT(*) FROM [" + table + "]").toInt();
    return rows;
}

// One raw read of every value of the tables of the main database: the floor of a pass over them.
inline long long readEverything(const QStringList &tables)
{
    long long values = 0;
    for (const QString &table : tables) {
        QSqlQuery rows = core::db::exec(core::cnArchivio(), "SELECT * FROM [" + table + "]");
        while (rows.next()) {
            const int count = rows.record().count();
            for (int i = 0; i < count; ++i)
                values += rows.value(i).isNull() ? 0 : 1;
        }
    }
    return values;
}

} // namespace testing
