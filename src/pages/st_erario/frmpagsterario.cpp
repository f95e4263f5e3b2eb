/*
 * Builds the description that the payment-line editor works from for prospetto ST, Erario section.
 * It sets the form and section titles, the four box-name patterns, the column layout, the twelve
 * lines ST2 to ST13 and the header line ST1's two boxes, and names the routine that compacts the
 * stored lines. Nothing here touches widgets: the editor reads it all from the returned value.
 */
#include "pages/st_erario/frmpagsterario.h"

#include "core/columns.h"
#include "declaration/storage/sequenze.h"

namespace pages {

PaymentLinesDescription descrizioneSTErario()
{
    PaymentLinesDescription d;
    d.formName = QStringLiteral("frmPagSTErario");
    d.prospetto = core::columns::ProspettoSTErario;
    d.cellPrefix = QStringLiteral("ST");
    d.pageTitle = QStringLiteral("PROSPETTO ST - Ritenute operate, trattenute per assistenza "
                                 "fiscale e imposte sostitutive");
    d.sectionTitle = QStringLiteral("Sezione I - Erario");
    d.arrays = {QStringLiteral("mskInputErarioST%1"), QStringLiteral("txtInputErarioST%1"),
                QStringLiteral("chkInputErarioRavvedimentoST%1"), QStringLiteral("dtpDataST%1")};
    // clang-format off
    d.columns = {
        {1,  BoxKind::Period, 3560,  810, false, QStringLiteral("Periodo di riferimento")},
        {2,  BoxKind::Amount, 5290, 1470, false, QStringLiteral("Ritenute operate")},
        {6,  BoxKind::Amount, 7680, 1470, false, QStringLiteral("Crediti utilizzati")},
        {7,  BoxKind::Amount, 9830, 1470, false, QStringLiteral("Importo versato")},
        {8,  BoxKind::Amount, 3320, 1500, true,  QStringLiteral("Interessi")},
        {10, BoxKind::Text,   6070, 1900, true,  QStringLiteral("Note")},
        {11, BoxKind::Text,   8380, 1000, true,  QStringLiteral("Codice tributo")},
        {14, BoxKind::Date,   9840, 1605, true,  QStringLiteral("Data di versamento")},
        {9,  BoxKind::Mark,   5390,  240, true,  QStringLiteral("Ravv.")},
    };
    d.lines = {
        {2,  4485,  5370},
        {3,  5985,  6585},
        {4,  7200,  7785,  {2, 6, 7, 1, 8, 10, 11, 14, 9}},
        {5,  8400,  9000},
        {6,  9615,  10215},
        {7,  10830, 11400},
        {8,  12030, 12630},
        {9,  13245, 13845},
        {10, 14475, 15060},
        {11, 15660, 16275, {1, 2, 6, 7, 14, 8, 10, 11, 9}},
        {12, 16875, 17460},
        {13, 18075, 18675},
    };
    // clang-format on

    // The header line takes no typing: the save writes the declarant's fiscal code, which the
    // first box shows, and keeps the code of exceptional events as stored, which the second
    // shows.
    const QString eventi = core::columns::cell(QStringLiteral("ST"), 1, 2);
    // Both boxes take no typing. The first has no column of its own: it shows the code that
    // fiscalCodeCell names. The second is bound to eventi as a small integer and is centred.
    d.headerBoxes = {
        {.array = QStringLiteral("txtInputErarioST1"),
         .index = 1,
         .rect = {7785, 3555, 3150, 315},
         .kind = BoxKind::DisplayOnly,
         .tab = 1},
        {.array = QStringLiteral("txtInputErarioST1"),
         .index = 2,
         .rect = {13470, 3555, 555, 315},
         .kind = BoxKind::DisplayOnly,
         .column = eventi,
         .tab = 2,
         .align = Qt::AlignHCenter,
         .encoding = CellEncoding::SmallInteger},
    };
    disegnaTestata(d.headerDrawing, QStringLiteral("ST1"));
    d.fiscalCodeCell = core::columns::cell(QStringLiteral("ST"), 1, 1);
    // This is the same box as the first header box (array txtInputErarioST1, index 1), so the code
    // the save writes to ST1 column 1 is the one that box shows.
    d.fiscalCodeBox = QStringLiteral("txtInputErarioST1(1)");
    // This names the cell the second header box is bound to, through the same eventi value, so the
    // stored code of exceptional events stays as it was.
    d.keptCells = {eventi};
    d.limiteAvanti = QStringLiteral("Raggiunta");
    d.pictureInFrame = {30, 180, 0, 0};
    // This is the ST compaction routine from the storage sequences.
    d.rebuild = declaration::checks::compattaST770;
    return d;
}

} // namespace pages
