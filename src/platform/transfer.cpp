/*
 * Runs blocking HTTP and FTP transfers through libcurl's easy interface and turns each outcome
 * into a Transfer. Each transfer builds a handle with openEasy, which sets the shared protocol,
 * timeout, TLS and progress options, and then adds its own options. Downloads route bytes through
 * a Sink into a buffer or a QSaveFile, and uploads read through readFile. After curl_easy_perform,
 * finish sorts the curl code by stage and limitCheck relabels a stop at the size limit; only then
 * are the HTTP status and length checked and a file committed. The text deadline and the
 * certificate file are process-wide settings that each new handle reads.
 */
#include "platform/transfer.h"

#include "platform/fileregolare.h"
#include "platform/savefile.h"
#include "platform/ui.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace platform {
namespace {

// Initialises libcurl's global state once, on first use through ensureCurl, and releases it when
// the static is destroyed at program exit.
struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

// Returned by reference so that setTextDeadline writes the same function-local value that
// httpGetInto reads; it is 8000 ms until set.
int &deadline()
{
    static int milliseconds = 8000;
    return milliseconds;
}

// Holds the PEM path as file-system bytes; when it is empty, openEasy leaves curl's own
// certificate store in place.
QByteArray &trustedCertificates()
{
    static QByteArray pemFile;
    return pemFile;
}

void ensureCurl()
{
    static CurlGlobal global;
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// Where a download's bytes go: a buffer or a file, up to a size limit; the body is checked
// against Content-Length afterwards.
struct Sink
{
    // The caller sets one of buffer and file; writeSink uses the buffer when it is set and the
    // file otherwise.
    QByteArray *buffer = nullptr;
    QSaveFile *file = nullptr;
    qint64 limit = 0;
    qint64 received = 0;
    bool writeFailed = false;
    bool tooLarge = false;
};

// Checks the byte count against the limit before storing anything: with limit 100 and received 90,
// a 20-byte chunk gives 110 > 100, so nothing is stored and tooLarge is set. Returning a count
// other than size*count makes curl end with a write error, which limitCheck then relabels.
size_t writeSink(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const qint64 length = qint64(size * count);
    if (sink->received + length > sink->limit) {
        sink->tooLarge = true;
        return 0; // makes curl stop with a write error
    }
    if (sink->buffer)
        sink->buffer->append(data, length);
    else if (sink->file->write(data, length) != length) {
        sink->writeFailed = true;
        return 0; // makes curl stop with a write error
    }
    // Only bytes actually stored are counted, so received can be compared with Content-Length
    // afterwards.
    sink->received += length;
    return size_t(length);
}

// A read of 0 bytes at end of file tells curl the upload is complete; a read error returns
// CURL_READFUNC_ABORT, which ends the transfer.
size_t readFile(char *buffer, size_t size, size_t count, void *user)
{
    auto *file = static_cast<QFile *>(user);
    const qint64 n = file->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

struct ProgressState
{
    const TransferProgress *progress = nullptr;
    bool upload = false;
};

// curl calls this during the transfer, and returning 0 lets the transfer go on. processEvents runs
// on every call, even with no progress function, so the interface keeps answering while the call
// blocks.
int onProgress(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
               curl_off_t ulnow)
{
    auto *state = static_cast<ProgressState *>(user);
    if (state->progress && *state->progress) {
        if (state->upload)
            (*state->progress)(ulnow, ultotal);
        else
            (*state->progress)(dlnow, dltotal);
    }
    processEvents();
    return 0;
}

// Returns an empty handle when curl_easy_init fails, and callers check for it. The URL's UTF-8
// bytes are kept in the caller's urlBytes, which lives as long as the handle; progress must
// likewise outlive curl_easy_perform, because curl is given its address.
Easy openEasy(const QString &url, QByteArray &urlBytes, ProgressState &progress)
{
    ensureCurl();
    Easy easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy)
        return easy;
    urlBytes = url.toUtf8();
    CURL *h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    // Only these schemes are accepted, so any other scheme fails as CURLE_UNSUPPORTED_PROTOCOL,
    // which finish counts as a Connect failure.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https,ftp,ftps");
    // curl uses no signals for its timeouts and name lookups.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 20L);
    // A stalled peer must not hold the program for ever: under 1 byte/s for a minute fails.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    // The peer's certificate must chain to a trusted authority and name the host (2), both for
    // HTTPS and for FTP over TLS.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!trustedCertificates().isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, trustedCertificates().constData());
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &progress);
    return easy;
}

void setFtpOptions(CURL *h, const QByteArray &user, const QByteArray &password)
{
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L); // passive
    // A null FTPPORT sends no active-mode PORT command, so the data connection is opened
    // passively.
    curl_easy_setopt(h, CURLOPT_FTPPORT, nullptr);
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L); // binary
    // MULTICWD enters each folder of the URL's path with its own CWD before the file command.
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    // TLS whenever the server offers it: curl falls back to clear only when AUTH is refused, and
    // fails when a TLS handshake it began does not succeed. Requiring TLS outright would shut out
    // the servers without it; ftps:// is TLS from the first byte.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
}

// Reads the response code even on failure, because the timeout case below depends on it. The error
// text prefers curl's detailed buffer and falls back to the generic description when curl wrote
// none.
Transfer finish(CURL *h, CURLcode code, const char *errorBuffer)
{
    Transfer t;
    t.curlCode = code;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &t.responseCode);
    t.ok = code == CURLE_OK;
    if (!t.ok) {
        t.error = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        switch (code) {
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_LOGIN_DENIED:
        case CURLE_FTP_WEIRD_SERVER_REPLY:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_USE_SSL_FAILED:
            t.failedAt = Transfer::Stage::Connect;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            // A timeout with no response code means no reply ever arrived, so it counts as a
            // connection failure: code 0 gives Connect, while an FTP reply such as 150 gives
            // Transfer.
            t.failedAt = t.responseCode == 0 ? Transfer::Stage::Connect : Transfer::Stage::Transfer;
            break;
        default:
            t.failedAt = Transfer::Stage::Transfer;
            break;
        }
    }
    return t;
}

// A download stopped at its limit says so, whatever curl called it.
void limitCheck(const Sink &sink, Transfer &t)
{
    // The sink's flag covers a stop made by writeSink, which curl reports as a write error. The
    // curl code covers a size announced beyond CURLOPT_MAXFILESIZE_LARGE. Both end as
    // CURLE_FILESIZE_EXCEEDED at the Transfer stage.
    if (t.curlCode == CURLE_FILESIZE_EXCEEDED || sink.tooLarge) {
        t.ok = false;
        t.failedAt = Transfer::Stage::Transfer;
        t.curlCode = CURLE_FILESIZE_EXCEEDED;
        t.error = QStringLiteral("File larger than the limit of %1 bytes").arg(sink.limit);
    }
}

void setLimit(CURL *h, const Sink &sink)
{
    // curl refuses at once what the server announces beyond it.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.limit));
}

// Reports a failure before any connection, at Stage::Open with CURLE_FAILED_INIT and the given
// reason.
Transfer notOpened(const QString &why)
{
    Transfer t;
    t.failedAt = Transfer::Stage::Open;
    t.curlCode = CURLE_FAILED_INIT;
    t.error = why;
    return t;
}

// The HTTP rules for a body to count: see the header.
Transfer httpGetInto(const QString &url, Sink &sink)
{
    // A blank address is refused before any handle is made.
    if (url.trimmed().isEmpty())
        return notOpened(QStringLiteral("No address"));
    QByteArray urlBytes;
    ProgressState progress;
    Easy easy = openEasy(url, urlBytes, progress);
    if (!easy)
        return notOpened(QStringLiteral("curl_easy_init failed"));
    CURL *h = easy.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Sends "Range: bytes=0-", so a server may answer 206 with the whole body, which is why 206 is
    // accepted below.
    curl_easy_setopt(h, CURLOPT_RANGE, "0-");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeSink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    setLimit(h, sink);
    // Only downloads limited to the text size get the whole-transfer deadline; package downloads
    // are bounded only by the connect timeout and the low-speed rule.
    if (sink.limit <= kMaxTextBytes)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(deadline()));
    Transfer t = finish(h, curl_easy_perform(h), errorBuffer);
    // Runs before the ok test, so a stop at the limit is reported as such rather than as curl's
    // write error.
    limitCheck(sink, t);
    if (!t.ok)
        return t;
    curl_off_t length = -1;
    // curl gives -1 when the server sent no Content-Length, and the length test below refuses
    // that.
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (t.responseCode != 200 && t.responseCode != 206) {
        t.ok = false;
        t.failedAt = Transfer::Stage::Transfer;
        t.error = QStringLiteral("HTTP status %1").arg(t.responseCode);
    } else if (length <= 0) {
        t.ok = false;
        t.failedAt = Transfer::Stage::Transfer;
        t.error = QStringLiteral("No Content-Length");
    } else if (sink.received != length || sink.writeFailed) {
        t.ok = false;
        t.failedAt = Transfer::Stage::Transfer;
        t.error = QStringLiteral("Incomplete body: %1 of %2 bytes").arg(sink.received).arg(length);
    }
    return t;
}

} // namespace

void setTextDeadline(int milliseconds)
{
    deadline() = milliseconds;
}

void setTrustedCertificates(const QString &pemFile)
{
    trustedCertificates() = QFile::encodeName(pemFile);
}

// Fills a local buffer and copies it into body only on success, so a failed call leaves the
// caller's body as it was.
Transfer httpGet(const QString &url, QByteArray &body, qint64 maxBytes)
{
    QByteArray buffer;
    Sink sink;
    sink.buffer = &buffer;
    sink.limit = maxBytes;
    Transfer t = httpGetInto(url, sink);
    if (t.ok)
        body = buffer;
    return t;
}

Transfer httpDownload(const QString &url, const QString &localFile, qint64 maxBytes)
{
    // The temporary file is opened before any network work, so a target that cannot be written
    // fails at Open without connecting.
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly))
        return notOpened(file.errorString());
    Sink sink;
    sink.file = &file;
    sink.limit = maxBytes;
    Transfer t = httpGetInto(url, sink);
    if (!t.ok) {
        // Discards the temporary file, so the existing target is left untouched.
        file.cancelWriting();
        return t;
    }
    // commitWhole flushes before committing, so a last buffer that did not fit on disk fails here
    // instead of replacing the target.
    if (!commitWhole(file)) {
        t.ok = false;
        t.failedAt = Transfer::Stage::Transfer;
        t.error = file.errorString();
    }
    return t;
}

Transfer ftpUpload(const QString &url, const QString &user, const QString &password,
                   const QString &localFile, const TransferProgress &progressFunction)
{
    QFile file;
    // A file that apriFileRegolare marks nonRegolare is refused with testoNonRegolare's text; any
    // other opening failure is described from aperto.errore.
    const Apertura aperto = apriFileRegolare(file, localFile);
    if (aperto.nonRegolare)
        return notOpened(testoNonRegolare(localFile));
    if (!aperto.ok())
        return notOpened(QString::fromLocal8Bit(std::strerror(aperto.errore)));
    QByteArray urlBytes;
    // With upload set to true, onProgress reports ulnow and ultotal.
    ProgressState progress{&progressFunction, true};
    Easy easy = openEasy(url, urlBytes, progress);
    if (!easy)
        return notOpened(QStringLiteral("curl_easy_init failed"));
    CURL *h = easy.get();
    // The user and password bytes stay alive until the handle is cleaned up at the end of this
    // function.
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    setFtpOptions(h, userBytes, passwordBytes);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readFile);
    curl_easy_setopt(h, CURLOPT_READDATA, &file);
    // Announces the file's size, so curl knows the upload total that it passes to the progress
    // function.
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    return finish(h, curl_easy_perform(h), errorBuffer);
}

Transfer ftpDownload(const QString &url, const QString &user, const QString &password,
                     const QString &localFile, qint64 maxBytes)
{
    QSaveFile file(localFile);
    if (!file.open(QIODevice::WriteOnly))
        return notOpened(file.errorString());
    QByteArray urlBytes;
    // No progress function is given, but onProgress still gives the interface its turns.
    ProgressState progress;
    Easy easy = openEasy(url, urlBytes, progress);
    if (!easy)
        return notOpened(QStringLiteral("curl_easy_init failed"));
    CURL *h = easy.get();
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    setFtpOptions(h, userBytes, passwordBytes);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    Sink sink;
    sink.file = &file;
    sink.limit = maxBytes;
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeSink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    setLimit(h, sink);
    // No whole-transfer deadline is set for FTP downloads; the connect timeout and the low-speed
    // rule bound them.
    Transfer t = finish(h, curl_easy_perform(h), errorBuffer);
    limitCheck(sink, t);
    if (t.ok) {
        // curl checks the size that the server announced; a server that announced none is
        // trusted for the bytes it sent before closing the data connection cleanly.
        if (!commitWhole(file)) {
            t.ok = false;
            t.failedAt = Transfer::Stage::Transfer;
            t.error = file.errorString();
        }
    } else {
        // cancelWriting discards the partial temporary file and leaves any earlier target in
        // place.
        file.cancelWriting();
    }
    return t;
}

QString joinUrl(const QString &base, const QStringList &parts)
{
    QString url = base;
    while (url.endsWith('/'))
        url.chop(1);
    for (const QString &part : parts) {
        for (const QString &piece : part.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            url += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(piece));
    }
    return url;
}

} // namespace platform
