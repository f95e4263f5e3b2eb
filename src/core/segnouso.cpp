#include "core/segnouso.h"

#include "core/connection.h"
#include "platform/fileregolare.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {
namespace {

// A byte of the archive file that SQLite never locks (its locks lie from 0x40000000 to
// 0x40000201): the mark conflicts with none of SQLite's own.
constexpr off_t kByteSegno = 0x40000000 + 0x1000;

// Sets the lock `tipo` on the mark's byte of `fd`, without waiting: 0 or the errno.
int bloccoSegno(int fd, short tipo)
{
    struct flock blocco = {};
    blocco.l_type = tipo;
    blocco.l_whence = SEEK_SET;
    blocco.l_start = kByteSegno;
    blocco.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &blocco) == 0 ? 0 : errno;
}

int &attesa()
{
    static int millisecondi = 5000;
    return millisecondi;
}

} // namespace

SegnoUso::SegnoUso(const QString &archivio, Blocco blocco)
    : m_archivio(percorsoReale(archivio))
    , m_blocco(blocco ? blocco : bloccoSegno)
{
    apri();
}

SegnoUso::~SegnoUso()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_prova >= 0)
        ::close(m_prova);
}

// A link is never followed (the path is the file itself already), nor a pipe waited on.
constexpr int kModo = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

void SegnoUso::apri()
{
    m_fd = -1;
    m_errore = 0;
    const QByteArray nome = QFile::encodeName(m_archivio);
    int fd = ::open(nome.constData(), O_RDWR | kModo);
    m_scrivibile = fd >= 0;
    // Sharing needs only the right to read; being alone, the right to write.
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = ::open(nome.constData(), O_RDONLY | kModo);
    if (fd < 0) {
        m_errore = errno;
        return;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        m_errore = EINVAL;
        return;
    }
    m_fd = fd;
}

bool SegnoUso::sulPercorso() const
{
    struct stat aperto = {};
    struct stat nome = {};
    return ::fstat(m_fd, &aperto) == 0 &&
           ::lstat(QFile::encodeName(m_archivio).constData(), &nome) == 0 &&
           aperto.st_dev == nome.st_dev && aperto.st_ino == nome.st_ino;
}

// Takes the lock `tipo` (F_RDLCK or F_WRLCK) without waiting: 0, EWOULDBLOCK when another
// holds it, or the errno of why it cannot be held here.
int SegnoUso::blocca(short tipo)
{
    if (m_fd < 0)
        apri(); // an archive that this user could not open then may be open to it now
    for (int volta = 0; volta < 3; ++volta) {
        if (m_fd < 0)
            return m_errore;
        if (tipo == F_WRLCK && !m_scrivibile)
            return EBADF;
        if (const int errore = m_blocco(m_fd, tipo); errore != 0) {
            if (errore == EAGAIN || errore == EACCES)
                return EWOULDBLOCK;
            m_errore = errore;
            return m_errore;
        }
        if (sulPercorso())
            return 0;
        // Replaced since it was opened here (by a backup): the lock goes on the file that every
        // instance opens now, and nothing keeps the replaced one open.
        ::close(m_fd);
        if (m_prova >= 0)
            ::close(m_prova);
        m_prova = -1;
        apri();
    }
    return EWOULDBLOCK;
}

int SegnoUso::provaEsclusione()
{
    const int prova = ::open(QFile::encodeName(m_archivio).constData(), O_RDWR | kModo);
    // A user who may not write the archive cannot ask for it alone: its opening says so.
    if (prova < 0)
        return 0;
    struct stat aperto = {};
    struct stat segnato = {};
    if (::fstat(prova, &aperto) != 0 || ::fstat(m_fd, &segnato) != 0 ||
        aperto.st_dev != segnato.st_dev || aperto.st_ino != segnato.st_ino) {
        ::close(prova);
        return 0; // replaced meanwhile: the next holding tries again
    }
    const int esito = m_blocco(prova, F_WRLCK);
    if (esito == 0)
        m_blocco(prova, F_UNLCK);
    // Kept open as long as the mark's own: a close would drop this process's locks on the file
    // under SQLite's connections (see the header).
    if (m_prova >= 0)
        ::close(m_prova);
    m_prova = prova;
    if (esito == 0)
        return ENOLCK;
    if (esito != EAGAIN && esito != EACCES)
        return esito;
    m_provato = true;
    return 0;
}

bool SegnoUso::condiviso()
{
    // Polled: a waiting lock has no bound.
    QElapsedTimer attesa;
    attesa.start();
    for (;;) {
        const int esito = blocca(F_RDLCK);
        if (esito == 0 && !m_provato) {
            if (const int errore = provaEsclusione(); errore != 0) {
                rilascia();
                m_errore = errore;
                m_nonEsclude = errore == ENOLCK;
                return false;
            }
        }
        if (esito == 0) {
            m_condiviso = true;
            m_errore = 0;
            m_nonEsclude = false;
            return true;
        }
        m_condiviso = false;
        m_nonEsclude = false;
        if (esito != EWOULDBLOCK && esito != EINTR)
            return false;
        m_errore = EWOULDBLOCK;
        if (attesa.elapsed() >= attesaArchivio())
            return false;
        ::usleep(20000);
    }
}

bool SegnoUso::esclusivo()
{
    if (blocca(F_WRLCK) == 0) {
        m_condiviso = false;
        return true;
    }
    // A refused change leaves the shared lock as it was; taken again where the file was replaced.
    if (m_condiviso)
        m_condiviso = blocca(F_RDLCK) == 0;
    return false;
}

void SegnoUso::rilascia()
{
    m_condiviso = false;
    if (m_fd >= 0)
        bloccoSegno(m_fd, F_UNLCK);
}

bool SegnoUso::scritturaInCorso() const
{
    if (m_fd < 0)
        return false;
    struct flock prova = {};
    prova.l_type = F_WRLCK;
    prova.l_whence = SEEK_SET;
    prova.l_start = 0x40000001; // SQLite's reserved byte
    prova.l_len = 1;
    return ::fcntl(m_fd, F_OFD_GETLK, &prova) == 0 && prova.l_type != F_UNLCK;
}

core::errors::AppError SegnoUso::rifiuto() const
{
    if (m_errore == ENOENT)
        return core::errors::AppError(
            core::errors::CouldNotFindFile,
            QStringLiteral("Impossibile trovare il file '%1'.").arg(m_archivio));
    if (m_errore == 0 || m_errore == EWOULDBLOCK)
        return core::errors::AppError(
            core::errors::CouldNotSaveLocked,
            core::errors::descriptionOf(core::errors::CouldNotSaveLocked));
    // A folder whose locks keep no one out: every workstation would take itself for alone.
    const QString perche = m_nonEsclude
                               ? QStringLiteral("i blocchi dei file di questa cartella non "
                                                "tengono fuori un secondo utente")
                               : QString::fromLocal8Bit(std::strerror(m_errore));
    return core::errors::AppError(
        m_nonEsclude ? core::errors::PathFileAccess : core::errors::numberOfErrno(m_errore),
        QStringLiteral("Questa postazione non può segnare l'archivio %1 come in uso (%2): "
                       "le altre non la vedrebbero lavorare, e l'archivio non è stato "
                       "aperto. L'archivio deve stare su un disco che permette i blocchi "
                       "dei file, e ogni utente del programma deve poterlo aprire in "
                       "lettura e scrittura.")
            .arg(m_archivio, perche));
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
