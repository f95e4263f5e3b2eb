/*
 * The municipalities form: it builds its widgets, lists what a search of the archive's
 * municipality table finds, loads a clicked row into the edit boxes, stores inserts and changes,
 * and decodes two pieces of a fiscal code. A search runs through mostraRisultato, which keeps the
 * search in m_ricerca and its rows in m_trovati, so that grid row N and m_trovati[N] are the same
 * municipality. A click copies a row into the boxes and its stored record into m_caricato, which a
 * later change is sent with; a successful change updates m_caricato, m_trovati and the row.
 * m_mostrati is a snapshot of the six boxes taken after every load, clearing or store, and
 * closeEvent compares against it. A double click fills m_datiComune and closes the form, and every
 * Show empties it again.
 */
#include "masterdata/comuni.h"

#include "core/columns.h"
#include "core/errors.h"
#include "masterdata/interfaccia.h"
#include "masterdata/maiuscole.h"
#include "masterdata/validatorecasella.h"
#include "masterdata/codicefiscale.h"
#include "masterdata/errorearchivio.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace masterdata {
namespace {

// kRosso marks the unchosen options at load and the decoded text; kRossoChiaro marks the unchosen
// options once an option has been clicked.
const QColor kRosso(255, 0, 0);
const QColor kRossoChiaro(255, 128, 128);

// What the grid shows of a municipality in its columns 1 to 6, as a search lists it.
QStringList celleComune(const declaration::Comune &comune)
{
    // The order is that of grid columns 1 to 6, which Grid1_Click and Grid1_DblClick read back by
    // position: code, name, province, postal code, place code, statistical code. Name, postal code
    // and place code are trimmed; the others are shown as stored.
    return {comune.codcomu,           comune.descomu.trimmed(), comune.codprov,
            comune.codavpo.trimmed(), comune.codcomx.trimmed(), comune.codista};
}

} // namespace

// The archive is held by reference, so it must outlive the form; the designed state is loaded only
// after every control exists.
Comuni::Comuni(core::Archivio &archivio, QWidget *parent)
    : QWidget(parent)
    , m_archivio(archivio)
{
    setObjectName(QStringLiteral("Comuni"));
    setWindowTitle(QStringLiteral("Inserimento Modifica comuni"));
    buildControls();
    Form_Load();
}

void Comuni::buildControls()
{
    // Every box takes a paste, a drop or a composed text by its typing rule, and whole.
    auto box = [this](QLineEdit *&edit, const char *name, int limit, const QString &text = {},
                      Digitazione regola = Digitazione::Libera) {
        // A limit of 0 leaves the box's default maximum length.
        edit = new QLineEdit(text, this);
        edit->setObjectName(QLatin1String(name));
        if (limit > 0)
            edit->setMaxLength(limit);
        applicaDigitazione(edit, regola);
    };
    auto button = [this](QPushButton *&b, const QString &caption, const char *name,
                         const QString &tip) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
    };

    // Seven columns: column 0 holds the running number and columns 1 to 6 hold celleComune's
    // values.
    c.Grid1 = new QTableWidget(this);
    c.Grid1->setObjectName(QStringLiteral("Grid1"));
    c.Grid1->setColumnCount(7);
    c.Grid1->verticalHeader()->hide();
    c.Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    c.Grid1->horizontalHeader()->setStretchLastSection(true); // no empty room on the right

    c.Frame2 = new QGroupBox(QStringLiteral("Tipo ricerca"), this);
    c.Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *ricerca = new QVBoxLayout(c.Frame2);
    const QString opzioni[] = {QString(), QStringLiteral("Iniziali"), QStringLiteral("Provincia"),
                               QStringLiteral("Codice")};
    // Element 0 of opzioni and of inmod is unused, so that indexes 1 to 3 match inmod(int) and the
    // object names "inmod(1)" to "inmod(3)".
    for (int i = 1; i <= 3; ++i) {
        c.inmod[i] = new QRadioButton(opzioni[i], c.Frame2);
        c.inmod[i]->setObjectName(QStringLiteral("inmod(%1)").arg(i));
        ricerca->addWidget(c.inmod[i]);
    }
    box(c.listanom, "listanom", 0, {}, Digitazione::Maiuscole);
    masterdata::coloraSfondo(c.listanom, QColor(255, 192, 192));
    button(c.ric, QStringLiteral("Ricerca"), "ric", QStringLiteral("Elenco dei comuni "));

    box(c.codi, "codi", 0);
    c.codi->setReadOnly(true);
    // The program's code takes nothing: Tab passes it by; a click still selects it to copy.
    c.codi->setFocusPolicy(Qt::ClickFocus);
    masterdata::coloraSfondo(c.codi, QGuiApplication::palette().color(QPalette::Button));
    // The municipality's fields keep the rules of their columns in the catalogue, for every way
    // in: a front page takes what is picked here as it stands.
    auto campo = [this](QLineEdit *&edit, const char *name, const char *colonna,
                        const QString &text = {}) {
        edit = new QLineEdit(text, this);
        edit->setObjectName(QLatin1String(name));
        regolaDelCatalogo(edit, core::columns::Comuni, QLatin1String(colonna));
    };
    campo(c.Comune, "Comune", "descomu");
    campo(c.prv, "prv", "codprov");
    // These starting texts are the same ones pulisciCampiComune writes back.
    campo(c.cap, "cap", "codavpo", QStringLiteral("00000"));
    campo(c.codista, "codista", "codista", QStringLiteral("000000"));
    campo(c.Codcomux, "Codcomux", "codcomx", QStringLiteral("0000"));

    auto *modi = new QWidget(this);
    auto *modiLayout = new QHBoxLayout(modi);
    modiLayout->setContentsMargins(0, 0, 0, 0);
    c.dinom[1] = new QRadioButton(QStringLiteral("Inserimento"), modi);
    c.dinom[1]->setObjectName(QStringLiteral("dinom(1)"));
    c.dinom[2] = new QRadioButton(QStringLiteral("Modifica"), modi);
    c.dinom[2]->setObjectName(QStringLiteral("dinom(2)"));
    modiLayout->addWidget(c.dinom[1]);
    modiLayout->addWidget(c.dinom[2]);
    button(c.modifi, QStringLiteral("Memorizza"), "modifi", QStringLiteral("Memorizza nuovi dati"));
    button(c.SSCommand2, QStringLiteral("Rientro"), "SSCommand2",
           QStringLiteral("Rientra in Tabelle Generali"));

    c.Frame3 = new QGroupBox(QStringLiteral("Decodifica C.F."), this);
    c.Frame3->setObjectName(QStringLiteral("Frame3"));
    // The length limits match the pieces decoded: five characters for 7-11, four for 12-15.
    box(c.anno, "anno", 5, QStringLiteral("XXXXX"), Digitazione::Maiuscole);
    box(c.luogo, "luogo", 4, QStringLiteral("XXXX"), Digitazione::Maiuscole);
    // Both boxes are moved into the decoding frame, because the box helper creates them as
    // children of the form.
    for (QLineEdit *edit : {c.anno, c.luogo}) {
        edit->setParent(c.Frame3);
        masterdata::coloraSfondo(edit, QColor(224, 224, 224));
    }
    button(c.SSCommand1, QStringLiteral("Ricerca"), "SSCommand1",
           QStringLiteral("Decodifica il C.F."));
    c.SSCommand1->setParent(c.Frame3);
    c.lblSfondo = new QLabel(c.Frame3);
    c.lblSfondo->setObjectName(QStringLiteral("lblSfondo"));
    c.lblSfondo->setTextFormat(Qt::PlainText); // names from the archive
    masterdata::coloraTesto(c.lblSfondo, kRosso);
    auto *decodifica = new QFormLayout(c.Frame3);
    decodifica->addRow(new QLabel(QStringLiteral("Codice fiscale :"), c.Frame3));
    decodifica->addRow(QStringLiteral("caratteri 7-11"), c.anno);
    decodifica->addRow(QStringLiteral("caratteri 12-15"), c.luogo);
    decodifica->addRow(c.SSCommand1);
    decodifica->addRow(c.lblSfondo);

    auto *campi = new QFormLayout;
    campi->addRow(QStringLiteral("Codice"), c.codi);
    campi->addRow(QStringLiteral("Comune"), c.Comune);
    campi->addRow(QStringLiteral("Provincia"), c.prv);
    campi->addRow(QStringLiteral("C.A.P."), c.cap);
    campi->addRow(QStringLiteral("Cod . ISTAT"), c.codista);
    campi->addRow(QStringLiteral("Cod . Comune per calcolo C.F."), c.Codcomux);

    auto *cerca = new QHBoxLayout;
    cerca->addWidget(c.listanom, 1);
    cerca->addWidget(c.ric);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(modi);
    pulsanti->addStretch();
    pulsanti->addWidget(c.modifi);
    pulsanti->addWidget(c.SSCommand2);
    auto *destra = new QVBoxLayout;
    destra->addWidget(c.Frame2);
    destra->addLayout(cerca);
    destra->addLayout(campi);
    destra->addLayout(pulsanti);
    destra->addWidget(c.Frame3);
    destra->addStretch();
    auto *principale = new QHBoxLayout(this);
    principale->addWidget(c.Grid1, 1);
    principale->addLayout(destra);
    // The column widths in gri1 are given in twips and divided by 15 to get pixels.
    resize(1000, 600); // a 1024-pixel screen
    // The search controls step aside in "Inserimento" without the others moving into their room.
    for (QWidget *nascosto : std::initializer_list<QWidget *>{c.listanom, c.Frame2, c.ric})
        masterdata::tieniPosto(nascosto);

    // Each option of a group runs the same handler, which reads the checked states itself rather
    // than being told which option was clicked.
    for (int i = 1; i <= 3; ++i)
        masterdata::quandoScelta(c.inmod[i], [this] { inmod_Click(); });
    for (int i = 1; i <= 2; ++i)
        masterdata::quandoScelta(c.dinom[i], [this] { dinom_Click(); });
    connect(c.ric, &QPushButton::clicked, this, &Comuni::ric_Click);
    // The keyboard alone: Enter in the search box searches; on the list, Enter picks its row as
    // a double click does and Space loads it as a click does, and Tab leaves it.
    connect(c.listanom, &QLineEdit::returnPressed, this, &Comuni::ric_Click);
    masterdata::listaDaTastiera(
        c.Grid1, [this](int row) { Grid1_DblClick(row); }, [this](int row) { Grid1_Click(row); });
    connect(c.modifi, &QPushButton::clicked, this, &Comuni::modifi_Click);
    // "Rientro" only asks to close; closeEvent can still refuse.
    connect(c.SSCommand2, &QPushButton::clicked, this, &QWidget::close);
    connect(c.SSCommand1, &QPushButton::clicked, this, &Comuni::decodificaCF);
    connect(c.Grid1, &QTableWidget::cellClicked, this, [this](int row, int) { Grid1_Click(row); });
    connect(c.Grid1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { Grid1_DblClick(row); });
}

void Comuni::Form_Load()
{
    // The column headers and widths are set before the grid is emptied.
    gri1();
    svuotaGrigliaComuni();
    // The designed state: "Provincia" and "Modifica" chosen; "Iniziali", "Codice" and
    // "Inserimento" drawn in red until an option is clicked.
    {
        // The signals of these two buttons are blocked, so setting the designed choices does not
        // run inmod_Click or dinom_Click, which would empty the boxes and recolour the options.
        const QSignalBlocker bloccaRicerca(c.inmod[2]);
        const QSignalBlocker bloccaModo(c.dinom[2]);
        c.inmod[2]->setChecked(true);
        c.dinom[2]->setChecked(true);
    }
    masterdata::coloraTesto(c.inmod[1], kRosso);
    masterdata::coloraTesto(c.inmod[3], kRosso);
    masterdata::coloraTesto(c.dinom[1], kRosso);
}

bool Comuni::event(QEvent *e)
{
    if (e->type() == QEvent::Show)
        m_datiComune.clear(); // every opening starts without a pick
    if (e->type() == QEvent::WindowActivate)
        masterdata::titoloFinestra(QStringLiteral("Ricerca Comuni in archivio"), this);
    return QWidget::event(e);
}

QRadioButton *Comuni::inmod(int index) const
{
    // Any index outside 1 to 3, including 0, gives nullptr.
    return index >= 1 && index <= 3 ? c.inmod[index] : nullptr;
}

QLineEdit *Comuni::listanom() const
{
    return c.listanom;
}

void Comuni::gri1()
{
    // clang-format off
    static const struct { const char *header; int twips; } colonne[] = {
        {"Nr.", 500}, {"Cod.com.", 700}, {"Comune", 3200}, {"Prov.", 400}, {"CAP", 800},
        {"Cod fis.", 700}, {"Istat", 800},
    };
    // clang-format on
    QStringList headers;
    // Worked example: "Nr." at 500 twips gets 33 pixels, and "Comune" at 3200 twips gets 213.
    for (int i = 0; i < 7; ++i) {
        headers << QString::fromUtf8(colonne[i].header);
        c.Grid1->setColumnWidth(i, colonne[i].twips / 15);
    }
    c.Grid1->setHorizontalHeaderLabels(headers);
    masterdata::adattaColonne(c.Grid1);
}

void Comuni::pulisciCampiComune()
{
    c.codi->clear();
    c.Comune->clear();
    c.prv->clear();
    // The numeric boxes go back to their zero texts rather than to empty.
    c.codista->setText(QStringLiteral("000000"));
    c.Codcomux->setText(QStringLiteral("0000"));
    c.cap->setText(QStringLiteral("00000"));
    // Clearing forgets the loaded record, so a change made now finds nothing to compare with and
    // reports Mancante; the new snapshot means that clearing alone does not count as unsaved
    // typing.
    m_caricato.reset();
    m_mostrati = campiMostrati();
}

void Comuni::svuotaGrigliaComuni()
{
    // The kept rows are emptied together with the grid, so row indexes never point into an older
    // result.
    m_trovati.clear();
    masterdata::pulisciGriglia(c.Grid1);
}

void Comuni::ric_Click()
{
    // The text searched is what the user meant: no blanks around it, and the typographic
    // apostrophe read as the one the names are written with.
    QString testo = c.listanom->text().trimmed();
    // Worked example: "L’AQUILA" typed with U+2019 is searched as "L'AQUILA".
    testo.replace(QChar(0x2019), u'\'');
    testo.replace(QChar(0x2018), u'\'');
    // The box is written only when the text changed, so the user sees exactly what was searched.
    if (testo != c.listanom->text())
        c.listanom->setText(testo);
    core::errors::eseguiMostrando(
        [this] {
            // Every state other than options 1 and 2, including no option checked at all, runs the
            // place-code search.
            if (c.inmod[1]->isChecked())
                cercaPerIniziali();
            else if (c.inmod[2]->isChecked())
                cercaPerProvincia();
            else
                cercaPerCodiceCF();
        },
        mostraErroreArchivio);
}

void Comuni::cercaPerIniziali()
{
    pulisciCampiComune();
    svuotaGrigliaComuni();
    // An empty box is filled with "A", so an empty search lists what perIniziali returns for "A".
    if (c.listanom->text().isEmpty())
        c.listanom->setText(QStringLiteral("A"));
    if (!mostraRisultato([this] {
            return declaration::tabellaComuni::perIniziali(m_archivio, c.listanom->text());
        }))
        platform::msgBox(QStringLiteral("Non esistono comuni con questa iniziale"));
}

void Comuni::cercaPerProvincia()
{
    // The length is checked before anything is cleared, so a refused text leaves the previous list
    // and boxes in place. Only the count of characters is checked: "R1" passes.
    if (c.listanom->text().size() != 2) {
        platform::msgBox(QStringLiteral("La sigla della provincia è composta da due lettere"));
        return;
    }
    pulisciCampiComune();
    svuotaGrigliaComuni();
    if (!mostraRisultato([this] {
            return declaration::tabellaComuni::perProvincia(m_archivio, c.listanom->text());
        }))
        platform::msgBox(QStringLiteral("Non esistono comuni con i criteri dati"));
}

void Comuni::cercaPerCodiceCF()
{
    // As for the province, this counts characters only, and the earlier list stays when the check
    // fails.
    if (c.listanom->text().size() != 4) {
        platform::msgBox(QStringLiteral("Il codice per il C.F. è composto da quattro lettere"));
        return;
    }
    pulisciCampiComune();
    svuotaGrigliaComuni();
    if (!mostraRisultato([this] {
            return declaration::tabellaComuni::perCodiceCF(m_archivio, c.listanom->text());
        }))
        platform::msgBox(QStringLiteral("Non esistono comuni con i criteri dati"));
}

bool Comuni::mostraRisultato(const std::function<QList<declaration::Comune>()> &cerca)
{
    const platform::OverrideCursor occupato; // while the search reads the table
    // The search is kept even when it finds nothing, so rileggiElenco can repeat it later.
    m_ricerca = cerca;
    m_trovati = cerca();
    const QList<declaration::Comune> &trovati = m_trovati;
    if (trovati.isEmpty())
        return false; // the grid keeps its one empty row
    // The grid takes exactly the rows found, however many the table holds.
    c.Grid1->setUpdatesEnabled(false);
    c.Grid1->setRowCount(static_cast<int>(trovati.size()));
    int riga = 0;
    for (const declaration::Comune &comune : trovati) {
        // Column 0 numbers the rows from 1: the third municipality found shows "3".
        const QStringList celle = QStringList{QString::number(riga + 1)} + celleComune(comune);
        for (int colonna = 0; colonna < 7; ++colonna)
            c.Grid1->setItem(riga, colonna, new QTableWidgetItem(celle.at(colonna)));
        ++riga;
    }
    masterdata::adattaColonne(c.Grid1);
    c.Grid1->setUpdatesEnabled(true);
    c.Grid1->scrollToTop();
    // This only places the cursor: the boxes stay empty until a row is clicked.
    c.Grid1->setCurrentCell(0, 0);
    return true;
}

void Comuni::inmod_Click()
{
    // Choosing any search option empties the search box, the fields and the grid.
    c.listanom->clear();
    pulisciCampiComune();
    svuotaGrigliaComuni();
    for (int i = 1; i <= 3; ++i)
        masterdata::coloraTesto(
            c.inmod[i], c.inmod[i]->isChecked() ? masterdata::coloreTestoPulsanti() : kRossoChiaro);
    // The box is hidden in "Inserimento", so the focus is moved only when the box is shown.
    if (c.listanom->isVisible())
        c.listanom->setFocus();
}

void Comuni::dinom_Click()
{
    // In insert mode "Inserimento" is drawn light red and "Modifica" in the buttons' colour;
    // outside insert mode the colours are swapped.
    const bool inserimento = inInserimento();
    masterdata::coloraTesto(c.dinom[1],
                            inserimento ? kRossoChiaro : masterdata::coloreTestoPulsanti());
    masterdata::coloraTesto(c.dinom[2],
                            inserimento ? masterdata::coloreTestoPulsanti() : kRossoChiaro);
    // An insert needs no search: the search box, its options and "Ricerca" step aside.
    c.listanom->setVisible(!inserimento);
    c.Frame2->setVisible(!inserimento);
    c.ric->setVisible(!inserimento);
}

void Comuni::modifi_Click()
{
    if (inInserimento())
        inserisciComune();
    else
        modificaComune();
}

void Comuni::rileggiElenco(const QString &codcomu)
{
    // Without a search run since the form was built, there is nothing to read again.
    if (!m_ricerca)
        return;
    svuotaGrigliaComuni();
    if (!mostraRisultato(m_ricerca))
        return;
    // The loop does not stop at the first match, so with a duplicate code the cursor ends on the
    // last matching row; column 1 puts the cursor on the code.
    for (int riga = 0; riga < m_trovati.size(); ++riga)
        if (m_trovati.at(riga).codcomu == codcomu)
            c.Grid1->setCurrentCell(riga, 1);
}

bool Comuni::campiValidi()
{
    // A front page takes what is picked here as it stands: what its boxes could not hold is
    // refused here, with the box named and given the focus.
    auto rifiuta = [](QLineEdit *box, const QString &testo) {
        platform::msgBox(testo, platform::vbExclamation);
        box->setFocus();
        return false;
    };
    // The checks stop at the first box refused, and that box gets the focus.
    for (QLineEdit *box : {c.Comune, c.prv, c.cap, c.codista, c.Codcomux})
        if (const QString perche = rifiutoDelTesto(box); !perche.isEmpty())
            return rifiuta(box, perche);
    // The province must be exactly two capital letters A to Z, so "rm" is refused; the postal code
    // must be exactly five ASCII digits.
    static const QRegularExpression provincia(QStringLiteral("^[A-Z]{2}$"));
    static const QRegularExpression cap(QStringLiteral("^[0-9]{5}$"));
    if (!provincia.match(c.prv->text()).hasMatch())
        return rifiuta(c.prv, QStringLiteral("Provincia non valida: servono due lettere."));
    if (!cap.match(c.cap->text()).hasMatch())
        return rifiuta(c.cap, QStringLiteral("C.A.P. non valido: servono cinque cifre."));
    return true;
}

void Comuni::inserisciComune()
{
    if (!campiValidi())
        return;
    core::errors::eseguiMostrando(
        [this] {
            // The code in the boxes is replaced by the one that inserisci returns.
            declaration::Comune comune = comuneDaiCampi();
            comune.codcomu = declaration::tabellaComuni::inserisci(m_archivio, comune);
            // The stored code, so that a modify right afterwards finds the row as it was stored.
            c.codi->setText(comune.codcomu);
            // The stored record and a new snapshot make the insert count as saved, and give a
            // later change its comparison.
            m_caricato = comune;
            m_mostrati = campiMostrati();
            platform::msgBox(QStringLiteral("Inserito nuovo comune"));
        },
        mostraErroreArchivio);
}

void Comuni::modificaComune()
{
    // Only a click on a row or an insert fills the code box; empty or blank means there is nothing
    // to change.
    if (c.codi->text().trimmed().isEmpty()) {
        platform::msgBox(QStringLiteral("Manca comune da modificare"));
        return;
    }
    if (!campiValidi())
        return;
    core::errors::eseguiMostrando(
        [this] {
            using declaration::tabellaComuni::Modifica;
            const declaration::Comune comune = comuneDaiCampi();
            // Without a loaded record the archive is not read, and the answer is Mancante.
            const Modifica esito =
                m_caricato ? declaration::tabellaComuni::modifica(m_archivio, comune, *m_caricato)
                           : Modifica::Mancante;
            if (esito == Modifica::Mancante) {
                platform::msgBox(QStringLiteral("Non esiste il comune da modificare"),
                                 platform::vbOKOnly, QStringLiteral("Ricerca per codice"));
                return;
            }
            if (esito == Modifica::Cambiata) {
                // The typing stays in the boxes; the list shows what is stored now.
                platform::msgBox(QStringLiteral("Il comune è stato modificato da un'altra "
                                                "postazione dopo che è stato aperto: nessun dato "
                                                "memorizzato. Sceglilo di nuovo nell'elenco per "
                                                "vedere i dati attuali."),
                                 platform::vbExclamation);
                rileggiElenco(comune.codcomu);
                return;
            }
            // Success: the new values become the loaded record and the grid row shows them.
            mostraModifica(comune);
            platform::msgBox(QStringLiteral("Eseguita modifica comuni"));
        },
        mostraErroreArchivio);
}

void Comuni::mostraModifica(const declaration::Comune &comune)
{
    // The row the change was loaded from shows the change: a pick of it then hands back what is
    // stored, not the municipality as it was; a later change compares with it.
    m_caricato = comune;
    m_mostrati = campiMostrati();
    // The grid is touched only when the current row still holds the same code in column 1; the
    // loaded record and the snapshot are updated either way.
    const int riga = c.Grid1->currentRow();
    if (riga < 0 || cella(riga, 1) != comune.codcomu)
        return;
    if (riga < m_trovati.size())
        m_trovati[riga] = comune;
    const QStringList celle = celleComune(comune);
    // Columns 1 to 6 are rewritten; the running number in column 0 stays.
    for (int colonna = 1; colonna < 7; ++colonna)
        if (QTableWidgetItem *item = c.Grid1->item(riga, colonna))
            item->setText(celle.at(colonna - 1));
}

void Comuni::decodificaCF()
{
    core::errors::eseguiMostrando(
        [this] {
            const QString testo =
                masterdata::decodificaCF(m_archivio, c.anno->text(), c.luogo->text());
            c.lblSfondo->clear();
            // The label shows plain text, so the decoder's CRLF line ends become single newlines.
            c.lblSfondo->setText(
                QString(testo).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        },
        mostraErroreArchivio);
}

void Comuni::Grid1_Click(int row)
{
    // The cursor is moved first, even when the row turns out to be empty or the form is in insert
    // mode.
    c.Grid1->setCurrentCell(row, 1);
    if (row < 0 || cella(row, 1).isEmpty())
        return;
    // In insert mode a click only moves the cursor and shows a message; the boxes keep the new
    // municipality.
    if (inInserimento()) {
        platform::msgBox(QStringLiteral("Sei in inserimento"));
        return;
    }
    // A row beyond the kept results gives no loaded record, so a change made from it is reported
    // as Mancante.
    m_caricato = row < m_trovati.size() ? std::optional(m_trovati.at(row)) : std::nullopt;
    // The columns follow celleComune: 4 is the postal code, 5 the place code and 6 the statistical
    // code.
    c.codi->setText(cella(row, 1));
    c.Comune->setText(cella(row, 2));
    c.prv->setText(cella(row, 3));
    c.cap->setText(cella(row, 4));
    c.Codcomux->setText(cella(row, 5));
    c.codista->setText(cella(row, 6));
    // After the load, the boxes count as unchanged.
    m_mostrati = campiMostrati();
}

void Comuni::Grid1_DblClick(int row)
{
    if (row < 0 || cella(row, 1).isEmpty())
        return; // no pick: the form stays open and hands nothing back
    c.Grid1->setCurrentCell(row, 1);
    // The order is the one documented for datiComune(), trimmed as celleComune trims.
    m_datiComune = {cella(row, 1),           cella(row, 2).trimmed(), cella(row, 3),
                    cella(row, 4).trimmed(), cella(row, 5).trimmed(), cella(row, 6)};
    // closeEvent may keep the form open; then no pick is kept.
    if (!close())
        m_datiComune.clear(); // the clerk stays with the typing: no pick is handed back
}

void Comuni::closeEvent(QCloseEvent *event)
{
    // When lasciaLeModifiche returns false, given the unsaved-typing test and modifi_Click as the
    // way to store, the close is ignored and the form stays.
    if (!lasciaLeModifiche([this] { return modificato(); }, [this] { modifi_Click(); })) {
        event->ignore();
        return;
    }
    event->accept();
}

bool Comuni::inInserimento() const
{
    // Insert mode is simply "Inserimento" being checked.
    return c.dinom[1]->isChecked();
}

declaration::Comune Comuni::comuneDaiCampi() const
{
    // Code and name are trimmed; province, postal code and codes are taken as typed, and
    // campiValidi checks the first two.
    return {c.codi->text().trimmed(), c.Comune->text().trimmed(), c.prv->text(), c.cap->text(),
            c.Codcomux->text(),       c.codista->text()};
}

QStringList Comuni::campiMostrati() const
{
    // This order differs from comuneDaiCampi; it only has to match itself, because it is compared
    // with m_mostrati alone.
    return {c.codi->text(), c.Comune->text(),  c.prv->text(),
            c.cap->text(),  c.codista->text(), c.Codcomux->text()};
}

QString Comuni::cella(int row, int column) const
{
    // A missing item reads as empty, so empty rows and cells out of range count as holding no
    // code.
    const QTableWidgetItem *item = c.Grid1->item(row, column);
    return item ? item->text() : QString();
}

} // namespace masterdata
