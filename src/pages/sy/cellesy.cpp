/*
 * Describes prospetto SY as two drawn pages and converts between a 770SY row and the texts of the
 * page's boxes. Tables of columns and row tops lay out each line; pagina1 and pagina2 loop over
 * the lines, build each box with casella and register it with aggiungi, which also draws its
 * field. Loading goes through riempiPagina, which makes every text before setting any. Saving goes
 * through rigaDaPagina, which converts each box with valoreSalvato. The sex of lines SY16 to SY20
 * is held by two cross boxes that have no cell of their own, so it is read and written apart from
 * the cell map.
 */
#include "pages/sy/cellesy.h"

#include "core/columns.h"
#include "core/dbvalues.h"
#include "core/errors.h"
#include "core/values.h"
#include "declaration/storage/archiviopagine.h"
#include "declaration/storage/lookups.h"
#include "pages/common/codicedichiarante.h"
#include "pages/common/testipagina.h"

#include <QColor>

#include <tuple>

namespace pages::sy {
namespace {

// Height in twips of the boxes and the line labels; only the date of birth box is 300 high.
constexpr int altezza = 315;
const QColor fondoSezione(214, 226, 240);

// One column of a line's boxes: its cell column, its horizontal place, its row within the line,
// its kind and the heading drawn over it. The line's own table of tops gives the vertical place.
struct Colonna
{
    int column;
    int left;
    int width;
    int row; // 0: the first row of the line; 1.. the rows below
    BoxKind kind;
    const char *heading;
};

// All boxes of a line share this array name and are told apart by their index, which is the cell
// column.
QString testoInput(int line)
{
    return QStringLiteral("txtInputSY%1").arg(line);
}

// Every box selects its text on entry and shows an amount as it is stored once left; only the
// boxes of lines SY1 to SY10 turn green. Only a code of digits has key rules.
PageBox casella(int line, const Colonna &c, int top)
{
    // The tab is line * 100 + column * 2. On SY16, columns 1 and 2 take 1602 and 1604, the sex
    // boxes 1605 and 1606 and the date 1607, all before column 5 at 1610, which follows the first
    // row as it reads.
    PageBox box{.array = testoInput(line),
                .index = c.column,
                .rect = {c.left, top, c.width, altezza},
                .kind = c.kind,
                .column = core::columns::cell(QStringLiteral("SY"), line, c.column),
                .tab = line * 100 + c.column * 2,
                .keyRules = c.kind == BoxKind::Number,
                .focusColour = line <= 10};
    box.etichetta = etichettaCella(QString::fromUtf8(c.heading), box.column);
    return box;
}

void sezione(PageDrawing &d, int top, const QString &text)
{
    d.shade({450, top, 14100, 360}, fondoSezione);
    d.frame({450, top, 14100, 360});
    d.text({600, top, 13800, 360}, text, 8, true);
}

void etichetta(PageDrawing &d, int line, int top)
{
    d.text({600, top, 900, altezza}, QStringLiteral("SY%1").arg(line), 10, true);
}

// The text area is at least 1500 wide, so a heading over a narrow box, such as a 435-wide type
// code, is not held to the box's width.
void intestazione(PageDrawing &d, const TwipsRect &box, const char *heading)
{
    // Beside the column number that the field carries.
    d.text({box.left + 240, box.top - 285, qMax(box.width, 1500), 270}, QString::fromUtf8(heading),
           6);
}

// Each box passed here is both registered for editing and drawn as a field. The sex boxes pass
// numero false because they share cell column 3 and show no column number.
void aggiungi(PageDescription &page, const PageBox &box, bool numero = true)
{
    page.boxes << box;
    page.drawing.field(box.rect);
    if (numero && box.index > 0)
        page.drawing.columnNumber(box.rect, box.index);
}

// clang-format off
const Colonna colonneSY2[] = {
    {1,   3300, 3195, 0, BoxKind::Text,   "Codice fiscale del creditore pignoratizio"},
    {2,   7140, 2100, 0, BoxKind::Amount, "Somme liquidate"},
    {3,   9825,  435, 0, BoxKind::Text,   "Tipologia"},
    {4,  10965, 2085, 0, BoxKind::Amount, "Somme liquidate"},
    {5,  13650,  435, 0, BoxKind::Text,   "Tipo"},
    {6,   3300, 2070, 1, BoxKind::Amount, "Somme liquidate"},
    {7,   5985,  480, 1, BoxKind::Text,   "Tipo"},
    {8,   7140, 2100, 1, BoxKind::Amount, "Somme liquidate"},
    {9,   9825,  435, 1, BoxKind::Text,   "Tipologia"},
    {10, 10965, 2085, 1, BoxKind::Amount, "Somme liquidate"},
    {11, 13650,  435, 1, BoxKind::Text,   "Tipologia"},
};
// For lines SY2 to SY6, the tops of the line's two rows; Colonna::row picks the entry.
const int topSY2[][2] = {{4470, 5370}, {5970, 6585}, {7200, 7800}, {8430, 9000}, {9600, 10215}};

const Colonna colonneSY7[] = {
    {1,  3300, 3195, 0, BoxKind::Text,   "Codice fiscale del debitore principale"},
    {2,  6975, 3090, 0, BoxKind::Text,   "Codice fiscale del creditore pignoratizio"},
    {3, 10530, 2145, 0, BoxKind::Amount, "Somme liquidate"},
};
const int topSY7[] = {11130, 11730, 12330, 12945, 13515};

const Colonna colonneSY12[] = {
    {1, 3300, 3135, 0, BoxKind::Text,   "Codice fiscale del beneficiario"},
    {2, 7110, 2070, 0, BoxKind::Amount, "Ammontare del bonifico"},
    {3, 9810, 2145, 0, BoxKind::Amount, "Ritenute operate"},
};
const int topSY12[] = {14430, 15015, 15630, 16230};

// Page 2: five rows to a line; the sex boxes and the date of birth sit in the first row.
const Colonna colonneSY16[] = {
    {1,   3315, 3495, 0, BoxKind::Text,   "Cognome o denominazione"},
    {2,   7110, 3315, 0, BoxKind::Text,   "Nome"},
    {5,   3285, 3150, 1, BoxKind::Text,   "Codice di identificazione fiscale estero"},
    {6,   6735, 7305, 1, BoxKind::Text,   "Località di residenza estera"},
    {7,   3300, 8880, 2, BoxKind::Text,   "Via e numero civico"},
    {8,  12525, 1515, 2, BoxKind::Number, "Codice Stato estero"},
    {9,   3285,  435, 3, BoxKind::Text,   "Causale"},
    {10,  4065, 2505, 3, BoxKind::Amount, "Ammontare lordo corrisposto"},
    {11,  6945, 2175, 3, BoxKind::Amount, "Somme non soggette (convenzioni)"},
    {12,  9495, 1980, 3, BoxKind::Amount, "Altre somme non soggette"},
    {13, 11850, 2190, 3, BoxKind::Amount, "Imponibile"},
    {14,  3300, 2235, 4, BoxKind::Amount, "Ritenute a titolo d'imposta"},
    {15,  5820, 2055, 4, BoxKind::Amount, "Ritenute sospese"},
};
// For lines SY16 to SY20, the tops of the line's five rows. Entry 0 also places the line label
// and, 60 below it, the sex boxes and the date.
const int topSY16[][5] = {{1725, 2655, 3585, 4455, 5370},
                          {5985, 6600, 7215, 7800, 8400},
                          {9015, 9630, 10245, 10830, 11430},
                          {12030, 12645, 13260, 13845, 14445},
                          {15030, 15645, 16260, 16845, 17445}};
// clang-format on

PageDescription pagina1()
{
    PageDescription page;
    page.title = QStringLiteral("Prospetto SY");
    PageDrawing &d = page.drawing;
    d.frame({450, 600, 14100, 17100}, 2);
    d.text({600, 1200, 13800, 450}, QStringLiteral("QUADRO SY"), 14, true);
    d.text({600, 1700, 13800, 700},
           QStringLiteral("Somme liquidate a seguito di procedure di pignoramento presso terzi - "
                          "Ritenute operate ai sensi dell'art. 25 del D.L. n. 78/2010 - Somme "
                          "corrisposte a percipienti esteri privi di codice fiscale"),
           8);

    etichetta(d, 1, 3540);
    const QString codiceFiscale = QStringLiteral(
        "Codice fiscale del sostituto d'imposta (operazioni straordinarie e successioni)");
    const QString eventi = QStringLiteral("Eventi eccezionali");
    d.text({1500, 3300, 6000, 700}, codiceFiscale, 7);
    d.text({11100, 3540, 2300, altezza}, eventi, 7, false, Qt::AlignRight | Qt::AlignVCenter);
    // The two SY1 boxes are placed by hand and take tabs 100 and 101, ahead of line SY2's first
    // tab (204).
    aggiungi(page, PageBox{.array = testoInput(1),
                           .index = 1,
                           .rect = {7740, 3540, 3195, altezza},
                           .column = QStringLiteral("SY001001"),
                           .tab = 100,
                           .keyRules = false,
                           .etichetta = etichettaCella(codiceFiscale, QStringLiteral("SY001001"))});
    aggiungi(page, PageBox{.array = testoInput(1),
                           .index = 2,
                           .rect = {13485, 3540, 525, altezza},
                           .column = QStringLiteral("SY001002"),
                           .tab = 101,
                           .keyRules = false,
                           .etichetta = etichettaCella(eventi, QStringLiteral("SY001002"))});

    sezione(d, 3960, QStringLiteral("Sezione I - Riservata al debitore principale"));
    for (int i = 0; i < 5; ++i) {
        const int line = 2 + i;
        etichetta(d, line, topSY2[i][0]);
        // The rule under a line sits just below its second row: 5370 + 510 = 5880 for SY2, and 480
        // below it for the last line.
        d.hline(450, 14550, topSY2[i][1] + (i < 4 ? 510 : 480));
        for (const Colonna &c : colonneSY2) {
            const PageBox box = casella(line, c, topSY2[i][c.row]);
            // Headings are drawn once per section, over its first line.
            if (i == 0)
                intestazione(d, box.rect, c.heading);
            aggiungi(page, box);
        }
    }
    sezione(d, 10680, QStringLiteral("Sezione II - Riservata al soggetto erogatore"));
    for (int i = 0; i < 5; ++i) {
        const int line = 7 + i;
        etichetta(d, line, topSY7[i]);
        for (const Colonna &c : colonneSY7) {
            const PageBox box = casella(line, c, topSY7[i]);
            if (i == 0)
                intestazione(d, box.rect, c.heading);
            aggiungi(page, box);
        }
    }
    sezione(d, 13950,
            QStringLiteral("Sezione III - Ritenute operate ai sensi dell'art. 25 del "
                           "D.L. n. 78/2010"));
    for (int i = 0; i < 4; ++i) {
        const int line = 12 + i;
        etichetta(d, line, topSY12[i]);
        for (const Colonna &c : colonneSY12) {
            const PageBox box = casella(line, c, topSY12[i]);
            if (i == 0)
                intestazione(d, box.rect, c.heading);
            aggiungi(page, box);
        }
    }
    return page;
}

PageDescription pagina2()
{
    PageDescription page;
    page.title = QStringLiteral("Prospetto SY");
    PageDrawing &d = page.drawing;
    d.frame({450, 600, 14100, 17400}, 2);
    sezione(d, 750,
            QStringLiteral("Sezione IV - Riservata ai percipienti esteri privi di codice "
                           "fiscale"));
    for (int i = 0; i < 5; ++i) {
        const int line = 16 + i;
        const int top = topSY16[i][0];
        etichetta(d, line, top);
        // The first line sits right under the section band, so only the lines after it get a rule,
        // 290 above their label.
        if (i > 0)
            d.hline(450, 14550, top - 290);
        for (const Colonna &c : colonneSY16) {
            PageBox box = casella(line, c, topSY16[i][c.row]);
            // The state code is the only Number column in the tables, and so the only one with key
            // rules. It is stored as a small integer, which makes valoreSalvato check it for a
            // value below 0.
            if (c.column == 8) {
                box.encoding = CellEncoding::SmallInteger;
                box.align = Qt::AlignHCenter;
            }
            if (c.column == 9)
                box.align = Qt::AlignHCenter;
            intestazione(d, box.rect, c.heading);
            aggiungi(page, box);
        }
        // The sex: an "X" beside the printed M or F; the cell is made from both boxes.
        const int topSesso = top + 60;
        d.text({10995, topSesso - 285, 1300, 270}, QStringLiteral("Sesso"), 6);
        d.text({10755, topSesso, 240, altezza}, QStringLiteral("M"), 8, true);
        d.text({11580, topSesso, 240, altezza}, QStringLiteral("F"), 8, true);
        // The sex boxes carry no cell column, so the cell loops of riempiPagina and rigaDaPagina
        // skip them. Their label still names cell column 3 of the line, and they are filled and
        // read by name through casellaMaschio and casellaFemmina.
        for (const auto &[array, left, order, sesso] :
             {std::tuple{QStringLiteral("txtInputSY%1M"), 10995, 5, QStringLiteral("M")},
              std::tuple{QStringLiteral("txtInputSY%1F"), 11820, 6, QStringLiteral("F")}}) {
            aggiungi(page,
                     PageBox{.array = array.arg(line),
                             .index = 3,
                             .rect = {left, topSesso, 315, altezza},
                             .kind = BoxKind::Cross, // any key is an "X", as on the front page
                             .tab = line * 100 + order,
                             .align = Qt::AlignHCenter,
                             .focusColour = false,
                             .etichetta = etichettaCella(
                                 QStringLiteral("Sesso ") + sesso,
                                 core::columns::cell(QStringLiteral("SY"), line, 3))},
                     false);
        }
        // The date of birth is left out of the key and focus rules and takes tab line * 100 + 7,
        // after the two sex boxes.
        const PageBox nascita{
            .array = QStringLiteral("dtpDataST%1").arg(line),
            .index = 4,
            .rect = {12390, topSesso, 1605, 300},
            .kind = BoxKind::Date,
            .column = core::columns::cell(QStringLiteral("SY"), line, 4),
            .tab = line * 100 + 7,
            .keyRules = false,
            .focusRules = false,
            .etichetta = etichettaCella(QStringLiteral("Data di nascita"),
                                        core::columns::cell(QStringLiteral("SY"), line, 4))};
        intestazione(d, {nascita.rect.left, topSesso, 1605, 300}, "Data di nascita");
        aggiungi(page, nascita);
    }
    return page;
}

// The cells that are read trimmed of blanks; every other text cell is shown as stored.
bool letturaSpuntata(const QString &column)
{
    const int line = column.mid(2, 3).toInt();
    const int col = column.mid(5, 3).toInt();
    if (line == 1)
        return col == 2;
    if (line >= 2 && line <= 6)
        return col == 3 || col == 9 || col == 11 || (line == 2 && col == 1);
    return false;
}

// The value a box stores, refused (line and column named) when the supply could not file it: by
// the box's rule of the catalogue (a code that is no number above 0, kept without its blanks as
// the box shows it), and a negative amount or state code. Amounts are kept to the cent on every
// line, as the boxes of lines SY2 to SY10 show them.
QVariant valoreSalvato(const PageBox &box, const QString &text)
{
    // A fiscal code is converted already trimmed and upper-cased, and it returns here, before the
    // numeric check.
    if (core::columns::fiscalCodeCell(box.column))
        return valoreDaTesto(box, text.trimmed().toUpper());
    QVariant value = valoreDaTesto(box, text);
    // Amounts and the small-integer state code both refuse a value below 0. Only amounts are then
    // rounded: 7.125 becomes 7.13 and 7.124 becomes 7.12.
    if (box.kind == BoxKind::Amount || box.encoding == CellEncoding::SmallInteger) {
        const double numero = value.toDouble();
        if (numero < 0)
            rifiutaValore(box, text);
        if (box.kind == BoxKind::Amount)
            value = core::values::roundHalfAwayFromZero(numero, 2);
    }
    return value;
}

} // namespace

QList<PageDescription> pagineSY()
{
    return {pagina1(), pagina2()};
}

QString casellaMaschio(int line)
{
    // These names must match the array and index (3) given to the sex boxes in pagina2, because
    // the sex texts are set and read by name.
    return QStringLiteral("txtInputSY%1M(3)").arg(line);
}

QString casellaFemmina(int line)
{
    return QStringLiteral("txtInputSY%1F(3)").arg(line);
}

void riempiPagina(PageModel &page, const QVariantMap &row, const QString &dichiarante)
{
    // Every text is made first: a cell that does not load leaves the page as it was.
    QHash<QString, QString> testi;
    for (const PageBox &box : page.boxes()) {
        // Boxes with no cell, which are the sex boxes, are skipped here and filled by the loop
        // below.
        if (box.column.isEmpty())
            continue;
        QVariant value = row.value(box.column);
        // A stored date is read as text and trimmed before it is converted.
        if (box.kind == BoxKind::Date && !value.isNull())
            value = core::db::text(value).trimmed();
        // SY008001 is the only cell allowed to hold Null.
        if (value.isNull() && box.column != QLatin1String("SY008001"))
            throw core::errors::AppError(
                core::errors::InvalidUseOfNull,
                QStringLiteral("Uso non valido di Null (campo %1)").arg(box.column));
        QString testo = testoDaValore(box, value);
        // Trimming comes after the conversion, so it acts on the shown text, not on the stored
        // value.
        if (letturaSpuntata(box.column))
            testo = testo.trimmed();
        if (box.column == QLatin1String("SY001001"))
            testo = codiceMostrato(testo, dichiarante);
        testi.insert(box.name(), testo);
    }
    for (int line = 16; line <= 20; ++line) {
        // Any stored value other than exactly "M" or "F", as db::text returns it, leaves both
        // boxes blank.
        const QString sesso =
            core::db::text(row.value(core::columns::cell(QStringLiteral("SY"), line, 3)));
        testi.insert(casellaMaschio(line),
                     sesso == QLatin1String("M") ? QStringLiteral("X") : QString());
        testi.insert(casellaFemmina(line),
                     sesso == QLatin1String("F") ? QStringLiteral("X") : QString());
    }
    for (auto it = testi.constBegin(); it != testi.constEnd(); ++it)
        page.setText(it.key(), it.value());
}

void riempiDaRigaIntera(const core::Archivio &archivio, PageModel &page, const QVariantMap &intera,
                        qint32 key)
{
    // Only the cells of prospetto SY are taken from the whole row, and the declarant's code is
    // read for the declaration key.
    riempiPagina(page,
                 declaration::pagine::colonne(
                     intera, core::columns::moduleCells(core::columns::ProspettoSY)),
                 declaration::codFisc770(archivio, key));
}

QVariantMap rigaDaPagina(const core::Archivio &archivio, qint32 key, int modulo,
                         const PageModel &page)
{
    QVariantMap row;
    // Boxes with no cell, which are the sex boxes, add nothing here.
    convertiOgniCasella(page, [&](const PageBox &box, const QString &testo) {
        if (!box.column.isEmpty())
            row.insert(box.column, valoreSalvato(box, testo));
    });
    // The F test runs second, so F overrides M when both boxes hold "X". With neither, an empty
    // string, not Null, is stored. A box counts only when it holds exactly "X".
    for (int line = 16; line <= 20; ++line) {
        QString sesso;
        if (page.text(casellaMaschio(line)) == QLatin1String("X"))
            sesso = QStringLiteral("M");
        if (page.text(casellaFemmina(line)) == QLatin1String("X"))
            sesso = QStringLiteral("F");
        row.insert(core::columns::cell(QStringLiteral("SY"), line, 3), sesso);
    }
    // This runs last, so it sees the SY001001 value already converted from its box.
    conservaCodiceDichiarante(archivio, core::columns::SY, QStringLiteral("SY001001"), key, modulo,
                              row);
    return row;
}

} // namespace pages::sy
