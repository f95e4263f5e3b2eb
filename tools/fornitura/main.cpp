// fornitura: writes the telematic supply file of an archive, for tests, benchmarks and support.
//   fornitura ARCHIVE OUT [--keys K1,K2,...] [--tipo-fornitore 01|06|10] [--intermediario CF]
//             [--data-impegno DDMMYYYY] [--software CF]
// It runs what the processing runs just before and while writing the file (the front-page update
// and the record builders), for the given declarations or for all of them in key order. On an
// error it prints the message and exits non-zero, leaving no OUT.

#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/schema.h"
#include "declaration/fornitura.h"
#include "lib/fornitura_generata.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

struct Options
{
    QString archive;
    QString out;
    QList<qint32> keys;
    declaration::supply::Mittente mittente;
    std::optional<QString> software;
};

QString usage()
{
    return QStringLiteral("usage: fornitura ARCHIVE OUT [--keys K1,K2,...] "
                          "[--tipo-fornitore 01|06|10] [--intermediario CF] "
                          "[--data-impegno DDMMYYYY] [--software CF]");
}

std::optional<Options> parse(const QStringList &arguments)
{
    Options options;
    QStringList positional;
    bool tipoGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            positional << argument;
            continue;
        }
        if (i + 1 >= arguments.size())
            return std::nullopt;
        const QString value = arguments.at(++i);
        if (argument == QLatin1String("--keys")) {
            for (const QString &key : value.split(',', Qt::SkipEmptyParts)) {
                bool ok = false;
                options.keys << key.trimmed().toInt(&ok); // a key of 32 bits, as the archive's
                if (!ok)
                    return std::nullopt;
            }
        } else if (argument == QLatin1String("--tipo-fornitore")) {
            if (value != QLatin1String("01") && value != QLatin1String("06") &&
                value != QLatin1String("10"))
                return std::nullopt;
            options.mittente.tipoFornitore = value;
            tipoGiven = true;
        } else if (argument == QLatin1String("--intermediario")) {
            options.mittente.cfIntermediario = value;
        } else if (argument == QLatin1String("--data-impegno")) {
            options.mittente.dataImpegno = QDate::fromString(value, QStringLiteral("ddMMyyyy"));
            if (!options.mittente.dataImpegno.isValid())
                return std::nullopt;
        } else if (argument == QLatin1String("--software")) {
            options.software = value;
        } else {
            return std::nullopt;
        }
    }
    if (positional.size() != 2)
        return std::nullopt;
    options.archive = positional.at(0);
    options.out = positional.at(1);
    // Without a type: an intermediary sends when one is named, else the firm itself.
    if (!tipoGiven && options.mittente.cfIntermediario.isEmpty())
        options.mittente.tipoFornitore = QStringLiteral("01");
    if (!options.mittente.dataImpegno.isValid())
        options.mittente.dataImpegno = QDate::currentDate();
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto options = parse(app.arguments().mid(1));
    if (!options) {
        std::fprintf(stderr, "%s\n", qPrintable(usage()));
        return 2;
    }
    // The settings file (the software producer's code) is read from the current folder, the
    // program folder of an installation.
    core::setPercorsoProgramma(QDir::currentPath());
    try {
        // The archive is opened under the program's own connection name, which the builders use.
        core::db::verificaArchivio(core::openExisting(
            core::cnArchivio().connectionName(), options->archive, core::schema::mainTables()));
        QElapsedTimer timer;
        timer.start();
        const QList<qint32> keys =
            options->keys.isEmpty() ? testing::tutteLeChiavi() : options->keys;
        const QString software =
            options->software ? *options->software : declaration::supply::codFiscSoftware();
        const declaration::supply::StatoFornitura stato = declaration::supply::scriviFileTelematico(
            options->out, keys, options->mittente, software);
        for (const QString &avviso : stato.avvisi)
            std::fprintf(stderr, "%s\n", qPrintable(avviso));
        std::printf("fornitura: %lld declarations, %d B, %d D, %d I records in %s, %lld ms\n",
                    static_cast<long long>(keys.size()), stato.numRecordB, stato.numRecordD,
                    stato.numRecordI, qPrintable(options->out),
                    static_cast<long long>(timer.elapsed()));
    } catch (const std::exception &error) {
        core::chiudiDatabase();
        QFile::remove(options->out);
        std::fprintf(stderr, "fornitura: %s\n", qPrintable(core::errors::testoErrore(error)));
        return 1;
    }
    core::chiudiDatabase();
    return 0;
}
