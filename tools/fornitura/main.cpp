// fornitura: writes the telematic supply file of an archive, for tests, benchmarks and support.
//   fornitura ARCHIVE OUT [--keys K1,K2,...] [--tipo-fornitore 01|06|10] [--intermediario CF]
//             [--data-impegno DDMMYYYY] [--software CF] [--impostazioni FILE]
// It runs what the processing runs just before and while writing the file (the front-page update
// and the record builders), for the given declarations or for all of them in key order. On an
// error it prints the message and exits 1: every file stays as it was, and an existing OUT
// is replaced only by a whole supply. A declaration holding a value that its editor refuses or
// that the file cannot carry, or one that "Elabora" refuses (its commitment to e-filing, its
// corrective or integrative mark), is left out, said on standard error, and the others are filed:
// the tool then exits 3. The producer's
// code comes from the settings of the program folder that the archive belongs to (see
// lib/impostazionistrumento.h), unless given.

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/segnouso.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/giornali.h"
#include "core/globals.h"
#include "core/schema.h"
#include "declaration/supply/campi.h"
#include "declaration/supply/elaborazionefornitura.h"
#include "declaration/supply/fornitura.h"
#include "lib/aiuto.h"
#include "lib/bench.h"
#include "lib/fornitura_generata.h"
#include "lib/impostazionistrumento.h"
#include "lib/programfolder.h"
#include "lib/stessofile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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
    QString impostazioni; // the settings file named on the command line
};

QString usage()
{
    return QStringLiteral(
        "uso: fornitura ARCHIVIO USCITA [--keys K1,K2,...] [--tipo-fornitore 01|06|10]\n"
        "                [--intermediario CF] [--data-impegno GGMMAAAA] [--software CF]\n"
        "                [--impostazioni FILE]\n"
        "  scrive in USCITA la fornitura telematica delle dichiarazioni dell'archivio (tutte, o\n"
        "  quelle delle chiavi Key770 date). Il codice fiscale del produttore del software è\n"
        "  quello di --software, o quello delle impostazioni: del FILE indicato, o di\n"
        "  impostazioni.ini della cartella del programma il cui config.dat indica l'archivio\n"
        "  (la cartella corrente o quella sopra la cartella dell'archivio). Una dichiarazione\n"
        "  con un valore che la sua pagina rifiuta resta fuori dalla fornitura, con il motivo:\n"
        "  le altre sono scritte e l'uscita è 3.");
}

// Reads the arguments into `options`; returns what is wrong with them, empty when nothing is.
QString parse(const QStringList &arguments, Options &options)
{
    QStringList positional;
    bool tipoGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1String("--"))) {
            positional << argument;
            continue;
        }
        static const QStringList known{"--keys",         "--tipo-fornitore", "--intermediario",
                                       "--data-impegno", "--software",       "--impostazioni"};
        if (!known.contains(argument))
            return QStringLiteral("opzione sconosciuta %1").arg(argument);
        if (i + 1 >= arguments.size())
            return QStringLiteral("%1 vuole un valore").arg(argument);
        const QString value = arguments.at(++i);
        if (argument == QLatin1String("--keys")) {
            for (const QString &key : value.split(',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const qint32 numero = key.trimmed().toInt(&ok); // 32 bits, as the archive's
                if (!ok)
                    return QStringLiteral("--keys vuole le chiavi delle dichiarazioni "
                                          "nell'archivio (Key770), non %1")
                        .arg(key);
                // A declaration goes into a supply once: twice, its import would store it twice.
                if (options.keys.contains(numero))
                    return QStringLiteral("--keys indica due volte la chiave %1").arg(numero);
                options.keys << numero;
            }
        } else if (argument == QLatin1String("--tipo-fornitore")) {
            if (value != QLatin1String("01") && value != QLatin1String("06") &&
                value != QLatin1String("10"))
                return QStringLiteral("--tipo-fornitore è 01, 06 o 10, non %1").arg(value);
            options.mittente.tipoFornitore = value;
            tipoGiven = true;
        } else if (argument == QLatin1String("--intermediario")) {
            options.mittente.cfIntermediario = value;
        } else if (argument == QLatin1String("--data-impegno")) {
            options.mittente.dataImpegno = QDate::fromString(value, QStringLiteral("ddMMyyyy"));
            if (!options.mittente.dataImpegno.isValid())
                return QStringLiteral("--data-impegno è una data GGMMAAAA, non %1").arg(value);
        } else if (argument == QLatin1String("--impostazioni")) {
            options.impostazioni = value;
        } else {
            // The producer of the software: a company's 11 digits or a person's fiscal code.
            options.software = value.toUpper();
            if (!declaration::supply::codiceFiscaleValido(*options.software))
                return QStringLiteral("--software è un codice fiscale di 11 cifre o di 16 lettere "
                                      "e cifre, non %1")
                    .arg(value);
        }
    }
    if (positional.size() != 2)
        return QStringLiteral("servono due file, ARCHIVIO e USCITA; ne sono stati dati %1")
            .arg(positional.size());
    options.archive = positional.at(0);
    options.out = positional.at(1);
    // Without a type: an intermediary sends when one is named, else the firm itself.
    if (!tipoGiven && options.mittente.cfIntermediario.isEmpty())
        options.mittente.tipoFornitore = QStringLiteral("01");
    if (!options.mittente.dataImpegno.isValid())
        options.mittente.dataImpegno = QDate::currentDate();
    return {};
}

// What keeps the supply from being written at `out` at all: nothing is touched then.
QString destinazioneNonValida(const Options &options)
{
    if (testing::stessoFile(options.archive, options.out))
        return QStringLiteral("%1 è l'archivio stesso: indicare un altro file per la fornitura")
            .arg(options.out);
    const QFileInfo out(options.out);
    if (out.exists() && !out.isFile())
        return QStringLiteral("%1 non è un file").arg(options.out);
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (testing::aiutoChiesto(arguments, usage()))
        return 0;
    Options options;
    QString errore = parse(arguments, options);
    if (!errore.isEmpty())
        return testing::argomentiErrati(QStringLiteral("fornitura"), errore, usage());
    errore = destinazioneNonValida(options);
    if (!errore.isEmpty()) {
        std::fprintf(stderr, "fornitura: %s\n", qPrintable(errore));
        return 1;
    }
    // The producer's code is read from the settings of the archive's program folder, wherever
    // the tool is started: the file read is said, since a blank code is filed without complaint.
    testing::ImpostazioniStrumento impostazioni;
    if (!options.software) {
        impostazioni = testing::impostazioniStrumento(options.archive, options.impostazioni);
        if (!impostazioni.errore.isEmpty()) {
            std::fprintf(stderr, "fornitura: %s\n", qPrintable(impostazioni.errore));
            return 1;
        }
        std::fprintf(stderr, "fornitura: %s\n", qPrintable(impostazioni.detto));
        if (!impostazioni.cartellaProgramma.isEmpty())
            core::setPercorsoProgramma(impostazioni.cartellaProgramma);
    }
    // What the settings' reading has to say goes to stderr, as the tool's own messages.
    testing::UiConsole ui;
    platform::setUserInterface(&ui);
    const bool esisteva = QFileInfo::exists(options.out);
    // The archive that testing::tutteLeChiavi reads too.
    core::Archivio &archivio = testing::archivio();
    // Held as long as the archive is open (it goes after it): every workstation sees the tool at
    // work, and no backup replaces the file under it.
    std::optional<core::SegnoUso> segno;
    qsizetype rifiutate = 0;
    try {
        // A path that is no archive is said in the program's words, not in SQLite's or the
        // system's.
        core::verificaFormatoArchivio(options.archive);
        // A journal beside it that is not its own is moved aside first, where no instance of the
        // program works on it.
        segno.emplace(options.archive);
        if (!segno->condiviso())
            throw segno->rifiuto();
        for (const core::GiornaleEstraneo &giornale : core::scartaGiornaliEstranei(*segno))
            std::fprintf(stderr, "fornitura: %s\n",
                         qPrintable(core::testoGiornaleEstraneo(giornale)));
        // The run's whole time, the archive's opening check included.
        QElapsedTimer timer;
        timer.start();
        core::connection(archivio).open(options.archive, core::schema::mainTables());
        core::schema::verificaArchivio(core::connection(archivio));
        // The file is written beside OUT and takes its place only when whole and once the front
        // pages that it brings up to date are committed: after an error, OUT is as it was, or
        // still missing. The archive is taken for writing before the declarations are looked
        // up, waiting for another workstation's write as the program does: a read lock taken
        // first could not become a write lock while another writes, and the keys read before
        // could be gone.
        declaration::supply::FileFornitura file(options.out);
        core::db::Transaction scrittura(core::connection(archivio),
                                        core::db::Transaction::Immediate);
        const QList<qint32> keys = options.keys.isEmpty() ? testing::tutteLeChiavi() : options.keys;
        const QString software = options.software ? *options.software
                                 : impostazioni.file.isEmpty()
                                     ? QString(16, QLatin1Char(' '))
                                     : declaration::supply::codFiscSoftware(impostazioni.file);
        if (software.trimmed().isEmpty())
            std::fprintf(stderr, "fornitura: nessun codice fiscale del produttore del software "
                                 "([telematico] CodFiscSoftware, o --software CF): il record B e "
                                 "i record D ne portano 16 spazi\n");
        // What "Elabora" refuses (a commitment to e-filing that is not 1 or 2, corrective and
        // integrative marks that disagree with the sending number) is left out here too.
        QList<qint32> elaborabili;
        const QList<declaration::supply::StatoFornitura::Rifiuto> esclusi =
            declaration::supply::nonElaborabili(archivio, keys, elaborabili);
        QStringList nonElaborabili;
        for (const auto &escluso : esclusi)
            nonElaborabili
                << QStringLiteral("Dichiarazione %1: %2").arg(escluso.key770).arg(escluso.motivo);
        if (elaborabili.isEmpty() && !nonElaborabili.isEmpty())
            throw declaration::supply::ErroreTelematico(
                core::errors::TypeMismatch,
                nonElaborabili.join(QLatin1Char('\n')) +
                    QStringLiteral("\nNessuna dichiarazione da inserire nel file telematico."));
        const declaration::supply::StatoFornitura stato = declaration::supply::scriviFileTelematico(
            archivio, file, elaborabili, options.mittente, software);
        scrittura.commit();
        file.conferma();
        for (const QString &motivo : std::as_const(nonElaborabili))
            std::fprintf(stderr, "fornitura: dichiarazione non inserita nella fornitura: %s\n",
                         qPrintable(motivo));
        for (const auto &rifiuto : stato.rifiutate)
            std::fprintf(stderr, "fornitura: dichiarazione non inserita nella fornitura: %s\n",
                         qPrintable(rifiuto.motivo));
        for (const QString &avviso : stato.avvisi)
            std::fprintf(stderr, "%s\n", qPrintable(avviso));
        // A notice, before the closing line: a script reads the counts on the last line.
        if (esisteva)
            std::fprintf(stderr, "fornitura: il file %s di prima è stato sostituito\n",
                         qPrintable(options.out));
        std::printf("fornitura: %lld %s, record: %d B, %d D, %d I in %s, %lld ms\n",
                    static_cast<long long>(stato.scritte.size()),
                    stato.scritte.size() == 1 ? "dichiarazione" : "dichiarazioni", stato.numRecordB,
                    stato.numRecordD, stato.numRecordI, qPrintable(options.out),
                    static_cast<long long>(timer.elapsed()));
        rifiutate = stato.rifiutate.size() + nonElaborabili.size();
    } catch (const std::exception &error) {
        archivio.chiudi();
        std::fprintf(stderr, "fornitura: %s\n", qPrintable(core::errors::testoErrore(error)));
        return 1;
    }
    archivio.chiudi();
    // The supply is written, but not of every declaration asked for.
    return rifiutate > 0 ? 3 : 0;
}
