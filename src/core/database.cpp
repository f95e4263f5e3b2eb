#include "core/database.h"

#include "core/archivio.h"
#include "core/connessione.h"
#include "core/db.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/testilimitati.h"
#include "platform/fileregolare.h"
#include "platform/ui.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace core {

void leggiConfigurazione()
{
    // Its first line is the data folder: a path, which the system bounds at 4096 bytes. A longer
    // line is no folder and is refused before anything is done with it.
    constexpr qint64 kMaxRiga = 4096;
    QFile file(fileProgramma(QStringLiteral("config.dat")));
    const std::optional<TestoLimitato> testo = leggiFinoA(file, kMaxRiga + 2);
    if (!testo)
        throw core::errors::fileError(
            file, QStringLiteral("Impossibile leggere %1").arg(file.fileName()));
    bool completa = false;
    const QByteArray riga = primaRiga(testo->byte, &completa);
    if (riga.size() > kMaxRiga || (!completa && testo->oltreLimite))
        throw core::errors::AppError(core::errors::PathNotFound,
                                     QStringLiteral("La prima riga di %1 supera %2 caratteri: non "
                                                    "indica una cartella.")
                                         .arg(file.fileName())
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

bool apriDatabaseStampe()
{
    const QString path = fileProgramma(QStringLiteral("Rap770stampe.mdb"));
    if (!esisteFile(path)) {
        platform::msgBox(QStringLiteral("Non esiste il database rap770stampe.mdb!"),
                         platform::vbExclamation);
        return false;
    }
    try {
        db::Connection &stampe = cnStampe();
        stampe.open(path, core::schema::reportTables());
        // A scratch copy made afresh at every start: nothing in it has to outlive a crash, so
        // its writes need not wait for the disk.
        core::db::exec(stampe, QStringLiteral("PRAGMA synchronous = OFF"));
        core::db::exec(stampe, QStringLiteral("PRAGMA journal_mode = MEMORY"));
        return true;
    } catch (const std::exception &error) {
        platform::msgBox(core::errors::numeroEDescrizione(error, QStringLiteral(" ")));
        return false;
    }
}

void chiudiDatabase(Archivio &archivio)
{
    archivio.chiudi();
}

void chiudiDatabaseStampe()
{
    cnStampe().close();
}

namespace {

// Copies `source`, only when it is a regular file, beside `target` and puts the copy in its place
// in one step; the failure's description, empty when the copy is there. Workstations that start
// together in one program folder each make their copy: none of them ever finds the target
// missing, half written, or in the way of its own. A link at the target is replaced, never
// written through.
QString copiaAlPosto(const QString &source, const QString &target)
{
    QFile origine;
    const platform::Apertura aperto = platform::apriFileRegolare(origine, source);
    if (aperto.nonRegolare)
        return platform::testoNonRegolare(source);
    if (aperto.errore == ENOENT)
        return core::errors::descrizione(core::errors::FileNotFound);
    if (!aperto.ok())
        return core::errors::descrizioneErrno(aperto.errore);
    QTemporaryFile copia(target + QStringLiteral(".XXXXXX"));
    if (!copia.open())
        return core::errors::descriptionOf(core::errors::fileError(copia, target));
    char blocco[64 * 1024];
    qint64 letti = 0;
    while ((letti = origine.read(blocco, sizeof blocco)) > 0)
        if (copia.write(blocco, letti) != letti)
            return core::errors::descriptionOf(core::errors::fileError(copia, target));
    if (letti < 0)
        return core::errors::descriptionOf(core::errors::fileError(origine, source));
    // As the shipped file is readable, and writable by its owner even when that one is not.
    copia.setPermissions(origine.permissions() | QFile::WriteOwner | QFile::ReadOwner);
    if (!copia.flush())
        return core::errors::descriptionOf(core::errors::fileError(copia, target));
    if (::rename(QFile::encodeName(copia.fileName()).constData(),
                 QFile::encodeName(target).constData()) != 0)
        return core::errors::descriptionOf(core::errors::erroreDiSistema(errno, target));
    copia.setAutoRemove(false); // it is the target now
    return {};
}

} // namespace

void copiaRapporti(const QString &source, const QString &target)
{
    const QString failure = copiaAlPosto(source, target);
    if (!failure.isEmpty()) {
        platform::msgBox(QStringLiteral("Non ho copiato ") + source + QStringLiteral(" in ") +
                         target + QStringLiteral("!!!"));
        platform::msgBox(failure);
        return;
    }
    if (!esisteFile(target)) {
        platform::msgBox(QStringLiteral("Manca file Rapporti: il programma non può proseguire"));
        platform::endProgram(1);
    }
}

void fineProgramma(Archivio &archivio)
{
    if (archivio.aperto())
        chiudiDatabase(archivio);
    platform::endProgram(0);
}

} // namespace core
