// importa: imports a telematic supply file into an archive, for tests, benchmarks and support.
//   importa ARCHIVE FILE
// It runs what "Elabora" of the import screen runs, without the previous-year options: the size
// check, the records of the file, then the tidying of the archive. Messages go to stderr, every
// question is answered with its default. It prints what it imported, refused and skipped and
// the time it took, and exits non-zero when the file is refused or stopped.

#include "core/database.h"
#include "core/errors.h"
#include "core/globals.h"
#include "declaration/importazione.h"
#include "lib/bench.h"
#include "lib/stessofile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Shows every message on stderr and answers it like a user who presses Enter.
class ConsoleUi : public testing::SilentUi
{
public:
    int msgBox(const QString &text, int style, const QString &title) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(QString(text).replace("\r\n", " ")));
        const int answer = testing::SilentUi::msgBox(text, style, title);
        return (style & 7) == platform::vbYesNo ? platform::vbNo : answer;
    }
    // An archive that cannot be opened ends the program: by unwinding, so that the temporary
    // folder (its config.dat and the link to the archive) goes with it.
    [[noreturn]] void endProgram(int exitCode) override { throw FineProgramma{exitCode}; }

    struct FineProgramma
    {
        int codice;
    };
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: importa ARCHIVE FILE\n");
        return 2;
    }
    const QFileInfo archive(arguments.at(0));
    const QString path = arguments.at(1);
    // The archive read as a supply file would be changed while it is read.
    if (testing::stessoFile(archive.filePath(), path)) {
        std::fprintf(stderr, "importa: %s is the archive itself: name the supply file to import\n",
                     qPrintable(path));
        return 1;
    }
    ConsoleUi ui;
    platform::setUserInterface(&ui);

    // The program's routines find the archive through the program folder's config.dat: a
    // folder of our own points at the archive under the program's name for it.
    QTemporaryDir folder;
    if (!folder.isValid() || !archive.isFile() ||
        !QDir(folder.path()).mkpath(QStringLiteral("TelvaroDAT")) ||
        !QFile::link(archive.absoluteFilePath(),
                     folder.filePath(QStringLiteral("TelvaroDAT/TelvaroDB.mdb")))) {
        std::fprintf(stderr, "importa: cannot use the archive %s\n", qPrintable(arguments.at(0)));
        return 1;
    }
    QFile config(folder.filePath(QStringLiteral("config.dat")));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write((folder.filePath(QStringLiteral("TelvaroDAT")) + "\r\n").toUtf8()) < 0) {
        std::fprintf(stderr, "importa: cannot write %s\n", qPrintable(config.fileName()));
        return 1;
    }
    config.close();
    core::setPercorsoProgramma(folder.path());

    const QFileInfo file(path);
    const std::optional<qint32> records =
        file.isFile() ? declaration::supply::numeroRecordImportazione(file.size()) : std::nullopt;
    if (!records) {
        std::fprintf(stderr,
                     "importa: %s is no telematic file (missing, or its size is not a "
                     "multiple of 1900)\n",
                     qPrintable(path));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    declaration::supply::EsitoImportazione esito;
    try {
        core::apriDatabase();
        esito = declaration::supply::importaFile(
            path,
            [](const declaration::supply::AvvisoImportazione &a) {
                platform::msgBox(a.testo, a.stile);
            },
            {}, declaration::supply::CelleVuote::ComeRipristino);
        if (!esito.fermatoAlRecordA && !esito.rifiutato)
            declaration::supply::riordinaDopoImportazione(declaration::Domande{platform::chiedi},
                                                          esito);
    } catch (const ConsoleUi::FineProgramma &fine) {
        core::chiudiDatabase();
        return fine.codice;
    } catch (const std::exception &error) {
        core::chiudiDatabase();
        std::fprintf(stderr, "importa: %s\n", qPrintable(core::errors::testoErrore(error)));
        return 1;
    }
    core::chiudiDatabase();
    std::printf("importa: %d records in %s; %d firms imported, %d refused; %d records and %d "
                "cells skipped%s; %lld ms\n",
                *records, qPrintable(path), esito.ditteImportate, esito.ditteRifiutate,
                esito.recordScartati, esito.slotScartati,
                esito.fermatoAlRecordA ? "; stopped at a wrong record A"
                : esito.rifiutato      ? "; refused: no valid record after A"
                                       : "",
                static_cast<long long>(timer.elapsed()));
    return esito.fermatoAlRecordA || esito.rifiutato ? 1 : 0;
}
