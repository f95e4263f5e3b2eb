/*
 * Builds the payment-line description for prospetto ST, Regioni section, lines ST14 to ST25. It
 * places the title at a fixed top rather than setting a page title, and uses its own box-name
 * patterns. It adds column 13, the region code, as a Number box stored as an integer, with
 * declaration::supply::CodiceRegioneMassimo as its limit. Unlike the Erario description it sets no
 * header boxes: it only names ST1 column 1 as the fiscal-code cell.
 */
#include "pages/st_regioni/frmpagstregioni.h"

#include "core/columns.h"
#include "declaration/storage/sequenze.h"
#include "declaration/supply/tracciati.h"

namespace pages {

PaymentLinesDescription descrizioneSTRegioni()
{
    PaymentLinesDescription d;
    d.formName = QStringLiteral("frmPagSTRegioni");
    d.prospetto = core::columns::ProspettoSTRegioni;
    d.cellPrefix = QStringLiteral("ST");
    d.titleTop = 480;
    d.sectionTitle = QStringLiteral("PROSPETTO ST - Sezione II - Addizionale regionale all'IRPEF");
    d.arrays = {QStringLiteral("mskInputRegioniST%1"), QStringLiteral("txtInputRegioniST%1"),
                QStringLiteral("chkInputRegioniRavvedimentoST%1"), QStringLiteral("dtpDataST%1")};
    // clang-format off
    d.columns = {
        {1,  BoxKind::Period, 3550,   810, false, QStringLiteral("Periodo di riferimento")},
        {2,  BoxKind::Amount, 5290,  1470, false, QStringLiteral("Ritenute operate")},
        {6,  BoxKind::Amount, 7700,  1470, false, QStringLiteral("Crediti utilizzati")},
        {7,  BoxKind::Amount, 9770,  1470, false, QStringLiteral("Importo versato")},
        {8,  BoxKind::Amount, 3300,  1500, true,  QStringLiteral("Interessi")},
        {10, BoxKind::Text,   6200,  1700, true,  QStringLiteral("Note")},
        {11, BoxKind::Text,   8370,  1000, true,  QStringLiteral("Codice tributo")},
        {13, BoxKind::Number, 9630,   855, true,  QStringLiteral("Codice regione"),
         CellEncoding::Integer, {}, {}, true, declaration::supply::CodiceRegioneMassimo},
        {14, BoxKind::Date,   10910, 1605, true,  QStringLiteral("Data di versamento")},
        {9,  BoxKind::Mark,   5400,   240, true,  QStringLiteral("Ravv.")},
    };
    d.lines = {
        {14, 1740,  2625},
        {15, 3240,  3840},
        {16, 4455,  5040,  {2, 6, 7, 1, 8, 10, 11, 13, 14, 9}},
        {17, 5655,  6255},
        {18, 6870,  7470},
        {19, 8085,  8655},
        {20, 9285,  9885},
        {21, 10500, 11100},
        {22, 11730, 12315},
        {23, 12915, 13530, {1, 2, 6, 7, 14, 8, 10, 11, 13, 9}},
        {24, 14130, 14715},
        {25, 15330, 15930},
    };
    // clang-format on
    d.fiscalCodeCell = core::columns::cell(QStringLiteral("ST"), 1, 1);
    d.pictureInFrame = {60, 150, 0, 0};
    // This is the Regioni compaction routine, not the one for Erario.
    d.rebuild = declaration::checks::compattaSTRegioni770;
    return d;
}

} // namespace pages
