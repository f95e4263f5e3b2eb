#include "core/database.h"

#include "core/archivio.h"
#include "core/db.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/testilimitati.h"
#include "platform/fileregolare.h"
#include "platform/ui.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace core {
namespace {

const QString kStampe = QStringLiteral("cnStampe");

int &attesa()
{
    static int millisecondi = 5000;
    return millisecondi;
}

QSqlDatabase connection(const QString &name)
{
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name, false);
    return QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
}

} // namespace

SegnoUso::SegnoUso(const QString &archivio)
    : m_archivio(percorsoReale(archivio))
{
    // A folder where the mark cannot be made cannot take the archive's journal either: the
    // archive then fails to open for writing, and nothing can replace it.
    m_fd = ::open(QFile::encodeName(m_archivio + QStringLiteral("-uso")).constData(),
                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

SegnoUso::~SegnoUso()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SegnoUso::condiviso()
{
    if (m_fd < 0)
        return true;
    // Polled, not a blocking flock: that one has no bound.
    QElapsedTimer attesa;
    attesa.start();
    for (;;) {
        if (::flock(m_fd, LOCK_SH | LOCK_NB) == 0) {
            m_condiviso = true;
            return true;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || attesa.elapsed() >= attesaArchivio()) {
            m_condiviso = false;
            return false;
        }
        ::usleep(20000);
    }
}

bool SegnoUso::esclusivo()
{
    if (m_fd < 0)
        return true;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_condiviso = false;
        return true;
    }
    // A refused change leaves no lock at all: the shared one is taken again.
    if (m_condiviso)
        m_condiviso = ::flock(m_fd, LOCK_SH | LOCK_NB) == 0;
    return false;
}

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

QSqlDatabase cnStampe()
{
    return connection(kStampe);
}

int attesaArchivio()
{
    return attesa();
}

void setAttesaArchivio(int millisecondi)
{
    attesa() = millisecondi;
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name == kStampe || name.startsWith(QLatin1String("cnArchivio")))
            if (sqlite3 *handle = core::db::sqliteHandle(QSqlDatabase::database(name, false)))
                sqlite3_busy_timeout(handle, millisecondi);
}

QString percorsoReale(const QString &path)
{
    const QFileInfo info(path);
    const QString reale = info.canonicalFilePath();
    return reale.isEmpty() ? info.absoluteFilePath() : reale;
}

bool esisteFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

QSqlDatabase openExisting(const QString &connectionName, const QString &path,
                          const QStringList &requiredTables, bool readOnly)
{
    if (!esisteFile(path))
        throw core::errors::DbError(core::errors::CouldNotFindFile,
                                    QStringLiteral("Impossibile trovare il file '%1'.").arg(path));
    // SQLite cannot be handed a descriptor: the file is looked at just before, so that a named
    // pipe or a device in its place is refused rather than waited on for ever.
    if (const platform::Apertura aperto = platform::apriRegolare(path); aperto.ok())
        ::close(aperto.fd);
    else if (aperto.nonRegolare)
        throw core::errors::DbError(core::errors::PathFileAccess, platform::testoNonRegolare(path));
    closeConnection(connectionName);
    QSqlDatabase db = connection(connectionName);
    // mode=rw: a missing file is an error, never a new empty database.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    db.setDatabaseName(url.toString(QUrl::FullyEncoded) +
                       (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(attesa()));
    if (!db.open()) {
        const core::errors::DbError error(db.lastError());
        closeConnection(connectionName);
        throw error;
    }
    try {
        // SQLite's default page cache is 2 MB: an office's archive of tens of thousands of
        // declarations is larger, and every pass over it (the register, the SX totals, the
        // rebuild of the payment lines) would read it from the file again, and sort through
        // temporary files. 64 MB holds such an archive whole, and is taken only as it is used.
        core::db::exec(db, QStringLiteral("PRAGMA cache_size = -65536"));
        // Temporary data in memory too: above all the journal of a savepoint inside a longer
        // transaction (an import's firm, a supply's rows), which SQLite otherwise writes to a
        // temporary file page by page, the more pages the larger the archive.
        core::db::exec(db, QStringLiteral("PRAGMA temp_store = MEMORY"));
        QStringList present;
        QSqlQuery tables = core::db::exec(
            db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (tables.next())
            present << tables.value(0).toString().toUpper();
        tables.finish();
        for (const QString &table : requiredTables)
            if (!present.contains(table.toUpper()))
                throw core::errors::DbError(
                    core::errors::TableNotFound,
                    QStringLiteral("Impossibile trovare la tabella di input '%1'.").arg(table));
    } catch (...) {
        closeConnection(connectionName);
        throw;
    }
    return db;
}

void closeConnection(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    core::db::forgetStatements(connectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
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
        const QSqlDatabase stampe = openExisting(kStampe, path, core::schema::reportTables());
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
    closeConnection(kStampe);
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
