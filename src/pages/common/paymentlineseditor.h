#pragma once

#include "declaration/common/domande.h"
#include "pages/common/moduleeditor.h"

#include <QList>
#include <QString>

#include <functional>

namespace core {
class Archivio;
}

// The editor of a prospetto of payment lines (ST Erario, ST Regioni, SV): twelve lines of a
// period, amounts, marks, texts and a payment date, module by module, described by data. A
// description says which table, which lines and where they lie, which columns a line shows and
// in which tab order, the names of the control arrays, the header boxes, and which rebuild runs
// at exit; the editor does the rest.
namespace pages {

// One column of a payment line.
struct PaymentColumn
{
    int column = 0; // the table column: 1 period, 2 withholdings, ..., 14 payment date
    BoxKind kind = BoxKind::Amount;
    int left = 0; // twips on the page
    int width = 0;
    bool rowB = false;                            // in the line's second printed row
    QString heading{};                            // printed once over the column
    CellEncoding encoding = CellEncoding::ByKind; // Integer: a whole number from 0 to 32767
    Qt::Alignment align = {};
    QString array{};     // its own control array ("chkInputTesoreriaSV%1"); empty: by its kind
    bool stored = true;  // false: shown empty, takes no tick, never loaded or saved (Tesoreria)
    int massimo = 32767; // Integer: the highest whole number the save takes
};

// One payment line on the page.
struct PaymentLine
{
    int line = 0;          // 2 .. 13 (the cells "ST002001" ...)
    int topA = 0;          // top of the first printed row, twips
    int topB = 0;          // top of the second
    QList<int> tabOrder{}; // the columns in tab order, when this line differs from the default
};

// The design names of a line's control arrays; "%1" is the line number.
struct PaymentArrays
{
    QString period; // "mskInputErarioST%1"
    QString text;   // amounts and texts: "txtInputErarioST%1"
    QString mark;   // "chkInputErarioRavvedimentoST%1"
    QString date;   // "dtpDataST%1"
};

struct PaymentLinesDescription
{
    QString formName{};     // "frmPagSTErario"
    int prospetto = 0;      // core::columns::Prospetto: the table and its TabelleDB name
    QString cellPrefix{};   // "ST": line 2, column 7 is "ST002007"
    QString pageTitle{};    // printed at the top of the page
    QString sectionTitle{}; // printed over the lines
    PaymentArrays arrays{};
    QList<PaymentColumn> columns{}; // in the default tab order of a line
    QList<PaymentLine> lines{};
    int titleTop = 900;           // top of the page title (the section title follows it)
    QList<PageBox> headerBoxes{}; // boxes before the lines (ST1), with their printed labels
    PageDrawing headerDrawing{};
    QString fiscalCodeCell{}; // receives the declarant's fiscal code at every save ("ST001001")
    QString fiscalCodeBox{};  // shows the code that the save writes there ("txtInputErarioST1(1)")
    // Header cells that their boxes show as stored and that no save writes: the boxes take no
    // typing, since the page would drop it ("ST001002"), or the supply never carries it
    // ("SV001001").
    QStringList keptCells{};
    bool recomputeSX = true;        // a save recomputes SX when the declaration has it (ST, not SV)
    bool leaveOnFailedMove = false; // EditorSetup
    bool warnMissingModule = false; // EditorSetup
    int periodColumn = 1;
    int amountPaidColumn = 7;
    int dateColumn = 14;
    TwipsRect pictureInFrame{30, 180, 0, 0};
    QString limiteAvanti = QStringLiteral("Raggiunto"); // "Raggiunta" on ST Erario
    // The rebuild of the declaration's lines in order of period, run at exit (compattaST770).
    std::function<bool(core::Archivio &archivio, qint32 key, bool compatta,
                       const declaration::Domande &domande)>
        rebuild{};
    EditorSetup setup() const;
};

// The printed labels of a header line ("ST1", "SV1"): the fiscal code of the withholding agent
// for extraordinary operations and successions, and the exceptional events.
void disegnaTestata(PageDrawing &drawing, const QString &rigo);

// The page of a description: the drawing and every box, with its column and tab position.
PageDescription paginaRighe(const PaymentLinesDescription &d);

// The data check on the texts of a page, line by line, each refusal naming its line with a
// message (48): an amount paid without a payment date (all lines first, as before), then a line
// with an amount, a date or a mark but no valid period (the rebuild would drop it). A whole
// number above its column's highest is refused before, by the save's conversion of the boxes.
// True when every line passes.
bool controllaRighe(const PaymentLinesDescription &d, const PageModel &page);

class PaymentLinesEditor : public ModuleEditor
{
    Q_OBJECT
public:
    PaymentLinesEditor(core::Archivio &archivio, const PaymentLinesDescription &description,
                       QWidget *parent = nullptr);

    const PaymentLinesDescription &descrizione() const { return m_descrizione; }
    bool controllaDati(const PageModel &page) override;

protected:
    void completaPagina(PageModel &page) const override;
    void completaRiga(QVariantMap &row, const PageModel &page) const override;
    // The SX recomputation, when the description asks for it and the declaration has SX.
    void dopoSalvataggio() override;
    // Purge the empty modules, report payment dates with a zero amount, and rebuild the lines
    // of the declaration when the module on screen changed (never for one already in a supply,
    // nor when the editor leaves because a module did not load).
    void allUscita(bool pulsanteNormale) override;
    QString limiteAvanti() const override;

private:
    PaymentLinesDescription m_descrizione;
};

} // namespace pages
