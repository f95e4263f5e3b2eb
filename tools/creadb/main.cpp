// creadb: creates the empty database files that the set-up ships, from the program's schemas.
//   creadb main <path>     the archive TelvaroDB.mdb
//   creadb report <path>   the report database Rap770.mdb
//   --comuni <file.json>   (main only) fills comuni from the municipalities' JSON list
// An existing file is never overwritten.

#include "masterdata/comunidati.h"
#include "shell/common/columns.h"
#include "shell/common/errors.h"
#include "shell/database.h"
#include "shell/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

struct Options
{
    schema::Database kind = schema::Database::Main;
    QString path;
    QString comuni; // the municipalities' JSON file, when given
};

void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
}

QString usage()
{
    return QStringLiteral("usage: creadb main|report <path> [--comuni <file.json>]");
}

// Reads the command line; further options are parsed here, beside the two arguments.
std::optional<Options> parse(const QStringList &arguments)
{
    QStringList positional;
    QString comuni;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--comuni") && i + 1 < arguments.size() && comuni.isEmpty())
            comuni = arguments.at(++i);
        else if (argument.startsWith(QLatin1String("--")))
            return std::nullopt;
        else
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
    options.comuni = comuni;
    if (!comuni.isEmpty() && options.kind != schema::Database::Main)
        return std::nullopt;
    return options;
}

// Loads the municipalities into the new archive; a failure removes the archive again, so that
// the set-up never leaves one with a half-filled or empty comuni behind.
void caricaComuni(const Options &options)
{
    const QString connessione = QStringLiteral("creadb");
    try {
        const QSqlDatabase archivio =
            shell::openExisting(connessione, options.path, {columns::Comuni});
        const int numero = masterdata::caricaComuniDaJson(archivio, options.comuni);
        shell::closeConnection(connessione);
        printLine(stdout, QStringLiteral("creadb: loaded %1 municipalities from %2")
                              .arg(numero)
                              .arg(options.comuni));
    } catch (...) {
        shell::closeConnection(connessione);
        QFile::remove(options.path);
        throw;
    }
}

// Creates the file, then runs the steps that fill it.
void run(const Options &options)
{
    schema::createEmptyDatabase(options.path, options.kind);
    if (!options.comuni.isEmpty())
        caricaComuni(options);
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
