#include "core/copiaarchivio.h"

#include "core/database.h"
#include "core/sql.h"
#include "core/reader.h"
#include "core/row.h"
#include "core/errors.h"
#include "platform/fileregolare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {
namespace {

[[noreturn]] void failFile(const QString &what, int error)
{
    // A full disk in the words and number that every other full disk of the program has.
    if (core::errors::discoPieno(error))
        throw core::errors::erroreDiSistema(error, what);
    throw core::errors::AppError(core::errors::numberOfErrno(error),
                                 what + QStringLiteral(": ") +
                                     QString::fromLocal8Bit(std::strerror(error)));
}

class FileConnection
{
public:
    FileConnection(const QString &path, int flags)
    {
        // SQLite cannot be handed a descriptor: a named pipe or a device in the file's place is
        // refused just before, rather than waited on for ever.
        if (const platform::Apertura aperto = platform::apriRegolare(path); aperto.ok())
            ::close(aperto.fd);
        else if (aperto.nonRegolare)
            throw core::errors::AppError(core::errors::PathFileAccess,
                                         platform::testoNonRegolare(path));
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                     : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw core::errors::AppError(core::errors::numberOfSqlite(rc),
                                         path + QStringLiteral(": ") + why);
        }
        sqlite3_busy_timeout(m_db, core::attesaArchivio());
    }
    ~FileConnection() { sqlite3_close(m_db); }
    FileConnection(const FileConnection &) = delete;
    FileConnection &operator=(const FileConnection &) = delete;

    sqlite3 *handle() const { return m_db; }

    [[noreturn]] void fail(int rc) const
    {
        const QString why = QString::fromUtf8(sqlite3_errmsg(m_db));
        // A full disk in the words and number of a page save that meets one.
        if ((rc & 0xff) == SQLITE_FULL)
            throw core::errors::DbError(
                QSqlError(QString(), why, QSqlError::StatementError, QString::number(rc)));
        throw core::errors::AppError(core::errors::numberOfSqlite(rc), why);
    }

    // Runs one statement with `values` bound, through core's reader and binder; `row` sees every
    // result row. Every failure throws, SQLite's as fail() tells it.
    void exec(const QString &sql, const QVariantList &values = {},
              const std::function<void(const core::db::Row &)> &row = {}) const
    {
        core::db::OwnStatement righe(m_db, sql, values, [this](int rc) { fail(rc); });
        while (righe.next())
            if (row)
                row(righe);
    }

private:
    sqlite3 *m_db = nullptr;
};

// Opening for writing lets SQLite roll back a journal left by a crash before anything is read.
constexpr int kApri = SQLITE_OPEN_READWRITE;

QString integrita(const FileConnection &db)
{
    return core::db::checkIntegrity(db.handle(), core::db::IntegrityCheck::Full,
                                    [&db](int rc) { db.fail(rc); });
}

QMap<QString, qint64> righe(const FileConnection &db, const QStringList &tables)
{
    QMap<QString, qint64> counts;
    for (const QString &table : tables) {
        // The names come from the program's own schema list.
        db.exec(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table), {},
                [&](const core::db::Row &riga) { counts[table] = riga.integer(0); });
    }
    return counts;
}

// Made empty and its owner's only before SQLite writes into it (which it accepts of an empty
// file): the copy holds what the archive holds, and SQLite would make it readable by all.
void creaPrivato(const QString &target)
{
    const QByteArray name = QFile::encodeName(target);
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        failFile(target, errno);
    const int created = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (created < 0)
        failFile(target, errno);
    ::close(created);
}

void compatta(const FileConnection &db, const QString &target, bool wal)
{
    creaPrivato(target);
    try {
        db.exec(QStringLiteral("VACUUM INTO ?"), {target});
        // The copy comes out in the rollback journal's mode: an archive that was kept in WAL
        // mode goes on in it once the copy takes its place.
        if (wal)
            FileConnection(target, SQLITE_OPEN_READWRITE)
                .exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    } catch (...) {
        // A copy that failed (a full disk) leaves nothing of itself behind.
        QFile::remove(target);
        throw;
    }
}

} // namespace

QString controllaIntegrita(const QString &path)
{
    return integrita(FileConnection(path, kApri));
}

QMap<QString, qint64> contaRighe(const QString &path, const QStringList &tables)
{
    return righe(FileConnection(path, kApri), tables);
}

struct ArchivioBloccato::Dati
{
    explicit Dati(const QString &path)
        : db(path, kApri)
    {
    }
    FileConnection db;
    bool wal = false;
};

ArchivioBloccato::ArchivioBloccato(const QString &path)
    : m_dati(std::make_unique<Dati>(path))
{
    // Exclusive locking mode keeps every lock taken until the connection closes: the empty
    // exclusive transaction takes the lock, waiting at most the archive's bounded wait for a
    // connection that is writing or reading, and the lock stays after its end.
    const FileConnection &db = m_dati->db;
    db.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    db.exec(QStringLiteral("COMMIT"));
    db.exec(QStringLiteral("PRAGMA journal_mode"), {}, [this](const core::db::Row &riga) {
        m_dati->wal = riga.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    });
    // In WAL mode the committed rows may still stand in the "-wal" file beside the archive:
    // they go into the archive itself, and that file is emptied, so that nothing of the old
    // archive is left beside the file that replaces it.
    if (!m_dati->wal)
        return;
    bool bloccato = false;
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {},
            [&bloccato](const core::db::Row &riga) { bloccato = riga.integer(0) != 0; });
    if (bloccato)
        throw core::errors::AppError(core::errors::CouldNotSaveLocked,
                                     QStringLiteral("Le ultime scritture dell'archivio non si "
                                                    "possono riportare nel suo file."));
}

ArchivioBloccato::~ArchivioBloccato() = default;

QString ArchivioBloccato::controllaIntegrita() const
{
    return integrita(m_dati->db);
}

QMap<QString, qint64> ArchivioBloccato::contaRighe(const QStringList &tables) const
{
    return righe(m_dati->db, tables);
}

void ArchivioBloccato::compatta(const QString &target) const
{
    core::compatta(m_dati->db, target, m_dati->wal);
}

void copiaDatabase(const QString &source, const QString &target)
{
    FileConnection from(source, kApri);
    creaPrivato(target);
    FileConnection to(target, SQLITE_OPEN_READWRITE);
    sqlite3_backup *backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup)
        to.fail(sqlite3_errcode(to.handle()));
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, 256);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        to.fail(rc);
}

// Gives the new file `fd` (`nome`) the owner, group and mode of `modello`. Only root may give it
// another owner; a group only one of its members may give, and without it the group's rights
// would go to no one unless the others hold them too: the copy is then refused.
void comeModello(int fd, const QString &nome, const struct stat &modello)
{
    if (::fchown(fd, modello.st_uid, modello.st_gid) != 0 &&
        ::fchown(fd, uid_t(-1), modello.st_gid) != 0) {
        const int error = errno;
        const mode_t gruppo = (modello.st_mode >> 3) & 07;
        if ((gruppo & ~(modello.st_mode & 07)) != 0)
            // Not 70: no other workstation holds anything, and the backup's box for 70 says so.
            throw core::errors::AppError(
                core::errors::PathFileAccess,
                QStringLiteral("%1: il file non può avere il gruppo %2 dell'archivio (%3), e "
                               "gli utenti del gruppo non potrebbero più usarlo. Eseguire il "
                               "salvataggio come un utente del gruppo.")
                    .arg(nome)
                    .arg(modello.st_gid)
                    .arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    if (::fchmod(fd, modello.st_mode & 07777) != 0)
        failFile(nome, errno);
}

QString preparaCopia(const QString &source, const QString &target, const QString &modello)
{
    const QString temporary = target + QStringLiteral(".nuovo");
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(temporary);
    const platform::Apertura aperto = platform::apriRegolare(source);
    if (aperto.nonRegolare)
        throw core::errors::AppError(core::errors::PathFileAccess,
                                     platform::testoNonRegolare(source));
    if (!aperto.ok())
        failFile(source, aperto.errore);
    const int in = aperto.fd;
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        failFile(temporary, error);
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                error = w < 0 ? errno : EIO;
                break;
            }
            done += w;
        }
        if (error)
            break;
    }
    // The copy takes the owner, group and mode of the file it replaces (an archive may be
    // private, or shared through a group).
    struct stat come = {};
    const bool conModello =
        ::stat(QFile::encodeName(modello.isEmpty() ? target : modello).constData(), &come) == 0;
    if (!error && conModello) {
        try {
            comeModello(out, temporary, come);
        } catch (...) {
            ::close(in);
            ::close(out);
            ::unlink(to.constData());
            throw;
        }
    }
    if (!error && ::fsync(out) != 0)
        error = errno;
    ::close(in);
    if (::close(out) != 0 && !error)
        error = errno;
    if (error) {
        ::unlink(to.constData());
        failFile(temporary, error);
    }
    return temporary;
}

void mettiAlPosto(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        failFile(to, errno);
}

} // namespace core
