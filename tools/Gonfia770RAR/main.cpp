// Gonfia770RAR [PROGRAM_FOLDER]: the update unpacker. It reads Datiunzip.txt of the program folder
// (the downloaded package, then the program to start), checks the package's signature against
// the key built into the program and that the package is newer than the version installed,
// installs it in the program folder whole or not at all, keeps it as the version installed and
// starts the program. Exit codes: 0 done, 2 wrong arguments or bad instructions, 3 package refused,
// 4 unpacking failed, 5 no program. The program has ended by then: a failure past the arguments
// is also left in the program folder, and its next start tells the user.

#include "core/globals.h"
#include "core/testilimitati.h"
#include "lib/aiuto.h"
#include "platform/archivio_zip.h"
#include "services/frmdownload.h"
#include "services/sito.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

// `why` on standard error; `perUtente`, in Italian, in the note that the next start shows. The
// note goes only into a program folder (one with its config.dat): the unpacker started by hand
// elsewhere (without arguments, in the current folder) leaves nothing there.
int fallito(int code, const QString &why, const QString &perUtente)
{
    std::fprintf(stderr, "Gonfia770RAR: %s\n", qPrintable(why));
    if (QFileInfo(core::fileProgramma(QStringLiteral("config.dat"))).isFile())
        services::scriviAggiornamentoNonRiuscito(perUtente);
    else
        std::fprintf(stderr,
                     "Gonfia770RAR: %s non è la cartella di un programma (manca config.dat): "
                     "nessuna nota vi è stata lasciata\n",
                     qPrintable(core::percorsoProgramma()));
    return code;
}

int istruzioniNonValide(const QString &why)
{
    return fallito(2, why,
                   QStringLiteral("le istruzioni per l'aggiornamento (%1) non sono valide: "
                                  "nulla è stato installato.")
                       .arg(QFileInfo(services::fileDatiunzip()).fileName()));
}

int pacchettoRifiutato(const QString &why, const QString &perche, const QString &archivio)
{
    return fallito(3, why,
                   QStringLiteral("il pacchetto %1 è stato rifiutato (%2): nulla è stato "
                                  "installato.")
                       .arg(QFileInfo(archivio).fileName(), perche));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString uso = QStringLiteral("uso: Gonfia770RAR [CARTELLA_PROGRAMMA]\n"
                                       "  installa il pacchetto che Datiunzip.txt della "
                                       "cartella del programma (se non indicata, la "
                                       "cartella corrente) nomina, poi avvia il programma");
    if (testing::aiutoChiesto(arguments, uso))
        return 0;
    // Wrong arguments name no program folder: nothing is read, and no note is left anywhere.
    QString errore = testing::opzioneSconosciuta(arguments);
    if (errore.isEmpty() && arguments.size() > 1)
        errore = testing::argomentiMancanti(arguments, {QStringLiteral("CARTELLA_PROGRAMMA")});
    if (!errore.isEmpty())
        return testing::argomentiErrati(QStringLiteral("Gonfia770RAR"), errore, uso);
    const QString cartella = QDir(arguments.value(0, QDir::currentPath())).absolutePath();
    core::setPercorsoProgramma(cartella);

    // Two short lines: anything longer, or a file that is not a regular one, is no instruction.
    QString archivio, programma;
    try {
        const std::optional<core::TestoLimitato> letto =
            core::leggiFinoA(services::fileDatiunzip(), 8192);
        if (!letto || letto->oltreLimite)
            return istruzioniNonValide(QStringLiteral("impossibile leggere ") +
                                       services::fileDatiunzip());
        const QStringList righe = QString::fromUtf8(letto->byte).split('\n');
        archivio = righe.value(0).trimmed();
        programma = righe.value(1).trimmed();
    } catch (const std::exception &error) {
        return istruzioniNonValide(QString::fromUtf8(error.what()));
    }

    // Only a package of the program's own download folder, and only a plain program name.
    const QString cartellaPacchetti = QDir(cartella).filePath(QStringLiteral("Aggiorna"));
    const QFileInfo pacchetto(archivio);
    if (archivio.isEmpty() || pacchetto.absolutePath() != QDir(cartellaPacchetti).absolutePath() ||
        !pacchetto.fileName().endsWith(QLatin1String(".zip")) ||
        !services::nomeSicuro(pacchetto.completeBaseName()))
        return istruzioniNonValide(QStringLiteral("pacchetto rifiutato, fuori da Aggiorna/: ") +
                                   archivio);
    if (!services::nomeSicuro(programma))
        return istruzioniNonValide(QStringLiteral("programma rifiutato, non è un nome semplice: ") +
                                   programma);

    // Signed for the name it has, and newer than the version installed: an old package, or the
    // one installed last, is never put back.
    const services::EsitoPacchetto esito = services::verificaPacchetto(archivio);
    if (esito == services::EsitoPacchetto::NonPiuRecente)
        return pacchettoRifiutato(QStringLiteral("il pacchetto ") + services::testoNonPiuRecente() +
                                      QStringLiteral(": ") + archivio,
                                  services::testoNonPiuRecente(), archivio);
    if (esito != services::EsitoPacchetto::Valido)
        return pacchettoRifiutato(
            QStringLiteral("il pacchetto non ha una firma valida per il suo nome: ") + archivio,
            QStringLiteral("non porta una firma valida per questo nome e questa versione"),
            archivio);
    try {
        platform::unzipInto(archivio, cartella);
    } catch (const platform::ZipError &error) {
        const QString why = QString::fromUtf8(error.what());
        return fallito(4, why,
                       QStringLiteral("il pacchetto %1 non è stato installato (%2): il programma è "
                                      "rimasto quello di prima.")
                           .arg(QFileInfo(archivio).fileName(), why));
    }
    try {
        services::annotaAggiornamentoInstallato(pacchetto.completeBaseName());
    } catch (const std::exception &error) {
        // Installed all the same: the program is started, and told what could not be kept.
        const QString why = QString::fromUtf8(error.what());
        std::fprintf(stderr, "Gonfia770RAR: %s\n", qPrintable(why));
        services::scriviAggiornamentoNonRiuscito(
            QStringLiteral("il pacchetto %1 è stato installato, ma non è stato annotato come "
                           "installato (%2): potrebbe essere offerto di nuovo.")
                .arg(QFileInfo(archivio).fileName(), why));
    }
    const QString eseguibile = QDir(cartella).filePath(programma);
    const QString nonAvviato =
        QStringLiteral("il pacchetto %1 è stato installato, ma il programma %2 non si è potuto "
                       "avviare.")
            .arg(QFileInfo(archivio).fileName(), eseguibile);
    if (!QFileInfo(eseguibile).isExecutable())
        return fallito(5, QStringLiteral("nessun programma da avviare: ") + eseguibile, nonAvviato);
    if (!QProcess::startDetached(eseguibile, {}, cartella))
        return fallito(5, QStringLiteral("impossibile avviare ") + eseguibile, nonAvviato);
    return 0;
}
