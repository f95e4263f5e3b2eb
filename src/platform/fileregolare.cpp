#include "platform/fileregolare.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

Apertura apriRegolare(const QString &path, bool senzaLink)
{
    Apertura esito;
    const QByteArray nome = QFile::encodeName(path);
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (senzaLink ? O_NOFOLLOW : 0);
    const int fd = ::open(nome.constData(), flags);
    if (fd < 0) {
        esito.errore = errno;
        // A link where none may be is as foreign as a pipe.
        esito.nonRegolare = senzaLink && esito.errore == ELOOP;
        return esito;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        esito.errore = EINVAL;
        esito.nonRegolare = true;
        ::close(fd);
        return esito;
    }
    // A regular file's reads never wait anyway; the flag goes so that none can come back short.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    esito.fd = fd;
    return esito;
}

Apertura apriFileRegolare(QFile &file, const QString &path, bool senzaLink)
{
    Apertura esito = apriRegolare(path, senzaLink);
    if (!esito.ok())
        return esito;
    file.setFileName(path);
    if (!file.open(esito.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(esito.fd);
        esito.fd = -1;
        esito.errore = EIO;
    }
    return esito;
}

QString testoNonRegolare(const QString &path)
{
    return path + QStringLiteral(" non è un file regolare: non viene letto.");
}

} // namespace platform
