#include "services/sito.h"

#include "core/database.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/scritturaimpostazioni.h"
#include "platform/transfer.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <optional>
#include <utility>

namespace services {
namespace {

struct State
{
    QString utente;
    QString password;
    bool controllato = false;
    bool nonRaggiungibile = false; // a site text missed its deadline: the run goes on offline
};

State &state()
{
    static State s;
    return s;
}

// Loading the site form of the design: the connection check, once per run.
void caricaMySitoX()
{
    if (state().controllato || sito().web.isEmpty())
        return;
    state().controllato = true;
    if (!connessoInternet())
        platform::msgBox(statoConnessione());
}

// A transfer that failed, for the log: the step, curl's words, its code and the server's reply.
// No account goes in it.
void registraTrasferimento(const QString &passo, const platform::Transfer &t)
{
    core::errors::registraFallimento(
        core::errors::lcSito(), passo,
        QStringLiteral("%1 (curl %2, reply %3)").arg(t.error).arg(t.curlCode).arg(t.responseCode));
}

// A site that missed a text's deadline is not asked again in this run: each further text would
// hold the program as long.
bool sitoLento(const QString &passo)
{
    if (state().nonRaggiungibile)
        core::errors::registraFallimento(core::errors::lcSito(), passo,
                                         QStringLiteral("the site is too slow in this run"));
    return state().nonRaggiungibile;
}

void segnaScadenza(const platform::Transfer &t)
{
    if (t.curlCode == CURLE_OPERATION_TIMEDOUT)
        state().nonRaggiungibile = true;
}

bool indirizzoLocale(const QString &address)
{
    const QString host = QUrl(address).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    return host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1");
}

} // namespace

Sito sito()
{
    const QStringList valori = core::impostazioni(
        {QStringLiteral("sito/web"), QStringLiteral("sito/ftp"), QStringLiteral("sito/cartella")});
    Sito s;
    s.web = valori[0].trimmed();
    s.ftp = valori[1].trimmed();
    s.cartellaFtp = valori[2].trimmed();
    return s;
}

QString idInstallazione()
{
    const QString chiave = QStringLiteral("installazione/id");
    QString id = core::impostazione(chiave).trimmed();
    if (!nomeSicuro(id)) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A file that cannot take it keeps its lines: this run uses the new id all the same.
        try {
            core::scriviImpostazioni(core::fileImpostazioni(), {{chiave, id}});
        } catch (const std::exception &error) {
            core::errors::registraFallimento(core::errors::lcSito(),
                                             QStringLiteral("keeping the installation id"), error);
        }
    }
    return id;
}

QString utenteFTP()
{
    return state().utente;
}

QString passwordFTP()
{
    return state().password;
}

bool scaricaHTTP(const QString &url, const QString &localFile)
{
    platform::processEvents();
    if (sitoLento(QStringLiteral("download of ") + url))
        return false;
    // What the site serves over HTTP are small texts.
    const platform::Transfer t = platform::httpDownload(url, localFile, platform::kMaxTextBytes);
    if (!t.ok)
        registraTrasferimento(QStringLiteral("download of ") + url, t);
    segnaScadenza(t);
    return t.ok;
}

bool DownloadFile(const QString &url, const QString &localFile)
{
    caricaMySitoX();
    return scaricaHTTP(url, localFile);
}

EsitoInvio inviaFTP(const QString &localFile, const QString &remoteName,
                    const QString &remoteFolder, const ProgressoInvio &progress)
{
    if (!core::esisteFile(localFile))
        return EsitoInvio::FileMancante;
    caricaMySitoX();
    const QString url =
        platform::joinUrl(sito().ftp, {sito().cartellaFtp, remoteFolder, remoteName});
    const platform::Transfer t =
        platform::ftpUpload(url, utenteFTP(), passwordFTP(), localFile, progress);
    if (!t.ok)
        registraTrasferimento(QStringLiteral("upload to ") + url, t);
    return t.ok ? EsitoInvio::Inviato : EsitoInvio::Fallito;
}

QString motivoTrasferimento(const platform::Transfer &t, qint64 limite)
{
    switch (t.curlCode) {
    case CURLE_FILESIZE_EXCEEDED:
        return QStringLiteral("il file supera il limite di %1 MB del programma")
            .arg(limite / (1024 * 1024));
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("il certificato del sito non è attendibile");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("la connessione protetta non è riuscita");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("il sito ha rifiutato la connessione");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("il sito ha rifiutato l'accesso (utente o password)");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("il sito ha rifiutato l'accesso al file");
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return QStringLiteral("il file non è sul sito");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("il nome del sito è sconosciuto");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("il sito non ha risposto in tempo");
    default:
        break;
    }
    if (t.responseCode == 404 || t.responseCode == 410)
        return QStringLiteral("il file non è sul sito");
    if (t.responseCode == 401 || t.responseCode == 403)
        return QStringLiteral("il sito ha rifiutato l'accesso al file");
    return t.error.isEmpty() ? QStringLiteral("errore %1").arg(t.curlCode) : t.error;
}

namespace {

struct Interfacce
{
    bool lan = false;
    bool modem = false;
};

// The network interfaces that are up, other than the loopback.
Interfacce interfacceAttive()
{
    Interfacce found;
    const QDir net(QStringLiteral("/sys/class/net"));
    for (const QString &name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name == QLatin1String("lo"))
            continue;
        QFile state(net.filePath(name + QStringLiteral("/operstate")));
        if (!state.open(QIODevice::ReadOnly))
            continue;
        const QByteArray value = state.readAll().trimmed();
        if (value != "up" && value != "unknown")
            continue;
        if (name.startsWith(QLatin1String("ppp")) || name.startsWith(QLatin1String("wwan")))
            found.modem = true;
        else
            found.lan = true;
    }
    return found;
}

bool proxyConfigurato()
{
    for (const char *name :
         {"https_proxy", "http_proxy", "all_proxy", "HTTPS_PROXY", "HTTP_PROXY", "ALL_PROXY"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}

} // namespace

bool connessoInternet()
{
    // A site on this machine is reached without any network.
    const Sito s = sito();
    if (indirizzoLocale(s.web) && (s.ftp.isEmpty() || indirizzoLocale(s.ftp)))
        return true;
    const Interfacce found = interfacceAttive();
    return found.lan || found.modem;
}

QString statoConnessione()
{
    if (!connessoInternet())
        return QStringLiteral("Attenzione! Non sei connesso a Internet!");
    const Interfacce found = interfacceAttive();
    QString text = QStringLiteral("Connessione Internet configurata correttamente.\r\n");
    if (found.lan)
        text += QStringLiteral("Connessione Internet configurata via LAN");
    text += proxyConfigurato() ? QStringLiteral(", attraverso un proxy.") : QStringLiteral(".");
    if (found.modem)
        text += QStringLiteral("Connessione Internet configurata via Modem");
    return text;
}

namespace {

// The account file holds the user name on its first line and the password on its second.
bool leggiAccount(const QByteArray &content)
{
    // Two short lines, a user and a password: anything longer is not the account, and is refused
    // (the start then says that the account could not be fetched).
    constexpr qsizetype kMaxAccount = 4096;
    if (content.size() > kMaxAccount)
        return false;
    QList<QByteArray> lines = content.split('\n');
    if (lines.size() < 2)
        return false;
    const QString user = QString::fromUtf8(lines.at(0)).trimmed();
    const QString password = QString::fromUtf8(lines.at(1)).trimmed();
    if (user.isEmpty())
        return false;
    state().utente = user;
    state().password = password;
    return true;
}

bool schema(const QString &address, const char *name)
{
    return QUrl(address).scheme().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Fetches the account; why it failed, or nothing.
std::optional<QString> scaricaAccount(const QString &address)
{
    if (sitoLento(QStringLiteral("download of the FTP account")))
        return QStringLiteral("il sito non ha risposto in tempo");
    QByteArray content;
    const platform::Transfer t = platform::httpGet(address, content, platform::kMaxTextBytes);
    segnaScadenza(t);
    if (!t.ok) {
        registraTrasferimento(QStringLiteral("download of the FTP account"), t);
        return motivoTrasferimento(t, platform::kMaxTextBytes);
    }
    // The content holds the password: only that it did not read goes to the log.
    if (!leggiAccount(content)) {
        core::errors::registraFallimento(core::errors::lcSito(),
                                         QStringLiteral("reading the FTP account"),
                                         QStringLiteral("not a user and a password"));
        return QStringLiteral("il file non contiene un utente e una password");
    }
    return std::nullopt;
}

} // namespace

void leggiDatiFTP()
{
    const QString web = sito().web;
    // An installation without a site (no address in the settings) works offline, silently.
    if (web.isEmpty())
        return;
    // A copy left on disk by an earlier version would hold the account in the clear.
    QFile::remove(core::fileProgramma(QStringLiteral("fra.txt")));
    // The account opens the FTP site: it never travels in clear. The start has said why.
    if (!schema(web, "https")) {
        core::errors::registraFallimento(
            core::errors::lcSito(), QStringLiteral("download of the FTP account"),
            QStringLiteral("refused: the site's address is not https"));
        return;
    }
    const QString address =
        platform::joinUrl(web, {QStringLiteral("Download"), QStringLiteral("fra.txt")});
    if (const std::optional<QString> motivo = scaricaAccount(address))
        platform::msgBox(QStringLiteral("Impossibile scaricare ") + address + QStringLiteral(": ") +
                             *motivo + QLatin1Char('.'),
                         platform::vbCritical);
}

void avvisaSitoNonProtetto()
{
    const Sito s = sito();
    QStringList righe;
    if (!s.web.isEmpty() && !schema(s.web, "https"))
        righe << QStringLiteral("L'indirizzo del sito ") + s.web +
                     QStringLiteral(" non è protetto: l'account per i trasferimenti non viene "
                                    "scaricato, quindi l'invio del database e lo scarico degli "
                                    "aggiornamenti non sono possibili. Indicare nelle "
                                    "impostazioni un indirizzo https://.");
    // Told whatever else is set: an upload goes to this address even without a web address.
    if (!s.ftp.isEmpty() && !schema(s.ftp, "ftps"))
        righe << QStringLiteral("L'indirizzo FTP ") + s.ftp +
                     QStringLiteral(" non è protetto: l'accesso e i file viaggiano cifrati solo "
                                    "se il server lo consente. Se possibile, indicare nelle "
                                    "impostazioni un indirizzo ftps://.");
    if (!righe.isEmpty())
        platform::msgBox(righe.join(QStringLiteral("\r\n\r\n")), platform::vbExclamation);
}

bool sitoFuoriLinea()
{
    return state().nonRaggiungibile;
}

void nuovoAvvio()
{
    state() = State();
}

bool nomeSicuro(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace services
