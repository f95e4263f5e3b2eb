#include "core/copiaarchivio.h"

#include "core/database.h"
#include "core/globals.h"
#include "core/sql.h"
#include "core/reader.h"
#include "core/row.h"
#include "core/errors.h"
#include "platform/fileregolare.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {
namespace {

// The system's failure on `what`, in the program's words and number (a full disk as every other
// full disk of the program).
[[noreturn]] void failFile(const QString &what, int error)
{
    throw core::errors::erroreDiSistema(error, what);
}

class FileConnection
{
public:
    FileConnection(const QString &path, int flags)
        : m_path(path)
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

    // `file`: the file that was being written, when not this connection's own (VACUUM INTO).
    [[noreturn]] void fail(int rc, const QString &file = QString()) const
    {
        // A full disk, a folder that refuses a file, any I/O error: in the words and number of
        // a page save that meets one, naming the file.
        throw core::errors::DbError(core::errors::erroreSqlite(
            QString(), rc, sqlite3_extended_errcode(m_db), sqlite3_system_errno(m_db),
            file.isEmpty() ? m_path : file, QString::fromUtf8(sqlite3_errmsg(m_db))));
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
    QString m_path;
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

// Made new and its owner's only before SQLite writes into it (which it accepts of an empty file):
// the copy holds what the archive holds, and SQLite would make it readable by all. `target` lies
// in a private folder of its own (CartellaPrivata).
void creaPrivato(const QString &target)
{
    const int created = ::open(QFile::encodeName(target).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created < 0)
        failFile(target, errno);
    ::close(created);
}

void compatta(const FileConnection &db, const QString &target, bool wal)
{
    creaPrivato(target);
    {
        core::db::OwnStatement vacuum(db.handle(), QStringLiteral("VACUUM INTO ?"), {target},
                                      [&](int rc) { db.fail(rc, target); });
        while (vacuum.next()) {
        }
    }
    // The copy comes out in the rollback journal's mode: an archive that was kept in WAL mode
    // goes on in it once the copy takes its place.
    if (wal)
        FileConnection(target, SQLITE_OPEN_READWRITE)
            .exec(QStringLiteral("PRAGMA journal_mode = WAL"));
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

QTemporaryDir cartellaPrivata(const QString &per)
{
    // What a killed run left (its process gone) goes first: it holds what the archive held.
    const QDir temporanea(QDir::tempPath());
    static const QRegularExpression kNome(QStringLiteral("^telvaro-(\\d{1,10})-[A-Za-z0-9]{6}$"));
    for (const QString &nome : temporanea.entryList({QStringLiteral("telvaro-*")},
                                                    QDir::Dirs | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch trovato = kNome.match(nome);
        struct stat info = {};
        if (trovato.hasMatch() &&
            ::lstat(QFile::encodeName(temporanea.filePath(nome)).constData(), &info) == 0 &&
            S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0 &&
            corsaFinita(trovato.captured(1).toLongLong()))
            QDir(temporanea.filePath(nome)).removeRecursively();
    }
    QTemporaryDir cartella(temporanea.filePath(
        QStringLiteral("telvaro-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
    if (!cartella.isValid())
        throw core::errors::AppError(core::errors::PathFileAccess,
                                     per +
                                         QStringLiteral(": impossibile creare una cartella "
                                                        "temporanea in ") +
                                         QDir::tempPath());
    return cartella;
}

void copiaDatabase(const QString &source, const QString &target)
{
    FileConnection from(source, kApri);
    const QTemporaryDir cartella = cartellaPrivata(target);
    const QString copia = cartella.filePath(QFileInfo(target).fileName());
    creaPrivato(copia);
    {
        FileConnection to(copia, SQLITE_OPEN_READWRITE);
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
    preparaCopia(copia, target).mettiAlPosto();
}

namespace {

// The name of the private folders of the FileNuovo for `destinazione`, without their random part.
QByteArray prefissoCartella(const QString &destinazione)
{
    return '.' + QFile::encodeName(QFileInfo(destinazione).fileName()) + ".nuovo-";
}

// Whether `info` is a folder that this user alone may enter: none of another user's, a link or a
// folder others may write.
bool cartellaPropria(const struct stat &info)
{
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Opens `cartella` of `padre` only when it is this user's alone; -1 otherwise.
int apriCartellaPropria(int padre, const char *cartella)
{
    const int fd = ::openat(padre, cartella, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info = {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !cartellaPropria(info))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int apriPadre(const QString &destinazione)
{
    const QString padre = QFileInfo(destinazione).absolutePath();
    // Only to make and rename names in: a folder this user may write but not list will do.
    const int fd = ::open(QFile::encodeName(padre).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        failFile(padre, errno);
    return fd;
}

} // namespace

FileNuovo::FileNuovo(const QString &destinazione)
    : m_destinazione(QFileInfo(destinazione).absoluteFilePath())
    , m_nome(QFile::encodeName(QFileInfo(destinazione).fileName()))
{
    m_padre = apriPadre(m_destinazione);
    try {
        for (int volta = 0; m_cartella < 0; ++volta) {
            // The process's number tells a later run the folder of one that was killed.
            m_nomeCartella = prefissoCartella(m_destinazione) +
                             QByteArray::number(QCoreApplication::applicationPid()) + '-' +
                             QByteArray::number(QRandomGenerator::system()->generate64(), 16);
            if (::mkdirat(m_padre, m_nomeCartella.constData(), 0700) != 0) {
                if (errno == EEXIST && volta < 64)
                    continue;
                failFile(m_destinazione, errno);
            }
            // Another user who renamed it away and put a folder of theirs in its place has
            // none of this user's alone: it is passed over.
            m_cartella = apriCartellaPropria(m_padre, m_nomeCartella.constData());
            if (m_cartella < 0 && volta >= 64)
                failFile(m_destinazione, EEXIST);
        }
        m_fd = ::openat(m_cartella, m_nome.constData(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0)
            failFile(m_destinazione, errno);
    } catch (...) {
        chiudi();
        throw;
    }
}

FileNuovo::FileNuovo(FileNuovo &&other) noexcept
    : m_destinazione(std::move(other.m_destinazione))
    , m_nome(std::move(other.m_nome))
    , m_nomeCartella(std::move(other.m_nomeCartella))
    , m_padre(std::exchange(other.m_padre, -1))
    , m_cartella(std::exchange(other.m_cartella, -1))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_alPosto(other.m_alPosto)
{
}

FileNuovo::~FileNuovo()
{
    chiudi();
}

void FileNuovo::chiudi()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (m_cartella >= 0) {
        if (!m_alPosto)
            ::unlinkat(m_cartella, m_nome.constData(), 0);
        // Only its own folder goes, wherever another user may have moved it meanwhile.
        struct stat propria = {};
        struct stat trovata = {};
        if (::fstat(m_cartella, &propria) == 0 &&
            ::fstatat(m_padre, m_nomeCartella.constData(), &trovata, AT_SYMLINK_NOFOLLOW) == 0 &&
            propria.st_dev == trovata.st_dev && propria.st_ino == trovata.st_ino)
            ::unlinkat(m_padre, m_nomeCartella.constData(), AT_REMOVEDIR);
        ::close(m_cartella);
    }
    m_cartella = -1;
    if (m_padre >= 0)
        ::close(m_padre);
    m_padre = -1;
}

// Only root may give another owner; a group only one of its members may give, and without it
// the group's rights would go to no one unless the others hold them too: the copy is then
// refused.
void FileNuovo::comeModello(const QString &modello)
{
    struct stat come = {};
    if (::lstat(QFile::encodeName(modello).constData(), &come) != 0 || !S_ISREG(come.st_mode))
        return;
    if (::fchown(m_fd, come.st_uid, come.st_gid) != 0 &&
        ::fchown(m_fd, uid_t(-1), come.st_gid) != 0) {
        const int error = errno;
        const mode_t gruppo = (come.st_mode >> 3) & 07;
        if ((gruppo & ~(come.st_mode & 07)) != 0)
            // Not 70: no other workstation holds anything, and the backup's box for 70 says so.
            throw core::errors::AppError(
                core::errors::PathFileAccess,
                QStringLiteral("%1: il file non può avere il gruppo %2 dell'archivio (%3), e "
                               "gli utenti del gruppo non potrebbero più usarlo. Eseguire il "
                               "salvataggio come un utente del gruppo.")
                    .arg(m_destinazione)
                    .arg(come.st_gid)
                    .arg(core::errors::descriptionOfErrno(error)));
    }
    if (::fchmod(m_fd, come.st_mode & 07777) != 0)
        failFile(m_destinazione, errno);
}

void FileNuovo::mettiAlPosto(bool sostituisce)
{
    if (::fsync(m_fd) != 0)
        failFile(m_destinazione, errno);
    const int rinominato =
        sostituisce ? ::renameat(m_cartella, m_nome.constData(), m_padre, m_nome.constData())
                    : ::renameat2(m_cartella, m_nome.constData(), m_padre, m_nome.constData(),
                                  RENAME_NOREPLACE);
    if (rinominato != 0)
        failFile(m_destinazione, errno);
    m_alPosto = true;
    // The new name on the disk too (a folder opened only to name things in is flushed through a
    // descriptor of its own); it stands in any case.
    if (const int cartella = ::openat(m_padre, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        cartella >= 0) {
        ::fsync(cartella);
        ::close(cartella);
    }
    chiudi();
}

void FileNuovo::rimuoviResidui(const QString &destinazione)
{
    const QString padre = QFileInfo(destinazione).absolutePath();
    const QByteArray prefisso = prefissoCartella(destinazione);
    const QByteArray nome = QFile::encodeName(QFileInfo(destinazione).fileName());
    const int fd = ::open(QFile::encodeName(padre).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *cartella = ::fdopendir(fd);
    if (!cartella) {
        ::close(fd);
        return;
    }
    QByteArrayList residui;
    while (const dirent *voce = ::readdir(cartella))
        if (QByteArrayView(voce->d_name).startsWith(prefisso))
            residui << QByteArray(voce->d_name);
    for (const QByteArray &residuo : std::as_const(residui)) {
        // Only a run that is gone: a live one may be about to put its file in place.
        if (!corsaFinita(residuo.mid(prefisso.size()).split('-').value(0).toLongLong()))
            continue;
        const int suo = apriCartellaPropria(fd, residuo.constData());
        if (suo < 0)
            continue;
        ::unlinkat(suo, nome.constData(), 0);
        ::close(suo);
        ::unlinkat(fd, residuo.constData(), AT_REMOVEDIR);
    }
    ::closedir(cartella);
}

FileNuovo preparaCopia(const QString &source, const QString &target, const QString &modello,
                       bool senzaLink)
{
    const platform::Apertura aperto = platform::apriRegolare(source, senzaLink);
    if (aperto.nonRegolare)
        throw core::errors::AppError(core::errors::PathFileAccess,
                                     platform::testoNonRegolare(source));
    if (!aperto.ok())
        failFile(source, aperto.errore);
    const auto chiudiSorgente = qScopeGuard([in = aperto.fd] { ::close(in); });
    FileNuovo nuovo(target);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(aperto.fd, buffer.data(), size_t(buffer.size()));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failFile(source, errno);
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(nuovo.fd(), buffer.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                failFile(target, w < 0 ? errno : EIO);
            done += w;
        }
    }
    if (!modello.isEmpty())
        nuovo.comeModello(modello);
    return nuovo;
}

void mettiAlPosto(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        failFile(to, errno);
}

} // namespace core
