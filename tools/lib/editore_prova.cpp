/*
 * Test module editor over lines ST2 and ST3 of ST Erario. pagina() draws the heading, adds one
 * header box for ST1, then, for each entry of righe, one box per entry of colonne. Each box is
 * placed at its column's left and at the line's topA or topB, named by arrayName, and bound to the
 * ST cell of that line and column. The constructor hands this page to ModuleEditor. controllaDati
 * reads the same boxes back by array name and index. allUscita counts exits by button size before
 * delegating.
 */
#include "lib/editore_prova.h"

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/values.h"
#include "lib/programfolder.h"
#include "platform/ui.h"

#include <QComboBox>

namespace testing {
namespace {

using pages::BoxKind;
using pages::PageBox;
using pages::PageDescription;
using pages::TwipsRect;

// One payment line and the tops of its two rows of boxes.
struct Riga
{
    int line;
    int topA; // the row of the period and the first amounts
    int topB; // the row of the rest
};
// ST2 and ST3, each with its two row tops.
const Riga righe[] = {{2, 4485, 5370}, {3, 5985, 6585}};

// One column of every line: its cell column, placement, kind and heading.
struct Colonna
{
    int column;
    int left;
    int width;
    bool rowB;
    BoxKind kind;
    // Ravv. takes tab 8, after the date's 7, although it is drawn before Note.
    int tab; // order within the line
    const char *heading;
};
// clang-format off
const Colonna colonne[] = {
    {1,  3560,  810, false, BoxKind::Period, 0, "Periodo di riferimento"},
    {2,  5290, 1365, false, BoxKind::Amount, 1, "Ritenute operate"},
    {6,  7680, 1365, false, BoxKind::Amount, 2, "Crediti utilizzati"},
    {7,  9830, 1365, false, BoxKind::Amount, 3, "Importo versato"},
    {8,  3320, 1365, true,  BoxKind::Amount, 4, "Interessi"},
    {9,  5390,  240, true,  BoxKind::Mark,   8, "Ravv."},
    {10, 6070, 1830, true,  BoxKind::Text,   5, "Note"},
    {11, 8380,  900, true,  BoxKind::Text,   6, "Codice tributo"},
    {14, 9840, 1605, true,  BoxKind::Date,   7, "Data di versamento"},
};
// clang-format on

QString arrayName(const Colonna &c, int line)
{
    switch (c.kind) {
    case BoxKind::Period:
        return QStringLiteral("mskInputErarioST%1").arg(line);
    case BoxKind::Mark:
        return QStringLiteral("chkInputErarioRavvedimentoST%1").arg(line);
    case BoxKind::Date:
        return QStringLiteral("dtpDataST%1").arg(line);
    default:
        return QStringLiteral("txtInputErarioST%1").arg(line);
    }
}

} // namespace

PageDescription EditoreProva::pagina()
{
    PageDescription page;
    page.title = QStringLiteral("Quadro di prova");
    pages::PageDrawing &d = page.drawing;
    d.frame({450, 900, 14100, 6300}, 2);
    d.shade({450, 900, 14100, 600}, QColor(210, 222, 238));
    d.text({600, 900, 9000, 600}, QStringLiteral("PROSPETTO DI PROVA - Ritenute e versamenti"), 11,
           true);
    d.text({450, 1650, 14100, 400}, QStringLiteral("Sezione I - Erario"), 9, true, Qt::AlignCenter);
    d.hline(450, 14550, 2100);

    // The only box outside the two lines, with tab 1, so it comes before every line box.
    PageBox header{.array = QStringLiteral("txtInputErarioST1"),
                   .index = 1,
                   .rect = {7785, 2500, 3150, 315},
                   .kind = BoxKind::Text,
                   .column = core::columns::cell(QStringLiteral("ST"), 1, 1),
                   .tab = 1};
    page.boxes << header;
    d.text({600, 2500, 7000, 315}, QStringLiteral("ST1  Codice fiscale del sostituto"), 8, true);
    d.field(header.rect);
    d.hline(450, 14550, 3100);

    // Column headings over the first line, as the printed page has them.
    for (const Colonna &c : colonne) {
        // Headings appear only above ST2: at 3550 for the first row and at 4860 for the second,
        // which ends at 5260, just above ST2's second row at 5370.
        const int top = c.rowB ? 4860 : 3550;
        // Each heading starts 60 to the left of its box and is the box width plus 300 wide, but
        // never narrower than 1300.
        d.text({c.left - 60, top, qMax(c.width + 300, 1300), 400}, QString::fromUtf8(c.heading), 7);
    }
    for (const Riga &r : righe) {
        d.text({600, r.topA, 1200, 315}, QStringLiteral("ST%1").arg(r.line), 10, true);
        // A rule 480 below each line's second row: at 5850 for ST2 and at 7065 for ST3.
        d.hline(450, 14550, r.topB + 480);
        for (const Colonna &c : colonne) {
            // Tab is 10 × line + the column's order, so ST2 runs 20..28 and ST3 runs 30..38. Date
            // boxes are 300 high and the others 315.
            PageBox box{.array = arrayName(c, r.line),
                        .index = c.column,
                        .rect = {c.left, c.rowB ? r.topB : r.topA, c.width,
                                 c.kind == BoxKind::Date ? 300 : 315},
                        .kind = c.kind,
                        .column = core::columns::cell(QStringLiteral("ST"), r.line, c.column),
                        .tab = 10 * r.line + c.tab,
                        .checkPaymentDate = c.kind == BoxKind::Date};
            page.boxes << box;
            d.field(box.rect);
            d.columnNumber(box.rect, c.column);
        }
    }
    return page;
}

EditoreProva::EditoreProva(core::Archivio &archivio, QWidget *parent)
    : ModuleEditor(archivio,
                   {.formName = QStringLiteral("frmPagProva"),
                    .pages = {pagina()},
                    .prospetto = core::columns::ProspettoSTErario},
                   parent)
{
}

bool EditoreProva::controllaDati(const pages::PageModel &page)
{
    // For each line, a positive amount in column 7 with an empty date in column 14 is refused. An
    // amount that cannot be read counts as 0.
    for (const Riga &r : righe) {
        const QString versato = QStringLiteral("txtInputErarioST%1(7)").arg(r.line);
        const QString dataVersamento = QStringLiteral("dtpDataST%1(14)").arg(r.line);
        if (core::values::amountFromText(page.text(versato)).value_or(0) > 0 &&
            page.text(dataVersamento).isEmpty()) {
            platform::msgBox(QStringLiteral("Trovato un importo versato senza data di versamento "
                                            "nel rigo ST%1!")
                                 .arg(r.line),
                             48);
            // Stops at the first failing line, so at most one message is shown.
            return false;
        }
    }
    return true;
}

void EditoreProva::allUscita(bool pulsanteNormale)
{
    // Counts the exit before the base class handles it.
    ++(pulsanteNormale ? usciteNormali : usciteCompatte);
    ModuleEditor::allUscita(pulsanteNormale);
}

void riempiModuloProva(qint32 key, int modulo)
{
    // ST2 gets an amount paid of 1234.5 with a payment date, and ST3 gets 0 paid with an empty
    // date, so both lines pass controllaDati.
    core::exec(testing::archivio(),
               QStringLiteral("UPDATE [770STerario] SET [ST001001] = ?, [ST002001] = '052016', "
                              "[ST002002] = 1234.5, [ST002006] = 0, [ST002007] = 1234.5, "
                              "[ST002008] = 0, [ST002009] = 'X', [ST002010] = 'SALDO', "
                              "[ST002011] = '1001', [ST002014] = '16062016', "
                              "[ST003001] = '62016', [ST003002] = 800, [ST003007] = 0, "
                              "[ST003014] = '' WHERE [Key770] = ? AND [Modulo] = ?"),
               {QStringLiteral("RSSMRA80A01H501U"), key, modulo});
}

void riempiListaModuli(QComboBox &lista, const QList<int> &moduli)
{
    // Labels use position i + 1 out of n, while the data is the module number: {1, 3} gives
    // "Modulo nr. 1 di 2" carrying 1 and "Modulo nr. 2 di 2" carrying 3.
    for (int i = 0; i < moduli.size(); ++i)
        lista.addItem(QStringLiteral("Modulo nr. %1 di %2").arg(i + 1).arg(moduli.size()),
                      moduli.at(i));
}

} // namespace testing
