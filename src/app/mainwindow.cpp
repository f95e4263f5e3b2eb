/*
 * The "Menu generale" hub shows the database version and the two paths, then runs the web update
 * and the message download when it loads. Its menus open the other screens. Opening a modeless
 * screen closes this window, and WA_DeleteOnClose deletes it. The screen's chiuso signal then
 * calls mostraMenuGenerale, which builds a fresh window because the QPointer has cleared, so load
 * runs again. Both "&Esci" and the title-bar close go through mnuEsci_Click. That path offers a
 * backup, warns about the last database sending, and ends the program with core::fineProgramma.
 */
#include "app/mainwindow.h"

#include "app/percgene.h"
#include "core/archivio.h"
#include "core/database.h"
#include "printing/archiviorapporti.h"
#include "core/errors.h"
#include "core/globals.h"
#include "masterdata/interfaccia.h"
#include "core/values.h"
#include "masterdata/anagrafiche.h"
#include "masterdata/frmforni.h"
#include "platform/ui.h"
#include "registry/frmscelta770.h"
#include "registry/registro.h"
#include "services/schermataservizi.h"
#include "services/servizi.h"
#include "telematic/telema770.h"
#include "telematic/telematico.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <type_traits>

namespace app {
namespace {

// The QPointer clears itself when the window is deleted, whether by a close under WA_DeleteOnClose
// or by scaricaMenuGenerale, so a null here means the next show must build a new window.
QPointer<MainWindow> &instance()
{
    static QPointer<MainWindow> window;
    return window;
}

// The way back from a screen. The main window was unloaded when the screen was shown, so it is
// loaded again here; a failure is shown, and the screen still closes.
void tornaAlMenu(core::Archivio &archivio, printing::ArchivioRapporti &rapporti)
{
    core::errors::eseguiMostrando([&] { mostraMenuGenerale(archivio, rapporti); });
}

} // namespace

MainWindow::MainWindow(core::Archivio &archivio, printing::ArchivioRapporti &rapporti,
                       QWidget *parent)
    : QMainWindow(parent)
    , m_archivio(archivio)
    , m_rapporti(rapporti)
{
    setObjectName(QStringLiteral("MainWindow"));
    // Closing deletes the window. A rebuilt window starts again with m_leaving false.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("770 Semplificato"));
    buildControls();
    // load fills the labels, so it must run after buildControls has created them.
    load();
}

void MainWindow::buildControls()
{
    auto *central = new QWidget(this);
    auto *grid = new QGridLayout(central);
    // `value` is a reference to the Controls field, so each call stores its label in `c`. Column 0
    // holds the caption and column 1 holds the value.
    auto addRow = [&](int row, const QString &caption, QLabel *&value, const QString &name) {
        grid->addWidget(new QLabel(caption, central), row, 0);
        value =
            new masterdata::EtichettaAccorciata(central); // a long path must not widen the window
        value->setObjectName(name);
        grid->addWidget(value, row, 1);
    };
    addRow(0, QStringLiteral("Versione DB:"), c.lblVers770, QStringLiteral("lblVers770"));
    addRow(1, QStringLiteral("Percorso EXE"), c.lbPathEXE, QStringLiteral("lbPathEXE"));
    addRow(2, QStringLiteral("Percorso  Archivi"), c.lbPathArch, QStringLiteral("lbPathArch"));
    c.lbPathEXE->setToolTip(QStringLiteral("Percorso di accesso al DATABASE"));
    c.lbPathArch->setToolTip(QStringLiteral("Percorso di accesso al DATABASE"));
    c.cmdUnder = new QPushButton(QStringLiteral("-"), central);
    c.cmdUnder->setObjectName(QStringLiteral("cmdUnder"));
    // Its caption "-" says nothing to a screen reader.
    c.cmdUnder->setAccessibleName(QStringLiteral("Riduci a icona"));
    grid->addWidget(c.cmdUnder, 0, 2);
    grid->setColumnStretch(1, 1);
    // Row 3 is empty and takes the extra height, which keeps the three rows at the top.
    grid->setRowStretch(3, 1);
    setCentralWidget(central);
    resize(640, 240);

    auto action = [this](QMenu *menu, const QString &caption, const QString &name) {
        // With a null menu the action goes straight onto the menu bar. That is how "&Importa",
        // "&Modello 770", "&Telematico " and "&Esci" become top-level items.
        QAction *a = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    c.mnuImpo770 = action(nullptr, QStringLiteral("&Importa"), QStringLiteral("mnuImpo770"));
    c.mnu770Dati = action(nullptr, QStringLiteral("&Modello 770"), QStringLiteral("mnu770Dati"));
    c.mnu770File = action(nullptr, QStringLiteral("&Telematico "), QStringLiteral("mnu770File"));
    QMenu *mnuAnag = menuBar()->addMenu(QStringLiteral("&Anagrafica"));
    mnuAnag->setObjectName(QStringLiteral("mnuAnag"));
    c.mnuForn = action(mnuAnag, QStringLiteral("&Fornitori 770"), QStringLiteral("mnuForn"));
    QMenu *mnuServizi = menuBar()->addMenu(QStringLiteral("Se&rvizi"));
    mnuServizi->setObjectName(QStringLiteral("mnuServizi"));
    c.mnusalvaDB =
        action(mnuServizi, QStringLiteral("&Salvataggi e utilità"), QStringLiteral("mnusalvaDB"));
    c.mnuConfRete =
        action(mnuServizi, QStringLiteral("&Percorso Archivi"), QStringLiteral("mnuConfRete"));
    c.mnuEsci = action(nullptr, QStringLiteral("&Esci"), QStringLiteral("mnuEsci"));

    connect(c.cmdUnder, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(c.mnuImpo770, &QAction::triggered, this, &MainWindow::mnuImpo770_Click);
    connect(c.mnu770Dati, &QAction::triggered, this, [this] {
        showModeless([this] { return registry::mostraScelta770(m_archivio, m_rapporti); });
    });
    connect(c.mnu770File, &QAction::triggered, this,
            [this] { showModeless([this] { return telematic::mostraTelema770(m_archivio); }); });
    connect(c.mnuForn, &QAction::triggered, this,
            [this] { showModeless([this] { return masterdata::mostraFrmforni(m_archivio); }); });
    connect(c.mnusalvaDB, &QAction::triggered, this,
            [this] { showModeless([this] { return services::mostraServizi(m_archivio); }); });
    // The folder chooser is modal and does not go through showModeless, so this window stays
    // loaded while it is open.
    connect(c.mnuConfRete, &QAction::triggered, this,
            [this] { mostraPercgene(m_archivio, m_rapporti); });
    connect(c.mnuEsci, &QAction::triggered, this, &MainWindow::mnuEsci_Click);
}

void MainWindow::load()
{
    c.lblVers770->setText(core::versioneDB() + QStringLiteral(" del ") +
                          core::values::shortDate(core::dataProgramma()));
    c.lbPathEXE->setText(QCoreApplication::applicationDirPath());
    c.lbPathArch->setText(core::percorsoArchivi());
    // A true return from AggiornaDaWeb is treated as a failure of the update and only reported;
    // the load goes on.
    if (services::AggiornaDaWeb(m_archivio))
        platform::msgBox(QStringLiteral("Errore nella procedura di aggiornamento da WEB"),
                         platform::vbExclamation);
    if (platform::programEnding()) // the update was handed to the unpacker
        return;
    // The message is downloaded first, then shown.
    services::scaricaMessaggio(m_archivio);
    services::mostraMessaggio(m_archivio);
}

bool MainWindow::event(QEvent *e)
{
    // Both Show and WindowActivate set the title, so it is set again each time the window comes
    // back to the front.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        masterdata::titoloFinestra(QStringLiteral("Menu generale"), this);
    return QMainWindow::event(e);
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // The title-bar close takes the same road as "&Esci"; the road ends the program itself.
    if (m_leaving) {
        e->accept();
        return;
    }
    // Ignoring the close keeps the window open when the exit path returns without ending the
    // program, for example while the database is being sent.
    e->ignore();
    mnuEsci_Click();
}

template <typename Mostra> void MainWindow::showModeless(Mostra mostra)
{
    core::errors::eseguiMostrando([&] {
        // A nullptr means the screen was not shown. This window then stays open and nothing is
        // connected.
        if (auto *screen = mostra()) {
            using Screen = std::remove_pointer_t<decltype(screen)>;
            // The screen, not this window, carries the connection: this window is gone by the
            // time the user leaves the screen. A screen shown again keeps one connection.
            disconnect(screen, &Screen::chiuso, screen, nullptr);
            // The lambda captures only the two archives. They live in main and outlive every
            // screen, unlike this window.
            connect(screen, &Screen::chiuso, screen,
                    [&archivio = m_archivio, &rapporti = m_rapporti] {
                        tornaAlMenu(archivio, rapporti);
                    });
            // m_leaving makes closeEvent accept this close instead of running the exit path.
            m_leaving = true;
            close();
        }
    });
}

void MainWindow::mnuImpo770_Click()
{
    // The window is hidden while the import runs. It is shown again afterwards even when the
    // import failed, because eseguiMostrando reports the failure rather than passing it on.
    hide();
    core::errors::eseguiMostrando([this] { telematic::mostraImportazione(m_archivio); });
    show();
}

void MainWindow::mnuEsci_Click()
{
    // While the database is being sent, the exit is refused and the program keeps running.
    if (services::invioDBInCorso()) {
        platform::msgBox(QStringLiteral("Impossibile chiudere il programma perché è in corso il "
                                        "salvataggio del database"),
                         platform::vbInformation);
        return;
    }
    const QString domanda =
        QStringLiteral("Vuoi salvare il Dbase ?  \r\n"
                       "Durante il salvataggio sarà controllata l'integrità degli archivi!\r\n"
                       "In caso di ripetute segnalazioni di errore contattare l'assistenza "
                       "tecnica \r\n"
                       "o ripristinare l'ultimo database salvato");
    try {
        // The backup runs only on a Yes answer. The "saved in" message appears only when
        // mostraSerSaveDB returns true.
        if (platform::msgBox(domanda, platform::vbYesNo + platform::vbQuestion) ==
                platform::vbYes &&
            services::mostraSerSaveDB(m_archivio))
            platform::msgBox(QStringLiteral("Hai salvato i tuoi dati in ") +
                                 core::fileProgramma(QStringLiteral("Salvo/TelvaroDB.mdb")),
                             platform::vbExclamation);
        if (platform::programEnding()) // a failed backup said so and ended the program
            return;
        const QDate oggi = QDate::currentDate();
        const QString testoOggi = core::values::shortDate(oggi);
        const QString ultimo = services::dataInvioDB();
        const auto dataUltimo = core::values::dateFromText(ultimo);
        // A blank or unreadable last-sending date gives a notice with 0 days.
        if (ultimo == QLatin1String(" ") || !dataUltimo) {
            services::avvisoInvioDB(m_archivio, 0, testoOggi);
        } else {
            // Suppose the last sending was ten days ago: giorni is 10 and the notice says 10. A
            // date of today or later gives 0 or less, and then no notice is shown.
            const qint64 giorni = dataUltimo->daysTo(oggi);
            if (giorni >= 1)
                services::avvisoInvioDB(m_archivio, static_cast<int>(qMin<qint64>(giorni, 32767)),
                                        testoOggi);
            m_rapporti.chiudi();
        }
    } catch (const std::exception &error) {
        // A failure on the way out must not keep the user in: say it, then end as asked.
        core::errors::mostraErrore(error);
    }
    // This runs whether the steps above succeeded or threw, so "&Esci" always ends the program
    // once it gets past the sending check.
    core::fineProgramma(m_archivio);
}

MainWindow *mostraMenuGenerale(core::Archivio &archivio, printing::ArchivioRapporti &rapporti)
{
    // A window is built only when none exists or the previous one was deleted. Otherwise the
    // existing window is shown as it is.
    if (!instance())
        instance() = new MainWindow(archivio, rapporti);
    instance()->show();
    instance()->raise();
    return instance();
}

void scaricaMenuGenerale()
{
    if (instance()) {
        MainWindow *window = instance();
        // The window is deleted directly rather than closed, so closeEvent and the exit path do
        // not run.
        window->hide();
        delete window;
    }
}

MainWindow *menuGenerale()
{
    return instance();
}

} // namespace app
