#pragma once

#include "core/archivio_sql.h"
#include "lib/pavimento.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "platform/ui.h"

#include <QCoreApplication>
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
// Reads them; `what` says what the benchmark measures and what its floor leaves out, and
// `otherOptions` names the options that the caller has already taken out. --help (or -h) prints
// the usage and ends the process with 0, before anything is generated or measured; an argument
// that is not understood prints the usage on stderr and ends it with 2.
inline BenchArguments benchArguments(QStringList arguments, const char *what,
                                     int defaultCount = 3000, quint32 defaultSeed = 1,
                                     const char *otherOptions = "")
{
    const QString usage =
        QStringLiteral("usage: %1 [N declarations, default %2] [--seed S, default %3] "
                       "[--runs R, default 5]%4\n%5")
            .arg(QCoreApplication::applicationName())
            .arg(defaultCount)
            .arg(defaultSeed)
            .arg(QString::fromUtf8(otherOptions).prepend(*otherOptions ? " " : ""),
                 QString::fromUtf8(what));
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::printf("%s\n", qPrintable(usage));
        std::exit(0);
    }
    const auto refuse = [&](const QString &why) {
        std::fprintf(stderr, "%s: %s\n%s\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(why), qPrintable(usage));
        std::exit(2);
    };
    BenchArguments result{defaultCount, defaultSeed, 5};
    bool countGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        bool ok = false;
        if (argument == QLatin1String("--seed") || argument == QLatin1String("--runs")) {
            const QString value = arguments.value(++i);
            if (argument == QLatin1String("--seed"))
                result.seed = value.toUInt(&ok);
            else
                ok = (result.runs = value.toInt(&ok)) >= 1 && ok;
            if (!ok)
                refuse(argument +
                       (argument == QLatin1String("--runs")
                            ? QStringLiteral(" takes a number from 1 up, not '")
                            : QStringLiteral(" takes a number, not '")) +
                       value + '\'');
        } else if (!countGiven && !argument.startsWith('-')) {
            countGiven = true;
            ok = (result.count = argument.toInt(&ok)) >= 1 && ok;
            if (!ok)
                refuse(QStringLiteral("a number of declarations from 1 up, not '") + argument +
                       '\'');
        } else {
            refuse(QStringLiteral("unknown argument '") + argument + '\'');
        }
    }
    return result;
}

// Generates the archive of the program folder and opens it; the milliseconds the generation took.
inline double apriArchivioGenerato(ProgramFolder &folder, const BenchArguments &arguments)
{
    QFile::remove(folder.databasePath());
    const double generated = milliseconds(
        [&] { synthetic::generaArchivio(folder.databasePath(), arguments.count, arguments.seed); });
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
        rows += core::scalar(testing::archivio(), "SELECT COUNT(*) FROM [" + table + "]").toInt();
    return rows;
}

// One raw read of every value of the tables of the main database: the floor of a pass over them.
inline long long readEverything(const QStringList &tables)
{
    return leggiTabelleC(archivioC(), tables);
}

} // namespace testing
