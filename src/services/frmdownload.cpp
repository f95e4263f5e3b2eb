#include "services/frmdownload.h"

#include "core/citazione.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/scritturaimpostazioni.h"
#include "core/testilimitati.h"
#include "core/values.h"
#include "platform/firma.h"
#include "platform/savefile.h"
#include "platform/transfer.h"
#include "platform/ui.h"
#include "services/servizi.h"
#include "services/sito.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSaveFile>
#include <QSettings>
#include <QTextStream>

#include <curl/curl.h>

namespace services {
namespace {

// The public half of the company's update signing key. The private half never enters the
// repository: packages are signed on the company's own machine.
constexpr char kChiavePubblica[] =
    "a8b9d8c0444a4ac1411d7167224050ded4eb13a9133e7d2480f00ce511eb7d7f";

const char *const kFileData = "Aggiorna17.txt";

// The list names the latest package in its first line: a few dozen characters. Only this much
// of it is read; a first line that goes on past it names no package of ours.
constexpr qint64 kMaxElenco = 4096;
QString percorsoRemotoData()
{
    return QStringLiteral("\\770\\") + QString::fromLatin1(kFileData);
}

QString cartellaRemotaPacchetti()
{
    return QStringLiteral("Download/770/7702017");
}

bool scriviRighe(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const QString &line : lines)
        out << line << '\n';
    out.flush();
    return platform::commitWhole(file);
}

QString primaRiga(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QTextStream(&file).readLine();
}

} // namespace

std::optional<QString> nomeAggiornamento(const QByteArray &elenco, bool oltreLimite)
{
    bool completa = false;
    const QByteArray riga = core::primaRiga(elenco, &completa);
    if (!completa && oltreLimite)
        return std::nullopt;
    return QString::fromUtf8(riga).section(QLatin1Char(','), 0, 0).trimmed();
}

std::optional<QDate> dataAggiornamento(const QString &nome)
{
    if (nome.size() < 10 || nome.size() > kMaxNomePacchetto || !nomeSicuro(nome))
        return std::nullopt;
    bool okYear = false, okMonth = false, okDay = false;
    const int year = nome.mid(4, 2).toInt(&okYear);
    const int month = nome.mid(6, 2).toInt(&okMonth);
    const int day = nome.mid(8, 2).toInt(&okDay);
    const QDate date(2000 + year, month, day);
    if (!okYear || !okMonth || !okDay || !date.isValid())
        return std::nullopt;
    return date;
}

namespace {

const char *const kChiaveInstallato = "aggiornamento/installato";

} // namespace

QDate dataVersioneInstallata()
{
    // A value that names no package (written by hand) leaves the program's own date.
    const std::optional<QDate> installato =
        dataAggiornamento(core::impostazione(QString::fromLatin1(kChiaveInstallato)));
    return installato && *installato > core::dataProgramma() ? *installato : core::dataProgramma();
}

void annotaAggiornamentoInstallato(const QString &nome)
{
    core::scriviImpostazioni(core::fileImpostazioni(),
                             {{QString::fromLatin1(kChiaveInstallato), nome}});
}

QByteArray chiavePubblicaAggiornamenti()
{
#ifdef TELVARO_TEST_HOOKS
    // Builds for the tests only: the tests sign with a key pair of their own.
    QSettings settings(core::fileImpostazioni(), QSettings::IniFormat);
    const QString other = settings.value(QStringLiteral("aggiornamento/chiavePubblica")).toString();
    if (!other.isEmpty())
        return QByteArray::fromHex(other.toLatin1());
#endif
    return QByteArray::fromHex(kChiavePubblica);
}

EsitoPacchetto verificaPacchetto(const QString &archivio)
{
    const QString file = QFileInfo(archivio).fileName();
    const QString suffisso = QStringLiteral(".zip");
    const QString nome = file.endsWith(suffisso) ? file.chopped(suffisso.size()) : QString();
    const std::optional<QDate> data = dataAggiornamento(nome);
    if (!data || *data <= dataVersioneInstallata())
        return EsitoPacchetto::NonPiuRecente;
    const QByteArray intestazione = nome.toLatin1() + '\n';
    return platform::verificaFirma(archivio, archivio + QStringLiteral(".sig"),
                                   chiavePubblicaAggiornamenti(), intestazione)
               ? EsitoPacchetto::Valido
               : EsitoPacchetto::FirmaNonValida;
}

QString testoNonPiuRecente()
{
    return QStringLiteral("non è più recente della versione installata, del ") +
           dataVersioneInstallata().toString(QStringLiteral("dd/MM/yyyy"));
}

QString testoPacchettoRifiutato(const QString &archivio, EsitoPacchetto esito)
{
    const QString file = QFileInfo(archivio).fileName();
    if (esito == EsitoPacchetto::NonPiuRecente)
        return QStringLiteral("Il pacchetto di aggiornamento scaricato (") + file +
               QStringLiteral(") ") + testoNonPiuRecente() +
               QStringLiteral(": aggiornamento rifiutato!");
    return QStringLiteral("Il pacchetto di aggiornamento scaricato (") + file +
           QStringLiteral(") non porta una firma valida per questo nome e questa versione: "
                          "aggiornamento rifiutato!");
}

QString fileDatiunzip()
{
    return core::fileProgramma(QStringLiteral("Datiunzip.txt"));
}

QString programmaDaAvviare()
{
    return QStringLiteral("telvaro770");
}

namespace {

QString fileAggiornamentoNonRiuscito()
{
    return core::fileProgramma(QStringLiteral("AggiornamentoNonRiuscito.txt"));
}

// The note is one sentence; anything longer is cut to it.
constexpr qint64 kMaxNota = 4096;

// Shows `testo` unless the setting `chiave` already holds `nome`, then keeps `nome` there: what
// the site offers again at every start is said once.
void diUnaVolta(const QString &chiave, const QString &nome, const QString &testo, int stile)
{
    if (core::impostazione(chiave) == nome)
        return;
    platform::msgBox(testo, stile);
    try {
        core::scriviImpostazioni(core::fileImpostazioni(), {{chiave, nome}});
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcSito(),
                                         QStringLiteral("remembering ") + chiave, error);
    }
}

// The unpacker that installs a package; without it this installation is updated by being built
// again, and an offered update is said once, by its name, never asked for.
bool aggiornabileQui(const QString &nome, const QDate &data)
{
    const QString unpacker = core::fileProgramma(QStringLiteral("Gonfia770RAR"));
    if (core::esisteFile(unpacker))
        return true;
    diUnaVolta(QStringLiteral("aggiornamento/segnalato"), nome,
               QStringLiteral("E' disponibile in Internet un aggiornamento del programma "
                              "770 Semplificato/2017 del ") +
                   data.toString(QStringLiteral("dd/MM/yyyy")) +
                   QStringLiteral(", ma in questa cartella manca il programma di aggiornamento (") +
                   unpacker + QStringLiteral("): questa installazione si aggiorna ricostruendola."),
               platform::vbInformation);
    return false;
}

// A list whose first field is no package name (a path, a name of thousands of characters, no
// date) is refused with the reason, once for each name: the site offers it again at every start.
void rifiutaNomePacchetto(const QString &nome)
{
    const QString detto =
        nome.isEmpty() ? QStringLiteral("(nessun nome)") : core::errors::citazione(nome);
    core::errors::registraFallimento(core::errors::lcSito(), QStringLiteral("update check"),
                                     QStringLiteral("no package name: ") + detto);
    diUnaVolta(QStringLiteral("aggiornamento/rifiutato"), detto,
               QStringLiteral("Errore nella procedura di aggiornamento da WEB: il sito offre come "
                              "aggiornamento \"%1\", che non è il nome di un pacchetto (da 10 a "
                              "%2 lettere, cifre, \"-\" o \"_\", con la data aammgg dal quinto "
                              "carattere). Nessun aggiornamento è stato scaricato.")
                   .arg(detto)
                   .arg(kMaxNomePacchetto),
               platform::vbExclamation);
}

} // namespace

void scriviAggiornamentoNonRiuscito(const QString &testo)
{
    QSaveFile file(fileAggiornamentoNonRiuscito());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(testo.toUtf8().left(kMaxNota));
        platform::commitWhole(file);
    }
}

void segnalaAggiornamentoNonRiuscito()
{
    const QString file = fileAggiornamentoNonRiuscito();
    if (!QFileInfo(file).isFile())
        return;
    const std::optional<core::TestoLimitato> nota = core::leggiFinoA(file, kMaxNota);
    QFile::remove(file);
    if (!nota)
        return;
    platform::msgBox(QStringLiteral("L'ultimo aggiornamento del programma non è riuscito: ") +
                         QString::fromUtf8(nota->byte).trimmed(),
                     platform::vbExclamation);
}

frmDownload::frmDownload(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDownload"));
    setWindowTitle(QStringLiteral("Scarica aggiornamento da Internet"));
    auto *grid = new QGridLayout(this);
    Labsca = new QLabel(QStringLiteral("Scarico aggiornamento"), this);
    Labsca->setObjectName(QStringLiteral("Labsca"));
    QFont big = Labsca->font();
    big.setBold(true);
    Labsca->setFont(big);
    grid->addWidget(Labsca, 0, 0);
    Label1 = new QLabel(QStringLiteral("Sono collegato al sito : ") + sito().web, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText); // the address comes from the settings
    grid->addWidget(Label1, 1, 0);
    url = new QLineEdit(this);
    url->setObjectName(QStringLiteral("url"));
    url->setReadOnly(true);
    url->setMinimumWidth(460);
    grid->addWidget(url, 2, 0);
}

void scaricaAggiorna(core::Archivio &archivio)
{
    try {
        segnalaAggiornamentoNonRiuscito();
        const QString sitoTxt = core::fileProgramma(QStringLiteral("Sito.txt"));
        QFile::remove(sitoTxt);
        if (!scriviRighe(sitoTxt, {percorsoRemotoData()}))
            return;
        const QString remoto = primaRiga(sitoTxt);
        if (remoto.isEmpty())
            return;
        int stato = 0;
        const QString sitoGet = core::fileProgramma(QStringLiteral("SITOGET.TXT"));
        QFile::remove(sitoGet);
        const QString locale = core::fileProgramma(QString::fromLatin1(kFileData));
        // Without the account no package can be fetched (an http:// site, or a start that could
        // not fetch it, as it said): no update is looked for, and none is offered.
        if (!sito().web.isEmpty() && !utenteFTP().isEmpty()) {
            const QString url = platform::joinUrl(
                sito().web, {QStringLiteral("Download"), QString(remoto).replace('\\', '/')});
            if (DownloadFile(url, locale))
                stato = 1;
        }
        if (AggiornaDaWeb(archivio))
            platform::msgBox(QStringLiteral("Errore nella procedura di aggiornamento da WEB"),
                             platform::vbExclamation);
        if (platform::programEnding()) // the update was handed to the unpacker
            return;
        stato += 2;
        scriviRighe(sitoGet, {QString::number(stato)});
    } catch (const std::exception &error) {
        // The start-up goes on without an update.
        core::errors::registraFallimento(core::errors::lcSito(), QStringLiteral("update check"),
                                         error);
    }
}

bool AggiornaDaWeb(core::Archivio &archivioDB)
{
    try {
        const QString locale = core::fileProgramma(QString::fromLatin1(kFileData));
        if (!core::esisteFile(locale))
            return false;
        const std::optional<core::TestoLimitato> elenco = core::leggiFinoA(locale, kMaxElenco);
        const std::optional<QString> nome =
            elenco ? nomeAggiornamento(elenco->byte, elenco->oltreLimite) : std::nullopt;
        const std::optional<QDate> data = nome ? dataAggiornamento(*nome) : std::nullopt;
        if (!elenco)
            return true; // unreadable: the file stays, as the error road leaves it
        QFile::remove(locale);
        if (!data) {
            rifiutaNomePacchetto(nome.value_or(QString()));
            return false;
        }
        // Nor is the update already installed offered again, nor one older than it.
        const QDate installata = dataVersioneInstallata();
        if (*data <= installata)
            return false;
        if (utenteFTP().isEmpty()) {
            core::errors::registraFallimento(core::errors::lcSito(), QStringLiteral("update check"),
                                             QStringLiteral("no FTP account: update not offered"));
            return false;
        }
        if (!aggiornabileQui(*nome, *data))
            return false;
        const QString domanda =
            QStringLiteral("E' disponibile in Internet un aggiornamento del programma\r\n"
                           "770 Semplificato/2017  del ") +
            data->toString(QStringLiteral("dd/MM/yyyy")) +
            QStringLiteral("\r\n(Attualmente possiedi la versione del ") +
            core::values::shortDate(installata) +
            QStringLiteral(")\r\nVuoi procedere allo scarico?");
        if (platform::msgBox(domanda, platform::vbYesNo + platform::vbQuestion) != platform::vbYes)
            return false;

        const QString pacchetto = *nome + QStringLiteral(".zip");
        const QString remoto = cartellaRemotaPacchetti() + QLatin1Char('/') + pacchetto;
        const QString archivio = core::fileProgramma(QStringLiteral("Aggiorna/") + pacchetto);
        QDir().mkpath(core::fileProgramma(QStringLiteral("Aggiorna")));
        QPointer<frmDownload> finestra = new frmDownload;
        finestra->setAttribute(Qt::WA_DeleteOnClose);
        finestra->url->setText(platform::joinUrl(sito().web, {remoto}));
        finestra->Labsca->setText(QStringLiteral("Scarico l'aggiornamento del 770/2017 del ") +
                                  core::values::shortDate(*data));
        finestra->show();
        platform::processEvents();
        const QString host = sito().ftp;
        QFile::remove(archivio + QStringLiteral(".sig"));
        const QString indirizzo = platform::joinUrl(host, {sito().cartellaFtp, remoto});
        platform::Transfer t = platform::ftpDownload(indirizzo, utenteFTP(), passwordFTP(),
                                                     archivio, platform::kMaxPackageBytes);
        qint64 limite = platform::kMaxPackageBytes;
        QString fallito = indirizzo; // the file the failure is told of
        // A package without its signature is refused below like one with a wrong signature.
        if (t.ok) {
            const platform::Transfer firma = platform::ftpDownload(
                indirizzo + QStringLiteral(".sig"), utenteFTP(), passwordFTP(),
                archivio + QStringLiteral(".sig"), platform::kMaxTextBytes);
            if (!firma.ok && firma.curlCode != CURLE_REMOTE_FILE_NOT_FOUND &&
                firma.curlCode != CURLE_FTP_COULDNT_RETR_FILE) {
                t = firma;
                limite = platform::kMaxTextBytes;
                fallito = indirizzo + QStringLiteral(".sig");
            }
        }
        platform::processEvents();
        if (finestra)
            finestra->close();
        platform::processEvents();

        if (!t.ok) {
            core::errors::registraFallimento(core::errors::lcSito(),
                                             QStringLiteral("update download"),
                                             QStringLiteral("%1 (curl %2, reply %3)")
                                                 .arg(t.error)
                                                 .arg(t.curlCode)
                                                 .arg(t.responseCode));
            QFile::remove(archivio);
            QFile::remove(archivio + QStringLiteral(".sig"));
            // The reason first: a long address is what a box cuts.
            platform::msgBox(QStringLiteral("Non riesco a scaricare in automatico "
                                            "l'aggiornamento: ") +
                                 motivoTrasferimento(t, limite) + QStringLiteral(" (") +
                                 QFileInfo(fallito).fileName() +
                                 QStringLiteral(").\r\nIndirizzo: ") + fallito +
                                 QStringLiteral("\r\nDevi utilizzare la normale procedura di "
                                                "aggiornamento"),
                             platform::vbExclamation);
            return false;
        }
        // Said in the words the upload uses for its own transfer ("File inviato correttamente").
        platform::msgBox(QStringLiteral("File ricevuto correttamente"), platform::vbInformation);
        // Nothing downloaded is unpacked or started unless the company signed it.
        const EsitoPacchetto esito = verificaPacchetto(archivio);
        if (esito != EsitoPacchetto::Valido) {
            QFile::remove(archivio);
            QFile::remove(archivio + QStringLiteral(".sig"));
            platform::msgBox(testoPacchettoRifiutato(archivio, esito), platform::vbCritical);
            return false;
        }
        if (!scriviRighe(fileDatiunzip(), {archivio, programmaDaAvviare()}))
            return true;
        const QString unpacker = core::fileProgramma(QStringLiteral("Gonfia770RAR"));
        if (core::esisteFile(unpacker))
            platform::ui().startProgram(unpacker, {core::percorsoProgramma()});
        else
            platform::msgBox(QStringLiteral("Impossibile trovare il file ") + unpacker +
                                 QStringLiteral("!!!\r\nAggiornamento non possibile!"),
                             platform::vbCritical);
        core::fineProgramma(archivioDB);
        return false;
    } catch (const std::exception &error) {
        // Said to the user as a failed update, by the caller.
        core::errors::registraFallimento(core::errors::lcSito(), QStringLiteral("update download"),
                                         error);
        return true;
    }
}

} // namespace services
