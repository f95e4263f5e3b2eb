// importa: imports a telematic supply file into an archive, for tests, benchmarks and support.
//   importa ARCHIVE FILE
// It runs what "Elabora" of the import screen runs, without the previous-year options: the size
// check, the records of the file, then the tidying of the archive, whose SX computation keeps the
// file's choice between refund and compensation. Messages go to stderr, every other question is
// answered with its default. Its last line, on stdout, gives the counts of the screen's summary
// (records read, firms imported and refused, records not imported, firms held more than once),
// for how many firms the SX computation changed the file's SX, and the time it took. Its exit
// status tells a script what came of the file (see the usage).

#include "core/archivio.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/globals.h"
#include "declaration/import/importazione.h"
#include "lib/aiuto.h"
#include "lib/bench.h"
#include "lib/stessofile.h"
#include "masterdata/aperturaarchivio.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// The exit statuses: a partial import is told apart from a whole one without reading the text.
enum Uscita {
    Importato = 0,     // every record of the file imported
    NonEseguito = 1,   // the archive could not be used, or the import failed: nothing changed
    Argomenti = 2,     // wrong arguments
    FileRifiutato = 3, // the file refused whole: nothing of it imported
    InParte = 4,       // the file imported without some of its firms or records
};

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

// The temporary folder of a run names the run's process, so that a later run can tell the folder
// of a run that was killed.
QString modelloCartella()
{
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("importa-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
}

// Whether the folder holds only what a run puts there, and removes it then: the settings file,
// the data folder with the link to the archive (the link, never what it points at) and the
// archive's in-use mark.
bool rimuoviSeDiUnaCorsa(const QDir &cartella)
{
    const QDir::Filters tutto =
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    const QStringList voci = cartella.entryList(tutto);
    const QFileInfo config(cartella.filePath(QStringLiteral("config.dat")));
    const QFileInfo dati(cartella.filePath(QStringLiteral("TelvaroDAT")));
    for (const QString &voce : voci)
        if (voce != config.fileName() && voce != dati.fileName())
            return false;
    if (config.exists() && (config.isSymLink() || !config.isFile()))
        return false;
    QStringList nelleDati;
    if (dati.exists() || dati.isSymLink()) {
        if (dati.isSymLink() || !dati.isDir())
            return false;
        const QDir d(dati.filePath());
        for (const QString &voce : d.entryList(tutto)) {
            const QFileInfo info(d.filePath(voce));
            const bool collegamento = voce == QLatin1String("TelvaroDB.mdb") && info.isSymLink();
            const bool segno =
                voce == QLatin1String("TelvaroDB.mdb-uso") && !info.isSymLink() && info.isFile();
            if (!collegamento && !segno)
                return false;
            nelleDati << d.filePath(voce);
        }
    }
    for (const QString &voce : nelleDati)
        if (!QFile::remove(voce)) // a link is removed as a link
            return false;
    if ((dati.exists() && !cartella.rmdir(dati.fileName())) ||
        (config.exists() && !QFile::remove(config.filePath())))
        return false;
    return QDir().rmdir(cartella.absolutePath());
}

// Removes the temporary folders that killed runs left: named as modelloCartella() names them,
// this user's, of a process that is gone, holding only what a run puts there. Nothing else is
// touched.
void rimuoviCartelleOrfane()
{
    static const QRegularExpression nome(QStringLiteral("^importa-(\\d{1,10})-[A-Za-z0-9]{6}$"));
    const QDir temporanei(QDir::tempPath());
    for (const QFileInfo &info : temporanei.entryInfoList(
             {QStringLiteral("importa-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QRegularExpressionMatch trovato = nome.match(info.fileName());
        if (!trovato.hasMatch() || info.isSymLink() || info.ownerId() != ::getuid())
            continue;
        if (!core::corsaFinita(trovato.captured(1).toLongLong()))
            continue;
        rimuoviSeDiUnaCorsa(QDir(info.filePath()));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString uso = QStringLiteral(
        "uso: importa ARCHIVIO FILE\n"
        "  importa nell'archivio le dichiarazioni del file telematico FILE. Esce con 0 quando\n"
        "  ha importato tutto il file, 3 quando il file è rifiutato (nulla è importato), 4\n"
        "  quando alcune ditte o alcuni record non sono importati, 1 quando l'archivio non si\n"
        "  può usare o l'importazione non riesce (l'archivio resta com'era), 2 per argomenti\n"
        "  errati.");
    if (testing::aiutoChiesto(arguments, uso))
        return 0;
    QString errore = testing::opzioneSconosciuta(arguments);
    if (errore.isEmpty())
        errore = testing::argomentiMancanti(arguments,
                                            {QStringLiteral("ARCHIVIO"), QStringLiteral("FILE")});
    if (!errore.isEmpty()) {
        testing::argomentiErrati(QStringLiteral("importa"), errore, uso);
        return Argomenti;
    }
    const QFileInfo archive(arguments.at(0));
    const QString path = arguments.at(1);
    // The archive read as a supply file would be changed while it is read.
    if (testing::stessoFile(archive.filePath(), path)) {
        std::fprintf(
            stderr,
            "importa: %s è l'archivio stesso: indicare il file della fornitura da importare\n",
            qPrintable(path));
        return NonEseguito;
    }
    ConsoleUi ui;
    platform::setUserInterface(&ui);

    // The program's routines find the archive through the program folder's config.dat: a
    // folder of our own points at the archive under the program's name for it.
    rimuoviCartelleOrfane();
    QTemporaryDir folder(modelloCartella());
    if (!folder.isValid() || !archive.isFile() ||
        !QDir(folder.path()).mkpath(QStringLiteral("TelvaroDAT")) ||
        !QFile::link(archive.absoluteFilePath(),
                     folder.filePath(QStringLiteral("TelvaroDAT/TelvaroDB.mdb")))) {
        std::fprintf(stderr, "importa: impossibile usare l'archivio %s\n",
                     qPrintable(arguments.at(0)));
        return NonEseguito;
    }
    QFile config(folder.filePath(QStringLiteral("config.dat")));
    if (!config.open(QIODevice::WriteOnly) ||
        config.write((folder.filePath(QStringLiteral("TelvaroDAT")) + "\r\n").toUtf8()) < 0) {
        std::fprintf(stderr, "importa: impossibile scrivere %s\n", qPrintable(config.fileName()));
        return NonEseguito;
    }
    config.close();
    core::setPercorsoProgramma(folder.path());

    const QFileInfo file(path);
    const std::optional<qint32> records =
        file.isFile() ? declaration::supply::numeroRecordImportazione(file.size()) : std::nullopt;
    if (!records) {
        const QString why = !file.exists() && !file.isSymLink() ? QStringLiteral("non esiste")
                            : !file.exists() ? QStringLiteral("è un collegamento a nulla")
                            : file.isDir()   ? QStringLiteral("è una cartella")
                            : !file.isFile() ? QStringLiteral("non è un file regolare")
                                             : QStringLiteral("la sua dimensione, %1 byte, non "
                                                              "è un multiplo di 1900")
                                                   .arg(file.size());
        std::fprintf(stderr, "importa: %s non è un file telematico: %s\n", qPrintable(path),
                     qPrintable(why));
        return FileRifiutato;
    }
    QElapsedTimer timer;
    timer.start();
    declaration::supply::EsitoImportazione esito;
    qint32 sxCambiate = 0;
    // The tool's archive, as the program's start makes one; opened through the folder's
    // config.dat.
    core::Archivio archivio;
    try {
        masterdata::apriArchivio(archivio);
        esito = declaration::supply::importaFile(
            archivio, path,
            [](const declaration::supply::AvvisoImportazione &a) {
                platform::msgBox(a.testo, a.stile);
            },
            {}, declaration::supply::CelleVuote::ComeRipristino);
        if (!esito.fermatoAlRecordA && !esito.rifiutato)
            sxCambiate = declaration::supply::riordinaDopoImportazione(
                archivio, declaration::Domande{platform::chiedi}, esito,
                declaration::supply::SceltaSX::ComeNelFile);
    } catch (const ConsoleUi::FineProgramma &fine) {
        archivio.chiudi();
        return fine.codice;
    } catch (const std::exception &error) {
        archivio.chiudi();
        std::fprintf(stderr, "importa: %s\n", qPrintable(core::errors::testoErrore(error)));
        return NonEseguito;
    }
    archivio.chiudi();
    const bool rifiutato = esito.fermatoAlRecordA || esito.rifiutato;
    std::printf("importa: %d record letti da %s; %d %s, %d %s; %d record non importati; %d %s "
                "più volte; SX cambiato dal calcolo per %d %s%s; %lld ms\n",
                esito.recordLetti, qPrintable(path), esito.ditteImportate,
                esito.ditteImportate == 1 ? "ditta importata" : "ditte importate",
                esito.ditteRifiutate, esito.ditteRifiutate == 1 ? "rifiutata" : "rifiutate",
                esito.recordScartati, esito.ditteRipetute,
                esito.ditteRipetute == 1 ? "ditta presente" : "ditte presenti", sxCambiate,
                sxCambiate == 1 ? "ditta" : "ditte",
                esito.fermatoAlRecordA ? "; fermata a un record A errato: nulla è importato"
                : esito.rifiutato
                    ? qPrintable("; rifiutato: " + esito.motivoRifiuto + ": nulla è importato")
                    : "",
                static_cast<long long>(timer.elapsed()));
    return rifiutato                                              ? FileRifiutato
           : esito.ditteRifiutate > 0 || esito.recordScartati > 0 ? InParte
                                                                  : Importato;
}
