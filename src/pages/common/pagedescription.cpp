/*
 * Turns a page description into names, alignments, drawing entries and text rules. PageDrawing's
 * helpers only append to its three lists, in twips. field and columnNumber build on frame, shade
 * and text, and frame builds on hline and vline. regolaCasella picks a box's rule by precedence:
 * no rule for the kinds its control shapes, then the box's own, then the catalogue's for its cell,
 * then one made from its kind.
 */
#include "pages/common/pagedescription.h"

namespace pages {

QString PageBox::name() const
{
    // The array "txtInput" gives "txtInput(3)" with index 3 and "txtInput" with index -1.
    return index < 0 ? array : array + '(' + QString::number(index) + ')';
}

QString nomeAccessibile(const PageBox &voce)
{
    if (!voce.etichetta.isEmpty())
        return voce.etichetta;
    return voce.column.isEmpty() ? voce.name() : declaration::regole::nomeCella(voce.column);
}

QString etichettaCella(const QString &intestazione, const QString &codice)
{
    const QString cella = declaration::regole::nomeCella(codice);
    return intestazione.isEmpty() ? cella : intestazione + QStringLiteral(", ") + cella;
}

Qt::Alignment PageBox::alignment() const
{
    // An empty alignment {} is false, so only a box that sets its own alignment skips the kind's
    // default.
    if (align)
        return align;
    return kind == BoxKind::Amount ? Qt::AlignRight : Qt::AlignLeft;
}

void PageDrawing::hline(int x1, int x2, int y, int weight)
{
    lines.append({x1, y, x2, y, weight});
}

void PageDrawing::vline(int x, int y1, int y2, int weight)
{
    lines.append({x, y1, x, y2, weight});
}

void PageDrawing::frame(const TwipsRect &rect, int weight)
{
    hline(rect.left, rect.right(), rect.top, weight);
    hline(rect.left, rect.right(), rect.bottom(), weight);
    vline(rect.left, rect.top, rect.bottom(), weight);
    vline(rect.right(), rect.top, rect.bottom(), weight);
}

void PageDrawing::shade(const TwipsRect &rect, const QColor &colour)
{
    shades.append({rect, colour});
}

void PageDrawing::text(const TwipsRect &rect, const QString &content, int size, bool bold,
                       Qt::Alignment align)
{
    texts.append({rect, content, size, bold, align});
}

void PageDrawing::field(const TwipsRect &box)
{
    // The field has a 30-twip margin on each side: the box {100, 200, 1000, 300} gives {70, 170,
    // 1060, 360}.
    const TwipsRect around{box.left - 30, box.top - 30, box.width + 60, box.height + 60};
    shade(around, QColor(236, 242, 250));
    frame(around);
}

void PageDrawing::columnNumber(const TwipsRect &box, int column)
{
    // The number sits 240 twips above the box and 30 to its left, in 6-point type: a box whose top
    // is 1000 gets the text from 760 to 960.
    text({box.left - 30, box.top - 240, 300, 200}, QString::number(column), 6);
}

// The rule a box keeps: its own, else the catalogue's for its cell, else its kind's. A box the
// program fills, a mark and a period (its mask) keep none.
declaration::regole::Regola regolaCasella(const PageBox &voce)
{
    namespace regole = declaration::regole;
    // These kinds are tested first, so a rule set on such a box is ignored.
    if (voce.computed || voce.kind == BoxKind::Cross || voce.kind == BoxKind::DisplayOnly ||
        voce.kind == BoxKind::Period || voce.kind == BoxKind::Date || voce.kind == BoxKind::Mark)
        return {};
    if (voce.regola.genere != regole::Genere::Libero)
        return voce.regola;
    if (const regole::Regola r = regole::regolaCella(voce.column);
        r.genere != regole::Genere::Libero)
        return r;
    // Only the integer encodings make a Number box a whole number. With ByKind or Text encoding it
    // takes the amount rule.
    const bool intero =
        voce.encoding == CellEncoding::Integer || voce.encoding == CellEncoding::SmallInteger;
    if (voce.kind == BoxKind::Amount || (voce.kind == BoxKind::Number && !intero))
        return {.genere = regole::Genere::Importo, .spazi = false};
    if (voce.kind == BoxKind::Number)
        return {.genere = regole::Genere::Numero,
                .lunghezza = voce.maxLength,
                .spazi = false,
                .massimo = voce.massimo};
    // Only Text boxes reach this line, since every other kind has returned above.
    return {.genere = regole::Genere::Testo, .lunghezza = voce.maxLength, .maiuscole = true};
}

} // namespace pages
