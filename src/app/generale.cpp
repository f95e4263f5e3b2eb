#include "app/generale.h"

#include "app/frmsplash.h"
#include "app/mainwindow.h"
#include "app/percgene.h"
#include "app/upgrade.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/values.h"
#include "declaration/storage/archivioservizi.h"
#include "declaration/supply/tracciati.h"
#include "masterdata/anagrafiche.h"
#include "masterdata/aperturaarchivio.h"
#include "platform/ui.h"
#include "printing/archiviorapporti.h"
#include "services/servizi.h"
#include "services/sito.h"
#include "telematic/telematico.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTranslator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace app {
namespace {

QString &lockPath()
{
    static QString path =
        QDir(QDir::tempPath()).filePath(QStringLiteral("telvaro770-%1.lock").arg(::getuid()));
    return path;
}

int &lockDescriptor()
{
    static int fd = -1;
    return fd;
}

} // namespace

void setFileIstanza(const QString &path)
{
    rilasciaIstanza();
    lockPath() = path;
}

bool acquisisciIstanza()
{
    if (lockDescriptor() >= 0)
        return true;
    const QByteArray path = QFile::encodeName(lockPath());
    // A link that another user put at the name is never followed, nor a pipe waited on.
    const int fd =
        ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return true; // no place for a lock: nothing tells of another instance
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockDescriptor() = fd;
    return true;
}

void rilasciaIstanza()
{
    if (lockDescriptor() >= 0) {
        ::close(lockDescriptor());
        lockDescriptor() = -1;
    }
}

bool leggiAccesso(const core::Archivio &archivio)
{
    try {
        const std::optional<double> versione = declaration::servizi::versioneArchivio(archivio);
        core::setVersioneDB(
            versione ? core::values::format(*versione, QStringLiteral("#0.#0")).replace(',', '.')
                     : QStringLiteral("0"));
        return true;
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcAvvio(), QStringLiteral("reading Accesso"),
                                         error);
        return false;
    }
}

bool schermoPiccoloTest(int width, int height, long long screenTwips)
{
    Q_UNUSED(height);
    const long long limit = static_cast<long long>(width) * 15;
    if (limit > std::numeric_limits<qint32>::max())
        return true; // the product overflows: counted as an error, so the compact layout
    return screenTwips <= limit;
}

bool schermoPiccoloTest(int &width, int &height)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return true;
    return schermoPiccoloTest(width, height,
                              static_cast<long long>(screen->geometry().width()) * 15);
}

bool caricaTraduzioni()
{
    // Whatever the machine's language, what Qt tells from its locale is Italian too: the kind of
    // a file in the file dialog, the months of the calendar.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    static QTranslator traduzione;
    if (!traduzione.isEmpty())
        return true;
    if (!traduzione.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&traduzione);
}

void passoFacoltativo(const QString &nome, const std::function<void()> &passo)
{
    core::errors::eseguiMostrando(passo, [&nome](const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcAvvio(), nome, error);
        core::errors::mostraErrore(error);
    });
}

void Main(core::Archivio &archivio, printing::ArchivioRapporti &rapporti)
{
    if (!acquisisciIstanza() &&
        platform::msgBox(QStringLiteral("770/2017 è già in esecuzione!\r\n"
                                        "Vuoi comunque avviare un'altra istanza del programma?"),
                         platform::vbYesNo + platform::vbExclamation +
                             platform::vbDefaultButton2) == platform::vbNo) {
        platform::endProgram(0);
        return;
    }

    core::setPercorsoProgramma(QDir::currentPath());
    if (const QString config = core::fileProgramma(QStringLiteral("config.dat"));
        !core::esisteFile(config)) {
        // A folder of that name is there, not missing: said as what it is.
        platform::msgBox((QFileInfo(config).isDir()
                              ? QStringLiteral("'CONFIG.DAT' in %1 è una cartella, non un file.")
                              : QStringLiteral("'CONFIG.DAT' non trovato in %1"))
                                 .arg(core::percorsoProgramma()) +
                             QStringLiteral("\r\nSi prega contattare l'assistenza tecnica."),
                         platform::vbExclamation);
        platform::endProgram(1);
        return;
    }
    platform::processEvents();

    if (!masterdata::apriArchivio(archivio, [&] { mostraPercgene(archivio, rapporti); }))
        return;
    printing::ArchivioRapporti::copiaRapporti(
        core::fileProgramma(QStringLiteral("Rap770.mdb")),
        core::fileProgramma(QStringLiteral("Rap770stampe.mdb")));
    if (platform::programEnding())
        return;
    // One that cannot be opened says so, and the program goes on without it.
    rapporti.apri();
    declaration::supply::inizializzaTabelle770();

    if (!leggiAccesso(archivio)) {
        platform::msgBox(QStringLiteral("Impossibile leggere correttamente i dati nella tabella "
                                        "Accesso. Impossibile proseguire!"),
                         platform::vbCritical);
        rapporti.chiudi();
        core::chiudiDatabase(archivio);
        platform::endProgram(1);
        return;
    }

    // The splash is on screen before anything is fetched, and says what is.
    QPointer<frmSplash> splash = new frmSplash;
    splash->show();
    const auto stato = [&splash](const QString &testo) {
        if (splash)
            splash->stato(testo);
    };
    services::avvisaSitoNonProtetto();
    if (!services::sito().web.isEmpty())
        stato(QStringLiteral("Scarico dal sito l'account per i trasferimenti..."));
    services::leggiDatiFTP();
    stato(QStringLiteral("Aggiorno l'archivio..."));
    // Each of these steps may fail without keeping the next from running.
    passoFacoltativo(QStringLiteral("schema upgrade"),
                     [&archivio] { aggiornaStruttura(archivio); });
    passoFacoltativo(QStringLiteral("site parameters"),
                     [&archivio] { services::leggiParametri(archivio); });
    if (!services::sito().web.isEmpty() && !services::sitoFuoriLinea())
        stato(QStringLiteral("Cerco sul sito un aggiornamento del programma..."));
    passoFacoltativo(QStringLiteral("update check"),
                     [&archivio] { services::scaricaAggiorna(archivio); });
    if (platform::programEnding()) { // the update was handed to the unpacker
        if (splash)
            splash->close();
        return;
    }
    int width = 1024;
    int height = 768;
    core::setSchermoPiccolo(schermoPiccoloTest(width, height));

    passoFacoltativo(QStringLiteral("months and provinces"), masterdata::caricaMesiProvince);
    // The main window fetches the circular message as it loads: the splash stays until then.
    if (!services::sito().web.isEmpty() && !services::sitoFuoriLinea())
        stato(QStringLiteral("Scarico dal sito i messaggi..."));
    mostraMenuGenerale(archivio, rapporti);
    if (splash)
        splash->close();
}

} // namespace app
