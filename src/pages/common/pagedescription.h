#pragma once

#include "declaration/checks/regolecaselle.h"
#include "pages/common/twips.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// What an editor's page is made of, as data: the drawing of the printed page (lines, shaded
// areas, row labels, column numbers and headings) and the boxes laid over it. Everything is in
// twips from the page's top-left corner.
namespace pages {

// The kind of an input box: what it accepts as typed, what it does when it is left, and how its
// text is turned into a stored value and back.
enum class BoxKind {
    Amount, // right-aligned; digits, Backspace, comma (a point becomes a comma); "###,##0.00"
    Text,   // upper-cased as typed
    Period, // mask "##|####" with the prompt "_"; checked against the reference year on leaving
    Date,   // a date picker that can hold no date; a payment date is checked on leaving
    Mark,   // a check box, stored "X" or empty
    Number, // digits, Backspace, comma (a point becomes a comma); Enter moves on
    Cross,  // a one-character box that turns any key into "X"
    DisplayOnly, // typing changes nothing; Enter moves on
};

// How a box's text becomes the value of its column, and back.
enum class CellEncoding {
    ByKind,       // Amount: double; Period: "mmyyyy"; Date: "ddmmyyyy"; Mark: "X"/""; others: text
    Text,         // the text as it stands
    Integer,      // a whole number (empty: 0)
    SmallInteger, // a 16-bit whole number (empty: 0; a half goes to the even neighbour)
};

struct PageBox
{
    QString array{};  // design name of the control (array), e.g. "txtInputErarioST2"
    int index = -1;   // element index (the column on prospetto pages); -1: not an array
    TwipsRect rect{}; // on the page
    BoxKind kind = BoxKind::Text;
    QString column{};         // the table column it shows; empty: the cell map leaves it alone
    int tab = 0;              // tab position; Tab and Enter follow ascending positions
    Qt::Alignment align = {}; // {}: right for amounts, left for the rest
    int maxLength = 16;       // 0: no limit
    bool keyRules = true;     // key filter and Enter as Tab
    bool focusRules =
        true; // green while focused, whole text selected, amounts formatted on leaving
    bool focusColour = true; // with focusRules: green while focused (SY's lines 11-20 stay white)
    CellEncoding encoding = CellEncoding::ByKind;
    int page = 0;                  // which page of a two-page editor
    bool checkPaymentDate = false; // a date box: refuse a date before 2016 on leaving
    // A value the program sets, shown and never typed (out of the tab chain): an amount the
    // editor's check computes, which may come out negative (the SX credit), whose sign the save
    // takes; the front page's intermediary data.
    bool computed = false;
    // A whole number box (CellEncoding::Integer): the highest number it stores (0: any); the save
    // refuses a higher one, naming the box with every other box it refuses.
    int massimo = 0;
    // The rule its text keeps (the catalogue's, for a box whose text is not a cell's value by its
    // code alone: the front page's). Libero: the catalogue's rule of `column`, else the kind's.
    declaration::regole::Regola regola{};
    // What a screen reader says for the box: the words the printed page shows for it, its
    // heading and its line ("Importo versato, rigo ST2 colonna 7"). Empty: the cell's name.
    QString etichetta{};

    // The control's object name: "array(index)", or the array name alone.
    QString name() const;
    Qt::Alignment alignment() const;
};

struct PageLine
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // twips
    int weight = 1;                     // pixels
};

struct PageText
{
    TwipsRect rect{};
    QString text{};
    int size = 8; // points
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

struct PageShade
{
    TwipsRect rect{};
    QColor colour{};
};

// The drawing of a printed page, built with the helpers below.
struct PageDrawing
{
    QList<PageShade> shades{};
    QList<PageLine> lines{};
    QList<PageText> texts{};

    void hline(int x1, int x2, int y, int weight = 1);
    void vline(int x, int y1, int y2, int weight = 1);
    void frame(const TwipsRect &rect, int weight = 1);
    void shade(const TwipsRect &rect, const QColor &colour);
    void text(const TwipsRect &rect, const QString &text, int size = 8, bool bold = false,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    // The printed field under a box: a frame a little larger than the box, on a pale ground.
    void field(const TwipsRect &box);
    // A column number as the printed page shows it over a field ("1", "2", ...).
    void columnNumber(const TwipsRect &box, int column);
};

struct PageDescription
{
    QString title{}; // what the page is, for messages of the checks below
    PageDrawing drawing{};
    QList<PageBox> boxes{};
};

// A box's name as a screen reader says it: its `etichetta`, else its cell as messages name it
// ("rigo SV2 colonna 2"), else its control's name.
QString nomeAccessibile(const PageBox &voce);
// The words of a box of a prospetto line: its printed heading and its cell as messages name it.
QString etichettaCella(const QString &intestazione, const QString &codice);

// The rule a box's text keeps: its own, else the catalogue's for its cell, else its kind's. A box
// the program fills, a mark, a date and a period (its mask) keep none (Libero).
declaration::regole::Regola regolaCasella(const PageBox &voce);

} // namespace pages
