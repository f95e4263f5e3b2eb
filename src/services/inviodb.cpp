/*
 * Copies the open database, zips the copy encrypted with the database password, and uploads the
 * archive by FTP to the site's backup folder, logging each step in the InvioDB window. The free
 * function inviadatabase opens the window, runs InvioDB::inviadatabase and then closes the window.
 * The method refuses to start without an FTP address or account, and marks the upload as in
 * progress through setInvioDBInCorso for the whole run. It turns each failure into a message box
 * and an EsitoInvio. The plain copy and the zip use fixed paths under the program's Aggiorna
 * folder, so leftovers of an interrupted run are cleared before a new one.
 */
#include "services/inviodb.h"

#include "core/copiaarchivio.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/globals.h"
#include "masterdata/interfaccia.h"
#include "platform/archivio_zip.h"
#include "platform/ui.h"
#include "services/servizi.h"
#include "services/sito.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTime>
#include <QVBoxLayout>

namespace services {

QString cartellaCopieRemote()
{
    return QStringLiteral("UPLOAD/BackupDB77017");
}

QString nomeCopiaRemota()
{
    // The remote name carries idInstallazione(), so copies sent from installations with different
    // ids get different names in the shared folder.
    return QStringLiteral("CopiaDB770-") + idInstallazione() + QStringLiteral(".zip");
}

QString archivioInvio()
{
    return core::fileProgramma(QStringLiteral("Aggiorna/CopiaDB770.zip"));
}

namespace {

// What a zipping that was killed left beside the archive: the zipper's half-written file
// "CopiaDB770.zip.XXXXXX", which no later upload would ever replace.
void rimuoviZipInterrotti(const QString &cartella)
{
    // Only the file name of archivioInvio() is matched, with exactly six characters after the last
    // dot. For example, "CopiaDB770.zip.a1B2c3" matches, while the archive "CopiaDB770.zip" itself
    // does not.
    const QString archivio = QFileInfo(archivioInvio()).fileName();
    const QDir dir(cartella);
    for (const QString &name : dir.entryList({archivio + QStringLiteral(".??????")}, QDir::Files))
        QFile::remove(dir.filePath(name));
}

} // namespace

QString copiaInvio()
{
    return core::fileProgramma(QStringLiteral("Aggiorna/CopiaDB770.mdb"));
}

InvioDB::InvioDB(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("InvioDB"));
    setWindowTitle(QStringLiteral("Invio DB"));
    auto *outer = new QVBoxLayout(this);
    auto *fraAggiornamento = new QGroupBox(this);
    fraAggiornamento->setObjectName(QStringLiteral("fraAggiornamento"));
    outer->addWidget(fraAggiornamento);
    auto *layout = new QVBoxLayout(fraAggiornamento);
    txtLOG = new QPlainTextEdit(fraAggiornamento);
    txtLOG->setObjectName(QStringLiteral("txtLOG"));
    txtLOG->setReadOnly(true);
    txtLOG->setMinimumSize(420, 160);
    layout->addWidget(txtLOG);
    indica = new QProgressBar(fraAggiornamento);
    indica->setObjectName(QStringLiteral("indica"));
    indica->setRange(0, 100);
    masterdata::tieniPosto(indica); // the window keeps its shape while the bar comes and goes
    indica->hide();
    layout->addWidget(indica);
    Command1 = new QPushButton(QStringLiteral("Riduci a icona"), fraAggiornamento);
    Command1->setObjectName(QStringLiteral("Command1"));
    layout->addWidget(Command1, 0, Qt::AlignRight);
    connect(Command1, &QPushButton::clicked, this, &QWidget::showMinimized);
}

QString InvioDB::log() const
{
    return txtLOG->toPlainText();
}

void InvioDB::scriviLog(const QString &passo)
{
    // Each step is appended as the time followed by the step text. The step texts start with " -
    // ", giving lines such as "14:02:07 - Inizio copia database in uso". Processing events
    // afterwards lets the line appear before the long step that follows it.
    txtLOG->setPlainText(txtLOG->toPlainText() +
                         QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + passo +
                         QLatin1Char('\n'));
    platform::processEvents();
}

EsitoInvio InvioDB::inviadatabase()
{
    // Without a site there is nowhere to send the copy: say so, and make none.
    if (sito().ftp.isEmpty()) {
        platform::msgBox(QStringLiteral("Nessun sito per il trasferimento dati: l'indirizzo FTP "
                                        "del sito non è impostato (impostazioni.ini, sezione "
                                        "[sito])."),
                         platform::vbExclamation);
        return EsitoInvio::Fallito;
    }
    // Without the account (an http:// site, as the start's notice said, or a start that could
    // not fetch it) the login cannot succeed: nothing is copied to be sent.
    if (utenteFTP().isEmpty()) {
        platform::msgBox(QStringLiteral("Invio del database non possibile: l'account per i "
                                        "trasferimenti non è stato scaricato dal sito ") +
                             sito().web + QStringLiteral(" all'avvio del programma."),
                         platform::vbExclamation);
        return EsitoInvio::Fallito;
    }
    // The flag is set before the try block, so every return after this point must clear it: the
    // early return inside the try does so itself, and the others reach the reset at the end.
    setInvioDBInCorso(true);
    // The plain copy holds what the archive holds: it never outlives the upload.
    const auto senzaCopia = qScopeGuard([] { QFile::remove(copiaInvio()); });
    EsitoInvio esito = EsitoInvio::Fallito;
    try {
        platform::processEvents();
        masterdata::primoPiano(this, true);
        masterdata::primoPiano(this, false);
        const QString cartella = core::fileProgramma(QStringLiteral("Aggiorna"));
        // A folder that cannot be created throws; the catch below shows the error and the result
        // is Fallito.
        if (!QDir().mkpath(cartella))
            throw core::errors::AppError(core::errors::PathNotFound,
                                         QStringLiteral("Impossibile creare la cartella ") +
                                             cartella);

        rimuoviZipInterrotti(cartella);
        scriviLog(QStringLiteral(" - Inizio copia database in uso"));
        const QString sorgente = core::percorsoDatabase();
        if (!core::esisteFile(sorgente)) {
            platform::msgBox(QLatin1Char('"') + sorgente + QLatin1Char('"') +
                             QStringLiteral(" Non è possibile copiare il file."));
            // This return skips the reset at the end of the method, so the flag is cleared here.
            setInvioDBInCorso(false);
            return EsitoInvio::FileMancante;
        }
        // Any copy left by an earlier run is removed first, so the copy made next is fresh.
        QFile::remove(copiaInvio());
        core::copiaDatabase(sorgente, copiaInvio());

        scriviLog(QStringLiteral(" - Inizio compressione database in uso"));
        // What leaves the machine is always encrypted.
        const QString password = core::passwordDatabase();
        // An empty password stops the run before any archive is made. The plain copy is then
        // removed by the guard.
        if (password.isEmpty())
            throw core::errors::AppError(core::errors::Unspecified,
                                         QStringLiteral("La password del database non è impostata: "
                                                        "la copia non può essere cifrata."));
        indica->setValue(0);
        indica->show();
        try {
            masterdata::RitmoAvanzamento ritmo;
            // The copy loses its name once the zipper holds it open: a program that dies while
            // zipping leaves nothing of it behind.
            platform::zipOneFile(
                archivioInvio(), copiaInvio(), QStringLiteral("CopiaDB770.mdb"), password,
                [this, &ritmo](int percent) {
                    // Progress reaches the bar only when ritmo.adesso lets it through, so not
                    // every percent triggers a repaint and event processing.
                    if (!ritmo.adesso(percent, 100))
                        return;
                    indica->setValue(percent);
                    platform::processEvents();
                },
                true);
        } catch (const platform::ZipError &error) {
            // Zip failures are rethrown as AppError so that the outer catch reports them like
            // every other failed step.
            throw core::errors::AppError(core::errors::PathFileAccess,
                                         QString::fromUtf8(error.what()));
        }
        indica->hide();

        scriviLog(QStringLiteral(" - Inizio cancellazione database copiato"));
        // The plain copy is deleted as soon as the archive exists, before the upload, which may be
        // long.
        QFile::remove(copiaInvio());

        scriviLog(QStringLiteral(" - Inizio invio database zippato al sito"));
        indica->setValue(0);
        indica->show();
        scriviLog(QStringLiteral(" - Attendere..."));
        esito = inviaFTP(archivioInvio(), nomeCopiaRemota(), cartellaCopieRemote(),
                         [this](qint64 sent, qint64 total) {
                             // The guard on total avoids dividing by zero when the size is not
                             // known. For example, 512 bytes sent of 2048 gives 25.
                             if (total > 0)
                                 indica->setValue(int(sent * 100 / total));
                         });
        // On success the bar is shown full until the message is closed; on any other result it is
        // hidden before the error message appears.
        if (esito == EsitoInvio::Inviato)
            indica->setValue(100);
        else
            indica->hide();
        switch (esito) {
        case EsitoInvio::Inviato:
            platform::msgBox(QStringLiteral("File inviato correttamente"), platform::vbInformation);
            indica->hide();
            platform::processEvents();
            platform::msgBox(QStringLiteral("Operazione di invio database completata"),
                             platform::vbInformation);
            break;
        case EsitoInvio::FileMancante:
            platform::msgBox(QStringLiteral("Il file da trasferire non esiste!"),
                             platform::vbCritical);
            break;
        case EsitoInvio::Fallito:
            platform::msgBox(QStringLiteral("Non riesco a collegarmi al sito per il trasferimento "
                                            "dati!"),
                             platform::vbCritical);
            break;
        }
    } catch (const std::exception &error) {
        // A failed step is said, never passed over.
        core::errors::mostraErrore(error, platform::vbCritical);
        // Whatever step threw, the caller sees Fallito, and the error has already been shown as
        // critical.
        esito = EsitoInvio::Fallito;
    }
    setInvioDBInCorso(false);
    return esito;
}

bool inviadatabase()
{
    // WA_DeleteOnClose deletes the window when it is closed, and the QPointer becomes null when
    // that happens.
    QPointer<InvioDB> window = new InvioDB;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    const EsitoInvio esito = window->inviadatabase();
    // The user may close the window while events are processed during the run; the window is then
    // already deleted, and close is skipped.
    if (window)
        window->close();
    // Only Inviato counts as success; FileMancante and Fallito both give false.
    return esito == EsitoInvio::Inviato;
}

} // namespace services
