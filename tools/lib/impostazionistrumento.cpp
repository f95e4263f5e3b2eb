#include "lib/impostazionistrumento.h"

#include "core/database.h"
#include "core/globals.h"
#include "lib/stessofile.h"

#include <QDir>
#include <QFileInfo>

namespace testing {

namespace {

// Whether `cartella` is a program folder whose config.dat names the data folder of `archivio`.
bool contiene(const QString &cartella, const QString &archivio)
{
    if (!QFileInfo(QDir(cartella).filePath(QStringLiteral("config.dat"))).isFile())
        return false;
    const QString prima = core::percorsoProgramma();
    core::setPercorsoProgramma(cartella);
    bool suo = false;
    try {
        core::leggiConfigurazione();
        // A relative data folder is taken from the program folder, the program's current one.
        // Any archive of the data folder is the installation's (a copy under another name too),
        // and so is the archive that a link elsewhere leads to.
        const QFileInfo reale(QFileInfo(archivio).canonicalFilePath());
        suo = !core::percorsoArchivi().trimmed().isEmpty() &&
              (stessoFile(QDir(cartella).filePath(core::percorsoDatabase()), archivio) ||
               stessoFile(QDir(cartella).filePath(core::percorsoArchivi()), reale.absolutePath()));
    } catch (const std::exception &) {
        suo = false; // a config.dat that cannot be read names no archive
    }
    core::setPercorsoProgramma(prima);
    return suo;
}

} // namespace

ImpostazioniStrumento impostazioniStrumento(const QString &archivio, const QString &indicato)
{
    ImpostazioniStrumento scelta;
    if (!indicato.isEmpty()) {
        const QFileInfo info(indicato);
        if (!info.isFile())
            scelta.errore =
                QStringLiteral("--impostazioni %1: %2")
                    .arg(indicato, info.exists() ? QStringLiteral("non è un file")
                                                 : QStringLiteral("il file non esiste"));
        scelta.file = info.absoluteFilePath();
        scelta.detto = QStringLiteral("impostazioni lette da %1").arg(scelta.file);
        return scelta;
    }
    const QString sopra = QFileInfo(QFileInfo(archivio).absolutePath()).absolutePath();
    for (const QString &cartella : {QDir::currentPath(), sopra}) {
        if (!contiene(cartella, archivio))
            continue;
        scelta.cartellaProgramma = QDir(cartella).absolutePath();
        const QFileInfo file(QDir(cartella).filePath(QStringLiteral("impostazioni.ini")));
        if (file.exists()) {
            scelta.file = file.absoluteFilePath();
            scelta.detto = QStringLiteral("impostazioni lette da %1, della cartella del programma "
                                          "dell'archivio")
                               .arg(scelta.file);
        } else {
            scelta.detto = QStringLiteral("nessuna impostazione letta: la cartella del programma "
                                          "%1 non ha impostazioni.ini")
                               .arg(scelta.cartellaProgramma);
        }
        return scelta;
    }
    scelta.detto = QStringLiteral("nessuna impostazione letta: né la cartella corrente né %1 hanno "
                                  "un config.dat che indichi l'archivio %2 (--impostazioni FILE "
                                  "indica le impostazioni da leggere)")
                       .arg(sopra, archivio);
    return scelta;
}

} // namespace testing
