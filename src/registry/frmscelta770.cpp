#include "registry/frmscelta770.h"

#include "core/archivio.h"
#include "core/columns.h"
#include "core/errors.h"
#include "core/globals.h"
#include "masterdata/interfaccia.h"
#include "masterdata/ordinagriglia.h"
#include "core/values.h"
#include "declaration/storage/archivioregistro.h"
#include "declaration/storage/lookups.h"
#include "declaration/storage/statodichiarazione.h"
#include "pages/common/apripagina.h"
#include "pages/common/editori.h"
#include "pages/common/pageeditor.h"
#include "platform/ui.h"
#include "printing/stampa770.h"
#include "printing/versame.h"
#include "registry/celleelenco770.h"
#include "registry/inputtrattenuto.h"
#include "registry/modelloelenco770.h"
#include "registry/registro.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace registry {
namespace {

QPointer<frmScelta770> &instance()
{
    static QPointer<frmScelta770> form;
    return form;
}

constexpr int ColVers = ModelloElenco770::ColVers;
constexpr int ColCodFisc = ModelloElenco770::ColCodFisc;
constexpr int ColDenomin = ModelloElenco770::ColDenomin;
constexpr int ColNr = ModelloElenco770::ColNr;
constexpr int ColKey770 = ModelloElenco770::ColKey770;
constexpr int ColDescrizione = ModelloElenco770::ColDescrizione;
constexpr int ColDataElab = ModelloElenco770::ColDataElab;
constexpr int ColDataInvio = ModelloElenco770::ColDataInvio;
constexpr int ColBloccato = ModelloElenco770::ColBloccato;
constexpr int NumeroColonne = ModelloElenco770::NumeroColonne;

// Widths of the columns of grid770 in twips; 1 = hidden.
const int larghezze[NumeroColonne] = {400, 1, 500, 2000, 5500, 400, 1, 2500, 1000, 1000, 400};

const QColor bianco(255, 255, 255);
const QColor grigio(192, 192, 192);

constexpr int twipsPerPixel = 15;

QString testo(const char *latin1)
{
    return QString::fromUtf8(latin1);
}

QPushButton *bottone(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// A long name (a firm's, a supply's description) is shown shortened: it never widens the window.
QLabel *etichetta(QWidget *parent, const QString &name)
{
    auto *label = new masterdata::EtichettaAccorciata(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

// The list's header. The view asks the size of its headings many times while the register is
// built (at each column's width, at each layout) and each ask lays out the heading's text; the
// headings are the list's own and never change, so each is measured once for a font, a style
// and a screen.
class Intestazione : public QHeaderView
{
public:
    // As the view's own.
    explicit Intestazione(QWidget *parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

protected:
    QSize sectionSizeFromContents(int section) const override
    {
        struct Misure
        {
            QFont carattere;
            QPointer<QStyle> stile;
            int dpi = 0;
            bool ordinata = false;
            std::array<QSize, NumeroColonne> misure;
        };
        static Misure misure;
        if (section < 0 || section >= NumeroColonne)
            return QHeaderView::sectionSizeFromContents(section);
        ensurePolished();
        if (misure.carattere != font() || misure.stile != style() || misure.dpi != logicalDpiY() ||
            misure.ordinata != isSortIndicatorShown())
            misure = {font(), style(), logicalDpiY(), isSortIndicatorShown(), {}};
        QSize &misura = misure.misure[size_t(section)];
        if (!misura.isValid())
            misura = QHeaderView::sectionSizeFromContents(section);
        return misura;
    }
};

} // namespace

frmScelta770::frmScelta770(core::Archivio &archivio, const printing::ArchivioRapporti &rapporti,
                           QWidget *parent)
    : QWidget(parent)
    , m_archivio(archivio)
    , m_rapporti(rapporti)
{
    setObjectName(QStringLiteral("frmScelta770"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls();
    connectControls();
    load();
    connect(&m_archivio, &core::Archivio::cambiato, this, &frmScelta770::archivioCambiato);
}

frmScelta770::~frmScelta770() = default;

void frmScelta770::buildControls()
{
    auto *layout = new QVBoxLayout(this);

    // Search, counter and the minimise button.
    auto *alto = new QHBoxLayout;
    c.fraRicerca = new QGroupBox(QStringLiteral("Ricerca 770"), this);
    c.fraRicerca->setObjectName(QStringLiteral("fraRicerca"));
    auto *ricerca = new QHBoxLayout(c.fraRicerca);
    c.txtSearch = new QLineEdit(c.fraRicerca);
    c.txtSearch->setObjectName(QStringLiteral("txtSearch"));
    c.txtSearch->setAccessibleName(c.fraRicerca->title());
    c.cmdSearch =
        bottone(c.fraRicerca, QStringLiteral("cmdSearch"), QStringLiteral("Ricerca x stringa"));
    c.cmdTutti = bottone(c.fraRicerca, QStringLiteral("cmdTutti"), QStringLiteral("Tutti"));
    c.chkSoloNonElab =
        new QCheckBox(QStringLiteral("Solo con Telematico NON elaborato"), c.fraRicerca);
    c.chkSoloNonElab->setObjectName(QStringLiteral("chkSoloNonElab"));
    ricerca->addWidget(c.txtSearch, 1);
    ricerca->addWidget(c.cmdSearch);
    ricerca->addWidget(c.cmdTutti);
    ricerca->addWidget(c.chkSoloNonElab);
    alto->addWidget(c.fraRicerca, 1);
    c.lbCont = new QLabel(this);
    c.lbCont->setObjectName(QStringLiteral("lbCont"));
    alto->addWidget(c.lbCont);
    c.cmdUnder = bottone(this, QStringLiteral("cmdUnder"), QStringLiteral("-"));
    c.cmdUnder->setFixedSize(20, 20);
    c.cmdUnder->setAccessibleName(QStringLiteral("Riduci a icona"));
    alto->addWidget(c.cmdUnder, 0, Qt::AlignTop);
    layout->addLayout(alto);

    c.grid770 = new QTableView(this);
    c.grid770->setObjectName(QStringLiteral("grid770"));
    c.grid770->setAccessibleName(QStringLiteral("Dichiarazioni 770"));
    m_elenco = new ModelloElenco770(c.grid770);
    c.grid770->setHorizontalHeader(new Intestazione(c.grid770));
    // The row numbers are a column of the list: the view's own are never measured.
    c.grid770->verticalHeader()->hide();
    c.grid770->setModel(m_elenco);
    c.grid770->setItemDelegate(new CelleElenco770(c.grid770));
    c.grid770->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.grid770->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.grid770->setSelectionMode(QAbstractItemView::SingleSelection);
    c.grid770->setWordWrap(false);
    masterdata::listaDaTastiera(c.grid770); // Tab leaves the list, not its cells
    layout->addWidget(c.grid770, 1);

    // The selected declaration.
    auto *scelta = new QGridLayout;
    auto colonnaScelta = [&](int column, const QString &caption, QLabel *&label,
                             const QString &name) {
        scelta->addWidget(new QLabel(caption, this), 0, column);
        label = etichetta(this, name);
        scelta->addWidget(label, 1, column);
    };
    colonnaScelta(0, QStringLiteral("Denominazione"), c.lb770, QStringLiteral("lb770"));
    colonnaScelta(1, QStringLiteral("Cod. Fiscale / Partita IVA"), c.lbCodFiscPI,
                  QStringLiteral("lbCodFiscPI"));
    colonnaScelta(2, QStringLiteral("Descrizione file telematico"), c.lbDescrTelema,
                  QStringLiteral("lbDescrTelema"));
    colonnaScelta(3, QStringLiteral("Data Elab."), c.lbDataElab, QStringLiteral("lbDataElab"));
    colonnaScelta(4, QStringLiteral("Data Invio"), c.lbDataInvio, QStringLiteral("lbDataInvio"));
    colonnaScelta(5, QStringLiteral("Bloccato"), c.lbBloccato, QStringLiteral("lbBloccato"));
    scelta->setColumnStretch(0, 3);
    scelta->setColumnStretch(2, 2);
    c.k770 = new QLineEdit(this);
    c.k770->setObjectName(QStringLiteral("k770"));
    c.k770->hide();
    layout->addLayout(scelta);

    auto *basso = new QHBoxLayout;

    // The pages of the declaration, one row per prospetto.
    c.fraPagine = new QGroupBox(QStringLiteral("770 Semplificato 2016"), this);
    c.fraPagine->setObjectName(QStringLiteral("fraPagine"));
    auto *pagine = new QGridLayout(c.fraPagine);
    c.SSC_Frontespizio =
        bottone(c.fraPagine, QStringLiteral("SSC_Frontespizio"), QStringLiteral("Frontespizio"));
    pagine->addWidget(c.SSC_Frontespizio, 0, 0);
    struct RigaProspetto
    {
        QPushButton *&pagina;
        const char *nomePagina;
        const char *caption;
        QComboBox *&moduli;
        const char *nomeModuli;
        QPushButton *&inserisci;
        const char *nomeInserisci;
    };
    const RigaProspetto prospetti[] = {
        {c.SSC_ProspettoSTErario, "SSC_ProspettoSTErario", "Prospetto ST Erario",
         c.cbModuli_STErario, "cbModuli_STErario", c.cmdInserisciSTErario, "cmdInserisciSTErario"},
        {c.SSC_ProspettoSTRegioni, "SSC_ProspettoSTRegioni", "Prospetto ST Regioni",
         c.cbModuli_STRegioni, "cbModuli_STRegioni", c.cmdInserisciSTRegioni,
         "cmdInserisciSTRegioni"},
        {c.SSC_ProspettoSV, "SSC_ProspettoSV", "Prospetto SV", c.cbModuli_SV, "cbModuli_SV",
         c.cmdInserisciSV, "cmdInserisciSV"},
        {c.SSC_ProspettoSX, "SSC_ProspettoSX", "Prospetto SX", c.cbModuli_SX, "cbModuli_SX",
         c.cmdInserisciSX, "cmdInserisciSX"},
        {c.SSC_ProspettoSY, "SSC_ProspettoSY", "Prospetto SY", c.cbModuli_SY, "cbModuli_SY",
         c.cmdInserisciSY, "cmdInserisciSY"},
    };
    int riga = 1;
    for (const RigaProspetto &p : prospetti) {
        p.pagina = bottone(c.fraPagine, testo(p.nomePagina), testo(p.caption));
        p.moduli = new QComboBox(c.fraPagine);
        p.moduli->setObjectName(testo(p.nomeModuli));
        // Room for the longest entry, "Nessun Modulo memorizzato!", whole.
        p.moduli->setMinimumContentsLength(26);
        p.inserisci = bottone(c.fraPagine, testo(p.nomeInserisci), QStringLiteral("Ins."));
        p.inserisci->setToolTip(QStringLiteral("Inserimento Nuovo Modulo"));
        QPushButton *&stampa = c.cmdStampa[riga - 1];
        stampa = bottone(c.fraPagine, QStringLiteral("cmdStampa(%1)").arg(riga - 1),
                         QStringLiteral("Sta."));
        stampa->setToolTip(QStringLiteral("Stampa Modulo selezionato"));
        // The page button's caption names its row: a screen reader says it for each control
        // of the row, which otherwise would all be the frame's "770 Semplificato 2016".
        const QString prospetto = testo(p.caption);
        p.moduli->setAccessibleName(QStringLiteral("Moduli del ") + prospetto);
        p.inserisci->setAccessibleName(QStringLiteral("Ins. ") + prospetto);
        stampa->setAccessibleName(QStringLiteral("Sta. ") + prospetto);
        pagine->addWidget(p.pagina, riga, 0);
        pagine->addWidget(p.moduli, riga, 1);
        pagine->addWidget(p.inserisci, riga, 2);
        pagine->addWidget(stampa, riga, 3);
        ++riga;
    }
    basso->addWidget(c.fraPagine);

    // Commands on the whole declaration, prints and the way back.
    auto *comandi = new QVBoxLayout;
    c.SSC_InserisciNuovo770 =
        bottone(this, QStringLiteral("SSC_InserisciNuovo770"), QStringLiteral("Nuovo 770"));
    c.SSC_Cancella770 =
        bottone(this, QStringLiteral("SSC_Cancella770"), QStringLiteral("Cancella 770"));
    c.SSC_Duplica770 =
        bottone(this, QStringLiteral("SSC_Duplica770"), QStringLiteral("Duplica 770"));
    c.SSC_Stampa770 = bottone(this, QStringLiteral("SSC_Stampa770"), QStringLiteral("Stampa 770"));
    for (QPushButton *button :
         {c.SSC_InserisciNuovo770, c.SSC_Cancella770, c.SSC_Duplica770, c.SSC_Stampa770})
        comandi->addWidget(button);
    c.fraStampe = new QGroupBox(QStringLiteral("Stampe"), this);
    c.fraStampe->setObjectName(QStringLiteral("fraStampe"));
    auto *stampe = new QVBoxLayout(c.fraStampe);
    c.cbStampa = new QComboBox(c.fraStampe);
    c.cbStampa->setObjectName(QStringLiteral("cbStampa"));
    c.SSC_Stampa =
        bottone(c.fraStampe, QStringLiteral("SSC_Stampa"), QStringLiteral("Avvia stampa"));
    stampe->addWidget(c.cbStampa);
    stampe->addWidget(c.SSC_Stampa);
    comandi->addWidget(c.fraStampe);
    comandi->addStretch(1);
    c.fraAttendi = new QFrame(this);
    c.fraAttendi->setObjectName(QStringLiteral("fraAttendi"));
    c.fraAttendi->setFrameShape(QFrame::Box);
    auto *attendi = new QVBoxLayout(c.fraAttendi);
    c.lbAttendi = new QLabel(QStringLiteral("Attendere prego..."), c.fraAttendi);
    c.lbAttendi->setObjectName(QStringLiteral("lbAttendi"));
    attendi->addWidget(c.lbAttendi);
    // Its room is kept while it is hidden: nothing moves under the user's pointer as it comes
    // and goes.
    masterdata::tieniPosto(c.fraAttendi);
    c.fraAttendi->hide();
    comandi->addWidget(c.fraAttendi);
    c.SSC_Exit = bottone(this, QStringLiteral("SSC_Exit"), QStringLiteral("Rientra"));
    comandi->addWidget(c.SSC_Exit);
    basso->addLayout(comandi);
    basso->addStretch(1);
    layout->addLayout(basso);

    resize(1010, 700); // a 1024-pixel screen
}

void frmScelta770::connectControls()
{
    connect(c.cmdSearch, &QPushButton::clicked, this, [this] {
        if (!m_scartaRicerche)
            comando([this] { ricerca770(c.txtSearch->text().trimmed()); });
    });
    connect(c.cmdTutti, &QPushButton::clicked, this, [this] {
        if (!m_scartaRicerche)
            comando([this] { ricerca770(QString()); });
    });
    // Enter in the search box searches, as the button does.
    connect(c.txtSearch, &QLineEdit::returnPressed, c.cmdSearch, &QPushButton::click);
    connect(c.cmdUnder, &QPushButton::clicked, this, &QWidget::showMinimized);
    // The highlighted row is the selection, however the user reached it: a click, the arrow
    // keys, Page Up/Down, Home/End, letters typed on the list. A fill moves the highlight
    // itself and selects nothing.
    connect(c.grid770->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_riempimento || !current.isValid())
                    return;
                m_sceltaDellaPressione = current.row();
                comando([this, row = current.row()] { grid770_Click(row); });
            });
    // A click on the row that is already highlighted selects it again (its name read anew);
    // a click that moved the highlight was served by its press.
    c.grid770->viewport()->installEventFilter(this);
    c.grid770->installEventFilter(this);
    connect(c.grid770, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (std::exchange(m_sceltaDellaPressione, -1) == index.row())
            return;
        comando([this, row = index.row()] { grid770_Click(row); });
    });
    connect(c.SSC_Exit, &QPushButton::clicked, this,
            [this] { comando([this] { SSC_Exit_Click(); }); });

    // Prints: one prospetto, the whole declaration, the payments list.
    auto chiave = [this] { return core::values::cLng(core::values::Val(c.k770->text())); };
    for (int indice = 0; indice < 5; ++indice) {
        connect(c.cmdStampa[indice], &QPushButton::clicked, this, [this, chiave, indice] {
            comando([&] { printing::stampaProspetto(m_archivio, m_rapporti, chiave(), indice); });
        });
    }
    connect(c.SSC_Stampa770, &QPushButton::clicked, this, [this, chiave] {
        comando([&] { printing::stampa770(m_archivio, m_rapporti, chiave()); });
    });
    connect(c.SSC_Stampa, &QPushButton::clicked, this, [this, chiave] {
        comando([&] {
            if (c.cbStampa->currentIndex() == 0)
                printing::StaVersame(m_archivio, m_rapporti, chiave(), printing::PerCodice);
            else if (c.cbStampa->currentIndex() == 1)
                printing::StaVersame(m_archivio, m_rapporti, chiave(), printing::PerMese);
        });
    });

    const std::pair<QPushButton *, int> pagine[] = {
        {c.SSC_Frontespizio, core::columns::Frontespizio},
        {c.SSC_ProspettoSTErario, core::columns::ProspettoSTErario},
        {c.SSC_ProspettoSTRegioni, core::columns::ProspettoSTRegioni},
        {c.SSC_ProspettoSV, core::columns::ProspettoSV},
        {c.SSC_ProspettoSX, core::columns::ProspettoSX},
        {c.SSC_ProspettoSY, core::columns::ProspettoSY},
    };
    for (const auto &[button, prospetto] : pagine) {
        connect(button, &QPushButton::clicked, this,
                [this, prospetto = prospetto, nome = button->text()] {
                    comando([&] { apriProspetto(prospetto, nome); });
                });
    }

    connectCommands();
}

template <typename Command> void frmScelta770::comando(Command command)
{
    // Input that arrives while the list fills waits until it is complete; this also stops what
    // slips through a turn given to the interface elsewhere.
    if (m_riempimento)
        return;
    {
        ++m_comandi;
        const auto finito = qScopeGuard([this] { --m_comandi; });
        core::errors::eseguiMostrando(command);
    }
    // What the command committed shows now, in the list it leaves.
    aggiornaElenco();
}

void frmScelta770::eseguiComando(const std::function<void()> &command)
{
    comando(command);
}

void frmScelta770::load()
{
    impostaGriglia();
    ricerca770(QString());
    c.cbStampa->clear();
    c.cbStampa->addItem(QStringLiteral("Stampa per codice"));
    c.cbStampa->addItem(QStringLiteral("Stampa per mese"));
    c.cbStampa->setCurrentIndex(0);
}

bool frmScelta770::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        masterdata::titoloFinestra(QStringLiteral("Seleziona 770"), this);
    // What was committed while the register was hidden shows once it is back.
    if (e->type() == QEvent::Show && m_elencoCambiato)
        QTimer::singleShot(0, this, &frmScelta770::aggiornaElenco);
    return QWidget::event(e);
}

bool frmScelta770::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == c.grid770->viewport() && e->type() == QEvent::MouseButtonPress)
        m_sceltaDellaPressione = -1; // whatever this press selects, it has not yet
    if (watched == c.grid770 && e->type() == QEvent::KeyPress) {
        // The list is one of rows: Home and End go to its first and last row, not to the ends
        // of the row.
        auto *key = static_cast<QKeyEvent *>(e);
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) &&
            !(key->modifiers() & Qt::ControlModifier)) {
            QKeyEvent riga(QEvent::KeyPress, key->key(), key->modifiers() | Qt::ControlModifier);
            QCoreApplication::sendEvent(c.grid770, &riga);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmScelta770::closeEvent(QCloseEvent *e)
{
    // Closing the window is the same road as "Rientra": the user is never left without a window.
    // Like every other input, it waits for the list: unloading mid-fill would pull the form away
    // from under the fill.
    if (m_riempimento) {
        e->ignore();
        return;
    }
    e->accept();
    emit chiuso();
}

void frmScelta770::SSC_Exit_Click()
{
    close();
}

void frmScelta770::apriProspetto(int prospetto, const QString &nome)
{
    if (!selezionata())
        return;
    QComboBox *lista = listaModuli(prospetto);
    if (lista && lista->currentData().toInt() == 0) {
        platform::msgBox(nome + QStringLiteral(": nessun modulo memorizzato. Per inserirne uno "
                                               "usare \"Ins.\"."),
                         platform::vbInformation);
        return;
    }
    attendi([&] {
        if (prospetto == core::columns::Frontespizio)
            declaration::checks::aggiornaCaselleProspetti(m_archivio, chiaveSelezionata());
        apriEditore(prospetto, pages::titoloPagina(prospetto), lista);
    });
}

QComboBox *frmScelta770::listaModuli(int prospetto) const
{
    switch (prospetto) {
    case core::columns::ProspettoSTErario:
        return c.cbModuli_STErario;
    case core::columns::ProspettoSTRegioni:
        return c.cbModuli_STRegioni;
    case core::columns::ProspettoSV:
        return c.cbModuli_SV;
    case core::columns::ProspettoSX:
        return c.cbModuli_SX;
    case core::columns::ProspettoSY:
        return c.cbModuli_SY;
    default:
        return nullptr;
    }
}

void frmScelta770::impostaGriglia()
{
    QTableView *grid = c.grid770;
    for (int col = 0; col < NumeroColonne; ++col) {
        if (larghezze[col] <= 1)
            grid->setColumnHidden(col, true);
        else
            grid->setColumnWidth(col, larghezze[col] / twipsPerPixel);
    }
    // Headings and the widest values whole: a person's fiscal code (nine letters and seven
    // digits) of the widest of each, a date, a count. The name takes the room that is left.
    const QFontMetrics metriche = grid->fontMetrics();
    auto piuLargo = [&metriche](const QString &caratteri) {
        QChar largo = caratteri.front();
        int larghezza = metriche.horizontalAdvance(largo);
        for (QChar carattere : caratteri)
            if (const int questa = metriche.horizontalAdvance(carattere); questa > larghezza) {
                largo = carattere;
                larghezza = questa;
            }
        return QString(largo);
    };
    QStringList esempi(NumeroColonne);
    esempi[ColNr] = QStringLiteral("00000");
    esempi[ColVers] = QStringLiteral("000");
    esempi[ColCodFisc] = piuLargo(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")).repeated(9) +
                         piuLargo(QStringLiteral("0123456789")).repeated(7);
    esempi[ColDataElab] = esempi[ColDataInvio] = QStringLiteral("00/00/0000");
    masterdata::adattaColonne(grid, esempi, false);
    grid->horizontalHeader()->setSectionResizeMode(ColDenomin, QHeaderView::Stretch);
}

void frmScelta770::pulisciScelta()
{
    // As an emptied grid: a turn for the interface, then the blank row alone, which the view
    // sees with the rows that follow it, and the counter with it (conteggio). The register
    // that is still being built takes no turn: it would only lay out its list, empty and not
    // on screen, which the fill lays out again; the interface has its turn when the list is
    // complete.
    if (isVisible())
        platform::processEvents();
    m_elenco->svuota();
    for (QComboBox *combo :
         {c.cbModuli_STErario, c.cbModuli_STRegioni, c.cbModuli_SV, c.cbModuli_SX, c.cbModuli_SY})
        combo->clear();
    m_chiaveModuli = 0;
    for (QLabel *label :
         {c.lb770, c.lbCodFiscPI, c.lbDescrTelema, c.lbDataElab, c.lbDataInvio, c.lbBloccato})
        label->setText(QString());
}

void frmScelta770::ricerca770(const QString &ricerca)
{
    if (m_riempimento)
        return;
    m_riempimento = true;
    m_ricerca = ricerca;
    m_elencoCambiato = false; // read from here on
    QTableView *grid = c.grid770;
    std::exception_ptr errore;
    QStringList scartate;  // rows that cannot be listed, named once after the list
    InputTrattenuto input; // the user's input waits for the complete list
    auto finita = [&] {
        m_elenco->mostra(); // never the list before, whatever failed
        conteggio();
        grid->viewport()->setUpdatesEnabled(true);
        m_riempimento = false;
    };
    try {
        pulisciScelta();
        // The selection goes with the list, so that no command acts on a declaration that is no
        // longer shown (or no longer exists).
        c.k770->clear();
        m_bloccato = false;

        // The interface's turns count from here: the read and the sort of a long list take
        // their time too.
        QElapsedTimer turno;
        turno.start();
        // One read transaction for the whole fill: the rows and every row's status.
        declaration::StatiTelematici stati(m_archivio);
        declaration::Dichiarazioni righe;
        try {
            declaration::dichiarazioniPerRicerca(m_archivio, ricerca, righe, scartate);
        } catch (const std::exception &) {
            errore = std::current_exception(); // the rows read before the failure are listed
        }
        try {
            riempiGriglia(std::move(righe), stati, turno);
        } catch (const std::exception &) {
            errore = std::current_exception(); // the rows filled so far stay
        }
    } catch (const std::exception &) {
        errore = std::current_exception();
    } catch (...) {
        finita();
        throw; // the end of the program
    }
    finita();
    // The user's input held back during the fill is handled now; but a click on "Tutti" or
    // "Ricerca" made while the list filled asked for the list that is now shown, not for another.
    input.rilascia([this](QObject *destinatario) {
        return destinatario == c.cmdTutti || destinatario == c.cmdSearch;
    });
    const bool scartavo = m_scartaRicerche;
    m_scartaRicerche = true;
    QCoreApplication::processEvents();
    m_scartaRicerche = scartavo;
    if (!scartate.isEmpty())
        platform::msgBox(QStringLiteral("Dichiarazioni non elencate, perché un loro dato non è "
                                        "leggibile:\n") +
                             scartate.join('\n'),
                         platform::vbExclamation);
    if (errore) {
        try {
            std::rethrow_exception(errore);
        } catch (const std::exception &error) {
            // The user learns that the list is not complete.
            core::errors::mostraErrore(error);
        }
    }
}

void frmScelta770::riempiGriglia(declaration::Dichiarazioni &&elenco,
                                 declaration::StatiTelematici &stati, QElapsedTimer &turno)
{
    // In order of name from the start, as the list sorts its name column: the rows are numbered
    // as they are listed, and no cell has to move afterwards. Equal names keep the key order.
    const std::vector<declaration::Dichiarazione> &righe = elenco.righe;
    const std::vector<quint32> ordine = masterdata::ordineTesti(
        qsizetype(righe.size()), [&](qsizetype i) { return elenco.utf8(righe[size_t(i)].nome); });
    // Each row's supply (StatiTelematici::fornitura), looked up in the order the rows were
    // read, the keys' own.
    std::vector<qint32> forniture;
    forniture.reserve(righe.size());
    for (const declaration::Dichiarazione &riga : righe)
        forniture.push_back(stati.fornitura(riga.key));

    QTableView *grid = c.grid770;
    grid->viewport()->setUpdatesEnabled(false);
    // The list and its counter grow in sight, and the interface gets its turn, every 50 ms:
    // drawing after every row made a long list many times slower to fill. The first turn waits
    // for a screenful of rows, so that it shows more than a row or two.
    constexpr int primaSchermata = 100;
    const int righeViste = m_elenco->rowCount(); // by the view, before the fill
    bool turni = false;
    auto daiTurno = [&] {
        // The first row stands where the blank row stood, current as it was.
        if (m_elenco->mostra())
            grid->setCurrentIndex(m_elenco->index(0, 0));
        conteggio();
        grid->viewport()->setUpdatesEnabled(true);
        c.lbCont->repaint();
        grid->viewport()->repaint();
        // A turn for the interface, but the user's input waits for the complete list.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        grid->viewport()->setUpdatesEnabled(false);
        turno.restart();
        turni = true;
    };
    auto finisci = [&] {
        m_elenco->mostra();
        grid->setCurrentIndex(QModelIndex());
        grid->clearSelection();
        // At the first cell, where the emptied grid stood.
        grid->scrollTo(m_elenco->index(0, 0));
        // Rows that came or went are laid out now, not by the view's timer after the list is
        // first drawn, which drew it all a second time; as many rows as before keep theirs.
        if (turni || m_elenco->rowCount() != righeViste)
            grid->doItemsLayout();
    };
    // The rows' texts go to the list as they are.
    m_elenco->prepara(std::move(elenco.testi), stati.forniture(), int(ordine.size()));
    const bool soloNonElaborate = c.chkSoloNonElab->isChecked();
    // Many declarations share a supply: whether it was sent is asked once.
    std::vector<char> inviate;
    for (const QStringList &fornitura : stati.forniture())
        inviate.push_back(core::values::isDate(fornitura.value(3)));
    qsizetype lette = 0;
    try {
        for (const quint32 indice : ordine) {
            // The clock is asked every 64 rows: asking it is a call to the system.
            if ((++lette & 63) == 0 && turno.elapsed() >= 50 && m_elenco->righe() >= primaSchermata)
                daiTurno();
            const qint32 fornitura = forniture[indice];
            if (soloNonElaborate && fornitura >= 0)
                continue;
            m_elenco->aggiungi(
                {righe[indice], fornitura, fornitura >= 0 && inviate[size_t(fornitura)] != 0});
        }
    } catch (...) {
        finisci();
        throw;
    }
    finisci();
}

void frmScelta770::conteggio()
{
    const int righe = m_elenco->righe();
    c.lbCont->setText(righe > 0 ? QStringLiteral("Trovate ") + QString::number(righe) +
                                      QStringLiteral(" dichiarazioni")
                                : QStringLiteral("Nessuna dichiarazione 770 da visualizzare"));
}

void frmScelta770::grid770_Click(int row)
{
    auto cellText = [this, row](int col) { return m_elenco->testo(row, col); };
    const qint32 key = core::values::cLng(core::values::Val(cellText(ColKey770)));
    c.k770->setText(QString::number(key));
    c.lb770->setText(declaration::denominazione770(m_archivio, key, false));
    c.lbCodFiscPI->setText(declaration::codFisc770(m_archivio, key));
    c.lbDescrTelema->setText(cellText(ColDescrizione));
    c.lbDataElab->setText(cellText(ColDataElab));
    c.lbDataInvio->setText(cellText(ColDataInvio));
    c.lbBloccato->setText(cellText(ColBloccato));
    m_bloccato = cellText(ColBloccato) == QLatin1String("*");
    riempiCombo(key);
}

bool frmScelta770::modificabile() const
{
    return !m_bloccato;
}

void frmScelta770::riempiCombo(qint32 key)
{
    // All five are read before any is shown, and the reads stop at the first that fails: a busy
    // archive is told once, not once per list after a wait each.
    constexpr int prospetti = core::columns::ProspettoSY + 1;
    std::array<QList<int>, prospetti> moduli;
    try {
        for (int p = 0; p < prospetti; ++p)
            moduli[p] = leggiModuli(core::columns::declarationTable(p), key);
    } catch (const std::exception &error) {
        if (key != m_chiaveModuli)
            for (int p = 0; p < prospetti; ++p)
                listaModuli(p)->clear();
        mostraErroreModuli(error);
        return;
    }
    for (int p = 0; p < prospetti; ++p)
        mostraModuli(listaModuli(p), moduli[p]);
    m_chiaveModuli = key;
}

QList<int> frmScelta770::leggiModuli(const QString &tabella, qint32 key) const
{
    return declaration::moduliDichiarazione(m_archivio, tabella, key);
}

void frmScelta770::mostraModuli(QComboBox *combo, const QList<int> &moduli)
{
    combo->clear();
    const auto n = moduli.size();
    if (n > 0) {
        masterdata::coloraSfondo(combo, bianco);
        for (qsizetype i = 0; i < n; ++i)
            combo->addItem(QStringLiteral("Modulo nr. %1 di %2").arg(i + 1).arg(n), moduli.at(i));
    } else {
        masterdata::coloraSfondo(combo, grigio);
        combo->addItem(QStringLiteral("Nessun Modulo memorizzato!"), 0);
    }
    combo->setCurrentIndex(0);
}

void frmScelta770::mostraErroreModuli(const std::exception &error)
{
    platform::msgBox(QStringLiteral("Error ") +
                         core::errors::numeroEDescrizione(error, QStringLiteral(" (")) +
                         QStringLiteral(") in myComboFill()"),
                     platform::vbOKOnly);
}

frmScelta770 *scelta770()
{
    return instance();
}

void frmScelta770::archivioCambiato(const QStringList &tabelle)
{
    // The module lists are few rows of one declaration: read again at once, as a page editor
    // opened from here saves or deletes a module.
    const QStringList moduli =
        core::columns::declarationTables().first(core::columns::ProspettoSY + 1);
    const qint32 key = chiaveSelezionata();
    if (key != 0 && !m_riempimento && masterdata::riguarda(tabelle, moduli))
        riempiCombo(key);
    // The list may be long: read again once the command that committed is over.
    if (masterdata::riguarda(tabelle, {core::columns::Testa, core::columns::TelematicoTestata,
                                       core::columns::TelematicoDettaglio})) {
        m_elencoCambiato = true;
        QTimer::singleShot(0, this, &frmScelta770::aggiornaElenco);
    }
}

void frmScelta770::aggiornaElenco()
{
    if (!m_elencoCambiato || m_riempimento || m_comandi > 0 || !isVisible())
        return;
    const qint32 scelta = chiaveSelezionata();
    QScrollBar *barra = c.grid770->verticalScrollBar();
    const int scorrimento = barra->value();
    ricerca770(m_ricerca);
    // The declaration selected stays so while it is listed: its row selected as a click selects
    // it, its name, status and modules read again.
    const int riga = scelta != 0 ? m_elenco->rigaDi(scelta) : -1;
    if (riga >= 0)
        c.grid770->setCurrentIndex(m_elenco->index(riga, ColDenomin));
    barra->setValue(scorrimento);
}

frmScelta770 *mostraScelta770(core::Archivio &archivio, const printing::ArchivioRapporti &rapporti)
{
    if (!instance())
        instance() = new frmScelta770(archivio, rapporti);
    instance()->show();
    instance()->raise();
    instance()->activateWindow();
    return instance();
}

} // namespace registry
