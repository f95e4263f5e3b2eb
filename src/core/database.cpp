#include "core/database.h"

#include "core/archivio.h"
#include "core/segnouso.h"
#include "core/globals.h"
#include "core/testilimitati.h"
#include "platform/ui.h"

#include <QFile>

#include <optional>

namespace core {

void leggiConfigurazione()
{
    // Its first line is the data folder: a path, which the system bounds at 4096 bytes. A longer
    // line is no folder and is refused before anything is done with it.
    constexpr qint64 kMaxRiga = 4096;
    // Named by its path: a file opened on its descriptor no longer knows its name.
    const QString percorso = fileProgramma(QStringLiteral("config.dat"));
    QFile file(percorso);
    const std::optional<TestoLimitato> testo = leggiFinoA(file, kMaxRiga + 2);
    if (!testo)
        throw core::errors::fileError(file, QStringLiteral("Impossibile leggere %1").arg(percorso));
    bool completa = false;
    const QByteArray riga = primaRiga(testo->byte, &completa);
    if (riga.size() > kMaxRiga || (!completa && testo->oltreLimite))
        throw core::errors::AppError(core::errors::PathNotFound,
                                     QStringLiteral("La prima riga di %1 supera %2 caratteri: non "
                                                    "indica una cartella.")
                                         .arg(percorso)
                                         .arg(kMaxRiga));
    setConfigurazione(QString::fromUtf8(riga));
}

bool apriDatabase(Archivio &archivio, const ArchivioMancante &mancante)
{
    try {
        leggiConfigurazione();
        // An empty line would name the current folder: refuse it instead of guessing.
        if (percorsoArchivi().trimmed().isEmpty())
            throw core::errors::AppError(core::errors::PathNotFound,
                                         QStringLiteral("Il file config.dat non indica la cartella "
                                                        "degli archivi."));
        if (!esisteFile(percorsoDatabase()) && !mancante(percorsoDatabase()))
            return false;
        archivio.apri(percorsoDatabase());
        return true;
    } catch (const std::exception &) {
        chiudiDatabase(archivio);
        throw;
    }
}

void chiudiDatabase(Archivio &archivio)
{
    archivio.chiudi();
}

void fineProgramma(Archivio &archivio)
{
    if (archivio.aperto())
        chiudiDatabase(archivio);
    platform::endProgram(0);
}

} // namespace core
