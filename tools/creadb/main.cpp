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

// Reads the command line into `options`; returns what is wrong with it, empty when nothing is.
QString parse(const QStringList &arguments, Options &options)
{
    QStringList positional;
    QString sha256;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            positional << argument;
            continue;
        }
        if (argument != QLatin1String("--comuni") && argument != QLatin1String("--comuni-sha256"))
            return QStringLiteral("opzione sconosciuta %1").arg(argument);
        QString &value = argument == QLatin1String("--comuni") ? options.comuni : sha256;
        if (!value.isEmpty())
            return QStringLiteral("%1 è data due volte").arg(argument);
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            return QStringLiteral("%1 vuole un valore").arg(argument);
        value = arguments.at(++i);
    }
    const QString principale = QStringLiteral("main");
    if (!positional.isEmpty() && positional.at(0) != principale &&
        positional.at(0) != QLatin1String("report"))
        return QStringLiteral("il tipo di file da creare è main o report, non %1")
            .arg(positional.at(0));
    if (const QString errore = testing::argomentiMancanti(
            positional,
            {QStringLiteral("main|report"), QStringLiteral("PERCORSO (il file da creare)")});
        !errore.isEmpty())
        return errore;
    options.kind = positional.at(0) == principale ? core::schema::Database::Main
                                                  : core::schema::Database::Report;
    options.path = positional.at(1);
    options.comuniSha256 = sha256.toLatin1();
    if (!options.comuni.isEmpty() && options.kind != core::schema::Database::Main)
        return QStringLiteral("--comuni va solo con main: il database delle stampe non ha i "
                              "comuni");
    if (!sha256.isEmpty() && options.comuni.isEmpty())
        return QStringLiteral("--comuni-sha256 va con --comuni FILE.json");
    return {};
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
    Options options;
    const QString errore = parse(app.arguments().mid(1), options);
    if (!errore.isEmpty())
        return testing::argomentiErrati(QStringLiteral("creadb"), errore, usage());
    try {
        run(options);
    } catch (const std::exception &error) {
        printLine(stderr, QStringLiteral("creadb: ") + core::errors::descriptionOf(error));
        return 1;
    }
    printLine(stdout, QStringLiteral("creadb: creato ") + options.path);
    return 0;
}
