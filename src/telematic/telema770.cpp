/*
 * The telematic 770 screen. One instance is kept by istanza() and deleted when it closes. The
 * filter combo chooses which firms the list shows; cb770TelematiciFiltro_Click reshapes the inputs
 * for that filter and reloads the list through leggiDitte into ModelloDitte. Clicks on Sel. tick
 * firms. "Elabora" packs the ticked rows and the inputs into a SceltaFornitura for m_elaborazione,
 * and a double-click on the description marks a supply as sent or deletes it. Archive changes only
 * set flags; the reload waits until no Occupato is held.
 */
#include "telematic/telema770.h"

#include "core/archivio.h"
#include "core/columns.h"
#include "core/errors.h"
#include "core/globals.h"
#include "masterdata/caselladata.h"
#include "masterdata/interfaccia.h"
#include "masterdata/maiuscole.h"
#include "core/values.h"
#include "declaration/storage/archiviotelematico.h"
#include "declaration/supply/elencoditte.h"
#include "declaration/checks/regolecaselle.h"
#include "platform/ui.h"
#include "telematic/modelloditte.h"
#include "telematic/telematico.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace telematic {
namespace {

// The QPointer turns null once WA_DeleteOnClose deletes the screen, so mostraTelema770 then builds
// a new one.
QPointer<Telema770> &istanza()
{
    static QPointer<Telema770> form;
    return form;
}

// clang-format off
const struct { const char *intestazione; int twips; } colonne[declaration::supply::NumeroColonneDitte] = {
    {"Nr.", 300}, {"Sel.", 400}, {"Fisc.Ditta", 1800}, {"Vers.", 500}, {"Rag. Sociale", 4000},
    {"ST Er", 700}, {"ST Re", 700}, {"SV Co", 700}, {"SX Cm", 700}, {"Cod.Test.", 700},
    {"Data Elaborazione", 1000}, {"I-A-S", 500}, {"Data Invio", 1000}, {"Des. Testata", 1400},
    {"Id. Invio", 2000}, {"Prog. Invio", 1}, {"Id. sos/var", 1400}, {"Prog. sos/var", 1000},
    {"Cellulare", 1200}, {"email", 5000}, {"Cod.770", 1},
};
// clang-format on

const QString SelezionaTutto = QStringLiteral("Seleziona Tutto");
// It differs from SelezionaTutto only in case. seldesel_Click compares without case, so both
// labels start a select-all.
const QString SelezionaTuttoFiltro = QStringLiteral("Seleziona tutto");
const QString DeselezionaTutto = QStringLiteral("Deseleziona Tutto");

// A column one twip wide is hidden: it carries data for the program, not for the eye. A shown
// column is at least as wide as its heading.
void larghezza(QTableView *griglia, int colonna, int twips)
{
    // Twips are turned into pixels at 15 per pixel. For example, "Fisc.Ditta" at 1800 twips gets
    // 120 pixels, unless its heading plus 16 pixels is wider.
    griglia->setColumnHidden(colonna, twips <= 1);
    if (twips <= 1)
        return;
    const int intestazione = griglia->horizontalHeader()->fontMetrics().horizontalAdvance(
                                 QString::fromUtf8(colonne[colonna].intestazione)) +
                             16;
    griglia->setColumnWidth(colonna, std::max(twips / 15, intestazione));
}

} // namespace

Telema770::Telema770(core::Archivio &archivio, QWidget *parent)
    : QWidget(parent)
    , m_archivio(archivio)
    , m_elaborazione(archivio)
{
    setObjectName(QStringLiteral("Telema770"));
    // Closing deletes the screen, which also frees the list model and the processing object.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("770Telematico"));
    buildControls();
    Form_Load();
    // Archive commits only set flags here; the list is read again later, in rileggiCambiati.
    connect(&m_archivio, &core::Archivio::cambiato, this, &Telema770::archivioCambiato);
    // The list of a large archive is freed with the screen: the memory goes back to the system
    // at the next turn of the interface, when every widget of the screen is gone.
    connect(this, &QObject::destroyed,
            [] { QTimer::singleShot(0, [] { platform::restituisciMemoria(); }); });
}

void Telema770::buildControls()
{
    auto nomina = [](QWidget *w, const char *nome) {
        w->setObjectName(QLatin1String(nome));
        return w;
    };
    // A limit of 0 keeps QLineEdit's own maximum length.
    auto testo = [this, &nomina](QLineEdit *&edit, const char *nome, int limite,
                                 const QString &iniziale = QString()) {
        edit = new QLineEdit(iniziale, this);
        nomina(edit, nome);
        if (limite > 0)
            edit->setMaxLength(limite);
        masterdata::applicaDigitazione(edit); // a paste too long for the box is refused, not cut
    };
    auto dataEdit = [this, &nomina](masterdata::CasellaData *&edit, const char *nome,
                                    const declaration::regole::Regola &regola) {
        edit = new masterdata::CasellaData(regola, this);
        nomina(edit, nome);
    };

    c.cb770TelematiciFiltro = new QComboBox(this);
    nomina(c.cb770TelematiciFiltro, "cb770TelematiciFiltro");
    c.nure = new QLabel(this);
    nomina(c.nure, "nure");
    c.seldesel = new QPushButton(SelezionaTuttoFiltro, this);
    nomina(c.seldesel, "seldesel");
    c.chkCellulareTelematico =
        new QCheckBox(QStringLiteral("Fai vedere email e cellulare delle ditte"), this);
    nomina(c.chkCellulareTelematico, "chkCellulareTelematico");
    c.chkCancellaInviato = new QCheckBox(
        QStringLiteral("Eliminare informazione invio in griglia (Doppio clic su Des.Testata)"),
        this);
    nomina(c.chkCancellaInviato, "chkCancellaInviato");
    masterdata::tieniPosto(c.chkCancellaInviato);

    c.gridDitte = new QTableView(this);
    nomina(c.gridDitte, "gridDitte");
    // The model is a child of the grid, so it is freed with the grid.
    m_ditte = new ModelloDitte(c.gridDitte);
    c.gridDitte->setModel(m_ditte);
    c.gridDitte->verticalHeader()->hide();
    c.gridDitte->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.gridDitte->setSelectionMode(QAbstractItemView::SingleSelection);
    c.gridDitte->setWordWrap(false);
    masterdata::listaDaTastiera(c.gridDitte); // Tab leaves the list, not its cells

    // Inputs of the processing.
    c.Fradescri = new QGroupBox(QStringLiteral("Descrizione telematico"), this);
    nomina(c.Fradescri, "Fradescri");
    masterdata::tieniPosto(c.Fradescri);
    c.cbTipoFor = new QComboBox(c.Fradescri);
    nomina(c.cbTipoFor, "cbTipoFor");
    c.cbTipoFor->addItems({QStringLiteral("01 Soggetti che inviano le proprie dich.  "),
                           QStringLiteral("06 Amministrazione dello Stato"),
                           QStringLiteral("10 C.A.F e altri intermediari")});
    // No supplier type is chosen until caricaCombo770 sets one, and it does not if there are no
    // suppliers.
    c.cbTipoFor->setCurrentIndex(-1);
    c.labfo = new QLabel(QStringLiteral("Elenco fornitori"), c.Fradescri);
    nomina(c.labfo, "labfo");
    c.cbFornitori = new QComboBox(c.Fradescri);
    nomina(c.cbFornitori, "cbFornitori");
    // The intermediary is told by name as well as code: the entry is shown whole.
    c.cbFornitori->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.cbFornitori->setMinimumContentsLength(34);
    c.lblAzienda1 = new QLabel(QStringLiteral("Compilatore telematico"), c.Fradescri);
    nomina(c.lblAzienda1, "lblAzienda(1)");
    c.cbCompilatore = new QComboBox(c.Fradescri);
    nomina(c.cbCompilatore, "cbCompilatore");
    testo(c.txtDescrTelematico, "txtDescrTelematico", 30);
    // The commitment date is stored on the front page and filed: the front page's rule.
    dataEdit(c.dtpInserimento, "dtpInserimento",
             declaration::regole::regolaFrontespizio(QStringLiteral("dataimpegno")));
    auto *descrizione = new QFormLayout(c.Fradescri);
    auto *etichettaTipo = new QLabel(QStringLiteral("Tipo fornitore"), c.Fradescri);
    nomina(etichettaTipo, "lblAzienda(0)");
    descrizione->addRow(etichettaTipo, c.cbTipoFor);
    descrizione->addRow(c.labfo, c.cbFornitori);
    descrizione->addRow(c.lblAzienda1, c.cbCompilatore);
    auto *etichettaDescrizione =
        new QLabel(QStringLiteral("Descrizione invio (max30 car.)"), c.Fradescri);
    nomina(etichettaDescrizione, "lblAzienda(2)");
    descrizione->addRow(etichettaDescrizione, c.txtDescrTelematico);
    auto *etichettaImpegno = new QLabel(QStringLiteral("Data impegno"), c.Fradescri);
    nomina(etichettaImpegno, "lblrich(2)");
    // The label names the date for a screen reader, as "Data invio"'s does.
    etichettaImpegno->setBuddy(c.dtpInserimento);
    descrizione->addRow(etichettaImpegno, c.dtpInserimento);
    // Hiding a row's field must not leave its label's place empty and shifting the others.
    for (QWidget *w :
         {static_cast<QWidget *>(c.labfo), static_cast<QWidget *>(c.cbFornitori),
          static_cast<QWidget *>(c.lblAzienda1), static_cast<QWidget *>(c.cbCompilatore)})
        masterdata::tieniPosto(w);

    // Kind of sending and protocols.
    c.lblti = new QLabel(QStringLiteral("Tipo Dichiarazione"), this);
    nomina(c.lblti, "lblti");
    masterdata::tieniPosto(c.lblti);
    c.Tipre = new QComboBox(this);
    nomina(c.Tipre, "Tipre");
    c.Tipre->addItems({QStringLiteral("Prima Presentazione"), QStringLiteral("Sostituzione")});
    masterdata::tieniPosto(c.Tipre);
    c.Frapro = new QGroupBox(QStringLiteral("Protocollo da annullare/sostituire"), this);
    nomina(c.Frapro, "Frapro");
    testo(c.Identif, "Identif", 17, QStringLiteral("0000"));
    testo(c.progre, "progre", 6, QStringLiteral("0"));
    auto *protocollo = new QFormLayout(c.Frapro);
    protocollo->addRow(QStringLiteral("Identificativo"), c.Identif);
    protocollo->addRow(QStringLiteral("Progressivo"), c.progre);

    c.Frainvicanc = new QGroupBox(this);
    nomina(c.Frainvicanc, "Frainvicanc");
    c.inmod1 = new QRadioButton(QStringLiteral("Invio telematico"), c.Frainvicanc);
    nomina(c.inmod1, "inmod(1)");
    c.inmod2 = new QRadioButton(QStringLiteral("Cancella"), c.Frainvicanc);
    nomina(c.inmod2, "inmod(2)");
    auto *opzioni = new QVBoxLayout(c.Frainvicanc);
    opzioni->addWidget(c.inmod1);
    opzioni->addWidget(c.inmod2);
    c.Labcan = new QLabel(this);
    nomina(c.Labcan, "Labcan");
    c.Labcan->setWordWrap(true);

    c.Frainvi = new QGroupBox(QStringLiteral("Protocollo dell'invio"), this);
    nomina(c.Frainvi, "Frainvi");
    testo(c.ideinvi, "ideinvi", 17, QStringLiteral("0000"));
    testo(c.Proinvi, "Proinvi", 6, QStringLiteral("0"));
    dataEdit(c.dtpInvio, "dtpInvio", {declaration::regole::Genere::Data});
    auto *invio = new QFormLayout(c.Frainvi);
    invio->addRow(QStringLiteral("Identificativo"), c.ideinvi);
    invio->addRow(QStringLiteral("Progressivo"), c.Proinvi);
    invio->addRow(QStringLiteral("Data invio"), c.dtpInvio);

    c.frasce = new QGroupBox(QStringLiteral("Percorso x documento"), this);
    nomina(c.frasce, "frasce");
    // The description (30 characters at most) followed by ".text".
    testo(c.txtfile, "txtfile", 30 + 5);
    testo(c.txtcarte, "txtcarte", 0);
    auto *percorso = new QFormLayout(c.frasce);
    percorso->addRow(QStringLiteral("File"), c.txtfile);
    percorso->addRow(QStringLiteral("Cartella"), c.txtcarte);

    c.cmelabo = new QPushButton(QStringLiteral("Elabora"), this);
    nomina(c.cmelabo, "cmelabo");
    c.SSC_Rientra = new QPushButton(QStringLiteral("Rientro"), this);
    nomina(c.SSC_Rientra, "SSC_Rientra");
    c.fraAttendi = new QGroupBox(this);
    nomina(c.fraAttendi, "fraAttendi");
    masterdata::tieniPosto(c.fraAttendi);
    auto *attesa = new QVBoxLayout(c.fraAttendi);
    auto *lbAttendi = new QLabel(QStringLiteral("Attendere prego..."), c.fraAttendi);
    nomina(lbAttendi, "lbAttendi");
    c.avanzamento = new QProgressBar(c.fraAttendi);
    nomina(c.avanzamento, "avanzamento");
    // The bar comes and goes with a processing: its room stays, so that nothing moves.
    masterdata::tieniPosto(c.avanzamento);
    attesa->addWidget(lbAttendi);
    attesa->addWidget(c.avanzamento);
    // The waiting frame is shown only while a list loads or a supply is processed.
    c.fraAttendi->hide();
    // Holds the key of the firm last clicked or processed; it is never shown.
    c.txtCodditta = new QLineEdit(QStringLiteral("0"), this);
    nomina(c.txtCodditta, "txtCodditta");
    c.txtCodditta->hide();

    // Layout: the filter and the list on top, the inputs below them.
    auto *alto = new QHBoxLayout;
    alto->addWidget(c.cb770TelematiciFiltro, 1);
    alto->addWidget(c.nure);
    alto->addWidget(c.seldesel);
    alto->addWidget(c.chkCellulareTelematico);
    auto *tipo = new QHBoxLayout;
    tipo->addWidget(c.lblti);
    tipo->addWidget(c.Tipre, 1);
    // The protocol to replace (filter 2) and the choice and protocol of a sending (filter 1)
    // share one row, so that a change of filter moves little; the choice stands above the
    // protocol, so that the row fits a screen 1024 pixels wide.
    auto *opzioniInvio = new QVBoxLayout;
    opzioniInvio->addWidget(c.Frainvicanc);
    opzioniInvio->addWidget(c.Frainvi);
    opzioniInvio->addStretch();
    auto *protocolli = new QHBoxLayout;
    protocolli->addWidget(c.Frapro);
    protocolli->addLayout(opzioniInvio);
    auto *centro = new QVBoxLayout;
    centro->addLayout(tipo);
    centro->addLayout(protocolli);
    centro->addWidget(c.Labcan);
    centro->addStretch();
    auto *pulsanti = new QVBoxLayout;
    pulsanti->addWidget(c.cmelabo);
    pulsanti->addWidget(c.SSC_Rientra);
    pulsanti->addWidget(c.fraAttendi);
    pulsanti->addStretch();
    auto *destra = new QVBoxLayout;
    destra->addWidget(c.frasce);
    destra->addLayout(pulsanti);
    auto *basso = new QHBoxLayout;
    basso->addWidget(c.Fradescri, 4);
    basso->addLayout(centro, 3);
    basso->addLayout(destra, 4);
    auto *principale = new QVBoxLayout(this);
    principale->addLayout(alto);
    principale->addWidget(c.chkCancellaInviato);
    principale->addWidget(c.gridDitte, 1);
    principale->addLayout(basso);
    resize(1240, 760);

    // activated fires only on the user's choice. Where code changes the index itself, it calls the
    // handler directly.
    connect(c.cb770TelematiciFiltro, &QComboBox::activated, this,
            &Telema770::cb770TelematiciFiltro_Click);
    connect(c.cbTipoFor, &QComboBox::activated, this, &Telema770::cbTipoFor_Click);
    connect(c.gridDitte, &QTableView::clicked, this,
            [this](const QModelIndex &cella) { gridDitte_Click(cella.row(), cella.column()); });
    connect(c.gridDitte, &QTableView::doubleClicked, this,
            [this](const QModelIndex &cella) { gridDitte_DblClick(cella.row(), cella.column()); });
    connect(c.seldesel, &QPushButton::clicked, this, &Telema770::seldesel_Click);
    connect(c.cmelabo, &QPushButton::clicked, this, &Telema770::cmelabo_Click);
    connect(c.SSC_Rientra, &QPushButton::clicked, this, &QWidget::close);
    connect(c.chkCellulareTelematico, &QCheckBox::clicked, this,
            &Telema770::chkCellulareTelematico_Click);
    // The file name follows the description, for example "Marzo" becomes "Marzo.text".
    connect(c.txtDescrTelematico, &QLineEdit::editingFinished, this,
            [this] { c.txtfile->setText(c.txtDescrTelematico->text() + QStringLiteral(".text")); });
    masterdata::quandoScelta(c.inmod1, [this] { inmod_Click(); });
    masterdata::quandoScelta(c.inmod2, [this] { inmod_Click(); });

    m_elaborazione.domande.risponde = platform::chiedi;
    m_elaborazione.domande.inserisci = platform::inputBox;
    // Each processing starts with a fresh pace for the bar, and with "Rientro" and "Elabora"
    // disabled.
    m_elaborazione.avviata = [this] {
        m_ritmo = {};
        attendi(true);
    };
    // The bar is drawn only when the pace allows. processEvents keeps the screen responsive during
    // a long run.
    m_elaborazione.avanzamento = [this](qsizetype fatte, qsizetype totale) {
        if (!m_ritmo.adesso(fatte, totale))
            return;
        c.avanzamento->setMaximum(int(totale));
        c.avanzamento->setValue(int(fatte));
        platform::processEvents();
    };
}

void Telema770::Form_Load()
{
    // The folder lies under the program's path. A failure to create it is reported, and the path
    // is still shown.
    const QString cartella = QDir(core::percorsoProgramma()).filePath(QStringLiteral("770S17"));
    // The supply files hold personal data: their folder is its owner's only.
    if (!QFileInfo(cartella).isDir() &&
        !QDir(core::percorsoProgramma())
             .mkdir(QStringLiteral("770S17"),
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        platform::msgBox(QStringLiteral("Impossibile creare la cartella ") + cartella,
                         platform::vbExclamation);
    c.txtcarte->setText(cartella + QLatin1Char('/'));
    c.txtcarte->setToolTip(masterdata::suggerimentoSemplice(c.txtcarte->text()));
    intestaGrigliaDitte();
    caricaCombo770();
    c.dtpInserimento->setData(QDate::currentDate());
    c.dtpInvio->setData(QDate::currentDate());
}

void Telema770::caricaCombo770()
{
    {
        // The combo is refilled without emitting signals, and then its handler is run once,
        // explicitly.
        const QSignalBlocker blocca(c.cb770TelematiciFiltro);
        c.cb770TelematiciFiltro->clear();
        c.cb770TelematiciFiltro->addItems(
            {QStringLiteral("Ditte che devono elaborare un 770 telematico"),
             QStringLiteral("Ditte con 770 telematico elaborato ma NON inviato"),
             QStringLiteral("Ditte con 770 telematico elaborato e inviato")});
        c.cb770TelematiciFiltro->setCurrentIndex(0);
    }
    cb770TelematiciFiltro_Click();
    c.cbCompilatore->clear();
    c.cbCompilatore->addItems({QStringLiteral("1 - Sostituto"), QStringLiteral("2 - Fornitore")});
    c.cbCompilatore->setCurrentIndex(1);
    c.cbFornitori->clear();
    // With no supplier the method returns early, so the supplier type stays unset.
    if (caricaFornitori() == 0) {
        platform::msgBox(QStringLiteral("Fornitore 770 telematico  inesistente!!"),
                         platform::vbExclamation);
        return;
    }
    c.cbFornitori->setCurrentIndex(0);
    // Index 2 (intermediaries) is chosen, and cbTipoFor_Click then shows the supplier and compiler
    // rows.
    c.cbTipoFor->setCurrentIndex(2);
    cbTipoFor_Click();
}

int Telema770::caricaFornitori()
{
    // The flag is cleared first, so a change that arrives during the read sets it again and is not
    // lost.
    m_fornitoriCambiati = false;
    // Each entry is the fiscal code padded to 18 characters followed by the signature, so the
    // first 16 characters identify the chosen supplier again after the refill. If it is no longer
    // found, the first entry is chosen.
    const QString scelto = c.cbFornitori->currentText().left(16);
    c.cbFornitori->clear();
    for (const declaration::supply::Intermediario &i :
         declaration::supply::intermediariFornitura(m_archivio))
        c.cbFornitori->addItem(i.codiceFiscale.leftJustified(18, QLatin1Char(' '), true) +
                               i.firma.trimmed());
    if (!scelto.isEmpty())
        c.cbFornitori->setCurrentIndex(
            std::max(0, c.cbFornitori->findText(scelto, Qt::MatchStartsWith)));
    return c.cbFornitori->count();
}

void Telema770::cbTipoFor_Click()
{
    // Index 0 (own declarations) hides the supplier and compiler rows; the other types show them.
    // The compiler is reset to "2 - Fornitore" in every case.
    const bool proprie = c.cbTipoFor->currentIndex() == 0;
    for (QWidget *w :
         {static_cast<QWidget *>(c.labfo), static_cast<QWidget *>(c.cbFornitori),
          static_cast<QWidget *>(c.lblAzienda1), static_cast<QWidget *>(c.cbCompilatore)})
        w->setHidden(proprie);
    c.cbCompilatore->setCurrentIndex(1);
}

void Telema770::intestaGrigliaDitte()
{
    // Each column's heading and width are restored, including columns that a filter or the
    // contacts view had hidden.
    for (int i = 0; i < declaration::supply::NumeroColonneDitte; ++i) {
        m_ditte->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(colonne[i].intestazione));
        larghezza(c.gridDitte, i, colonne[i].twips);
    }
}

void Telema770::svuotaGrigliaDitte()
{
    m_ditte->svuota();
}

void Telema770::azzera()
{
    c.Identif->setText(QStringLiteral("0000"));
    c.progre->setText(QStringLiteral("0"));
    c.ideinvi->setText(QStringLiteral("0000"));
    c.Proinvi->setText(QStringLiteral("0"));
}

void Telema770::caricaditte(bool ordina)
{
    azzera();
    leggiDitte(ordina);
}

void Telema770::leggiDitte(bool ordina)
{
    // Archive changes that arrive during the read are held back until it ends.
    const Occupato occupato(*this);
    // Cleared before the read, so a commit during it asks for another read.
    m_ditteCambiate = false;
    svuotaGrigliaDitte();
    c.gridDitte->setUpdatesEnabled(false);
    const QString conteggio = QStringLiteral("Ditte trovate n.ro  ");
    c.nure->setText(conteggio + QLatin1Char('0'));
    // ST Regioni is hidden under the other filters; the column reset in
    // cb770TelematiciFiltro_Click shows it again under DaElaborare.
    if (filtro() != declaration::supply::DaElaborare)
        larghezza(c.gridDitte, declaration::supply::ColSTRegioni, 1);
    QList<declaration::supply::RigaDitte> righe;
    // The count grows in sight at the pace of a progress, not drawn after every row.
    masterdata::RitmoAvanzamento ritmo;
    // On an error the message is shown, and the list is built from whatever righe holds, which is
    // empty if the call threw.
    try {
        righe = declaration::supply::caricaditte(
            m_archivio, filtro(), m_elaborazione.domande, [this, &conteggio, &ritmo](int n) {
                if (!ritmo.adesso())
                    return;
                c.nure->setText(conteggio + QString::number(n));
                platform::processEvents();
            });
    } catch (const std::exception &errore) {
        core::errors::mostraErrore(errore);
    }
    if (ordina)
        declaration::supply::ordinaPerNome(righe);
    const qsizetype lette = righe.size();
    // The list grows with the data, numbered in its order when sorted; an empty one keeps one
    // blank row.
    m_ditte->imposta(std::move(righe), ordina);
    c.nure->setText(conteggio + QString::number(lette));
    for (int col = 0; col < declaration::supply::NumeroColonneDitte; ++col) {
        if (c.gridDitte->isColumnHidden(col))
            continue;
        // A fiscal code or a description is read whole: a column grows to its widest cell.
        const int minima = c.gridDitte->columnWidth(col);
        c.gridDitte->resizeColumnToContents(col);
        c.gridDitte->setColumnWidth(col, std::max(minima, c.gridDitte->columnWidth(col)));
    }
    if (ordina) {
        // The list opens at its first row, unselected: a view that is not shown yet scrolls to
        // its current cell when it appears.
        c.gridDitte->clearSelection();
        c.gridDitte->selectionModel()->setCurrentIndex(
            m_ditte->index(0, declaration::supply::ColNumero), QItemSelectionModel::NoUpdate);
    }
    c.gridDitte->scrollToTop();
    c.gridDitte->setUpdatesEnabled(true);
}

// Disables "Rientro" and shows the waiting frame without its bar, then shows or hides the inputs
// for the filter and reloads the list. For example, ElaborateNonInviate disables "Elabora", hides
// the description and declaration type, and shows the send and delete choice with sending
// selected.
void Telema770::cb770TelematiciFiltro_Click()
{
    intestaGrigliaDitte();
    c.SSC_Rientra->setEnabled(false);
    c.fraAttendi->show();
    c.fraAttendi->raise();
    c.avanzamento->hide();
    svuotaGrigliaDitte();
    c.seldesel->setText(SelezionaTuttoFiltro);
    const int f = filtro();
    c.cmelabo->setEnabled(f != declaration::supply::ElaborateNonInviate);
    c.Fradescri->setVisible(f != declaration::supply::ElaborateNonInviate);
    c.Tipre->setVisible(f != declaration::supply::ElaborateNonInviate);
    // The declaration type is fixed by the filter: first presentation for DaElaborare,
    // substitution for Inviate. Under ElaborateNonInviate it stays unchanged and hidden.
    if (f == declaration::supply::DaElaborare)
        c.Tipre->setCurrentIndex(0);
    else if (f == declaration::supply::Inviate)
        c.Tipre->setCurrentIndex(1);
    c.lblti->setVisible(f != declaration::supply::DaElaborare);
    c.Frapro->setVisible(f == declaration::supply::Inviate);
    c.Frainvicanc->setVisible(f == declaration::supply::ElaborateNonInviate);
    c.Labcan->setVisible(f == declaration::supply::ElaborateNonInviate);
    if (f == declaration::supply::ElaborateNonInviate) {
        c.inmod1->setChecked(true);
        inmod_Click();
    }
    c.Frainvi->setVisible(f == declaration::supply::ElaborateNonInviate);
    c.chkCancellaInviato->setVisible(f == declaration::supply::Inviate);
    // The quadro counts are shown only for firms still to be processed.
    for (int colonna : {declaration::supply::ColSTErario, declaration::supply::ColSVComuni,
                        declaration::supply::ColSX})
        larghezza(c.gridDitte, colonna,
                  f == declaration::supply::DaElaborare ? colonne[colonna].twips : 1);
    c.chkCancellaInviato->setChecked(false);
    caricaditte();
    c.SSC_Rientra->setEnabled(true);
    c.fraAttendi->hide();
}

void Telema770::gridDitte_Click(int row, int column)
{
    // A click on Sel. toggles the mark. The blank row has no fiscal code, so it is ignored. The
    // firm's key goes to txtCodditta even when the mark is being removed.
    if (column == declaration::supply::ColSelezione) {
        if (cella(row, declaration::supply::ColCodFisc).isEmpty())
            return;
        c.txtCodditta->setText(QString::number(
            core::values::cLng(core::values::Val(cella(row, declaration::supply::ColKey770)))));
        if (!cella(row, declaration::supply::ColSelezione).isEmpty()) {
            m_ditte->segna(row, false);
            return;
        }
        // Under the Inviate filter only one firm may be ticked: any tick already present refuses a
        // new one.
        if (filtro() == declaration::supply::Inviate && c.Tipre->currentIndex() >= 0) {
            for (int r = 0; r < righe(); ++r) {
                if (selezionata(r)) {
                    platform::msgBox(QStringLiteral("Selezionare una ditta alla volta!"),
                                     platform::vbInformation);
                    return;
                }
            }
        }
        m_ditte->segna(row, true);
        return;
    }
    if ((column != declaration::supply::ColCellulare && column != declaration::supply::ColEmail) ||
        !c.chkCellulareTelematico->isChecked())
        return;
    const qint32 key =
        core::values::cLng(core::values::Val(cella(row, declaration::supply::ColKey770)));
    // The contact columns react only while the contacts view is checked.
    if (key <= 0) // the empty row of an empty list: no firm to keep a contact for
        return;
    const Occupato occupato(*this);
    try {
        if (column == declaration::supply::ColCellulare) {
            if (declaration::supply::chiediCellulare(m_archivio, key, m_elaborazione.domande))
                caricaditte();
        } else if (declaration::supply::chiediEmail(m_archivio, key, m_elaborazione.domande)) {
            caricaditte(false); // the load alone: the rows stand in the order read
        }
    } catch (const std::exception &errore) {
        core::errors::mostraErrore(errore);
    }
}

void Telema770::gridDitte_DblClick(int row, int column)
{
    // The supply's key is read from the header column; the blank row gives no key greater than 0.
    const qint32 keyTestata =
        core::values::cLng(core::values::Val(cella(row, declaration::supply::ColTestata)));
    const QString descrizione = cella(row, declaration::supply::ColDescrizione);
    const Occupato occupato(*this);
    try {
        // The checkbox is visible only under Inviate. While it is checked, a double-click on any
        // column clears the sending information.
        if (!c.chkCancellaInviato->isHidden() && c.chkCancellaInviato->isChecked()) {
            if (keyTestata > 0 && declaration::supply::azzeraInvio(
                                      m_archivio, keyTestata, descrizione, m_elaborazione.domande))
                caricaditte();
            return;
        }
        // Both actions need a supply: the blank row of an empty list has none.
        if (column != declaration::supply::ColDescrizione ||
            filtro() != declaration::supply::ElaborateNonInviate || keyTestata <= 0)
            return;
        bool fatto = false;
        // "Cancella" deletes the supply from the folder shown. Otherwise the supply is marked as
        // sent, with the date, identifier and progressive number that were entered.
        if (c.inmod2->isChecked()) {
            fatto = declaration::supply::Canceforni(m_archivio, keyTestata, descrizione,
                                                    c.txtcarte->text().trimmed(),
                                                    m_elaborazione.domande);
        } else {
            // The date shown is the date stored: a part of one is said, never guessed.
            const std::optional<QDate> invio = c.dtpInvio->verifica();
            if (!invio)
                return;
            fatto = declaration::supply::Invioforni(m_archivio, keyTestata, descrizione, *invio,
                                                    c.ideinvi->text(), c.Proinvi->text(),
                                                    m_elaborazione.domande);
        }
        if (fatto)
            caricaditte();
    } catch (const std::exception &errore) {
        core::errors::mostraErrore(errore);
        // The list is read again after a failure as well, so it shows what the archive now holds.
        caricaditte();
    }
}

void Telema770::seldesel_Click()
{
    // For example, "Seleziona tutto" (the label after a filter change) ticks every row and the
    // label becomes "Deseleziona Tutto"; the next click clears every row and the label becomes
    // "Seleziona Tutto".
    const bool seleziona = c.seldesel->text().compare(SelezionaTutto, Qt::CaseInsensitive) == 0;
    c.seldesel->setText(seleziona ? DeselezionaTutto : SelezionaTutto);
    for (int r = 0; r < righe(); ++r)
        m_ditte->segna(r, seleziona);
}

void Telema770::inmod_Click()
{
    const bool invio = c.inmod1->isChecked();
    const QColor rossoChiaro(255, 128, 128);
    masterdata::coloraTesto(c.inmod1, invio ? masterdata::coloreTestoPulsanti() : rossoChiaro);
    masterdata::coloraTesto(c.inmod2, invio ? rossoChiaro : masterdata::coloreTestoPulsanti());
    c.Labcan->setText(invio ? QStringLiteral("Per segnalare come spedita la fornitura doppio clic "
                                             "nel campo 'Descrizione testata'")
                            : QStringLiteral("Per cancellare la fornitura doppio clic nel campo "
                                             "'Descrizione testata'"));
    masterdata::coloraTesto(c.Labcan, invio ? QColor(0, 0, 255) : QColor(255, 0, 0));
    // The sending protocol is shown only when "Invio telematico" is chosen.
    c.Frainvi->setVisible(invio);
}

void Telema770::chkCellulareTelematico_Click()
{
    // Unchecking restores every column from the table; checking keeps only the number, mark,
    // fiscal code, name, mobile and email columns.
    if (!c.chkCellulareTelematico->isChecked()) {
        intestaGrigliaDitte();
        return;
    }
    for (int i = 0; i < declaration::supply::NumeroColonneDitte; ++i) {
        const bool visibile =
            i == declaration::supply::ColNumero || i == declaration::supply::ColSelezione ||
            i == declaration::supply::ColCodFisc || i == declaration::supply::ColNome ||
            i == declaration::supply::ColCellulare || i == declaration::supply::ColEmail;
        larghezza(c.gridDitte, i, visibile ? colonne[i].twips : 1);
    }
}

void Telema770::attendi(bool attesa)
{
    // While waiting, "Rientro" is disabled, which also makes closeEvent refuse to close. repaint
    // draws the change at once, before the work starts.
    c.cmelabo->setEnabled(!attesa);
    c.SSC_Rientra->setEnabled(!attesa);
    c.avanzamento->setValue(0);
    c.avanzamento->setVisible(attesa);
    c.fraAttendi->setVisible(attesa);
    if (attesa)
        c.fraAttendi->raise();
    c.fraAttendi->repaint();
}

void Telema770::cmelabo_Click()
{
    const Occupato occupato(*this);
    // The commitment date shown is the date stored and filed: a part of one is said, not filed.
    if (!c.dtpInserimento->verifica())
        return;
    const declaration::supply::SceltaFornitura s = scelta();
    if (!s.ditte.isEmpty())
        c.txtCodditta->setText(QString::number(s.ditte.last().key770));
    declaration::supply::EsitoElaborazione esito =
        declaration::supply::EsitoElaborazione::Rifiutata;
    try {
        esito = m_elaborazione.cmelabo(s);
    } catch (const std::exception &errore) {
        core::errors::mostraErrore(errore);
    }
    // A completed supply clears the description and the file name, and returns to the firms still
    // to be processed.
    if (esito == declaration::supply::EsitoElaborazione::Terminata) {
        c.txtDescrTelematico->clear();
        c.txtfile->clear();
        // Back to the firms to process, also when the list already shows them: the change of
        // filter reloads the list and resets the ticks and the select-all button together.
        c.cb770TelematiciFiltro->setCurrentIndex(declaration::supply::DaElaborare);
        cb770TelematiciFiltro_Click();
    } else if (esito == declaration::supply::EsitoElaborazione::Incompleta) {
        // The repairs may have changed the list: it is reloaded with the same firms ticked and
        // the same one current, so that the user mends it and clicks again.
        QList<qint32> segnate;
        // The ticked keys are taken from the choice, and the last ticked firm becomes the current
        // one.
        for (const declaration::supply::SceltaFornitura::Ditta &ditta : s.ditte)
            segnate << ditta.key770;
        azzera();
        c.seldesel->setText(SelezionaTuttoFiltro);
        ricaricaSegnate(segnate, segnate.last());
    }
    attendi(false);
    // Under ElaborateNonInviate, "Elabora" stays disabled, as the filter change set it.
    c.cmelabo->setEnabled(filtro() != declaration::supply::ElaborateNonInviate);
}

// Reads the list again, sorted. Rows whose key is in segnate are ticked, and the row whose key is
// corrente becomes current. The blank row is skipped because it has no fiscal code.
void Telema770::ricaricaSegnate(const QList<qint32> &segnate, qint32 corrente)
{
    leggiDitte(true);
    for (int r = 0; r < righe(); ++r) {
        const auto key = qint32(core::values::Val(cella(r, declaration::supply::ColKey770)));
        if (cella(r, declaration::supply::ColCodFisc).isEmpty())
            continue;
        if (segnate.contains(key))
            m_ditte->segna(r, true);
        if (key == corrente)
            c.gridDitte->setCurrentIndex(m_ditte->index(r, declaration::supply::ColKey770));
    }
}

void Telema770::archivioCambiato(const QStringList &tabelle)
{
    // Only the first change is scheduled while the screen is idle. Later ones add to the flags,
    // and while an Occupato is held, its destructor schedules the read.
    const bool prima = m_ditteCambiate || m_fornitoriCambiati;
    m_ditteCambiate |= masterdata::riguarda(tabelle, declaration::supply::tabelleElencoDitte());
    m_fornitoriCambiati |= masterdata::riguarda(tabelle, {core::columns::Forn});
    // After the commit, at the next turn of the interface: several commits read once.
    if (!prima && m_occupato == 0 && (m_ditteCambiate || m_fornitoriCambiati))
        QTimer::singleShot(0, this, &Telema770::rileggiCambiati);
}

void Telema770::rileggiCambiati()
{
    // Reading now would disturb the handler that holds the screen; the last Occupato to end
    // schedules this again.
    if (m_occupato > 0)
        return; // read when the handler ends
    try {
        if (m_fornitoriCambiati)
            caricaFornitori();
        if (m_ditteCambiate) {
            // The clerk's ticks and current firm stay where the firms are still listed.
            QList<qint32> segnate;
            for (int r = 0; r < righe(); ++r)
                if (selezionata(r))
                    segnate << qint32(core::values::Val(cella(r, declaration::supply::ColKey770)));
            // With no current cell, row -1 is read, for which testo gives empty text.
            const QModelIndex attuale = c.gridDitte->currentIndex();
            const auto corrente = qint32(core::values::Val(
                cella(attuale.isValid() ? attuale.row() : -1, declaration::supply::ColKey770)));
            ricaricaSegnate(segnate, corrente);
        }
    } catch (const std::exception &errore) {
        core::errors::mostraErrore(errore);
    }
}

Telema770::Occupato::Occupato(Telema770 &schermo)
    : m_schermo(schermo)
{
    // Holds nest: the counter is decremented by each destructor.
    ++m_schermo.m_occupato;
}

Telema770::Occupato::~Occupato()
{
    // When the last hold ends, any change that arrived meanwhile is read at the next turn of the
    // interface.
    if (--m_schermo.m_occupato == 0 && (m_schermo.m_ditteCambiate || m_schermo.m_fornitoriCambiati))
        QTimer::singleShot(0, &m_schermo, &Telema770::rileggiCambiati);
}

int Telema770::filtro() const
{
    // The combo's item order must match the filter constants, because those constants are compared
    // with this index everywhere.
    return c.cb770TelematiciFiltro->currentIndex();
}

declaration::supply::SceltaFornitura Telema770::scelta() const
{
    // Only ticked rows are included. The intermediary is the first 16 characters of the supplier
    // entry, and a missing commitment date becomes an invalid QDate.
    declaration::supply::SceltaFornitura s;
    for (int r = 0; r < righe(); ++r) {
        if (!selezionata(r))
            continue;
        declaration::supply::SceltaFornitura::Ditta ditta;
        ditta.key770 =
            core::values::cLng(core::values::Val(cella(r, declaration::supply::ColKey770)));
        ditta.numInvio = int(core::values::Val(cella(r, declaration::supply::ColNumInvio)));
        ditta.codFisc = cella(r, declaration::supply::ColCodFisc);
        s.ditte << ditta;
    }
    s.tipoFornitore = c.cbTipoFor->currentIndex();
    s.cfIntermediario = c.cbFornitori->currentText().left(16);
    s.compilatore = c.cbCompilatore->currentIndex();
    s.descrizione = c.txtDescrTelematico->text();
    s.dataImpegno = c.dtpInserimento->data().value_or(QDate());
    s.filtro = filtro();
    s.identif = c.Identif->text();
    s.progre = c.progre->text();
    s.tipoDichiarazione = c.Tipre->currentIndex();
    s.cartella = c.txtcarte->text();
    return s;
}

QString Telema770::cella(int row, int column) const
{
    return m_ditte->testo(row, column);
}

bool Telema770::selezionata(int row) const
{
    return m_ditte->segnata(row);
}

int Telema770::righe() const
{
    return m_ditte->rowCount();
}

void Telema770::closeEvent(QCloseEvent *event)
{
    // "Rientro", or the window's close, leaves the screen; not while a supply runs.
    if (!c.SSC_Rientra->isEnabled()) {
        event->ignore();
        return;
    }
    event->accept();
    // chiuso is emitted only for a close that is accepted.
    emit chiuso();
}

Telema770 *telema770Aperto()
{
    return istanza();
}

Telema770 *mostraTelema770(core::Archivio &archivio)
{
    // An open screen is reused, brought to the front and activated; a new one is built only after
    // the previous one was deleted.
    if (!istanza())
        istanza() = new Telema770(archivio);
    istanza()->show();
    istanza()->raise();
    istanza()->activateWindow();
    return istanza();
}

} // namespace telematic
