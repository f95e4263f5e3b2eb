// creadb: creates the empty database files that the set-up ships, from the program's schemas.
//   creadb main <path>     the archive TelvaroDB.mdb
//   creadb report <path>   the report database Rap770.mdb
//   --comuni <file.json>   (main only) fills comuni from the municipalities' JSON list
//   --comuni-sha256 <hex>  refuses a list whose content has another SHA-256
// An existing file is never overwritten. The file appears only complete (a kill at any moment
// leaves no file or a whole one), readable by its owner only; a data folder that creadb makes
// for it is too.

#include "core/errors.h"
#include "core/schema.h"
#include "declaration/storage/comunidati.h"
#include "lib/aiuto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

struct Options
{
    core::schema::Database kind = core::schema::Database::Main;
    QString path;
    QString comuni; // the municipalities' JSON file, when given
    QByteArray comuniSha256;
};

void printLine(FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
}

QString usage()
{
    return QStringLiteral(
        "uso: creadb main|report PERCORSO [--comuni FILE.json [--comuni-sha256 ESADECIMALE]]\n"
        "  crea vuoto l'archivio (main) o il database delle stampe (report); un file che\n"
        "  esiste non viene mai sovrascritto. --comuni carica i comuni dall'elenco JSON,\n"
        "  --comuni-sha256 rifiuta un elenco con un altro SHA-256");
}

// Reads the command line; further options are parsed here, beside the two arguments.
std::optional<Options> parse(const QStringList &arguments)
{
    QStringList positional;
    QString comuni;
    QString sha256;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--comuni") && i + 1 < arguments.size() && comuni.isEmpty())
            comuni = arguments.at(++i);
        else if (argument == QLatin1String("--comuni-sha256") && i + 1 < arguments.size() &&
                 sha256.isEmpty())
            sha256 = arguments.at(++i);
        else if (argument.startsWith(QLatin1String("--")))
            return std::nullopt;
        else
            positional << argument;
    }
    if (positional.size() != 2)
        return std::nullopt;
    Options options;
    if (positional.at(0) == QLatin1String("main"))
        options.kind = core::schema::Database::Main;
    else if (positional.at(0) == QLatin1String("report"))
        options.kind = core::schema::Database::Report;
    else
        return std::nullopt;
    options.path = positional.at(1);
    options.comuni = comuni;
    options.comuniSha256 = sha256.toLatin1();
    if (!comuni.isEmpty() && options.kind != core::schema::Database::Main)
        return std::nullopt;
    if (!sha256.isEmpty() && comuni.isEmpty())
        return std::nullopt;
    return options;
}

// A data folder that does not exist yet is made for the archive alone: owner only.
void preparaCartella(const QString &path)
{
    const QString cartella = QFileInfo(path).absolutePath();
    if (QFileInfo::exists(cartella))
        return;
    if (!QDir().mkpath(cartella) ||
        !QFile::setPermissions(cartella, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw core::errors::AppError(
            core::errors::PathNotFound,
            QStringLiteral("Impossibile creare la cartella %1").arg(cartella));
}

// Creates the file, with the municipalities when asked; see the top of this file.
void run(const Options &options)
{
    preparaCartella(options.path);
    int numero = 0;
    std::function<void(core::db::Connection &)> riempi;
    if (!options.comuni.isEmpty())
        riempi = [&](core::db::Connection &archivio) {
            numero =
                declaration::caricaComuniDaJson(archivio, options.comuni, options.comuniSha256);
        };
    core::schema::createEmptyDatabase(options.path, options.kind, riempi);
    if (!options.comuni.isEmpty())
        printLine(
            stdout,
            QStringLiteral("creadb: caricati %1 comuni da %2").arg(numero).arg(options.comuni));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (testing::aiutoChiesto(app.arguments().mid(1), usage()))
        return 0;
    const std::optional<Options> options = parse(app.arguments().mid(1));
    if (!options) {
        printLine(stderr, usage());
        return 2;
    }
    try {
        run(*options);
    } catch (const std::exception &error) {
        printLine(stderr, QStringLiteral("creadb: ") + core::errors::descriptionOf(error));
        return 1;
    }
    printLine(stdout, QStringLiteral("creadb: creato ") + options->path);
    return 0;
}
