/*
 * Runs a single modeless window that lists the intermediaries stored in the archive and inserts,
 * changes and deletes them. The constructor builds the controls and Form_Load fills the grid. The
 * radio buttons choose insert or change mode. A grid click loads a row's record into the boxes
 * through its hidden key, and a double click deletes that record after checking that what is
 * stored still matches what was loaded. Writes return a Scrittura outcome that scritto turns into
 * messages; m_caricato keeps the record as loaded and m_mostrati keeps the boxes' text, so leaving
 * the form can ask about typing not yet stored.
 */
#include "masterdata/frmforni.h"

#include "core/archivio.h"
#include "core/columns.h"
#include "core/errors.h"
#include "masterdata/interfaccia.h"
#include "masterdata/maiuscole.h"
#include "core/values.h"
#include "declaration/supply/campi.h"
#include "declaration/supply/tracciati.h"
#include "masterdata/anagrafiche.h"
#include "masterdata/errorearchivio.h"
#include "platform/ui.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace masterdata {
namespace {

// A function-local static created on first use. QPointer turns null when the form, deleted on
// close, goes away, which is how mostraFrmforni knows to build a fresh one.
QPointer<Frmforni> &istanza()
{
    static QPointer<Frmforni> form;
    return form;
}

} // namespace

Frmforni::Frmforni(core::Archivio &archivio, QWidget *parent)
    : QWidget(parent)
    , m_archivio(archivio)
{
    setObjectName(QStringLiteral("Frmforni"));
    // Closing deletes the widget, so the QPointer in istanza goes null and the next mostraFrmforni
    // creates a new form.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Inserimento modifica canc. fornitori"));
    // The controls must exist before Form_Load, which fills the grid and records the boxes'
    // starting text.
    buildControls();
    Form_Load();
    // After the commit, at the next turn of the interface: several commits read once, and none
    // when the form has read the list itself since.
    connect(&m_archivio, &core::Archivio::cambiato, this, [this](const QStringList &tabelle) {
        if (m_elencoCambiato || !riguarda(tabelle, {core::columns::Forn}))
            return;
        // elencoFornitori clears this flag first, which is what lets a later commit schedule a
        // reload again and makes one already scheduled do nothing.
        m_elencoCambiato = true;
        QTimer::singleShot(0, this, [this] {
            if (m_elencoCambiato)
                core::errors::eseguiMostrando([this] { elencoFornitori(); }, mostraErroreArchivio);
        });
    });
}

// Creates every control as a child of the form, puts the fields on the left and the grid on the
// right, then connects the signals; Form_Load relies on everything built here.
void Frmforni::buildControls()
{
    // Every box takes a paste, a drop or a composed text by its typing rule, and whole.
    auto box = [this](QLineEdit *&edit, const char *name, int limit,
                      Digitazione regola = Digitazione::Maiuscole) {
        // Uppercase typing is the default rule; only the signature box and the registration number
        // box are given Libera below.
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        // The cap limits length, e.g. 16 characters for a fiscal code box.
        edit->setMaxLength(limit);
        applicaDigitazione(edit, regola);
    };
    c.Tipforn = new QComboBox(this);
    c.Tipforn->setObjectName(QStringLiteral("Tipforn"));
    // Index 0 is Caaf and 1 is Persona. fornitoreDaiCampi stores the first letter, and
    // caricaFornitore maps a stored "C" back to index 0 and anything else to 1.
    c.Tipforn->addItems({QStringLiteral("Caaf"), QStringLiteral("Persona")});
    box(c.codfiscincaricato, "codfiscincaricato", 16);
    box(c.Firmaincaricato, "Firmaincaricato", 50, Digitazione::Libera);
    c.Firmaincaricato->setToolTip(QStringLiteral("Cognome e nome"));
    box(c.Numiscrizcaf, "Numiscrizcaf", 50, Digitazione::Libera);
    // pulisciCampiFornitore restores this same default, so a cleared form compares equal to a
    // fresh one in m_mostrati.
    c.Numiscrizcaf->setText(QStringLiteral("0000"));
    box(c.codfiscrespcaf, "codfiscrespcaf", 16);
    box(c.codicefiscalecaf, "codicefiscalecaf", 40);
    box(c.firmaresponsabilecaf, "firmaresponsabilecaf", 50);
    c.firmaresponsabilecaf->setToolTip(QStringLiteral("Cognome e nome"));
    c.Keyforni = new QLineEdit(this);
    c.Keyforni->setObjectName(QStringLiteral("Keyforni"));
    // A hidden key holder where 0 means nothing is loaded. A grid click writes the row's key
    // column here and chiaveCaricata parses this text.
    c.Keyforni->setText(QStringLiteral("0"));
    c.Keyforni->hide();

    c.inmod1 = new QRadioButton(QStringLiteral("Inserimento"), this);
    c.inmod1->setObjectName(QStringLiteral("inmod(1)"));
    c.inmod2 = new QRadioButton(QStringLiteral("Modifica"), this);
    c.inmod2->setObjectName(QStringLiteral("inmod(2)"));
    auto button = [this](QPushButton *&b, const QString &caption, const char *name) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
    };
    button(c.modifi, QStringLiteral("Memorizza"), "modifi");
    c.modifi->setToolTip(QStringLiteral("Memorizza le informazioni nuove o modificate"));
    button(c.Pulio, QStringLiteral("Pulizia"), "Pulio");
    c.Pulio->setToolTip(QStringLiteral("Pulisci i dati sullo schermo"));
    button(c.SSC_Rientra, QStringLiteral("Rientra"), "SSC_Rientra");
    button(c.Command1, QStringLiteral("-"), "Command1");

    c.gridFornitori = new QTableWidget(this);
    c.gridFornitori->setObjectName(QStringLiteral("gridFornitori"));
    // The five columns are row number, type, fiscal code, signature, and in column 4 the hidden
    // IdeForn that cella reads on a click.
    c.gridFornitori->setColumnCount(5);
    c.gridFornitori->verticalHeader()->hide();
    c.gridFornitori->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.gridFornitori->setSelectionBehavior(QAbstractItemView::SelectRows);
    c.gridFornitori->setSelectionMode(QAbstractItemView::SingleSelection);
    c.gridFornitori->horizontalHeader()->setStretchLastSection(true); // no empty room on the right

    auto *dati = new QFormLayout;
    dati->addRow(QStringLiteral("Tipo forn."), c.Tipforn);
    dati->addRow(QStringLiteral("Cod. fiscale Incaricato"), c.codfiscincaricato);
    dati->addRow(QStringLiteral("Firma incaricato Max 50 car."), c.Firmaincaricato);
    c.fraCaaf = new QGroupBox(QStringLiteral("Dati per solo Caaf"), this);
    auto *caaf = new QFormLayout(c.fraCaaf);
    caaf->addRow(QStringLiteral("Numero Iscriz. Caaf"), c.Numiscrizcaf);
    caaf->addRow(QStringLiteral("Cod. Fiscale resp. Caaf"), c.codfiscrespcaf);
    caaf->addRow(QStringLiteral("Cod. fiscale Caaf"), c.codicefiscalecaf);
    caaf->addRow(QStringLiteral("Firma resp. Caaf  Max 50 car."), c.firmaresponsabilecaf);

    auto *opzioni = new QHBoxLayout;
    opzioni->addWidget(c.inmod1);
    opzioni->addWidget(c.inmod2);
    opzioni->addStretch();
    opzioni->addWidget(c.Command1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(c.modifi);
    pulsanti->addWidget(c.Pulio);
    pulsanti->addStretch();
    pulsanti->addWidget(c.SSC_Rientra);

    auto *sinistra = new QVBoxLayout;
    sinistra->addLayout(opzioni);
    sinistra->addLayout(dati);
    sinistra->addWidget(c.fraCaaf);
    sinistra->addLayout(pulsanti);
    sinistra->addStretch();
    auto *principale = new QHBoxLayout(this);
    principale->addLayout(sinistra);
    // Stretch factor 1 gives the grid all the spare width, while the left column keeps its natural
    // size.
    principale->addWidget(c.gridFornitori, 1);
    // Form_Load centres the window using this size.
    resize(980, 420);

    // quandoScelta fires only when a button becomes checked, so switching mode runs inmod_Click
    // once, from the newly chosen button.
    masterdata::quandoScelta(c.inmod1, [this] { inmod_Click(); });
    masterdata::quandoScelta(c.inmod2, [this] { inmod_Click(); });
    connect(c.modifi, &QPushButton::clicked, this, &Frmforni::modifi_Click);
    connect(c.Pulio, &QPushButton::clicked, this, &Frmforni::pulisciCampiFornitore);
    connect(c.SSC_Rientra, &QPushButton::clicked, this, &Frmforni::SSC_Rientra_Click);
    connect(c.Command1, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(c.gridFornitori, &QTableWidget::cellClicked, this,
            [this](int row, int) { gridFornitori_Click(row); });
    connect(c.gridFornitori, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { gridFornitori_DblClick(row); });
    // Enter and Space load the current row as a click does; Tab leaves the list.
    const auto scegli = [this](int row) { gridFornitori_Click(row); };
    masterdata::listaDaTastiera(c.gridFornitori, scegli, scegli);
}

// Sets up the columns, centres the form in the primary screen's free area, selects insert mode,
// loads the list and records the boxes as unmodified.
void Frmforni::Form_Load()
{
    gri1();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Example: a free area 1920 wide starting at x 0 and a form 980 wide gives a left edge of
        // (1920 - 980) / 2 = 470.
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
    c.Tipforn->setCurrentIndex(0);
    // The designed state: "Inserimento" chosen, "Modifica" red.
    const QSignalBlocker blocca(c.inmod1);
    // With toggled blocked, inmod_Click, which would clear the boxes and reload the list, does not
    // run here, so the red colour is applied by hand on the next line.
    c.inmod1->setChecked(true);
    masterdata::coloraTesto(c.inmod2, QColor(255, 0, 0));
    core::errors::eseguiMostrando([this] { elencoFornitori(); }, mostraErroreArchivio);
    // The snapshot is taken after everything is filled, so modificato starts false.
    m_mostrati = campiMostrati();
}

// Column widths come from twips at 15 per pixel: 1600 twips becomes 1600 / 15 = 106 pixels after
// integer division.
void Frmforni::gri1()
{
    // clang-format off
    static const struct { const char *header; int twips; } colonne[] = {
        {"Sequ.", 700}, {"Tipo", 700}, {"Cod. Fiscale", 1600}, {"Firma incaricato", 3100},
        {"cod", 1},
    };
    // clang-format on
    QStringList headers;
    // The bound of 5 matches both the entries of the table above and setColumnCount(5).
    for (int i = 0; i < 5; ++i) {
        headers << QString::fromUtf8(colonne[i].header);
        c.gridFornitori->setColumnWidth(i, colonne[i].twips / 15);
    }
    c.gridFornitori->setHorizontalHeaderLabels(headers);
    // One twip wide: the key column is there for the program, not for the eye.
    c.gridFornitori->setColumnHidden(4, true);
    // adattaColonne may then widen the visible columns to fit their headers; it skips hidden
    // columns, so the key column stays hidden.
    masterdata::adattaColonne(c.gridFornitori);
}

// Returns the boxes to the state of a fresh form, forgets the loaded record and resets the
// snapshot, so the form counts as unmodified.
void Frmforni::pulisciCampiFornitore()
{
    c.Tipforn->setCurrentIndex(0);
    // Numiscrizcaf and Keyforni are not emptied; they are set back to their defaults below.
    for (QLineEdit *edit : {c.codfiscincaricato, c.Firmaincaricato, c.codfiscrespcaf,
                            c.codicefiscalecaf, c.firmaresponsabilecaf})
        edit->clear();
    c.Numiscrizcaf->setText(QStringLiteral("0000"));
    c.Keyforni->setText(QStringLiteral("0"));
    m_caricato.reset();
    m_mostrati = campiMostrati();
}

// Holds the type text plus six trimmed boxes, so adding or removing only outer spaces does not
// count as a change.
QStringList Frmforni::campiMostrati() const
{
    QStringList campi{c.Tipforn->currentText()};
    for (const QLineEdit *edit : {c.codfiscincaricato, c.Firmaincaricato, c.Numiscrizcaf,
                                  c.codfiscrespcaf, c.codicefiscalecaf, c.firmaresponsabilecaf})
        campi << edit->text().trimmed();
    return campi;
}

void Frmforni::svuotaGrigliaFornitori()
{
    c.gridFornitori->clearContents();
    c.gridFornitori->setRowCount(0);
}

// Rebuilds the grid from the table: column 0 numbers the rows from 1 and column 4 holds IdeForn as
// text for cella to read.
void Frmforni::elencoFornitori()
{
    m_elencoCambiato = false;
    svuotaGrigliaFornitori();
    const QList<declaration::Fornitore> fornitori =
        declaration::tabellaFornitori::elenco(m_archivio);
    // The list grows with the table: one row per intermediary, however many there are.
    c.gridFornitori->setRowCount(static_cast<int>(fornitori.size()));
    int riga = 0;
    for (const declaration::Fornitore &f : fornitori) {
        // Example: the third intermediary listed gets 3 in column 0, whatever its IdeForn is.
        const QStringList celle{QString::number(riga + 1), f.TipForn, f.CodFiscIncaricato,
                                f.FirmaIncaricato, QString::number(f.IdeForn)};
        for (int colonna = 0; colonna < celle.size(); ++colonna)
            c.gridFornitori->setItem(riga, colonna, new QTableWidgetItem(celle.at(colonna)));
        ++riga;
    }
    masterdata::adattaColonne(c.gridFornitori);
}

// Reads the record whose key is in Keyforni. If none is found it returns at once, leaving the
// boxes and m_caricato untouched.
void Frmforni::caricaFornitore()
{
    const std::optional<declaration::Fornitore> f =
        declaration::tabellaFornitori::leggi(m_archivio, chiaveCaricata());
    if (!f)
        return;
    m_caricato = f;
    c.Keyforni->setText(QString::number(f->IdeForn));
    c.Firmaincaricato->setText(f->FirmaIncaricato);
    c.codfiscincaricato->setText(f->CodFiscIncaricato);
    c.Numiscrizcaf->setText(f->Numiscrizcaf);
    c.codfiscrespcaf->setText(f->codfiscrespcaf);
    c.codicefiscalecaf->setText(f->codicefiscalecaf);
    c.firmaresponsabilecaf->setText(f->firmaresponsabilecaf);
    // A stored "C" selects Caaf at index 0; any other stored type shows Persona.
    c.Tipforn->setCurrentIndex(f->TipForn == QLatin1String("C") ? 0 : 1);
    // The snapshot is taken after loading, so a loaded record counts as unmodified until the user
    // types.
    m_mostrati = campiMostrati();
}

void Frmforni::inserisciFornitore()
{
    // The mandatory check comes first, then the format checks, then the write. Each failure shows
    // one message and stops, leaving the typing in the boxes.
    if (campiObbligatoriVuoti()) {
        platform::msgBox(QStringLiteral("Obbligatori : Cod.fiscale e firma"));
        return;
    }
    // The new number and the code's owner are read by the write, under its lock.
    if (!campiValidi() ||
        !scritto(declaration::tabellaFornitori::inserisci(m_archivio, fornitoreDaiCampi(0))))
        return;
    // The boxes are cleared only after a write that succeeded, so a refused insert keeps what was
    // typed.
    platform::msgBox(QStringLiteral("Inserito fornitore "));
    pulisciCampiFornitore();
}

void Frmforni::modificaFornitore()
{
    if (campiObbligatoriVuoti()) {
        platform::msgBox(QStringLiteral("Obbligatori : Cod.fiscale e firma"));
        return;
    }
    if (!campiValidi())
        return;
    // The format checks run before this one, so with nothing loaded the user first sees any format
    // error. Only caricaFornitore sets m_caricato.
    if (!m_caricato) {
        platform::msgBox(QStringLiteral("Non esiste il fornitore da modificare"));
        return;
    }
    // The typed record keeps the loaded IdeForn, and the loaded copy goes along so the write can
    // compare it with what is stored.
    if (!scritto(declaration::tabellaFornitori::modifica(
            m_archivio, fornitoreDaiCampi(m_caricato->IdeForn), *m_caricato)))
        return;
    platform::msgBox(QStringLiteral("Eseguita modifica fornitore "));
    pulisciCampiFornitore();
}

bool Frmforni::scritto(const declaration::tabellaFornitori::Scrittura &esito)
{
    // The outcomes are tested in order: a fiscal code owned by another record, then a record
    // changed elsewhere, then nothing written. Only scritta true returns true.
    if (esito.altro)
        return codiceDiAltro(*esito.altro);
    if (esito.cambiata) {
        cambiatoAltrove(QStringLiteral("nessun dato memorizzato"));
        return false;
    }
    // Reached with neither other flag set, so the message reports the record as not existing.
    if (!esito.scritta)
        platform::msgBox(QStringLiteral("Non esiste il fornitore da modificare"));
    return esito.scritta;
}

void Frmforni::cambiatoAltrove(const QString &azione)
{
    // The typing stays in the boxes; the list, read again after this, shows what is stored.
    platform::msgBox(QStringLiteral("Il fornitore è stato modificato da un'altra postazione dopo "
                                    "che è stato aperto: ") +
                         azione +
                         QStringLiteral(". Sceglilo di nuovo nell'elenco per vedere i dati "
                                        "attuali."),
                     platform::vbExclamation);
}

bool Frmforni::codiceDiAltro(const declaration::Fornitore &altro)
{
    platform::msgBox(QStringLiteral("Cod. fiscale Incaricato già presente: è del fornitore ") +
                     altro.FirmaIncaricato + '.');
    // Focus moves to the code box so the user can correct the code at once.
    c.codfiscincaricato->setFocus();
    return false;
}

void Frmforni::inmod_Click()
{
    const QColor normale = masterdata::coloreTestoPulsanti();
    const QColor rosso(255, 0, 0);
    // The mode not chosen is shown in red: in insert mode "Modifica" is red, which matches the
    // state Form_Load sets by hand.
    masterdata::coloraTesto(c.inmod1, inInserimento() ? normale : rosso);
    masterdata::coloraTesto(c.inmod2, inInserimento() ? rosso : normale);
    pulisciCampiFornitore();
    core::errors::eseguiMostrando([this] { elencoFornitori(); }, mostraErroreArchivio);
}

void Frmforni::modifi_Click()
{
    // A failed step shows one message and ends; the list is rebuilt in every case.
    core::errors::eseguiMostrando(
        [this] {
            // The mode is read from the radio button at click time.
            if (inInserimento())
                inserisciFornitore();
            else
                modificaFornitore();
        },
        mostraErroreArchivio);
    core::errors::eseguiMostrando([this] { elencoFornitori(); }, mostraErroreArchivio);
}

void Frmforni::gridFornitori_Click(int row)
{
    // The cells are read before the mode switch below, because that switch runs inmod_Click, which
    // rebuilds the grid and deletes these items.
    const QString numero = cella(row, 0);
    const QString chiave = cella(row, 4);
    if (inInserimento()) {
        platform::msgBox(QStringLiteral("Passo a modifica"));
        c.inmod2->setChecked(true); // empties the boxes and rebuilds the list, as a click would
    }
    // A row without an item gives an empty number, e.g. row -1, which the keyboard passes when no
    // row is current; then nothing is loaded.
    if (numero.isEmpty())
        return;
    // Clearing resets m_caricato and Keyforni, so the key written next is the only one
    // caricaFornitore sees.
    pulisciCampiFornitore();
    c.Keyforni->setText(chiave);
    core::errors::eseguiMostrando([this] { caricaFornitore(); }, mostraErroreArchivio);
}

void Frmforni::gridFornitori_DblClick(int row)
{
    if (cella(row, 0).isEmpty())
        return;
    core::errors::eseguiMostrando(
        [this] {
            namespace fornitori = declaration::tabellaFornitori;
            // The key comes from Keyforni, set by the click that loaded a row, not from the
            // double-clicked row's cell.
            const qint32 chiave = chiaveCaricata();
            const std::optional<declaration::Fornitore> letto =
                fornitori::leggi(m_archivio, chiave);
            if (!letto) {
                platform::msgBox(QStringLiteral("Non esiste il fornitore da cancellare"));
                elencoFornitori();
                return;
            }
            // What is deleted is the intermediary the clerk saw: one changed since it was
            // loaded is said so before the question, and again by the deletion, under its lock.
            const declaration::Fornitore caricato =
                m_caricato && m_caricato->IdeForn == chiave ? *m_caricato : *letto;
            // When the loaded record is not the one with this key, the stored record stands for
            // what the user saw, so this test passes and only cancella's own check remains.
            if (*letto != caricato) {
                cambiatoAltrove(QStringLiteral("non è stato cancellato"));
                elencoFornitori();
                return;
            }
            // The second button, No, is the default, so pressing Enter alone does not delete.
            if (platform::msgBox(QStringLiteral("Sei sicuro di voler cancellare ?"),
                                 platform::vbYesNo + platform::vbDefaultButton2,
                                 QStringLiteral("Ketrel")) != platform::vbYes)
                return;
            switch (fornitori::cancella(m_archivio, caricato)) {
            case fornitori::Cancellazione::Mancante:
                platform::msgBox(QStringLiteral("Non esiste il fornitore da cancellare"));
                elencoFornitori();
                return;
            case fornitori::Cancellazione::Cambiata:
                cambiatoAltrove(QStringLiteral("non è stato cancellato"));
                elencoFornitori();
                return;
            case fornitori::Cancellazione::Fatta:
                break;
            }
            platform::msgBox(QStringLiteral("Cancellato fornitore"));
            elencoFornitori();
            // The list is rebuilt first; clearing then sets the key back to 0 and resets the
            // snapshot.
            pulisciCampiFornitore();
        },
        mostraErroreArchivio);
}

void Frmforni::SSC_Rientra_Click()
{
    close();
}

void Frmforni::closeEvent(QCloseEvent *event)
{
    // Leaving the form, by "Rientra" or by the window's close, asks first about typing not yet
    // stored, as the page editors do; "Sì" stores it and leaves once it is stored.
    if (!lasciaLeModifiche([this] { return modificato(); }, [this] { modifi_Click(); })) {
        event->ignore();
        return;
    }
    event->accept();
    // chiuso is emitted only when the close is accepted.
    emit chiuso();
}

bool Frmforni::inInserimento() const
{
    return c.inmod1->isChecked();
}

bool Frmforni::campiObbligatoriVuoti() const
{
    // Blanks alone are no signature and no fiscal code.
    return c.Firmaincaricato->text().trimmed().isEmpty() ||
           c.codfiscincaricato->text().trimmed().isEmpty();
}

bool Frmforni::campiValidi()
{
    // What the supply would refuse later is refused here, with the box named and given the focus.
    auto rifiuta = [](QLineEdit *box, const QString &testo) {
        platform::msgBox(testo);
        box->setFocus();
        return false;
    };
    // Upper-cased as fornitoreDaiCampi stores it, so a lower-case paste is judged as it will be
    // saved.
    const QString codice = c.codfiscincaricato->text().trimmed().toUpper();
    if (!declaration::supply::codiceFiscaleValido(codice))
        return rifiuta(c.codfiscincaricato,
                       QStringLiteral("Cod. fiscale Incaricato non valido: servono 16 lettere e "
                                      "cifre, o 11 cifre."));
    // The star admits an empty number; spaces at either end were already trimmed.
    static const QRegularExpression cifre(QStringLiteral("^[0-9]*$"));
    const QString numero = c.Numiscrizcaf->text().trimmed();
    if (!cifre.match(numero).hasMatch())
        return rifiuta(c.Numiscrizcaf,
                       QStringLiteral("Numero Iscriz. Caaf non valido: deve essere un numero."));
    // The supply files the number in a field of its own width: zeros before it take no room.
    const auto *campo = declaration::supply::campoDi(declaration::supply::TracciatoB(),
                                                     QStringLiteral("numIscralbo"));
    static const QRegularExpression zeriIniziali(QStringLiteral("^0+"));
    // Without such a field in the layout, the length check is skipped. Example: with a field width
    // of 8, "00001234" counts 4 digits and passes, and "0000" counts 0.
    if (campo && QString(numero).remove(zeriIniziali).size() > campo->lunghezzaCampo)
        return rifiuta(c.Numiscrizcaf,
                       QStringLiteral("Numero Iscriz. Caaf non valido: il numero \"%1\" supera "
                                      "le %2 cifre del campo della fornitura.")
                           .arg(numero)
                           .arg(campo->lunghezzaCampo));
    return true;
}

declaration::Fornitore Frmforni::fornitoreDaiCampi(qint32 ideForn) const
{
    declaration::Fornitore f;
    f.IdeForn = ideForn;
    // The first letter of the combo text: "C" or "P".
    f.TipForn = c.Tipforn->currentText().left(1);
    f.FirmaIncaricato = c.Firmaincaricato->text().trimmed();
    f.CodFiscIncaricato = c.codfiscincaricato->text().trimmed().toUpper(); // pasted as well
    f.Numiscrizcaf = c.Numiscrizcaf->text();
    f.codfiscrespcaf = c.codfiscrespcaf->text().trimmed();
    f.codicefiscalecaf = c.codicefiscalecaf->text().trimmed();
    f.firmaresponsabilecaf = c.firmaresponsabilecaf->text();
    return f;
}

qint32 Frmforni::chiaveCaricata() const
{
    // Val and cLng turn Keyforni's text into a number; the "0" left by clearing gives key 0.
    return core::values::cLng(core::values::Val(c.Keyforni->text()));
}

QString Frmforni::cella(int row, int column) const
{
    const QTableWidgetItem *item = c.gridFornitori->item(row, column);
    // A missing item, e.g. for a row outside the table, gives an empty string, so callers can test
    // isEmpty.
    return item ? item->text() : QString();
}

Frmforni *frmforniAperto()
{
    return istanza();
}

Frmforni *mostraFrmforni(core::Archivio &archivio)
{
    // A form is created only when none is open; otherwise the existing window, with its current
    // contents, is shown, raised and activated.
    if (!istanza())
        istanza() = new Frmforni(archivio);
    istanza()->show();
    istanza()->raise();
    istanza()->activateWindow();
    return istanza();
}

} // namespace masterdata
