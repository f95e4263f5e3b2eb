#include "core/connessione.h"

#include "core/connection.h"
#include "platform/fileregolare.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {
namespace {

int &attesa()
{
    static int millisecondi = 5000;
    return millisecondi;
}

} // namespace

SegnoUso::SegnoUso(const QString &archivio, Apertura apertura)
    : m_archivio(percorsoReale(archivio))
    , m_apertura(apertura)
{
    apri();
}

SegnoUso::~SegnoUso()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SegnoUso::apri()
{
    m_fd = -1;
    m_assente = false;
    m_fatto = false;
    const QByteArray nome = QFile::encodeName(m_archivio + QStringLiteral("-uso"));
    // A link in the mark's place is never followed: it could make or lock a file anywhere.
    constexpr int kModo = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    struct stat archivio = {};
    const bool conArchivio = ::stat(QFile::encodeName(m_archivio).constData(), &archivio) == 0;
    // Every user who can write the archive must be able to hold its mark; a mark this user made
    // before with other permissions is given them too.
    const auto comeArchivio = [&](int fd) {
        if (!conArchivio)
            return;
        // Best effort: a user outside the archive's group keeps the mark in their own, and one
        // that may only read it still locks it.
        [[maybe_unused]] const int gruppo = ::fchown(fd, uid_t(-1), archivio.st_gid);
        [[maybe_unused]] const int modo = ::fchmod(fd, archivio.st_mode & 0666);
    };
    for (int volta = 0; volta < 3; ++volta) {
        if (m_apertura == Crea) {
            const int fatto = ::open(nome.constData(), O_RDWR | O_CREAT | O_EXCL | kModo, 0600);
            if (fatto >= 0) {
                comeArchivio(fatto);
                m_fd = fatto;
                m_fatto = true;
                return;
            }
            if (errno != EEXIST)
                return;
        }
        int fd = ::open(nome.constData(), O_RDWR | kModo);
        // A lock needs no right to write: a mark that may only be read is held all the same.
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(nome.constData(), O_RDONLY | kModo);
        if (fd < 0) {
            if (errno != ENOENT)
                return;
            if (m_apertura == SenzaCrearlo) {
                m_assente = true;
                return;
            }
            continue; // removed since it was found: made again
        }
        struct stat segno = {};
        if (::fstat(fd, &segno) != 0 || !S_ISREG(segno.st_mode)) {
            ::close(fd);
            return;
        }
        if (conArchivio && segno.st_uid == ::geteuid() &&
            (segno.st_gid != archivio.st_gid ||
             (segno.st_mode & 0777) != (archivio.st_mode & 0666)))
            comeArchivio(fd);
        m_fd = fd;
        return;
    }
}

bool SegnoUso::sulPercorso() const
{
    struct stat aperto = {};
    struct stat nome = {};
    return ::fstat(m_fd, &aperto) == 0 &&
           ::lstat(QFile::encodeName(m_archivio + QStringLiteral("-uso")).constData(), &nome) ==
               0 &&
           aperto.st_dev == nome.st_dev && aperto.st_ino == nome.st_ino;
}

// Takes the lock `modo` without waiting: 0, or the errno of the failure (EACCES for a mark that
// cannot be opened).
int SegnoUso::blocca(int modo)
{
    if (m_fd < 0 && !m_assente)
        apri(); // a mark mended meanwhile is held from then on
    for (int volta = 0; volta < 3; ++volta) {
        if (m_fd < 0)
            return m_assente ? 0 : EACCES;
        if (::flock(m_fd, modo | LOCK_NB) != 0)
            return errno;
        if (sulPercorso())
            return 0;
        // Removed since it was opened here (by a start that made it and refused its archive): the
        // lock goes on the mark that every instance finds now.
        ::close(m_fd);
        apri();
    }
    return EWOULDBLOCK;
}

bool SegnoUso::condiviso()
{
    // Polled, not a blocking flock: that one has no bound.
    QElapsedTimer attesa;
    attesa.start();
    for (;;) {
        const int esito = blocca(LOCK_SH);
        if (esito == 0) {
            m_condiviso = m_fd >= 0;
            return true;
        }
        m_condiviso = false;
        // A mark that cannot be opened or locked: this instance works as one of several.
        if (esito != EWOULDBLOCK && esito != EINTR)
            return true;
        if (attesa.elapsed() >= attesaArchivio())
            return false;
        ::usleep(20000);
    }
}

bool SegnoUso::esclusivo()
{
    if (blocca(LOCK_EX) == 0) {
        m_condiviso = false;
        return true;
    }
    // A refused change leaves no lock at all: the shared one is taken again.
    if (m_condiviso)
        m_condiviso = m_fd >= 0 && ::flock(m_fd, LOCK_SH | LOCK_NB) == 0;
    return false;
}

bool SegnoUso::rimuoviSeFatto()
{
    if (!m_fatto || m_fd < 0)
        return false;
    // Held alone while it goes: another instance that opened it meanwhile finds it removed when
    // it locks it, and makes its own.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (m_condiviso)
            m_condiviso = ::flock(m_fd, LOCK_SH | LOCK_NB) == 0;
        return false;
    }
    if (sulPercorso())
        ::unlink(QFile::encodeName(m_archivio + QStringLiteral("-uso")).constData());
    ::close(m_fd);
    m_fd = -1;
    m_fatto = false;
    m_condiviso = false;
    return true;
}

int attesaArchivio()
{
    return attesa();
}

void setAttesaArchivio(int millisecondi)
{
    attesa() = millisecondi;
    db::setBusyTimeouts(millisecondi);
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

core::errors::DbError tabellaMancante(const QString &table)
{
    return core::errors::DbError(
        core::errors::TableNotFound,
        QStringLiteral("Impossibile trovare la tabella di input '%1'.").arg(table));
}

} // namespace core
