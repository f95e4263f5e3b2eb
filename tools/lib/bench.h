#pragma once

#include "lib/pavimento.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "platform/ui.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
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

// A tool's console: every message on stderr, one line, answered with OK.
class UiConsole : public SilentUi
{
public:
    int msgBox(const QString &text, int style, const QString &title) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(QString(text).replace("\r\n", " ")));
        return SilentUi::msgBox(text, style, title);
    }
};

// Gives the access code when asked, and OK to every message: a user of the processing.
class UtenteConCodice : public SilentUi
{
public:
    platform::InputBoxResult inputBox(const platform::InputBoxOptions &) override
    {
        return {ProgramFolder::codiceAccesso, true};
    }
};

inline double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// A benchmark's arguments: [N declarations, default 3000] [--seed S, default 1]
// [--runs R, default 5: the runs of the program and of its floor, in turn].
struct BenchArguments
{
    int count = 3000;
    quint32 seed = 1;
    int runs = 5;
};
inline BenchArguments benchArguments(QStringList arguments, int defaultCount = 3000,
                                     quint32 defaultSeed = 1)
{
    BenchArguments result{defaultCount, defaultSeed, 5};
    if (const qsizetype at = arguments.indexOf("--seed"); at >= 0) {
        result.seed = arguments.value(at + 1).toUInt();
        arguments.remove(at, qMin<qsizetype>(2, arguments.size() - at));
    }
    if (const qsizetype at = arguments.indexOf("--runs"); at >= 0) {
        result.runs = qMax(1, arguments.value(at + 1).toInt());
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

// Puts the archive `copia` back as the folder's archive and opens it: the start of a run whose
// work changes the archive.
inline void ripristinaArchivio(ProgramFolder &folder, const QString &copia)
{
    folder.close();
    QFile::remove(folder.databasePath());
    if (!QFile::copy(copia, folder.databasePath()))
        throw std::runtime_error("the archive could not be copied");
    QFile::setPermissions(folder.databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    folder.open();
}

// The rows of the tables of the main database, for a benchmark's heading.
inline int righeDi(const QStringList &tables)
{
    int rows = 0;
    for (const QString &table : tables)
        rows += testing::archivio().scalar("SELECT COUNT(*) FROM [" + table + "]").toInt();
    return rows;
}

// One raw read of every value of the tables of the main database: the floor of a pass over them.
inline long long readEverything(const QStringList &tables)
{
    return leggiTabelleC(archivioC(), tables);
}

} // namespace testing
