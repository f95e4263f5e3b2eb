/*
 * Fits report text into boxes and draws it on the print's pages. fittedIn first shrinks a text in
 * half-point steps down to smallestSize, then tries condensed faces, and only then wraps it
 * through the face's cached wrapper. heightOf and heightFor turn the fitted lines into a box
 * height, and drawFitted draws those lines centred in the box. drawLine places each line where
 * QPainter would, or hands it to QPainter. Faces come from the live Fonts object, which must exist
 * while any of this runs. drawHeading uses these to fill the top of each page and moves the page
 * cursor below it.
 */
#include "printing/reportdrawing.h"

#include "printing/columnwidths.h"

#include "core/columns.h"
#include "platform/rigasemplice.h"

#include <cmath>

namespace printing::report {
namespace {

// The lines of `text` within `width`: broken at blanks, and inside a word only where the word
// alone is wider than a line.
QStringList wrapped(const QString &text, const QFontMetricsF &metrics, double width)
{
    // Greedy: a word joins the current line while the joined text still fits; otherwise the line
    // is closed and the word starts the next one.
    QStringList lines;
    QString line;
    for (const QString &word : text.split(' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + ' ' + word;
        if (metrics.horizontalAdvance(longer) <= width) {
            line = longer;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line = word;
        // A word wider than the line is cut into pieces of as many characters as fit, at least one
        // each, so `line` always shrinks; a single character is left whole even when it overflows.
        while (line.size() > 1 && metrics.horizontalAdvance(line) > width) {
            qsizetype n = 1;
            while (n + 1 < line.size() && metrics.horizontalAdvance(line.left(n + 1)) <= width)
                ++n;
            // Cutting after a high surrogate would split a pair: the piece steps back one
            // character, or takes the whole pair when it is the first character.
            if (line.at(n - 1).isHighSurrogate())
                n = n > 1 ? n - 1 : n + 1; // a character is never split
            lines << line.left(n);
            line = line.mid(n);
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

Fitted fitted(double width, const QString &text, double size, bool bold)
{
    Fitted f;
    f.face = &face(size, bold);
    if (text.isEmpty())
        return f;
    double advance = f.face->advance(text);
    // Example: a 7.5 text that is too wide is tried at 7, 6.5 and 6, then stays at smallestSize
    // however wide it still is.
    while (advance > width && size > smallestSize) {
        size = std::max(smallestSize, size - 0.5);
        f.face = &face(size, bold);
        advance = f.face->advance(text);
    }
    // Narrower cuts at the smallest size before the text is broken: condensed, then also light.
    if (advance > width) {
        // The condensed cut of the asked weight is tried before the condensed regular one; when
        // neither fits, the face stays at the smallest size of the asked weight and the text is
        // wrapped in it.
        for (const Face *narrower :
             {&face(smallestSize, bold, true), &face(smallestSize, false, true)}) {
            if (narrower->advance(text) <= width) {
                f.face = narrower;
                advance = narrower->advance(text);
                break;
            }
        }
    }
    f.lines = advance <= width ? QStringList{text} : f.face->wrapped(text, width);
    return f;
}

} // namespace

const Face &face(double size, bool bold, bool condensed)
{
    // Fonts::of asserts that a Fonts object is alive, so faces can only be asked for while one
    // exists for the writer.
    return Fonts::of(size, bold, condensed);
}

QFont font(double size, bool bold)
{
    return face(size, bold).font;
}

void drawLine(QPainter &p, const Face &face, const QRectF &box, int flags, const QString &text)
{
    Q_ASSERT(flags & Qt::AlignVCenter);
    // Setting a font makes the painter find its engine again: only a change of font is set.
    if (p.font() != face.font)
        p.setFont(face.font);
    // Texts that platform::rigaSemplice does not accept are left wholly to QPainter's own layout.
    if (!platform::rigaSemplice(text)) {
        p.drawText(box, flags, text);
        return;
    }
    const double advance = face.advance(text);
    // Example: a box 14 high and a line height of 9 give yoff 2.5.
    const double yoff = (box.height() - face.lineHeight) / 2;
    double xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = box.width() - advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (box.width() - advance) / 2;
    // Without TextDontClip, a centred text, or one whose measured rectangle leaves the box, goes
    // to QPainter so that its clipping applies.
    if (!(flags & Qt::TextDontClip) &&
        ((flags & Qt::AlignHCenter) ||
         !box.contains(QRectF(box.x() + xoff, box.y() + yoff, advance, face.lineHeight)))) {
        p.drawText(box, flags, text);
        return;
    }
    // The top is cut down to a multiple of 1/64 point, the layout's unit, and the baseline is one
    // ascent below it; e.g. 102.51 becomes 102.5.
    const double top = std::trunc((box.y() + yoff) * 64) / 64;
    p.drawText(QPointF(box.x() + xoff, top + face.ascent), text);
}

const QStringList &Face::wrapped(const QString &text, double width) const
{
    // Keyed on text and width together, so one caption wrapped in columns of different widths is
    // cached once for each width.
    const std::pair key(text, width);
    if (const auto known = wraps.constFind(key); known != wraps.constEnd())
        return *known;
    return *wraps.insert(key, printing::report::wrapped(text, metrics, width));
}

Fitted fittedIn(double width, const QString &text, double size, bool bold)
{
    // The padding on both sides comes off before fitting, matching the inner box that drawFitted
    // draws in.
    return fitted(width - 2 * boxPadding, text, size, bold);
}

double heightOf(const Fitted &f, double least)
{
    // Example: two lines of height 9 need 18 + 2 = 20, but never less than `least`; no lines need
    // just `least`.
    return f.lines.isEmpty() ? least : std::max(least, f.height() + boxPadding);
}

double heightFor(double width, const QString &text, double size, bool bold, double least)
{
    if (text.isEmpty())
        return least;
    return heightOf(fittedIn(width, text, size, bold), least);
}

void drawFitted(QPainter &p, const QRectF &box, const Fitted &f, Qt::Alignment align)
{
    if (f.lines.isEmpty())
        return;
    // Padding is taken from the sides only; the lines are centred on the box's full height.
    const QRectF inner = box.adjusted(boxPadding, 0, -boxPadding, 0);
    double y = inner.top() + (inner.height() - f.height()) / 2;
    for (const QString &line : f.lines) {
        // TextDontClip lets drawLine take its measured path even when a line is wider than the
        // inner box.
        drawLine(p, *f.face, QRectF(inner.left(), y, inner.width(), f.face->lineHeight),
                 align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, line);
        y += f.face->lineHeight;
    }
}

void drawFitted(QPainter &p, const QRectF &box, const QString &text, double size, bool bold,
                Qt::Alignment align)
{
    if (text.isEmpty())
        return;
    drawFitted(p, box, fittedIn(box.width(), text, size, bold), align);
}

void drawHeading(Pages &pages, const QString &title, const Heading &heading, const QString &right)
{
    QPainter &p = pages.painter();
    const QRectF &area = pages.area();
    double y = pages.y();
    p.setPen(Qt::black);
    // The title keeps the left three quarters, and the right-hand text is right-aligned across the
    // whole width, so both share the 16-point line.
    drawLine(p, face(10.5, true), QRectF(area.left(), y, area.width() * 0.75, 16),
             Qt::AlignLeft | Qt::AlignVCenter, title);
    drawLine(p, face(9, true), QRectF(area.left(), y, area.width(), 16),
             Qt::AlignRight | Qt::AlignVCenter, right);
    y += 20;
    // Fiscal code, name and sending, each a labelled box, as high as the longest value needs.
    struct Box
    {
        const char *label;
        QString value;
        double share;
        double labelWidth = 0;
    };
    const Face &labelFace = face(6.5);
    const auto labelWidth = [&](const char *label) {
        // The 8 extra points are 4 for the label's inset from the box edge and 4 before the value.
        return labelFace.advance(QString::fromUtf8(label)) + 8;
    };
    // The name has a line of its own where the longest the archive holds would not fit beside
    // the others at the smallest size.
    const double nameNeed = labelWidth("Denominazione") + 2 + 2 * boxPadding +
                            face(smallestSize, true)
                                .advance(widestValue(core::columns::Testa,
                                                     QStringLiteral("Denominazione"), Kind::Text));
    // If 60% of the width, the name's share of a shared line, cannot hold the widest Denominazione
    // of core::columns::Testa at smallestSize, the name gets its own line and the fiscal code and
    // sending share the first.
    const bool nameApart = area.width() * 0.60 < nameNeed;
    std::vector<std::vector<Box>> lines;
    if (nameApart)
        lines = {{{"Codice fiscale", heading.codFisc, 0.75}, {"Invio", heading.invio, 0.25}},
                 {{"Denominazione", heading.nome, 1.0}}};
    else
        lines = {{{"Codice fiscale", heading.codFisc, 0.28},
                  {"Denominazione", heading.nome, 0.60},
                  {"Invio", heading.invio, 0.12}}};
    for (std::vector<Box> &line : lines) {
        double height = 20;
        for (Box &b : line) {
            b.labelWidth = labelWidth(b.label);
            // Each line is as high as its tallest value, at least 20 and then 2 more; the width
            // matches the value box drawn below: the share less the label and 2.
            height = std::max(
                height,
                heightFor(area.width() * b.share - b.labelWidth - 2, b.value, 9.5, true, 20) + 2);
        }
        double x = area.left();
        for (const Box &b : line) {
            const QRectF box(x, y, area.width() * b.share, height);
            p.fillRect(box, headShade);
            p.drawRect(box);
            drawLine(p, labelFace, box.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(b.label));
            drawFitted(p, box.adjusted(b.labelWidth, 0, -2, 0), b.value, 9.5, true, Qt::AlignLeft);
            x += box.width();
        }
        y += height;
    }
    // The local y becomes an advance of the page cursor, leaving 10 points below the heading.
    pages.advance(y - pages.y() + 10);
}

} // namespace printing::report
