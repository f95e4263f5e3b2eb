#pragma once

#include "printing/reportrows.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

// What the report engine draws with: the print's fonts, its pages, and text fitted to its boxes.
namespace printing::report {

// Page coordinates are points (the writer runs at 72 dots an inch).
constexpr double margin = 28;
constexpr double footerHeight = 14;
inline const QString fontFamily = QStringLiteral("DejaVu Sans");
inline const QColor shade(225, 225, 225);
inline const QColor headShade(240, 240, 240);

// The characters of amounts, numbers, periods and dates, which follow each other in Unicode:
// ", - . / 0 1 2 3 4 5 6 7 8 9".
constexpr char16_t firstFigure = u',';
constexpr char16_t lastFigure = u'9';
constexpr qsizetype figureCount = lastFigure - firstFigure + 1;

// A font of the print being drawn, made once for the writer's resolution, with what is measured
// in it: its font engine is then found once, and a text that comes back on every page (a label,
// a caption) is measured once, not again for every box that holds it.
struct Face
{
    Face(const QFont &f, const QPaintDevice *device)
        : font(f, device)
        , metrics(font, device)
        , ascent(metrics.ascent())
        , lineHeight(metrics.height())
    {
        std::fill(std::begin(figureAdvances), std::end(figureAdvances), -1.0);
        std::fill(std::begin(pairsAdd), std::end(pairsAdd), Unknown);
    }

    double advance(const QString &text) const
    {
        if (const std::optional<double> sum = figuresAdvance(text))
            return *sum;
        if (const auto known = advances.constFind(text); known != advances.constEnd())
            return *known;
        return *advances.insert(text, metrics.horizontalAdvance(text));
    }

    // The lines of a text wider than `width`, wrapped within it: found once for each text and
    // width, as a grid's captions come back on every page.
    const QStringList &wrapped(const QString &text, double width) const;

    double widestWord(const QString &text) const
    {
        double widest = 0;
        for (const QString &word : text.split(' ', Qt::SkipEmptyParts))
            widest = std::max(widest, advance(word));
        return widest;
    }

    QFont font;
    QFontMetricsF metrics;
    double ascent;
    double lineHeight;

private:
    // Amounts and dates, nearly every one of them different, are measured a character at a
    // time: laying each out whole only to measure it costs as much as drawing it. The sum is the
    // layout's own (both add up the same advances, in 1/64 of a point) as long as the font puts
    // no kerning between two of the characters; each pair is checked the first time it comes,
    // and a text with a pair that the font kerns is measured whole.
    std::optional<double> figuresAdvance(const QString &text) const
    {
        double sum = 0;
        qsizetype previous = -1;
        for (const QChar ch : text) {
            if (ch.unicode() < firstFigure || ch.unicode() > lastFigure)
                return std::nullopt;
            const qsizetype i = ch.unicode() - firstFigure;
            if (figureAdvances[i] < 0)
                figureAdvances[i] = metrics.horizontalAdvance(ch);
            if (previous >= 0 && !pairAdds(previous, i))
                return std::nullopt;
            sum += figureAdvances[i];
            previous = i;
        }
        if (previous < 0)
            return std::nullopt;
        Q_ASSERT(sum == metrics.horizontalAdvance(text));
        return sum;
    }

    bool pairAdds(qsizetype first, qsizetype second) const
    {
        Pair &known = pairsAdd[first * figureCount + second];
        if (known == Unknown) {
            const QChar letters[] = {QChar(char16_t(firstFigure + first)),
                                     QChar(char16_t(firstFigure + second))};
            const QString pair(letters, 2);
            known =
                metrics.horizontalAdvance(pair) == figureAdvances[first] + figureAdvances[second]
                    ? Adds
                    : Kerned;
        }
        return known == Adds;
    }

    enum Pair : char { Unknown, Adds, Kerned };
    mutable double figureAdvances[figureCount];
    mutable Pair pairsAdd[figureCount * figureCount];
    mutable QHash<QString, double> advances;
    mutable QHash<std::pair<QString, double>, QStringList> wraps;
};

// The faces of the print being drawn, each size and weight made once.
class Fonts
{
public:
    explicit Fonts(const QPaintDevice *device)
        : m_device(device)
    {
        Q_ASSERT(!s_current);
        s_current = this;
    }
    ~Fonts() { s_current = nullptr; }
    Fonts(const Fonts &) = delete;
    Fonts &operator=(const Fonts &) = delete;

    static const Face &of(double size, bool bold, bool condensed)
    {
        Q_ASSERT(s_current);
        return s_current->at(size, bold, condensed);
    }

private:
    const Face &at(double size, bool bold, bool condensed)
    {
        const std::tuple key(size, bold, condensed);
        auto known = m_faces.find(key);
        if (known == m_faces.end()) {
            QFont f(fontFamily);
            // No ligatures: "fi" stays two letters for whoever copies or searches the text.
            f.setStyleStrategy(QFont::PreferNoShaping);
            f.setPointSizeF(size);
            f.setBold(bold);
            if (condensed)
                f.setStretch(QFont::SemiCondensed);
            known = m_faces.emplace(key, Face(f, m_device)).first;
        }
        return known->second;
    }

    static inline Fonts *s_current = nullptr;
    const QPaintDevice *m_device;
    std::map<std::tuple<double, bool, bool>, Face> m_faces;
};

// A face of the print; a condensed one is the family's narrower cut, for a value that would not
// fit its box otherwise.
const Face &face(double size, bool bold = false, bool condensed = false);
QFont font(double size, bool bold = false);

// One line of text in `box`, in `face` (left on the painter), exactly where
// QPainter::drawText(box, flags, text) puts it for `flags` of one horizontal alignment and
// Qt::AlignVCenter: the baseline at the layout's 1/64 of a point below the centred line's top.
// The text layout that QPainter builds for that call costs more than drawing the text: a plain
// line is drawn from its measured advance instead; any other text, or one that Qt would clip,
// goes through QPainter's own layout.
void drawLine(QPainter &p, const Face &face, const QRectF &box, int flags, const QString &text);

// Draws page by page: keeps the cursor, starts a page when a block does not fit, and puts the
// page's own heading and footer on every page.
class Pages
{
public:
    explicit Pages(QPdfWriter &writer)
        : m_writer(writer)
    {
        measure();
    }

    // The orientation of the pages started from now on.
    void setLandscape(bool landscape) { m_landscape = landscape; }
    // The drawing area of the next page started, in its own orientation.
    QRectF nextArea() const
    {
        QPageLayout layout = m_writer.pageLayout();
        layout.setOrientation(m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        return areaOf(layout);
    }

    QPainter &painter() { return m_painter; }
    const QRectF &area() const { return m_area; }
    double y() const { return m_y; }
    void advance(double height) { m_y += height; }
    int pageCount() const { return m_pages; }

    void setPageHead(std::function<void()> head) { m_head = std::move(head); }

    void newPage()
    {
        const auto orientation = m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
        // The painter starts with the first page, so that it too takes its section's orientation.
        if (m_writer.pageLayout().orientation() != orientation) {
            m_writer.setPageOrientation(orientation);
            measure();
        }
        if (m_pages > 0)
            m_writer.newPage();
        else
            m_painter.begin(&m_writer);
        ++m_pages;
        m_y = m_area.top();
        m_painter.setPen(Qt::black);
        drawLine(m_painter, face(6.5), m_footer, Qt::AlignRight | Qt::AlignVCenter,
                 QStringLiteral("Pagina %1").arg(m_pages));
        if (m_head)
            m_head();
    }

    // Room for `height` more points on this page; a new page otherwise.
    void need(double height)
    {
        if (m_pages == 0 || m_y + height > m_area.bottom())
            newPage();
    }

    void finish()
    {
        if (m_pages == 0)
            newPage();
        m_painter.end();
    }

private:
    static QRectF areaOf(const QPageLayout &layout)
    {
        const QRectF page(QPointF(0, 0), layout.fullRect(QPageLayout::Point).size());
        return page.adjusted(margin, margin, -margin, -margin - footerHeight);
    }

    void measure()
    {
        m_area = areaOf(m_writer.pageLayout());
        m_footer = QRectF(m_area.left(), m_area.bottom() + 4, m_area.width(), footerHeight - 4);
    }

    QPdfWriter &m_writer;
    QPainter m_painter;
    bool m_landscape = false;
    QRectF m_area;
    QRectF m_footer;
    double m_y = 0;
    int m_pages = 0;
    std::function<void()> m_head;
};

// Every value is printed whole and readable: a text wider than its box is shrunk, but never below
// the smallest size, then drawn condensed, and only then wrapped onto more lines at its blanks;
// the box grows to hold them. The layouts give each box the room its widest value needs at that
// size, so that an amount, a code or a name stands on one line; only a word wider than any value
// its field can hold is broken.
constexpr double smallestSize = 6;
constexpr double boxPadding = 2;

struct Fitted
{
    const Face *face = nullptr; // set whenever there are lines
    QStringList lines;
    double height() const { return lines.isEmpty() ? 0 : double(lines.size()) * face->lineHeight; }
};

// The text of a box of `width`, fitted to it.
Fitted fittedIn(double width, const QString &text, double size, bool bold);
// The height a box needs for its fitted text (at least `least`).
double heightOf(const Fitted &f, double least);
double heightFor(double width, const QString &text, double size, bool bold, double least);
// Fitted text in its box, its lines centred on the box's height.
void drawFitted(QPainter &p, const QRectF &box, const Fitted &f, Qt::Alignment align);
void drawFitted(QPainter &p, const QRectF &box, const QString &text, double size, bool bold,
                Qt::Alignment align);

// The title, and the firm's fiscal code, name and sending, at the top of a page.
void drawHeading(Pages &pages, const QString &title, const Heading &heading, const QString &right);

} // namespace printing::report
