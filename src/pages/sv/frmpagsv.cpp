#include "pages/sv/frmpagsv.h"

#include "core/columns.h"
#include "declaration/storage/sequenze.h"

namespace pages {

PaymentLinesDescription descrizioneSV()
{
    PaymentLinesDescription d;
    d.formName = QStringLiteral("frmPagSV");
    d.prospetto = core::columns::ProspettoSV;
    d.cellPrefix = QStringLiteral("SV");
    d.pageTitle = QStringLiteral("PROSPETTO SV - Trattenute di addizionale comunale all'IRPEF");
    d.sectionTitle = QStringLiteral("Versamenti dell'addizionale comunale");
    d.arrays = {QStringLiteral("mskInputSV%1"), QStringLiteral("txtInputSV%1"),
                QStringLiteral("chkInputRavvedimentoSV%1"), QStringLiteral("dtpDataSV%1")};
    // In tab order: the upper row, then the lower row by its slightly different tops.
    // clang-format off
    d.columns = {
        {1,  BoxKind::Period, 3645,   810, false, QStringLiteral("Periodo di riferimento")},
        {2,  BoxKind::Amount, 5355,  1470, false, QStringLiteral("Ritenute operate")},
        {4,  BoxKind::Amount, 7215,  1470, false, QStringLiteral("Importi utilizzati a scomputo")},
        {5,  BoxKind::Amount, 9000,  1470, false, QStringLiteral("Utilizzo versamenti in eccesso")},
        {6,  BoxKind::Amount, 10830, 1470, false, QStringLiteral("Crediti d'imposta a scomputo")},
        {7,  BoxKind::Amount, 12630, 1470, false, QStringLiteral("Importo versato")},
        {8,  BoxKind::Amount, 3315,  1560, true,  QStringLiteral("Interessi")},
        {14, BoxKind::Date,   12405, 1605, true,  QStringLiteral("Data di versamento")},
        {10, BoxKind::Text,   6795,  2220, true,  QStringLiteral("Note")},
        {11, BoxKind::Text,   9690,   915, true,  QStringLiteral("Codice tributo")},
        // Tesoreria is printed on the form but not kept: its box takes no tick.
        {12, BoxKind::Mark,   11355,  240, true,  QStringLiteral("Tesoreria"),
         CellEncoding::ByKind, {}, QStringLiteral("chkInputTesoreriaSV%1"), false},
        {9,  BoxKind::Mark,   5745,   240, true,  QStringLiteral("Ravv.")},
    };
    d.lines = {
        {2,  4440,  5370},
        {3,  5940,  6585},
        {4,  7155,  7785},
        {5,  8355,  9000},
        {6,  9570,  10215},
        {7,  10785, 11400},
        {8,  11985, 12630},
        {9,  13200, 13845},
        {10, 14430, 15060},
        {11, 15615, 16275},
        {12, 16830, 17460},
        {13, 18030, 18675},
    };
    // clang-format on

    // The header line: the fiscal code for extraordinary operations and successions, and the
    // code of exceptional events, a whole number. The supply carries no fiscal code of this
    // line: its box shows the code the module was made with and takes no typing.
    d.headerBoxes = {
        {.array = QStringLiteral("txtInputSV1"),
         .index = 1,
         .rect = {7785, 3555, 3135, 315},
         .kind = BoxKind::DisplayOnly,
         .column = core::columns::cell(QStringLiteral("SV"), 1, 1),
         .tab = 1},
        {.array = QStringLiteral("txtInputSV1"),
         .index = 2,
         .rect = {13470, 3540, 540, 315},
         .kind = BoxKind::Text,
         .column = core::columns::cell(QStringLiteral("SV"), 1, 2),
         .tab = 2,
         .align = Qt::AlignLeft,
         .encoding = CellEncoding::SmallInteger},
    };
    disegnaTestata(d.headerDrawing, QStringLiteral("SV1"));
    d.keptCells = {core::columns::cell(QStringLiteral("SV"), 1, 1)};
    d.recomputeSX = false;
    d.pictureInFrame = {30, 150, 0, 0};
    d.leaveOnFailedMove = true;
    d.warnMissingModule = true;
    d.rebuild = declaration::checks::compattaSV770;
    return d;
}

} // namespace pages
