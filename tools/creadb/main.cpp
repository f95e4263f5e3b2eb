// creadb: creates the empty database files that the set-up ships, from the program's schemas.
//   creadb main <path>     the archive TelvaroDB.mdb
//   creadb report <path>   the report database Rap770.mdb
// An existing file is never overwritten.

#include "shell/common/errors.h"
#include "shell/schema.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

struct Options
{
    schema::Database kind = schema::Database::Main;
    QString path;
};

void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
}

QString usage()
{
    return QStringLiteral("usage: creadb main|report <path>");
}

// Reads the command line; further options are parsed here, beside the two arguments.
std::optional<Options> parse(const QStringList &arguments)
{
    QStringList positional;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("--")))
            return std::nullopt;
        positional << argument;
    }
    if (positional.size() != 2)
        return std::nullopt;
    Options options;
    if (positional.at(0) == QLatin1String("main"))
        options.kind = schema::Database::Main;
    else if (positional.at(0) == QLatin1String("report"))
        options.kind = schema::Database::Report;
    else
        return std::nullopt;
    options.path = positional.at(1);
    return options;
}

// Creates the file, then runs the steps that fill it (none yet).
void run(const Options &options)
{
    schema::createEmptyDatabase(options.path, options.kind);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments().mid(1));
    if (!options) {
        printLine(stderr, usage());
        return 2;
    }
    try {
        run(*options);
    } catch (const std::exception &error) {
        printLine(stderr, QStringLiteral("creadb: ") + errors::descriptionOf(error));
        return 1;
    }
    printLine(stdout, QStringLiteral("creadb: created ") + options->path);
    return 0;
}
