#include "printing/reportrenderer.h"

#include "printing/columnwidths.h"

#include "core/columns.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/values.h"
#include "platform/rigasemplice.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace printing::report {
namespace {

// Page coordinates are points (the writer runs at 72 dots an inch).
constexpr double margin = 28;
constexpr double footerHeight = 14;
const QString fontFamily = QStringLiteral("DejaVu Sans");
const QColor shade(225, 225, 225);
const QColor headShade(240, 240, 240);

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

    static const Face &of(double size, bool bold)
    {
        Q_ASSERT(s_current);
        return s_current->at(size, bold);
    }

private:
    const Face &at(double size, bool bold)
    {
        auto known = m_faces.find({size, bold});
        if (known == m_faces.end()) {
            QFont f(fontFamily);
            // No ligatures: "fi" stays two letters for whoever copies or searches the text.
            f.setStyleStrategy(QFont::PreferNoShaping);
            f.setPointSizeF(size);
            f.setBold(bold);
            known = m_faces
                        .emplace(std::piecewise_construct, std::forward_as_tuple(size, bold),
                                 std::forward_as_tuple(f, m_device))
                        .first;
        }
        return known->second;
    }

    static inline Fonts *s_current = nullptr;
    const QPaintDevice *m_device;
    std::map<std::pair<double, bool>, Face> m_faces;
};

const Face &face(double size, bool bold = false)
{
    return Fonts::of(size, bold);
}

QFont font(double size, bool bold = false)
{
    return face(size, bold).font;
}

// One line of text in `box`, in `face` (left on the painter), exactly where
// QPainter::drawText(box, flags, text) puts it for `flags` of one horizontal alignment and
// Qt::AlignVCenter: the baseline at the layout's 1/64 of a point below the centred line's top.
// The text layout that QPainter builds for that call costs more than drawing the text: a plain
// line is drawn from its measured advance instead; any other text, or one that Qt would clip,
// goes through QPainter's own layout.
void drawLine(QPainter &p, const Face &face, const QRectF &box, int flags, const QString &text)
{
    Q_ASSERT(flags & Qt::AlignVCenter);
    // Setting a font makes the painter find its engine again: only a change of font is set.
    if (p.font() != face.font)
        p.setFont(face.font);
    if (!platform::rigaSemplice(text)) {
        p.drawText(box, flags, text);
        return;
    }
    const double advance = face.advance(text);
    const double yoff = (box.height() - face.lineHeight) / 2;
    double xoff = 0;
    if (flags & Qt::AlignRight)
        xoff = box.width() - advance;
    else if (flags & Qt::AlignHCenter)
        xoff = (box.width() - advance) / 2;
    if (!(flags & Qt::TextDontClip) &&
        ((flags & Qt::AlignHCenter) ||
         !box.contains(QRectF(box.x() + xoff, box.y() + yoff, advance, face.lineHeight)))) {
        p.drawText(box, flags, text);
        return;
    }
    const double top = std::trunc((box.y() + yoff) * 64) / 64;
    p.drawText(QPointF(box.x() + xoff, top + face.ascent), text);
}

// The table of the report database that a template names: only the program's own names reach SQL.
QString reportTable(const QString &name)
{
    QStringList known = core::columns::declarationTables();
    known << core::columns::Versame;
    for (const QString &table : known)
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    throw core::errors::AppError(core::errors::TableNotFound,
                                 QStringLiteral("Tabella sconosciuta nel modello: ") + name);
}

struct Rows
{
    QString table;
    QSqlRecord fields;
    std::vector<QSqlRecord> rows;
    mutable QHash<QString, int> indexes; // each name looked up once, not once per drawn cell

    int column(const QString &name) const
    {
        if (const auto known = indexes.constFind(name); known != indexes.constEnd())
            return *known;
        const int index = fields.indexOf(name);
        if (index < 0)
            throw core::errors::AppError(
                core::errors::ItemNotFound,
                QStringLiteral("Colonna %1 assente nella tabella %2").arg(name, table));
        indexes.insert(name, index);
        return index;
    }
};

Rows readRows(const QSqlDatabase &source, const QString &name)
{
    Rows result;
    result.table = reportTable(name);
    result.fields = source.record(result.table);
    if (result.fields.isEmpty())
        throw core::errors::AppError(core::errors::TableNotFound,
                                     QStringLiteral("Tabella assente: ") + result.table);
    // Declarations in key order, their modules in module order.
    QString order = QStringLiteral(" ORDER BY [Key770]");
    if (result.fields.contains(QStringLiteral("Modulo")))
        order += QStringLiteral(", [Modulo]");
    else if (result.fields.contains(QStringLiteral("Keyvers")))
        order += QStringLiteral(", [Keyvers]");
    QSqlQuery query = core::db::exec(source, QStringLiteral("SELECT * FROM [") + result.table +
                                                 QStringLiteral("]") + order);
    while (query.next())
        result.rows.push_back(query.record());
    // The names as the table spells them, gathered at once: a page table has hundreds of
    // columns, and searching the record for each would go through them all for every one.
    result.indexes.reserve(result.fields.count());
    for (int i = result.fields.count() - 1; i >= 0; --i)
        result.indexes.insert(result.fields.fieldName(i), i);
    return result;
}

// The firm's heading of every page: from the front page's report copy, by key.
struct Heading
{
    QString codFisc;
    QString nome;
    QString invio;
};

QHash<qint64, Heading> readHeadings(const QSqlDatabase &source)
{
    QHash<qint64, Heading> headings;
    QSqlQuery query =
        core::db::exec(source, "SELECT [Key770], [CodFiscDichiarante], [Denominazione], [Cognome], "
                               "[Nome], [NumInvio] FROM [" +
                                   core::columns::Testa + "] ORDER BY [Key770]");
    while (query.next()) {
        Heading h;
        h.codFisc = core::db::text(query.value(1)).trimmed();
        h.nome = core::db::text(query.value(2)).trimmed();
        if (h.nome.isEmpty())
            h.nome = (core::db::text(query.value(3)).trimmed() + ' ' +
                      core::db::text(query.value(4)).trimmed())
                         .trimmed();
        h.invio = QString::number(qint64(core::db::number(query.value(5))));
        headings.insert(qint64(core::db::number(query.value(0))), h);
    }
    return headings;
}

Kind kindOfCell(const QString &cell)
{
    switch (core::columns::kindOf(cell)) {
    case core::columns::Kind::Amount:
        return Kind::Amount;
    case core::columns::Kind::Integer:
        return Kind::Number;
    case core::columns::Kind::Period:
        return Kind::Period;
    case core::columns::Kind::Date:
        return Kind::Date;
    case core::columns::Kind::Mark:
        return Kind::Mark;
    case core::columns::Kind::Text:
        break;
    }
    return Kind::Text;
}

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

// Every value is printed whole: a text wider than its box is shrunk, but not below the smallest
// size, and then wrapped onto more lines at its blanks; the box grows to hold them. A word that
// cannot stand on a line by itself at that size (an amount, a code, a name without blanks)
// shrinks further, down to the tiniest size, and only a word wider still is broken.
constexpr double smallestSize = 6;
constexpr double tiniestSize = 4;
constexpr double boxPadding = 2;

struct Fitted
{
    const Face *face = nullptr; // set whenever there are lines
    QStringList lines;
    double height() const { return lines.isEmpty() ? 0 : double(lines.size()) * face->lineHeight; }
};

// The lines of `text` within `width`: broken at blanks, and inside a word only where the word
// alone is wider than a line.
QStringList wrapped(const QString &text, const QFontMetricsF &metrics, double width)
{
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
        while (line.size() > 1 && metrics.horizontalAdvance(line) > width) {
            qsizetype n = 1;
            while (n + 1 < line.size() && metrics.horizontalAdvance(line.left(n + 1)) <= width)
                ++n;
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

const QStringList &Face::wrapped(const QString &text, double width) const
{
    const std::pair key(text, width);
    if (const auto known = wraps.constFind(key); known != wraps.constEnd())
        return *known;
    return *wraps.insert(key, printing::report::wrapped(text, metrics, width));
}

Fitted fitted(double width, const QString &text, double size, bool bold)
{
    Fitted f;
    f.face = &face(size, bold);
    if (text.isEmpty())
        return f;
    double advance = f.face->advance(text);
    while (advance > width && size > smallestSize) {
        size = std::max(smallestSize, size - 0.5);
        f.face = &face(size, bold);
        advance = f.face->advance(text);
    }
    if (advance > width) {
        while (size > tiniestSize && f.face->widestWord(text) > width) {
            size = std::max(tiniestSize, size - 0.25);
            f.face = &face(size, bold);
        }
        advance = f.face->advance(text);
    }
    f.lines = advance <= width ? QStringList{text} : f.face->wrapped(text, width);
    return f;
}

// The text of a box of `width`, fitted to it.
Fitted fittedIn(double width, const QString &text, double size, bool bold)
{
    return fitted(width - 2 * boxPadding, text, size, bold);
}

// The height a box needs for its fitted text (at least `least`).
double heightOf(const Fitted &f, double least)
{
    return f.lines.isEmpty() ? least : std::max(least, f.height() + boxPadding);
}

double heightFor(double width, const QString &text, double size, bool bold, double least)
{
    if (text.isEmpty())
        return least;
    return heightOf(fittedIn(width, text, size, bold), least);
}

// Fitted text in its box, its lines centred on the box's height.
void drawFitted(QPainter &p, const QRectF &box, const Fitted &f, Qt::Alignment align)
{
    if (f.lines.isEmpty())
        return;
    const QRectF inner = box.adjusted(boxPadding, 0, -boxPadding, 0);
    double y = inner.top() + (inner.height() - f.height()) / 2;
    for (const QString &line : f.lines) {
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
    Box boxes[] = {{"Codice fiscale", heading.codFisc, 0.28},
                   {"Denominazione", heading.nome, 0.60},
                   {"Invio", heading.invio, 0.12}};
    const Face &labelFace = face(6.5);
    double height = 20;
    for (Box &b : boxes) {
        b.labelWidth = labelFace.advance(QString::fromUtf8(b.label)) + 8;
        height = std::max(
            height,
            heightFor(area.width() * b.share - b.labelWidth - 2, b.value, 9.5, true, 20) + 2);
    }
    double x = area.left();
    for (const Box &b : boxes) {
        const QRectF box(x, y, area.width() * b.share, height);
        p.fillRect(box, headShade);
        p.drawRect(box);
        drawLine(p, labelFace, box.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                 QString::fromUtf8(b.label));
        drawFitted(p, box.adjusted(b.labelWidth, 0, -2, 0), b.value, 9.5, true, Qt::AlignLeft);
        x += box.width();
    }
    pages.advance(20 + height + 10);
}

// --- Sections: one page or more per row ---------------------------------------------------------

// A grid: its line labels, column numbers and values (at their size before any shrinking).
constexpr double gridNumberHeight = 11;
constexpr double gridRowHeight = 14;
constexpr double gridCaptionSize = 5.5;
constexpr double gridNumberSize = 7;
constexpr double gridValueSize = 7.5;

// Where a grid's columns stand, and how high its captions are: the same for every row.
struct GridLayout
{
    double labelWidth = 0;
    std::vector<double> left; // each column's left edge, then the last one's right edge
    double captionHeight = 0;
};

// Where a block's values are in its table's rows, and how each is shown: found once for the
// section, not again for every row and cell drawn.
struct GridCell
{
    int column = 0;
    int index = 0; // in the row
    Kind kind = Kind::Text;
    QString name;
};

struct BlockCells
{
    std::vector<std::vector<GridCell>> lines; // a grid's, as its lines
    GridLayout grid;
    std::vector<int> fields; // a block of fields': -1 for a group title
    std::vector<char> wide;  // a field whose widest value takes a whole line
};

// The label and value boxes of a block of fields: two fields a line.
struct FieldBoxes
{
    explicit FieldBoxes(const QRectF &area)
        : half(area.width() / 2)
        , label(half * 0.55)
        , value(half * 0.43)
        , wideValue(half + value)
    {
    }
    double half;
    double label;
    double value;
    double wideValue; // a value that takes the line: to where the second field's value ends
};
constexpr double fieldValueSize = 7.5;

// Every column the section names must be in its table before anything is drawn.
std::vector<BlockCells> cellsOf(const Section &section, const Rows &rows)
{
    std::vector<BlockCells> blocks;
    for (const Block &block : section.blocks) {
        BlockCells cells;
        if (block.type == Block::Grid) {
            for (const GridLine &line : block.lines) {
                std::vector<GridCell> found;
                for (int c : line.columns) {
                    const QString cell = core::columns::cell(block.prefix, line.line, c);
                    found.push_back({c, rows.column(cell), kindOfCell(cell), cell});
                }
                cells.lines.push_back(std::move(found));
            }
        } else {
            for (const Field &f : block.fields)
                cells.fields.push_back(f.column.isEmpty() ? -1 : rows.column(f.column));
        }
        blocks.push_back(std::move(cells));
    }
    return blocks;
}

// A grid's columns within `area`: each has room for its number, every word of its caption and
// the widest value its cells can hold; a column of marks only, or of no cells at all, takes half
// the share of the room left over.
GridLayout gridLayout(const Block &grid, const BlockCells &cells, const QString &table,
                      const QRectF &area)
{
    GridLayout layout;
    const Face &labelFace = face(gridValueSize, true);
    for (const GridLine &line : grid.lines)
        layout.labelWidth = std::max(layout.labelWidth,
                                     labelFace.advance(grid.prefix + QString::number(line.line)));
    layout.labelWidth += 4 * boxPadding;
    const size_t count = size_t(grid.lastColumn - grid.firstColumn + 1);
    std::vector<double> needs(count);
    std::vector<double> weights(count, 0.5);
    for (size_t i = 0; i < count; ++i)
        needs[i] =
            std::max(face(gridNumberSize, true).advance(QString::number(grid.firstColumn + int(i))),
                     face(gridCaptionSize).widestWord(grid.captions.value(qsizetype(i))));
    const Face &valueFace = face(gridValueSize);
    for (const std::vector<GridCell> &line : cells.lines)
        for (const GridCell &cell : line) {
            const size_t i = size_t(cell.column - grid.firstColumn);
            needs[i] =
                std::max(needs[i], valueFace.advance(widestValue(table, cell.name, cell.kind)));
            if (cell.kind != Kind::Mark)
                weights[i] = 1;
        }
    for (double &need : needs)
        need += 2 * boxPadding;
    const std::vector<double> widths =
        columnWidths(needs, weights, area.width() - layout.labelWidth);
    layout.left.assign(count + 1, area.left() + layout.labelWidth);
    for (size_t i = 0; i < count; ++i)
        layout.left[i + 1] = layout.left[i] + widths[i];
    for (size_t i = 0; i < count; ++i)
        if (const QString caption = grid.captions.value(qsizetype(i)); !caption.isEmpty())
            layout.captionHeight = std::max(
                layout.captionHeight, heightFor(widths[i], caption, gridCaptionSize, false, 0) + 2);
    return layout;
}

// How each block of the section is laid out on pages as wide as `area`.
void layOut(const Section &section, std::vector<BlockCells> &cells, const QRectF &area)
{
    // A field's value shares its line unless its widest value would not fit there even at the
    // tiniest size.
    const FieldBoxes boxes(area);
    const Face &valueFace = face(tiniestSize, true);
    for (size_t b = 0; b < section.blocks.size(); ++b) {
        const Block &block = section.blocks[b];
        if (block.type == Block::Grid) {
            cells[b].grid = gridLayout(block, cells[b], section.table, area);
            continue;
        }
        for (const Field &f : block.fields)
            cells[b].wide.push_back(!f.column.isEmpty() && valueFace.advance(widestValue(
                                                               section.table, f.column, f.kind)) >
                                                               boxes.value - 2 * boxPadding);
    }
}

QRectF columnBox(const Block &grid, const GridLayout &layout, int column, double y, double height)
{
    const size_t i = size_t(column - grid.firstColumn);
    return QRectF(layout.left[i], y, layout.left[i + 1] - layout.left[i], height);
}

// A line of a grid: its values fitted to their columns, and the height it takes.
struct GridRow
{
    struct Cell
    {
        Fitted text;
        Kind kind;
    };
    std::map<int, Cell> shown;
    double height = gridRowHeight;
};

// A grid's lines with the values of `row`.
std::vector<GridRow> gridRows(const Block &grid, const BlockCells &cells, const QSqlRecord &row)
{
    std::vector<GridRow> rows(cells.lines.size());
    for (size_t l = 0; l < cells.lines.size(); ++l)
        for (const GridCell &cell : cells.lines[l]) {
            Fitted text =
                fittedIn(columnBox(grid, cells.grid, cell.column, 0, 0).width(),
                         shownValue(row.value(cell.index), cell.kind), gridValueSize, false);
            rows[l].height = std::max(rows[l].height, heightOf(text, gridRowHeight));
            rows[l].shown[cell.column] = {std::move(text), cell.kind};
        }
    return rows;
}

// The height a grid keeps on the page where it begins: all of it when it is short (it then
// starts a page of its own rather than be split), else its head and first line.
double gridStart(const BlockCells &cells, const std::vector<GridRow> &rows, const QRectF &area)
{
    const double head = cells.grid.captionHeight + gridNumberHeight;
    double whole = head;
    for (const GridRow &line : rows)
        whole += line.height;
    if (whole <= area.height() / 2 || rows.empty())
        return whole;
    return head + rows.front().height;
}

void drawGrid(Pages &pages, const Block &grid, const BlockCells &cells,
              const std::vector<GridRow> &rows, const std::function<void()> &continued)
{
    QPainter &p = pages.painter();
    const QRectF &area = pages.area();
    const GridLayout &layout = cells.grid;
    auto drawHead = [&] {
        double y = pages.y();
        p.setPen(Qt::black);
        if (layout.captionHeight > 0) {
            for (int c = grid.firstColumn; c <= grid.lastColumn; ++c)
                drawFitted(
                    p, columnBox(grid, layout, c, y, layout.captionHeight).adjusted(0, 0, 0, -1),
                    grid.captions.value(c - grid.firstColumn), gridCaptionSize, false,
                    Qt::AlignHCenter);
            y += layout.captionHeight;
        }
        for (int c = grid.firstColumn; c <= grid.lastColumn; ++c) {
            const QRectF box = columnBox(grid, layout, c, y, gridNumberHeight);
            p.fillRect(box, headShade);
            p.drawRect(box);
            drawFitted(p, box, QString::number(c), gridNumberSize, true, Qt::AlignHCenter);
        }
        pages.advance(layout.captionHeight + gridNumberHeight);
    };
    for (size_t l = 0; l < grid.lines.size(); ++l) {
        const GridLine &line = grid.lines[l];
        const GridRow &shown = rows[l];
        // The head never ends a page: its first line goes with it.
        if (l == 0) {
            if (pages.y() + layout.captionHeight + gridNumberHeight + shown.height > area.bottom())
                continued();
            drawHead();
        } else if (pages.y() + shown.height > area.bottom()) {
            continued();
            drawHead();
        }
        const double y = pages.y();
        const double height = shown.height;
        p.setPen(Qt::black);
        const QRectF label(area.left(), y, layout.labelWidth, height);
        p.drawRect(label);
        drawFitted(p, label, grid.prefix + QString::number(line.line), gridValueSize, true,
                   Qt::AlignLeft);
        for (int c = grid.firstColumn; c <= grid.lastColumn; ++c) {
            const QRectF box = columnBox(grid, layout, c, y, height);
            const auto cell = shown.shown.find(c);
            if (cell == shown.shown.end()) {
                p.fillRect(box, shade);
                p.drawRect(box);
                continue;
            }
            p.drawRect(box);
            const Kind kind = cell->second.kind;
            drawFitted(p, box, cell->second.text,
                       kind == Kind::Amount || kind == Kind::Number ? Qt::AlignRight
                                                                    : Qt::AlignHCenter);
        }
        pages.advance(height);
    }
    pages.advance(6);
}

// A block of fields; `keepWith` is what the block after it needs to begin, which its last
// group title keeps on its page.
void drawFields(Pages &pages, const Block &block, const BlockCells &cells, const QSqlRecord &row,
                double keepWith, const std::function<void()> &continued)
{
    QPainter &p = pages.painter();
    const QRectF &area = pages.area();
    constexpr double rowHeight = 12;
    constexpr double groupHeight = 14;
    constexpr double gapAfter = 8;
    const FieldBoxes boxes(area);
    // Two fields a line, the line as high as the longer of the two needs; a wide field has the
    // line to itself.
    std::vector<std::pair<const Field *, int>> pair; // a field, and where its value is
    bool wide = false;
    auto drawPair = [&] {
        if (pair.empty())
            return;
        const double valueWidth = wide ? boxes.wideValue : boxes.value;
        std::vector<QString> shown;
        double height = rowHeight;
        for (const auto &[f, index] : pair) {
            shown.push_back(shownValue(row.value(index), f->kind));
            height = std::max(
                {height, heightFor(boxes.label, f->label, 6.5, false, rowHeight),
                 heightFor(valueWidth, shown.back(), fieldValueSize, true, rowHeight - 2) + 2});
        }
        if (pages.y() + height > area.bottom())
            continued();
        for (size_t slot = 0; slot < pair.size(); ++slot) {
            const double x = area.left() + double(slot) * boxes.half;
            const QRectF label(x, pages.y(), boxes.label, height);
            const QRectF value(x + boxes.label, pages.y() + 1, valueWidth, height - 2);
            p.setPen(Qt::black);
            drawFitted(p, label, pair[slot].first->label, 6.5, false, Qt::AlignLeft);
            p.drawRect(value);
            drawFitted(p, value, shown[slot], fieldValueSize, true, Qt::AlignLeft);
        }
        pages.advance(height);
        pair.clear();
        wide = false;
    };
    for (size_t i = 0; i < block.fields.size(); ++i) {
        const Field &f = block.fields[i];
        if (f.column.isEmpty()) {
            drawPair();
            // A group's title never ends a page: some of what it heads goes with it, the next
            // block's beginning when it heads that.
            const bool last = i + 1 == block.fields.size();
            const double headed = last && keepWith > 0 ? gapAfter + keepWith : 4 * rowHeight;
            if (pages.y() + groupHeight + headed > area.bottom())
                continued();
            const QRectF box(area.left(), pages.y() + 3, area.width(), groupHeight - 4);
            p.fillRect(box, headShade);
            p.setPen(Qt::black);
            drawFitted(p, box, f.label, 7.5, true, Qt::AlignLeft);
            pages.advance(groupHeight);
            continue;
        }
        if (cells.wide[i]) {
            drawPair();
            wide = true;
            pair.emplace_back(&f, cells.fields[i]);
            drawPair();
            continue;
        }
        pair.emplace_back(&f, cells.fields[i]);
        if (pair.size() == 2)
            drawPair();
    }
    drawPair();
    pages.advance(gapAfter);
}

void drawSection(Pages &pages, const Section &section, const QSqlDatabase &source,
                 const QHash<qint64, Heading> &headings)
{
    const Rows rows = readRows(source, section.table);
    std::vector<BlockCells> cells = cellsOf(section, rows);
    layOut(section, cells, pages.nextArea());
    const int keyIndex = rows.column(QStringLiteral("Key770"));
    const int moduleIndex = rows.fields.indexOf(QStringLiteral("Modulo"));
    for (const QSqlRecord &row : rows.rows) {
        const qint64 key = qint64(core::db::number(row.value(keyIndex)));
        const Heading heading = headings.value(key);
        const QString right = moduleIndex >= 0
                                  ? QStringLiteral("Modulo n. %1")
                                        .arg(qint64(core::db::number(row.value(moduleIndex))))
                                  : QString();
        pages.setPageHead([&pages, &section, heading, right] {
            drawHeading(pages, section.title, heading, right);
        });
        pages.newPage();
        const auto continued = [&pages] { pages.newPage(); };
        std::vector<std::vector<GridRow>> lines(section.blocks.size());
        for (size_t b = 0; b < section.blocks.size(); ++b)
            if (section.blocks[b].type == Block::Grid)
                lines[b] = gridRows(section.blocks[b], cells[b], row);
        for (size_t b = 0; b < section.blocks.size(); ++b) {
            const Block &block = section.blocks[b];
            if (block.type == Block::Grid) {
                drawGrid(pages, block, cells[b], lines[b], continued);
                continue;
            }
            const bool gridNext =
                b + 1 < section.blocks.size() && section.blocks[b + 1].type == Block::Grid;
            const double keepWith =
                gridNext ? gridStart(cells[b + 1], lines[b + 1], pages.area()) : 0;
            drawFields(pages, block, cells[b], row, keepWith, continued);
        }
    }
}

// --- Lists: several rows a page ----------------------------------------------------------------

int compareValues(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return int(b.isNull()) - int(a.isNull());
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return x < y ? -1 : x > y ? 1 : 0;
    return a.toString().compare(b.toString());
}

void drawList(Pages &pages, const Section &section, const QSqlDatabase &source)
{
    Rows rows = readRows(source, section.table);
    QList<int> sortIndex, breakIndex, totalIndex;
    for (const QString &c : section.sort)
        sortIndex << rows.column(c);
    for (const QString &c : section.breakColumns)
        breakIndex << rows.column(c);
    for (const QString &c : section.totals)
        totalIndex << rows.column(c);
    for (const ListColumn &c : section.columns)
        rows.column(c.column);
    const int subtitle =
        section.subtitleColumn.isEmpty() ? -1 : rows.column(section.subtitleColumn);

    std::stable_sort(rows.rows.begin(), rows.rows.end(),
                     [&](const QSqlRecord &a, const QSqlRecord &b) {
                         for (int i : sortIndex)
                             if (const int c = compareValues(a.value(i), b.value(i)); c != 0)
                                 return c < 0;
                         return false;
                     });

    QPainter &p = pages.painter();
    const QRectF &area = pages.area();
    double total = 0;
    for (const ListColumn &c : section.columns)
        total += c.width;
    // The list's own pages, which may turn from the pages before them.
    const double width = pages.nextArea().width();
    const double scale = total > width ? width / total : 1.0;
    constexpr double rowHeight = 12;

    // A row of texts, one a column; a total's label (`label`) spans the columns before the sums.
    auto drawRow = [&](const QStringList &texts, bool bold, bool head, const QString &label = {},
                       double labelWidth = 0) {
        const double size = head ? 6.5 : 7.5;
        double height = heightFor(labelWidth, label, 7.5, true, rowHeight);
        for (size_t i = 0; i < section.columns.size(); ++i)
            height = std::max(height,
                              heightFor(section.columns.at(i).width * scale,
                                        texts.value(qsizetype(i)), size, bold || head, rowHeight));
        pages.need(height);
        double x = area.left();
        const double y = pages.y();
        if (head || bold)
            p.fillRect(QRectF(area.left(), y, total * scale, height), headShade);
        p.setPen(Qt::black);
        drawFitted(p, QRectF(x, y, labelWidth, height), label, 7.5, true, Qt::AlignLeft);
        for (size_t i = 0; i < section.columns.size(); ++i) {
            const ListColumn &c = section.columns.at(i);
            const QRectF box(x, y, c.width * scale, height);
            p.setPen(Qt::black);
            p.drawLine(box.bottomLeft(), box.bottomRight());
            const bool right = !head && (c.kind == Kind::Amount || c.kind == Kind::Number);
            drawFitted(p, box, texts.value(qsizetype(i)), size, bold || head,
                       right ? Qt::AlignRight : Qt::AlignLeft);
            x += box.width();
        }
        pages.advance(height);
    };
    QStringList captions;
    for (const ListColumn &c : section.columns)
        captions << c.caption;

    Heading heading;
    if (subtitle >= 0 && !rows.rows.empty())
        heading.nome = core::db::text(rows.rows.front().value(subtitle)).trimmed();
    pages.setPageHead([&] {
        QPainter &painter = pages.painter();
        painter.setPen(Qt::black);
        drawLine(painter, face(10.5, true), QRectF(area.left(), pages.y(), area.width(), 16),
                 Qt::AlignLeft | Qt::AlignVCenter, section.title);
        pages.advance(18);
        if (subtitle >= 0) {
            const QString text = section.subtitleLabel + QStringLiteral(": ") + heading.nome;
            const double height = heightFor(area.width(), text, 8.5, false, 13);
            drawFitted(painter, QRectF(area.left(), pages.y(), area.width(), height), text, 8.5,
                       false, Qt::AlignLeft);
            pages.advance(height + 3);
        }
        drawRow(captions, false, true);
    });
    pages.newPage();

    auto sumRow = [&](const QString &label, const std::vector<double> &sums) {
        QStringList texts;
        // The label takes the columns before the first total.
        double labelWidth = 0;
        bool beforeTotals = true;
        for (const ListColumn &c : section.columns) {
            const qsizetype t = section.totals.indexOf(c.column);
            texts << (t >= 0 ? core::values::formatAmount(sums[size_t(t)]) : QString());
            beforeTotals = beforeTotals && t < 0;
            if (beforeTotals)
                labelWidth += c.width * scale;
        }
        drawRow(texts, true, false, label, labelWidth);
    };

    std::vector<double> groupSums(size_t(totalIndex.size()), 0.0);
    std::vector<double> grandSums = groupSums;
    QVariantList current;
    bool inGroup = false;
    auto breakValues = [&](const QSqlRecord &r) {
        QVariantList v;
        for (int i : breakIndex)
            v << r.value(i);
        return v;
    };
    auto closeGroup = [&] {
        if (inGroup && !breakIndex.isEmpty())
            sumRow(QStringLiteral("Totale"), groupSums);
        std::fill(groupSums.begin(), groupSums.end(), 0.0);
    };
    for (const QSqlRecord &r : rows.rows) {
        if (!breakIndex.isEmpty() && (!inGroup || breakValues(r) != current)) {
            closeGroup();
            current = breakValues(r);
            QStringList parts;
            for (const QVariant &v : current)
                parts << core::db::text(v).trimmed();
            pages.need(rowHeight * 3);
            pages.advance(4);
            p.setPen(Qt::black);
            drawFitted(p, QRectF(area.left(), pages.y(), area.width(), rowHeight),
                       section.breakLabel + QStringLiteral(": ") + parts.join('/'), 8, true,
                       Qt::AlignLeft);
            pages.advance(rowHeight);
        }
        inGroup = true;
        QStringList texts;
        for (const ListColumn &c : section.columns)
            texts << shownValue(r.value(c.column), c.kind);
        drawRow(texts, false, false);
        for (int i = 0; i < totalIndex.size(); ++i) {
            groupSums[size_t(i)] += core::db::number(r.value(totalIndex.at(i)));
            grandSums[size_t(i)] += core::db::number(r.value(totalIndex.at(i)));
        }
    }
    closeGroup();
    if (rows.rows.empty()) {
        p.setFont(font(8));
        p.drawText(QRectF(area.left(), pages.y() + 4, area.width(), rowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Nessun versamento da elencare"));
        pages.advance(rowHeight + 4);
    } else if (!totalIndex.isEmpty()) {
        pages.advance(6);
        sumRow(QStringLiteral("Totale generale"), grandSums);
    }
    pages.setPageHead({});
}

} // namespace

QString shownValue(const QVariant &value, Kind kind)
{
    if (value.isNull())
        return {};
    const QString text = value.toString().trimmed();
    switch (kind) {
    case Kind::Text:
        return text;
    case Kind::Mark:
        // A ticked box is stored "X" by the prospetto pages and "1" by the front page and the
        // import; "0" and blank are an empty box.
        return text.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 ||
                       core::values::Val(text) > 0
                   ? QStringLiteral("X")
                   : QString();
    case Kind::Amount: {
        const double n = core::db::number(value);
        return n == 0 ? QString() : core::values::formatAmount(n);
    }
    case Kind::Number: {
        const double n = core::db::number(value);
        if (n == 0)
            return {};
        return n == std::trunc(n) ? QString::number(qint64(n)) : core::values::formatAmount(n);
    }
    case Kind::Period:
        if (text.isEmpty() || text == QLatin1String("000000"))
            return {};
        return core::values::periodFromMmyyyy(text) ? core::values::periodShown(text) : text;
    case Kind::Date:
        if (text.isEmpty() || text == QLatin1String("00000000"))
            return {};
        if (const auto d = core::values::dateFromDdmmyyyy(text))
            return core::values::shortDate(*d);
        if (const auto d = core::values::dateFromText(text))
            return core::values::shortDate(*d);
        return text; // not a date: shown as stored rather than lost
    }
    return text;
}

void writePdf(const Template &report, const QSqlDatabase &source, QIODevice &out)
{
    const QHash<qint64, Heading> headings = readHeadings(source);
    QPdfWriter writer(&out);
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("770/2017 semplificato"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    const Fonts fonts(&writer);
    Pages pages(writer);
    for (const Section &section : report.sections) {
        pages.setLandscape(section.landscape);
        if (section.list)
            drawList(pages, section, source);
        else
            drawSection(pages, section, source, headings);
    }
    // A report without rows is still a page that says so, under the title of what was asked
    // for and the firm it was asked for (the front page's copy holds that one firm).
    if (pages.pageCount() == 0) {
        const QString title = report.sections.empty() ? QString() : report.sections.front().title;
        const Heading heading = headings.size() == 1 ? headings.begin().value() : Heading{};
        pages.setPageHead([&] { drawHeading(pages, title, heading, {}); });
        pages.newPage();
        pages.setPageHead({});
        QPainter &p = pages.painter();
        p.setFont(font(10));
        p.drawText(pages.area().adjusted(0, pages.y() - pages.area().top(), 0, 0),
                   Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Nessun dato da stampare"));
    }
    pages.finish();
}

} // namespace printing::report
