/*
 * Turns a PaymentLinesDescription into a working editor. paginaRighe builds one page from the
 * description: its drawing, plus a box for each header entry and each line-column pair. setup
 * hands that page to ModuleEditor. The overrides then supply the data check, the fiscal code added
 * to the page and to the saved row, the SX recomputation after a save, and the exit steps. Every
 * box name comes from nomeArray and nomeCasella. So the boxes that paginaRighe creates are the
 * same ones that the constructor disables and that controllaRighe reads.
 */
#include "pages/common/paymentlineseditor.h"

#include "core/columns.h"
#include "core/errors.h"
#include "core/values.h"
#include "declaration/checks/controlloperiodi.h"
#include "declaration/storage/periodiarchivio.h"
#include "declaration/storage/statodichiarazione.h"
#include "declaration/storage/lookups.h"
#include "declaration/sx/calcolosx.h"
#include "pages/common/routinepagina.h"
#include "pages/common/testipagina.h"
#include "platform/ui.h"

#include <QColor>

namespace pages {
namespace {

// These are the page's left and right edges in twips for titles, rules and the frame, 14100 twips
// apart.
constexpr int margineSinistro = 450;
constexpr int margineDestro = 14550;
constexpr int primoTab = 10; // the header boxes come before the lines
constexpr int passoTab = 20; // tab positions a line may use

QString nomeArray(const PaymentLinesDescription &d, const PaymentColumn &c, int line)
{
    if (!c.array.isEmpty())
        return c.array.arg(line);
    switch (c.kind) {
    case BoxKind::Period:
        return d.arrays.period.arg(line);
    case BoxKind::Mark:
        return d.arrays.mark.arg(line);
    case BoxKind::Date:
        return d.arrays.date.arg(line);
    default:
        return d.arrays.text.arg(line);
    }
}

QString nomeCasella(const PaymentLinesDescription &d, int line, int column)
{
    for (const PaymentColumn &c : d.columns)
        if (c.column == column)
            return nomeArray(d, c, line) + '(' + QString::number(column) + ')';
    return QString();
}

QString rigo(const PaymentLinesDescription &d, int line)
{
    return d.cellPrefix + QString::number(line);
}

void avviso(const QString &text)
{
    platform::msgBox(text, platform::vbExclamation);
}

} // namespace

// The printed labels of the header line's two boxes (columns 1 and 2).
const QString codiceFiscaleTestata =
    QStringLiteral("Codice fiscale del sostituto (operazioni straordinarie e successioni)");
const QString eventiTestata = QStringLiteral("Eventi eccezionali");

// Places the label in bold at size 10 and the two captions at size 7, at fixed twip positions. The
// boxes themselves are added by the caller.
void disegnaTestata(PageDrawing &drawing, const QString &rigo)
{
    drawing.text({600, 3555, 1000, 315}, rigo, 10, true);
    drawing.text({1500, 3480, 6100, 465}, codiceFiscaleTestata, 7);
    drawing.text({11200, 3555, 2150, 315}, eventiTestata, 7);
}

PageDescription paginaRighe(const PaymentLinesDescription &d)
{
    PageDescription page;
    page.title = d.pageTitle;
    PageDrawing &disegno = page.drawing;
    // The page starts from a copy of the header drawing, so everything below is drawn over it.
    disegno = d.headerDrawing;
    const int larghezza = margineDestro - margineSinistro;
    int top = d.titleTop;
    // The shaded title band is 420 twips high and pushes the section title down by 450. With no
    // page title, the section title sits at titleTop itself.
    if (!d.pageTitle.isEmpty()) {
        disegno.shade({margineSinistro, top, larghezza, 420}, QColor(210, 222, 238));
        disegno.text({margineSinistro + 150, top, larghezza - 300, 420}, d.pageTitle, 11, true);
        top += 450;
    }
    disegno.text({margineSinistro, top, larghezza, 400}, d.sectionTitle, 9, true, Qt::AlignCenter);
    // Each box is a copy, so a missing label is filled without touching the description. Index 1
    // takes the fiscal-code caption, and any other index takes the events caption, each named by
    // its row-1 cell.
    for (PageBox box : d.headerBoxes) {
        if (box.etichetta.isEmpty())
            box.etichetta = etichettaCella(box.index == 1 ? codiceFiscaleTestata : eventiTestata,
                                           core::columns::cell(d.cellPrefix, 1, box.index));
        page.boxes << box;
        disegno.field(box.rect);
    }
    // With no lines, the page keeps only its titles and header boxes, with no headings, rules or
    // frame.
    if (d.lines.isEmpty())
        return page;

    // The column headings, once, over the first line's two rows (its rows lie further apart
    // to make room for them).
    const PaymentLine &primo = d.lines.first();
    for (const PaymentColumn &c : d.columns) {
        // A heading sits 535 twips above the row holding its column. It is widened by 60 twips on
        // each side, to at least 1100: a 900-twip column gets a heading 1100 wide, starting 60 to
        // its left.
        const int alto = (c.rowB ? primo.topB : primo.topA) - 535;
        disegno.text({c.left - 60, alto, qMax(c.width + 120, 1100), 270}, c.heading, 6);
    }
    // The frame's top lies 570 twips above the first line. That first rule is drawn at weight 2,
    // and every later line gets a weight-1 rule 265 twips above its top row.
    const int inizio = primo.topA - 570;
    int fine = inizio;
    for (int i = 0; i < d.lines.size(); ++i) {
        const PaymentLine &l = d.lines.at(i);
        disegno.hline(margineSinistro, margineDestro, i == 0 ? inizio : l.topA - 265,
                      i == 0 ? 2 : 1);
        disegno.text({margineSinistro + 150, l.topA, 1200, 315}, rigo(d, l.line), 10, true);
        // The line's own tab order if it has one, else the columns' order in the description.
        QList<int> ordine = l.tabOrder;
        if (ordine.isEmpty())
            for (const PaymentColumn &c : d.columns)
                ordine << c.column;
        for (const PaymentColumn &c : d.columns) {
            // Tab position is 10 + 20 * line index + place in the order, so the second line's
            // third column gets 10 + 20 + 2 = 32. A column that is not stored gets an empty cell
            // name. Date boxes are 300 twips high and check the payment date. Only Integer columns
            // keep a maximum; every other column gets 0.
            PageBox box{.array = nomeArray(d, c, l.line),
                        .index = c.column,
                        .rect = {c.left, c.rowB ? l.topB : l.topA, c.width,
                                 c.kind == BoxKind::Date ? 300 : 315},
                        .kind = c.kind,
                        .column = c.stored ? core::columns::cell(d.cellPrefix, l.line, c.column)
                                           : QString(),
                        .tab = primoTab + passoTab * i + int(ordine.indexOf(c.column)),
                        .align = c.align,
                        .encoding = c.encoding,
                        .checkPaymentDate = c.kind == BoxKind::Date,
                        .massimo = c.encoding == CellEncoding::Integer ? c.massimo : 0,
                        .etichetta = etichettaCella(
                            c.heading, core::columns::cell(d.cellPrefix, l.line, c.column))};
            page.boxes << box;
            disegno.field(box.rect);
            disegno.columnNumber(box.rect, c.column);
        }
        // Overwritten by each line, so the frame's bottom ends up 465 twips below the last line's
        // second row.
        fine = l.topB + 315 + 150;
    }
    disegno.hline(margineSinistro, margineDestro, fine, 2);
    disegno.vline(margineSinistro, inizio, fine);
    disegno.vline(margineDestro, inizio, fine);
    return page;
}

bool controllaRighe(const PaymentLinesDescription &d, const PageModel &page)
{
    // Each line as the save would store it, checked by the rules that the import obeys too.
    QList<declaration::checks::RigoPagamento> righe;
    // Reads each line's texts as the save would read them. An empty or unreadable amount paid
    // counts as 0, and any text in the date box counts as a date.
    for (const PaymentLine &l : d.lines) {
        declaration::checks::RigoPagamento r;
        r.rigo = rigo(d, l.line);
        r.versato =
            core::values::amountFromText(page.text(nomeCasella(d, l.line, d.amountPaidColumn)))
                .value_or(0);
        r.conData = !page.text(nomeCasella(d, l.line, d.dateColumn)).isEmpty();
        // A line counts as filled when any stored column holds a non-zero amount, a non-empty
        // date, or a mark other than "0". Text columns never count.
        for (const PaymentColumn &c : d.columns) {
            if (!c.stored)
                continue; // the rebuild drops nothing of it
            const QString text = page.text(nomeCasella(d, l.line, c.column));
            if (c.kind == BoxKind::Amount)
                r.pieno = r.pieno || core::values::amountFromText(text).value_or(0) != 0;
            else if (c.kind == BoxKind::Date)
                r.pieno = r.pieno || !text.isEmpty();
            else if (c.kind == BoxKind::Mark)
                r.pieno = r.pieno || text != QLatin1String("0");
        }
        const QString casella = nomeCasella(d, l.line, d.periodColumn);
        // If the period box text cannot be turned into a value, the error is swallowed and periodo
        // stays as constructed, leaving senzaPeriodo to judge the line.
        try {
            r.periodo = valoreDaTesto(page.box(casella), page.text(casella)).toString();
        } catch (const core::errors::AppError &) {
        }
        righe << r;
    }
    // Every line is checked for an amount without a date before any line is checked for its
    // period. So a later line's missing date is reported ahead of an earlier line's missing
    // period.
    for (const declaration::checks::RigoPagamento &r : std::as_const(righe))
        if (const QString difetto = declaration::checks::versatoSenzaData(r); !difetto.isEmpty()) {
            avviso(difetto);
            return false;
        }
    for (const declaration::checks::RigoPagamento &r : std::as_const(righe))
        if (const QString difetto = declaration::checks::senzaPeriodo(r); !difetto.isEmpty()) {
            avviso(difetto);
            return false;
        }
    return true;
}

// A single page, with exit buttons always off; the other fields are copied from the description.
EditorSetup PaymentLinesDescription::setup() const
{
    return {.formName = formName,
            .pages = {paginaRighe(*this)},
            .prospetto = prospetto,
            .pictureInFrame = pictureInFrame,
            .exitButtons = false,
            .leaveOnFailedMove = leaveOnFailedMove,
            .warnMissingModule = warnMissingModule};
}

PaymentLinesEditor::PaymentLinesEditor(core::Archivio &archivio,
                                       const PaymentLinesDescription &description, QWidget *parent)
    : ModuleEditor(archivio, description.setup(), parent)
    , m_descrizione(description)
{
    // A box that no save keeps (SV Tesoreria) takes no tick: a tick it showed would be lost.
    for (const PaymentColumn &colonna : m_descrizione.columns)
        if (!colonna.stored)
            for (const PaymentLine &l : m_descrizione.lines)
                if (QWidget *box = controllo(nomeCasella(m_descrizione, l.line, colonna.column)))
                    box->setEnabled(false);
}

bool PaymentLinesEditor::controllaDati(const PageModel &page)
{
    return controllaRighe(m_descrizione, page);
}

void PaymentLinesEditor::completaPagina(PageModel &page) const
{
    // Only when the description names a box does it show the fiscal code that the save will write.
    if (!m_descrizione.fiscalCodeBox.isEmpty())
        page.setText(m_descrizione.fiscalCodeBox, declaration::codFisc770(archivio(), chiave()));
}

void PaymentLinesEditor::completaRiga(QVariantMap &row, const PageModel &) const
{
    // The fiscal code goes in first. Then every kept cell is removed from the row, so the row
    // carries no value for those columns.
    if (!m_descrizione.fiscalCodeCell.isEmpty())
        row.insert(m_descrizione.fiscalCodeCell, declaration::codFisc770(archivio(), chiave()));
    for (const QString &cell : m_descrizione.keptCells)
        row.remove(cell);
}

void PaymentLinesEditor::dopoSalvataggio()
{
    if (m_descrizione.recomputeSX && declaration::checks::esisteSX(archivio(), chiave()))
        declaration::sx::calcolaSX(archivio(), chiave(), declaration::Domande{platform::chiedi});
}

void PaymentLinesEditor::allUscita(bool pulsanteNormale)
{
    // Runs the base exit steps first, then the payment-date check over the archive.
    ModuleEditor::allUscita(pulsanteNormale);
    declaration::checks::controllaDateVersamenti(archivio(),
                                                 declaration::Domande{platform::chiedi});
    // The rebuild runs only when every condition holds: the normal button was used, a rebuild is
    // set, the load did not fail, some control differs from its Tag, nonElaborato holds, and
    // giaInTelematico does not. It is always asked to compact.
    const qint32 key = chiave();
    // The lines of a declaration in a supply stay as they were filed.
    if (pulsanteNormale && m_descrizione.rebuild && !caricamentoFallito() &&
        !confrontaTag(this, false) && declaration::checks::nonElaborato(archivio(), key) &&
        !declaration::checks::giaInTelematico(archivio(), key))
        m_descrizione.rebuild(archivio(), key, true, declaration::Domande{platform::chiedi});
}

QString PaymentLinesEditor::limiteAvanti() const
{
    return m_descrizione.limiteAvanti;
}

} // namespace pages
