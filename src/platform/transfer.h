#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// HTTP and FTP transfers (libcurl). Every call blocks until the transfer ends, giving the interface
// a turn while it runs. A download is written to a temporary file beside its target and put in
// place only when it arrived whole, so a failed download never leaves a partial or emptied file.
namespace platform {

struct Transfer
{
    enum class Stage { Open, Connect, Transfer };

    bool ok = false;
    Stage failedAt = Stage::Open; // meaningful only when !ok
    int curlCode = 0;
    long responseCode = 0; // the HTTP status or the last FTP reply
    QString error;         // curl's description of what failed
};

// Called with the bytes moved so far and the total (0 when unknown).
using TransferProgress = std::function<void(qint64 done, qint64 total)>;

// The most that a download may bring, by kind: the site's small texts (update name, circular
// message, account), and update packages. A download beyond its limit is refused: announced,
// before a byte arrives; otherwise as soon as the bytes pass it.
constexpr qint64 kMaxTextBytes = 2 * 1024 * 1024;
constexpr qint64 kMaxPackageBytes = 256 * 1024 * 1024;

// Sets the whole time a download of a site text (up to kMaxTextBytes) may take, connection
// included, in milliseconds: a site that answers slowly, however steadily, cannot hold the program
// longer.
void setTextDeadline(int milliseconds);

// The certificates that a TLS peer is checked against, in place of the system's (a PEM file);
// empty restores the system's. For a site of this machine with a certificate of its own.
void setTrustedCertificates(const QString &pemFile);

// GET with "Range: bytes=0-". The body counts only with status 200 or 206, a Content-Length
// above 0 and not above `maxBytes`, and exactly that many bytes received.
Transfer httpGet(const QString &url, QByteArray &body, qint64 maxBytes);
Transfer httpDownload(const QString &url, const QString &localFile, qint64 maxBytes);

// FTP, passive and binary: ftps:// over TLS; ftp:// asks for TLS first (AUTH TLS) and goes on in
// clear only when the server refuses it, so that the login travels encrypted wherever the server
// offers TLS, and a server that offers it with a certificate that does not check is refused. The
// certificate is checked either way. `url` names the remote file; each folder of its path is
// entered with its own CWD.
Transfer ftpUpload(const QString &url, const QString &user, const QString &password,
                   const QString &localFile, const TransferProgress &progress = {});
Transfer ftpDownload(const QString &url, const QString &user, const QString &password,
                     const QString &localFile, qint64 maxBytes);

// Joins a base address and path parts with single slashes, each part percent-encoded.
QString joinUrl(const QString &base, const QStringList &parts);

} // namespace platform
