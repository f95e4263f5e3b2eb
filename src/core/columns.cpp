/*
 * Builds the table and cell names that SQL uses for the declaration, and classifies each cell's
 * value. A cell name is its letters plus a zero-padded three-digit line and a three-digit column.
 * firstLine, lastLine and the column lists give the payment lines of ST and SV, which linesOf
 * crosses into per-module lists; SX and SY list their cells outright. kindOf and fiscalCodeCell
 * read a name back at fixed positions, so they rely on cell() having built it. The lists are
 * function-local statics, built at their first call and returned by reference.
 */
#include "core/columns.h"

namespace core::columns {
namespace {

// The given columns of one line, in the order given.
QStringList cellsOf(const QString &prefix, int line, const QList<int> &cols)
{
    QStringList names;
    for (int column : cols)
        names << cell(prefix, line, column);
    return names;
}

// Line by line, each line with all of `cols`: ST Erario's 12 lines of 9 columns give 108 names,
// starting with ST002001.
QStringList linesOf(int prospetto, const QList<int> &cols)
{
    QStringList names;
    for (int line = firstLine(prospetto); line <= lastLine(prospetto); ++line)
        names << cellsOf(letters(prospetto), line, cols);
    return names;
}

// Inclusive at both ends; empty when first exceeds last.
QList<int> range(int first, int last)
{
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers << n;
    return numbers;
}

} // namespace

const QStringList &declarationTables()
{
    // Ordered as the Prospetto enum, so index 5 is the front page; the other tables are not in
    // this list.
    static const QStringList names{STErario, STRegioni, SVComuni, SX, SY, Testa};
    return names;
}

QString declarationTable(int prospetto)
{
    // An index outside 0 to 5 gives an empty name.
    return declarationTables().value(prospetto);
}

const QStringList &audit()
{
    static const QStringList names{"Creaz", "dataVariaz"};
    return names;
}

const QStringList &testaRead()
{
    // clang-format off
    static const QStringList names{
        "Key770", "NumInvio", "CodFiscDichiarante", "ProgrModulo", "SpazioUtente",
        "SpazioUtenteIdentDichia", "CodFiscSoftware", "Conferma", "DichiarCorrett", "DichiarIntegr",
        "EventiEccez", "Tipodit", "Cognome", "Nome", "Denominazione", "ComuneNasc", "ProvNasc",
        "DataNasc", "Sesso", "CodAttivita", "Email", "Telefono", "Stato", "NaturaGiuridica",
        "Situazione", "CodFiscDicastero", "rapLegaCodFisc", "rapLegaCodCarica", "rapLegaDataCarica",
        "rapLegaCogn", "rapLegaNome", "rapLegaSesso", "rapLegaDatNasc", "rapLegaComEstero",
        "rapLegaProvNasc", "rapLegaStatoEstero", "rapLegaStatoContea", "rapLegaResid",
        "rapLegaIndEstero", "rapLegaTel", "rapLegaDataFall", "CoFiEnteDich", "CertifLavDip",
        "CertifLavAut", "CasellaProspettoST", "CasellaProspettoSV", "CasellaProspettoSX",
        "CasellaProspettoSY", "firmaDichiarante",
        "gruppo1codFisc", "gruppo1Soggetto", "gruppo1Firma",
        "gruppo2codFisc", "gruppo2Soggetto", "gruppo2Firma",
        "gruppo3codFisc", "gruppo3Soggetto", "gruppo3Firma",
        "gruppo4codFisc", "gruppo4Soggetto", "gruppo4Firma",
        "gruppo5codFisc", "gruppo5Soggetto", "gruppo5Firma",
        "Casellaattesta", "situazioniParticolari", "avvisoTelematicoInvio",
        "avvisoTelematicoRicezione", "codFiscInca", "numIscralbo", "impegnotrasm", "dataimpegno",
        "firmaInca", "firmaIncaEstesa", "codFiscRespCaf", "codFiscCAF", "codFiscProfessionista",
        "firmaConform", "firmaConformEstesa", "NonTrasmissioneQuadriST_SV_SX", "AltreRitenute",
        "TipoSostituto"};
    // clang-format on
    return names;
}

QString cell(const QString &prefix, int line, int column)
{
    // Each number is padded to three digits: cell("SX", 4, 2) gives "SX004002". kindOf and
    // fiscalCodeCell read the digits at positions 2 and 5, so line and column must both stay under
    // 1000.
    return prefix + QStringLiteral("%1%2")
                        .arg(line, 3, 10, QLatin1Char('0'))
                        .arg(column, 3, 10, QLatin1Char('0'));
}

QString letters(int prospetto)
{
    // Both ST indices share the letters; an index outside 0 to 4 gives an empty string.
    static const QStringList names{"ST", "ST", "SV", "SX", "SY"};
    return names.value(prospetto);
}

int firstLine(int prospetto)
{
    return prospetto == ProspettoSTRegioni ? 14 : 2;
}

int lastLine(int prospetto)
{
    return prospetto == ProspettoSTRegioni ? 25 : 13;
}

const QList<int> &editedLineColumns(int prospetto)
{
    // Any index other than ST Regioni and SV gets the Erario list.
    static const QList<int> erario{1, 2, 6, 7, 8, 9, 10, 11, 14};
    static const QList<int> regioni{1, 2, 6, 7, 8, 9, 10, 11, 13, 14};
    static const QList<int> sv{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 14};
    return prospetto == ProspettoSTRegioni ? regioni : prospetto == ProspettoSV ? sv : erario;
}

const QList<int> &storedLineColumns(int prospetto)
{
    // Column 013 (region code) exists on the Regioni lines only.
    static const QList<int> erario{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14};
    // Built once from range, so every index but ST Erario gets all fourteen columns.
    static const QList<int> all = range(1, 14);
    return prospetto == ProspettoSTErario ? erario : all;
}

QStringList headerCells(int prospetto)
{
    // Frontespizio and any index past it have no header cells either.
    if (prospetto == ProspettoSX || prospetto > ProspettoSY)
        return {};
    const QString prefix = letters(prospetto);
    return {cell(prefix, 1, 1), cell(prefix, 1, 2)};
}

QStringList moduleCells(int prospetto)
{
    switch (prospetto) {
    // ST Erario gives 1 + 12 × 9 = 109 cells and ST Regioni 1 + 12 × 10 = 121; SV gives 2 + 12 ×
    // 11 = 134.
    case ProspettoSTErario:
    case ProspettoSTRegioni:
        // ST001002 is the module's header code: no ST page edits it.
        return QStringList{cell("ST", 1, 1)} + linesOf(prospetto, editedLineColumns(prospetto));
    case ProspettoSV:
        return headerCells(ProspettoSV) + linesOf(ProspettoSV, editedLineColumns(ProspettoSV));
    case ProspettoSX:
        return sxCells();
    case ProspettoSY:
        return syCells();
    default:
        return {};
    }
}

const QStringList &sxCells()
{
    // 4 + 5 + 2 + 2 + 5 = 18 cells, in line order.
    static const QStringList names = cellsOf("SX", 1, {1, 2, 3, 6}) +
                                     cellsOf("SX", 4, {2, 3, 4, 6, 7}) + cellsOf("SX", 32, {1, 2}) +
                                     cellsOf("SX", 33, {1, 2}) + cellsOf("SX", 47, {1, 2, 3, 4, 5});
    return names;
}

const QStringList &sxStoredCells()
{
    // Besides the edited cells: what the telematic file carries and the import stores (lines
    // 031 to 040) and the credit column 006 of lines 005 to 010, which last year's archive holds.
    static const QStringList names = [] {
        // 39 cells in all, in line order.
        QStringList all = cellsOf("SX", 1, {1, 2, 3, 6}) + cellsOf("SX", 4, {2, 3, 4, 6, 7});
        for (int line = 5; line <= 10; ++line)
            all << cell("SX", line, 6);
        all << cellsOf("SX", 31, {1, 2, 3}) << cellsOf("SX", 32, {1, 2})
            << cellsOf("SX", 33, {1, 2}) << cellsOf("SX", 35, {1, 2, 3})
            << cellsOf("SX", 37, range(1, 6)) << cellsOf("SX", 40, {1, 2, 3})
            << cellsOf("SX", 47, range(1, 5));
        return all;
    }();
    return names;
}

const QStringList &sxAmountCells()
{
    static const QStringList names = [] {
        QStringList amounts;
        for (const QString &name : sxStoredCells())
            if (kindOf(name) == Kind::Amount)
                amounts << name;
        return amounts;
    }();
    return names;
}

const QStringList &syCells()
{
    static const QStringList names = [] {
        QStringList all = cellsOf("SY", 1, {1, 2});
        for (int line = 2; line <= 20; ++line) {
            const int columns = line <= 6 ? 11 : line <= 15 ? 3 : 15;
            all << cellsOf("SY", line, range(1, columns));
        }
        return all;
    }();
    return names;
}

Kind kindOf(const QString &cellName)
{
    // Fixed positions: two letters, then the line and the column in three digits each, as cell()
    // writes them.
    const QString prefix = cellName.left(2);
    const int line = cellName.mid(2, 3).toInt();
    const int column = cellName.mid(5, 3).toInt();
    // Every prefix other than SX and SY falls through to the ST and SV rules.
    if (prefix == QLatin1String("SX"))
        return line == 31 ? Kind::Text : Kind::Amount;
    if (prefix == QLatin1String("SY")) {
        if (line == 1)
            return Kind::Text;
        if (line <= 6) // odd columns are texts that hold a number
            return column % 2 == 0 ? Kind::Amount : Kind::Text;
        if (line <= 11)
            return column == 3 ? Kind::Amount : Kind::Text;
        if (line <= 15)
            return column == 1 ? Kind::Text : Kind::Amount;
        if (column == 4)
            return Kind::Date;
        if (column == 8)
            return Kind::Integer;
        return column >= 10 ? Kind::Amount : Kind::Text;
    }
    // ST and SV: header, then the payment lines.
    if (line == 1)
        return column == 1 ? Kind::Text : Kind::Integer;
    // On a payment line, ST002009 is a mark, ST002013 an integer and ST002014 a date; columns 002
    // to 008 are amounts.
    switch (column) {
    case 1:
        return Kind::Period;
    case 9:
    case 12:
        return Kind::Mark;
    case 10:
    case 11:
        return Kind::Text;
    case 13:
        return Kind::Integer;
    case 14:
        return Kind::Date;
    default:
        return Kind::Amount;
    }
}

bool fiscalCodeCell(const QString &cellName)
{
    const QString prefix = cellName.left(2);
    const int line = cellName.mid(2, 3).toInt();
    const int column = cellName.mid(5, 3).toInt();
    if (line == 1)
        return column == 1;
    return prefix == QLatin1String("SY") &&
           ((column == 1 && line <= 15) || (column == 2 && line >= 7 && line <= 11));
}

const QStringList &forn()
{
    static const QStringList names{
        "IdeForn",      "TipForn",        "FirmaIncaricato",  "CodFiscIncaricato",
        "Numiscrizcaf", "codfiscrespcaf", "codicefiscalecaf", "firmaresponsabilecaf"};
    return names;
}

const QStringList &comuni()
{
    static const QStringList names{"codcomu", "descomu", "codprov", "codavpo",
                                   "codcomx", "codista", "codregi"};
    return names;
}

const QStringList &versame()
{
    static const QStringList names{"Key770",  "descrditta", "Tiptrib", "Keyvers",  "MeseRif",
                                   "annorif", "Ritenut",    "CreRecu", "Restitu",  "VerEcce",
                                   "CreImpo", "Versato",    "Interes", "flRavved", "note",
                                   "Tesorer", "codtrib",    "codregi", "DataVers"};
    return names;
}

} // namespace core::columns
