#include "core/connessione.h"

#include "core/db.h"
#include "platform/fileregolare.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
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

QString nomeCnStampe()
{
    return kStampe;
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

} // namespace core
