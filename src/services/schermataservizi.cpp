/*
 * Builds the "770 - Servizi" window. Each button runs one maintenance action on the archive, which
 * the window holds by reference, so the archive must outlive it. buildControls lays out the groups
 * and connects each button and the Esci action to its _Click slot, and event refreshes the title.
 * Starting the updater ends the program through core::fineProgramma, while the other actions
 * report through message boxes. mostraServizi creates a window that deletes itself, and closing it
 * emits chiuso unless the program is already ending.
 */
#include "services/schermataservizi.h"

#include "core/database.h"
#include "core/globals.h"
#include "masterdata/interfaccia.h"
#include "core/riparazione.h"
#include "declaration/storage/archivioservizi.h"
#include "platform/ui.h"
#include "services/sersavedb.h"
#include "services/servizi.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace services {
namespace {

QPushButton *pulsante(QWidget *parent, const QString &name, const QString &caption,
                      const QString &tooltip)
{
    // The object name is set on each button so it can be found by name, and every button gets the
    // same minimum size of 120 by 36.
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setMinimumSize(120, 36);
    return button;
}

// The buttons are reparented to the box, so they belong to it and sit in its row; the second
// button is optional.
QGroupBox *gruppo(QWidget *parent, const QString &caption, QPushButton *a, QPushButton *b = nullptr)
{
    auto *box = new QGroupBox(caption, parent);
    auto *layout = new QHBoxLayout(box);
    a->setParent(box);
    layout->addWidget(a);
    if (b) {
        b->setParent(box);
        layout->addWidget(b);
    }
    return box;
}

} // namespace

QString programmaAggiornamento()
{
    return core::fileProgramma(QStringLiteral("Agg770"));
}

QString programmaAssistenza()
{
    return core::fileProgramma(QStringLiteral("Teleassistenza"));
}

Servizi::Servizi(core::Archivio &archivio, QWidget *parent)
    : QMainWindow(parent)
    , m_archivio(archivio)
{
    setObjectName(QStringLiteral("Servizi"));
    setWindowTitle(QStringLiteral("770 - Servizi"));
    buildControls();
}

void Servizi::buildControls()
{
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    // This one text is the tooltip of both the update group and the assistance group.
    const QString pannello = QStringLiteral("Funzioni di aggiornamento della versione del "
                                            "programma Orvane");
    c.cmdAgg770 = pulsante(central, QStringLiteral("cmdAgg770"), QStringLiteral("Agg. 770"),
                           QStringLiteral("Aggiorna la versione del programma 770"));
    c.cmdAssistenza =
        pulsante(central, QStringLiteral("cmdAssistenza"), QStringLiteral("Tele Assistenza"),
                 QStringLiteral("Lancia esecuzioen del programma di teleAssistenza"));
    QGroupBox *aggiornamenti = gruppo(central, QStringLiteral("Aggiornamenti"), c.cmdAgg770);
    aggiornamenti->setToolTip(pannello);
    QGroupBox *assistenza = gruppo(central, QStringLiteral("Assistenza"), c.cmdAssistenza);
    assistenza->setToolTip(pannello);
    grid->addWidget(aggiornamenti, 0, 0);
    grid->addWidget(assistenza, 0, 1);

    auto *archivi = new QGroupBox(QStringLiteral("Gestione Archivi"), central);
    auto *archiviLayout = new QHBoxLayout(archivi);
    c.cmdSalvadb = pulsante(archivi, QStringLiteral("cmdSalvadb"), QStringLiteral("Salva DB"),
                            QStringLiteral("Salva gli archivi su disco fisso"));
    QGroupBox *locale =
        gruppo(archivi, QStringLiteral("Dbase salvataggio in locale"), c.cmdSalvadb);
    locale->setToolTip(QStringLiteral("Analisi del contenuto dell'ultimo database salvato"));
    c.cmdInviaDBSito =
        pulsante(archivi, QStringLiteral("cmdInviaDBSito"), QStringLiteral("Invia DB Sito"),
                 QStringLiteral("Copia compattata degli archivi sul CLOUD"));
    QGroupBox *cloud =
        gruppo(archivi, QStringLiteral("Salva archivi compattati sul CLOUD"), c.cmdInviaDBSito);
    cloud->setToolTip(QStringLiteral("Salva archivi su "));
    archiviLayout->addWidget(locale);
    archiviLayout->addWidget(cloud);
    // The archive group spans both columns of row 1, under the two groups of row 0.
    grid->addWidget(archivi, 1, 0, 1, 2);

    c.cmdNull = pulsante(central, QStringLiteral("cmdNull"), QStringLiteral("Elimin. Null"),
                         QStringLiteral("Rimuove dall'archivio eventuali valori Null"));
    c.cmdSvuota = pulsante(central, QStringLiteral("cmdSvuota"), QStringLiteral("Svuota DB"),
                           QStringLiteral("ATTENZIONE: Cancella completamente l'archivio 770!!"));
    grid->addWidget(gruppo(central, QStringLiteral("Utility"), c.cmdNull, c.cmdSvuota), 2, 0, 1, 2);
    setCentralWidget(central);

    // Esci is an action placed directly on the menu bar, not inside a menu. mnuHelp only holds the
    // "?" menu's action, and nothing is connected to it.
    c.mnuEsci = menuBar()->addAction(QStringLiteral("&Esci"));
    c.mnuEsci->setObjectName(QStringLiteral("mnuEsci"));
    QMenu *help = menuBar()->addMenu(QStringLiteral("&?"));
    c.mnuHelp = help->menuAction();
    c.mnuHelp->setObjectName(QStringLiteral("mnuHelp"));

    connect(c.cmdAgg770, &QPushButton::clicked, this, &Servizi::cmdAgg770_Click);
    connect(c.cmdAssistenza, &QPushButton::clicked, this, &Servizi::cmdAssistenza_Click);
    connect(c.cmdInviaDBSito, &QPushButton::clicked, this, &Servizi::cmdInviaDBSito_Click);
    connect(c.cmdNull, &QPushButton::clicked, this, &Servizi::cmdNull_Click);
    connect(c.cmdSvuota, &QPushButton::clicked, this, &Servizi::cmdSvuota_Click);
    connect(c.cmdSalvadb, &QPushButton::clicked, this, &Servizi::cmdSalvadb_Click);
    connect(c.mnuEsci, &QAction::triggered, this, &Servizi::mnuEsci_Click);
}

bool Servizi::event(QEvent *e)
{
    // Refreshing the title on both Show and WindowActivate sets it on first display and again each
    // time the window is reactivated.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        masterdata::titoloFinestra(QStringLiteral("Servizi"), this);
    return QMainWindow::event(e);
}

void Servizi::cmdAgg770_Click()
{
    const QString programma = programmaAggiornamento();
    // When the updater is missing, the user is warned and the program keeps running.
    if (!core::esisteFile(programma)) {
        platform::msgBox(QStringLiteral("Programma di aggiornamento inesistente!\r\n"
                                        "Aggiornamento impossibile!!"),
                         platform::vbExclamation);
        return;
    }
    // The message always shows the PermissionDenied number, whatever made the start fail.
    if (!platform::ui().startProgram(programma, {})) {
        platform::msgBox(QStringLiteral("Codice Errore: ") +
                         QString::number(core::errors::PermissionDenied) +
                         QStringLiteral("\r\nImpossibile avviare ") + programma);
        return;
    }
    // The program ends only after the updater has started.
    core::fineProgramma(m_archivio);
}

void Servizi::cmdAssistenza_Click()
{
    const QString programma = programmaAssistenza();
    if (core::esisteFile(programma))
        platform::ui().startProgram(programma, {});
    else
        platform::msgBox(QStringLiteral("Programma di teleassistenza inesistente"),
                         platform::vbExclamation);
}

void Servizi::cmdInviaDBSito_Click()
{
    // vbDefaultButton2 makes No the default, and any answer but Yes cancels without a message.
    if (platform::msgBox(QStringLiteral("Vuoi avviare la procedura di invio database?\r\n"
                                        "L'operazione potrebbe durare alcuni minuti."),
                         platform::vbYesNo + platform::vbDefaultButton2) != platform::vbYes)
        return;
    // The window is hidden during the upload and shown again whatever the result; the returned
    // outcome is not used here.
    hide();
    inviadatabase(); // it says its outcome itself
    show();
}

void Servizi::cmdNull_Click()
{
    // conferma is handed to ripristinaDatabase: it shows a warning, then asks, and returns true
    // only on Yes.
    const auto conferma = [] {
        platform::msgBox(QStringLiteral("ATTENZIONE!! Utilizzare questa utility solo quando \r\n"
                                        "il DataBAse presenti errore non recuperabile!!"),
                         platform::vbExclamation);
        return platform::msgBox(QStringLiteral("Confermi il ripristino del DataBase?"),
                                platform::vbYesNo + platform::vbQuestion) == platform::vbYes;
    };
    try {
        // A false return, such as a declined confirmation, ends silently without the final
        // message; an exception shows the repair-failure text instead.
        if (!core::ripristinaDatabase(m_archivio, conferma))
            return;
    } catch (const std::exception &error) {
        platform::msgBox(core::testoRiparazioneFallita(error));
        return;
    }
    platform::msgBox(QStringLiteral("Ripristino DataBase terminato!!"));
}

void Servizi::cmdSvuota_Click()
{
    platform::beep();
    // No is the default, and any answer but Yes shows the cancelled message.
    if (platform::msgBox(QStringLiteral("ATTENZIONE! Questo comando cancella tutti i 770 esistenti "
                                        "in archivio!\r\n\r\n"
                                        "Utilizzarlo solo se si vuole ripetere l'importazione dati "
                                        "per il 770!!\r\n\r\n"
                                        "Confermi la cancellazione?"),
                         platform::vbYesNo + platform::vbExclamation +
                             platform::vbDefaultButton2) != platform::vbYes) {
        platform::msgBox(QStringLiteral("Comando annullato!!"), platform::vbExclamation);
        return;
    }
    // The busy cursor stays on during the supplier question and the emptying. It is restored on
    // each path before the final message box.
    platform::OverrideCursor cursore;
    try {
        // The supplier question also defaults to No, so suppliers are deleted only on an explicit
        // Yes.
        const bool fornitori = platform::msgBox(QStringLiteral("Vuoi cancellare anche i fornitori "
                                                               "inseriti nel dbase!"),
                                                platform::vbYesNo + platform::vbQuestion +
                                                    platform::vbDefaultButton2) == platform::vbYes;
        declaration::servizi::svuotaArchivio(m_archivio, fornitori);
    } catch (const std::exception &error) {
        cursore.restore();
        core::errors::mostraErrore(error, platform::vbCritical);
        return;
    }
    cursore.restore();
    platform::beep();
    platform::beep();
    platform::msgBox(QStringLiteral("Svuotamento archivio eseguito!"), platform::vbExclamation);
}

void Servizi::cmdSalvadb_Click()
{
    if (platform::msgBox(QStringLiteral("Vuoi salvare il Dbase ?  \r\n"
                                        "Durante il salvataggio sarà controllata l' integrità "
                                        "degli archivi!\r\n"
                                        "In caso di ripetute segnalazioni di errore contattare "
                                        "l'assistenza tecnica \r\n"
                                        "o ripristinare l'ultimo database salvato"),
                         platform::vbYesNo + platform::vbQuestion) != platform::vbYes) {
        platform::msgBox(QStringLiteral("Salvataggio archivi annullato!"), platform::vbExclamation);
        return;
    }
    // The backup window lives in an inner scope, so it is destroyed before the screen is shown
    // again.
    hide();
    {
        SerSaveDB finestra(m_archivio);
        finestra.show();
        // On failure the method returns without show(), so the screen stays hidden.
        if (!finestra.salvaDatabase()) // a backup that fails said so and ended the program
            return;
        // The message names slotA, which holds the newest copy after the rotation.
        platform::msgBox(QStringLiteral("Hai salvato i tuoi dati in ") + fileSalvataggio().slotA,
                         platform::vbExclamation);
    }
    show();
}

void Servizi::mnuEsci_Click()
{
    close();
}

void Servizi::closeEvent(QCloseEvent *e)
{
    // The window's close is the same road as "Esci": the main window comes back, and the
    // program ends only through its exit, with the backup question and the upload reminder.
    e->accept();
    // During program end no chiuso is emitted, so nothing brings the main window back.
    if (!platform::programEnding())
        emit chiuso();
}

Servizi *mostraServizi(core::Archivio &archivio)
{
    auto *screen = new Servizi(archivio);
    // The window frees itself when closed, so the returned pointer must not be used after that.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    return screen;
}

bool mostraSerSaveDB(core::Archivio &archivio)
{
    // Runs the same backup as the screen's button, without the services window; the result comes
    // directly from salvaDatabase.
    SerSaveDB finestra(archivio);
    finestra.show();
    return finestra.salvaDatabase();
}

} // namespace services
