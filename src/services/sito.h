#pragma once

#include <QString>

#include <functional>

namespace platform {
struct Transfer;
}

// The exchanges with the company's site: HTTP downloads of small files, FTP uploads and
// downloads, the FTP account fetched at start-up (kept in memory only), the connection check.
// The site's addresses come from the settings file ([sito] in impostazioni.ini).
namespace services {

struct Sito
{
    QString web;         // e.g. https://www.example.com (its folders Download/ and UPLOAD/)
    QString ftp;         // ftp://host or ftps://host (TLS with the certificate checked)
    QString cartellaFtp; // the site's home folder on the FTP server
};
Sito sito();

// The identifier of this installation ([installazione] id of the settings, made by the set-up):
// letters, digits, "-" and "_". A folder that lacks a usable one gets a new one, kept there.
QString idInstallazione();

// The account of the FTP site, filled by leggiDatiFTP; never written to a file.
QString utenteFTP();
QString passwordFTP();

// HTTP download into a local file: True only when the whole file was stored.
bool scaricaHTTP(const QString &url, const QString &localFile);
// The same, after the connection check of the first contact with the site.
bool DownloadFile(const QString &url, const QString &localFile);

// How an upload ended; FileMancante: the local file is missing, and the site is not contacted.
enum class EsitoInvio { Inviato, Fallito, FileMancante };

// FTP upload to the remote folder below the site's home folder. `progress` sees the bytes sent
// and the total.
using ProgressoInvio = std::function<void(qint64 sent, qint64 total)>;
EsitoInvio inviaFTP(const QString &localFile, const QString &remoteName,
                    const QString &remoteFolder, const ProgressoInvio &progress = {});

// Why a transfer failed, in the user's words: refused, not found, the certificate not trusted,
// over the program's size limit `limite`, or what the transfer said.
QString motivoTrasferimento(const platform::Transfer &t, qint64 limite);

bool connessoInternet();
QString statoConnessione();

// Fetches the FTP account from the site into memory, only over HTTPS: a web address of any other
// kind is refused, as the start's notice says (avvisaSitoNonProtetto).
void leggiDatiFTP();
// Told once at start: every address of the site that does not protect what travels (a web
// address other than https://, whose account then is not fetched; an FTP address other than
// ftps://, encrypted only when the server offers TLS), each whatever else is set. Nothing when
// the addresses that are set are https:// and ftps://, or none is.
void avvisaSitoNonProtetto();

// True once a site text missed its deadline (platform::setTextDeadline): the rest of the run
// fetches no more texts from the site and goes on as offline. `nuovoAvvio` forgets it, with the
// account, as a new start would.
bool sitoFuoriLinea();
void nuovoAvvio();

// A name read from the site that becomes part of a local file name: letters, digits, "-", "_".
bool nomeSicuro(const QString &name);

} // namespace services
