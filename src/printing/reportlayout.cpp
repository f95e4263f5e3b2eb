#include "printing/reportlayout.h"

#include "printing/columnwidths.h"
#include "printing/reportvalues.h"

#include "core/columns.h"
#include "core/dbvalues.h"
#include "core/values.h"

#include <QPainter>
#include <QSqlRecord>

#include <algorithm>
#include <functional>
#include <map>

namespace printing::report {
namespace {

// --- Sections: one page or more per row ---------------------------------------------------------

// A grid: its line labels, column numbers and values (at their size before any shrinking).
constexpr double gridNumberHeight = 11;
constexpr double gridRowHeight = 14;
constexpr double gridCaptionSize = smallestSize;
constexpr double gridNumberSize = 7;
constexpr double gridValueSize = 7.5;
constexpr double gridBandGap = 4;

// Columns of a grid drawn side by side, under their captions: a grid too wide for its page is
// drawn as several bands, one below the other, each line's label again at the left of each.
struct GridBand
{
    int first = 0; // column numbers
    int last = 0;
    double captionHeight = 0;
};

// Where a grid's columns stand, and how high its captions are: the same for every row.
struct GridLayout
{
    double labelWidth = 0;
    std::vector<double> left;  // each column's left edge
    std::vector<double> right; // and its right edge
    std::vector<GridBand> bands;
    std::vector<size_t> bandOf; // each column's band
};

// How much of a line a field takes: half of it beside another field, the line with its label at
// the left, or, for a value that needs the whole width, a line for the label and one for the value.
enum class Spread : char { Half, Line, Apart };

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
    std::vector<Spread> spread;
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
constexpr double fieldValueSize = 7;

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
// the widest value its cells can hold, at the smallest size; a column of marks only, or of no
// cells at all, takes half the share of the room left over. Columns that do not fit side by side
// go on in further bands.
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
    const Face &valueFace = face(smallestSize);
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
    const double room = area.width() - layout.labelWidth;
    layout.left.resize(count);
    layout.right.resize(count);
    layout.bandOf.resize(count);
    for (const auto &[first, end] : bandsWithin(needs, room)) {
        const auto from = std::ptrdiff_t(first);
        const auto to = std::ptrdiff_t(end);
        const std::vector<double> widths =
            columnWidths(std::vector<double>(needs.begin() + from, needs.begin() + to),
                         std::vector<double>(weights.begin() + from, weights.begin() + to), room);
        GridBand band{grid.firstColumn + int(first), grid.firstColumn + int(end) - 1, 0};
        double x = area.left() + layout.labelWidth;
        for (size_t i = first; i < end; ++i) {
            const double width = widths[i - first];
            layout.left[i] = x;
            layout.right[i] = x += width;
            layout.bandOf[i] = layout.bands.size();
            if (const QString caption = grid.captions.value(qsizetype(i)); !caption.isEmpty())
                band.captionHeight = std::max(
                    band.captionHeight, heightFor(width, caption, gridCaptionSize, false, 0) + 2);
        }
        layout.bands.push_back(band);
    }
    return layout;
}

// How each block of the section is laid out on pages as wide as `area`.
void layOut(const Section &section, std::vector<BlockCells> &cells, const QRectF &area)
{
    // A field's value shares its line unless its widest value would not fit there in the
    // narrowest cut a value may take, and has the page's width when nothing less holds it.
    const FieldBoxes boxes(area);
    const Face &valueFace = face(smallestSize, false, true);
    for (size_t b = 0; b < section.blocks.size(); ++b) {
        const Block &block = section.blocks[b];
        if (block.type == Block::Grid) {
            cells[b].grid = gridLayout(block, cells[b], section.table, area);
            continue;
        }
        for (const Field &f : block.fields) {
            const double widest =
                f.column.isEmpty()
                    ? 0
                    : valueFace.advance(widestValue(section.table, f.column, f.kind)) +
                          2 * boxPadding;
            cells[b].spread.push_back(widest <= boxes.value       ? Spread::Half
                                      : widest <= boxes.wideValue ? Spread::Line
                                                                  : Spread::Apart);
        }
    }
}

QRectF columnBox(const Block &grid, const GridLayout &layout, int column, double y, double height)
{
    const size_t i = size_t(column - grid.firstColumn);
    return QRectF(layout.left[i], y, layout.right[i] - layout.left[i], height);
}

// A line of a grid: its values fitted to their columns, and the height it takes in each band.
struct GridRow
{
    struct Cell
    {
        Fitted text;
        Kind kind;
    };
    std::map<int, Cell> shown;
    std::vector<double> heights;
};

// A grid's lines with the values of `row`.
std::vector<GridRow> gridRows(const Block &grid, const BlockCells &cells, const QSqlRecord &row)
{
    std::vector<GridRow> rows(cells.lines.size());
    for (size_t l = 0; l < cells.lines.size(); ++l) {
        rows[l].heights.assign(cells.grid.bands.size(), gridRowHeight);
        for (const GridCell &cell : cells.lines[l]) {
            Fitted text =
                fittedIn(columnBox(grid, cells.grid, cell.column, 0, 0).width(),
                         shownValue(row.value(cell.index), cell.kind), gridValueSize, false);
            double &height =
                rows[l].heights[cells.grid.bandOf[size_t(cell.column - grid.firstColumn)]];
            height = std::max(height, heightOf(text, gridRowHeight));
            rows[l].shown[cell.column] = {std::move(text), cell.kind};
        }
    }
    return rows;
}

// The height a grid keeps on the page where it begins: all of it when it is short (it then
// starts a page of its own rather than be split), else its first band's head and first line.
double gridStart(const BlockCells &cells, const std::vector<GridRow> &rows, const QRectF &area)
{
    const std::vector<GridBand> &bands = cells.grid.bands;
    double whole = 0;
    for (size_t b = 0; b < bands.size(); ++b) {
        whole += bands[b].captionHeight + gridNumberHeight + (b > 0 ? gridBandGap : 0);
        for (const GridRow &line : rows)
            whole += line.heights[b];
    }
    if (whole <= area.height() / 2 || rows.empty())
        return whole;
    return bands.front().captionHeight + gridNumberHeight + rows.front().heights.front();
}

void drawGrid(Pages &pages, const Block &grid, const BlockCells &cells,
              const std::vector<GridRow> &rows, const std::function<void()> &continued)
{
    QPainter &p = pages.painter();
    const QRectF &area = pages.area();
    const GridLayout &layout = cells.grid;
    for (size_t b = 0; b < layout.bands.size(); ++b) {
        const GridBand &band = layout.bands[b];
        auto drawHead = [&] {
            double y = pages.y();
            p.setPen(Qt::black);
            if (band.captionHeight > 0) {
                for (int c = band.first; c <= band.last; ++c)
                    drawFitted(
                        p, columnBox(grid, layout, c, y, band.captionHeight).adjusted(0, 0, 0, -1),
                        grid.captions.value(c - grid.firstColumn), gridCaptionSize, false,
                        Qt::AlignHCenter);
                y += band.captionHeight;
            }
            for (int c = band.first; c <= band.last; ++c) {
                const QRectF box = columnBox(grid, layout, c, y, gridNumberHeight);
                p.fillRect(box, headShade);
                p.drawRect(box);
                drawFitted(p, box, QString::number(c), gridNumberSize, true, Qt::AlignHCenter);
            }
            pages.advance(band.captionHeight + gridNumberHeight);
        };
        if (b > 0)
            pages.advance(gridBandGap);
        for (size_t l = 0; l < grid.lines.size(); ++l) {
            const GridLine &line = grid.lines[l];
            const GridRow &shown = rows[l];
            const double height = shown.heights[b];
            // The head never ends a page: its first line goes with it.
            if (l == 0) {
                if (pages.y() + band.captionHeight + gridNumberHeight + height > area.bottom())
                    continued();
                drawHead();
            } else if (pages.y() + height > area.bottom()) {
                continued();
                drawHead();
            }
            const double y = pages.y();
            p.setPen(Qt::black);
            const QRectF label(area.left(), y, layout.labelWidth, height);
            p.drawRect(label);
            drawFitted(p, label, grid.prefix + QString::number(line.line), gridValueSize, true,
                       Qt::AlignLeft);
            for (int c = band.first; c <= band.last; ++c) {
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
    // Lines as close as their values let them: the front page of usual values is one page.
    constexpr double rowHeight = 11;
    constexpr double groupHeight = 14;
    constexpr double gapAfter = 8;
    constexpr double labelSize = 6.5;
    const FieldBoxes boxes(area);

    // The block's lines, measured before any is drawn: a group title, or two fields a line, the
    // line as high as the longer of the two needs; a field of a whole line has it to itself.
    struct Shown
    {
        const Field *field;
        QString value;
    };
    struct Line
    {
        const Field *title = nullptr;
        std::vector<Shown> fields;
        Spread spread = Spread::Half;
        double labelHeight = 0; // of a field apart: the line of its label
        double height = 0;
    };
    std::vector<Line> lines;
    auto close = [&] {
        if (lines.empty() || lines.back().title || lines.back().height > 0)
            return;
        Line &line = lines.back();
        if (line.spread == Spread::Apart) {
            line.labelHeight = heightFor(area.width(), line.fields.front().field->label, labelSize,
                                         false, rowHeight);
            line.height = line.labelHeight +
                          heightFor(area.width(), line.fields.front().value, fieldValueSize, true,
                                    rowHeight - 1) +
                          1;
            return;
        }
        const double valueWidth = line.spread == Spread::Line ? boxes.wideValue : boxes.value;
        line.height = rowHeight;
        for (const Shown &f : line.fields)
            line.height = std::max(
                {line.height, heightFor(boxes.label, f.field->label, labelSize, false, rowHeight),
                 heightFor(valueWidth, f.value, fieldValueSize, true, rowHeight - 1) + 1});
    };
    for (size_t i = 0; i < block.fields.size(); ++i) {
        const Field &f = block.fields[i];
        const bool open = !lines.empty() && !lines.back().title && lines.back().height == 0;
        if (f.column.isEmpty()) {
            close();
            lines.push_back({&f, {}, Spread::Half, 0, groupHeight});
            continue;
        }
        const Spread spread = cells.spread[i];
        if (!open || spread != Spread::Half || lines.back().spread != Spread::Half) {
            close();
            lines.push_back({nullptr, {}, spread, 0, 0});
        }
        lines.back().fields.push_back({&f, shownValue(row.value(cells.fields[i]), f.kind)});
        if (spread != Spread::Half || lines.back().fields.size() == 2)
            close();
    }
    close();

    for (size_t l = 0; l < lines.size(); ++l) {
        const Line &line = lines[l];
        if (line.title) {
            // A group's title never ends a page: some of what it heads goes with it (the whole
            // group when it is short), the next block's beginning when it heads that.
            double headed = 0;
            size_t after = l + 1;
            for (; after < lines.size() && after <= l + 4 && !lines[after].title; ++after)
                headed += lines[after].height;
            if (after == l + 1 && l + 1 == lines.size() && keepWith > 0)
                headed = gapAfter + keepWith;
            if (pages.y() + line.height + headed > area.bottom())
                continued();
            const QRectF box(area.left(), pages.y() + 3, area.width(), groupHeight - 4);
            p.fillRect(box, headShade);
            p.setPen(Qt::black);
            drawFitted(p, box, line.title->label, 7.5, true, Qt::AlignLeft);
            pages.advance(line.height);
            continue;
        }
        if (pages.y() + line.height > area.bottom())
            continued();
        p.setPen(Qt::black);
        if (line.spread == Spread::Apart) {
            const Shown &f = line.fields.front();
            drawFitted(p, QRectF(area.left(), pages.y(), area.width(), line.labelHeight),
                       f.field->label, labelSize, false, Qt::AlignLeft);
            const QRectF value(area.left(), pages.y() + line.labelHeight + 0.5, area.width(),
                               line.height - line.labelHeight - 1);
            p.drawRect(value);
            drawFitted(p, value, f.value, fieldValueSize, true, Qt::AlignLeft);
            pages.advance(line.height);
            continue;
        }
        const double valueWidth = line.spread == Spread::Line ? boxes.wideValue : boxes.value;
        for (size_t slot = 0; slot < line.fields.size(); ++slot) {
            const Shown &f = line.fields[slot];
            const double x = area.left() + double(slot) * boxes.half;
            const QRectF label(x, pages.y(), boxes.label, line.height);
            const QRectF value(x + boxes.label, pages.y() + 0.5, valueWidth, line.height - 1);
            drawFitted(p, label, f.field->label, labelSize, false, Qt::AlignLeft);
            p.drawRect(value);
            drawFitted(p, value, f.value, fieldValueSize, true, Qt::AlignLeft);
        }
        pages.advance(line.height);
    }
    pages.advance(gapAfter);
}

} // namespace

void drawSection(Pages &pages, const Section &section, const ArchivioRapporti &source,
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

namespace {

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

// A list's total: summed in whole cents, exact for every amount the supply can file however many
// lines the archive holds. An amount it cannot hold in cents (no page lets one in) still counts,
// as near as a double can.
struct Total
{
    core::values::WideCents cents = 0;
    double beyond = 0;

    void add(const QVariant &value)
    {
        const double amount = core::db::number(value);
        if (const std::optional<qint64> c = core::values::amountCents(amount))
            cents += *c;
        else
            beyond += amount;
    }
    QString text() const
    {
        return beyond == 0 ? core::values::formatWideCents(cents)
                           : core::values::formatAmount(double(cents) / 100 + beyond);
    }
};

} // namespace

void drawList(Pages &pages, const Section &section, const ArchivioRapporti &source)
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
    constexpr double rowHeight = 12;
    // Each column as wide as the template has it, shared out on the list's own pages (which may
    // turn from the pages before them), but never narrower than its longest value or a total
    // needs at the smallest size: no total can pass the sum of the column's amounts, signed.
    std::vector<double> needs;
    std::vector<double> weights;
    for (const ListColumn &c : section.columns) {
        const int index = rows.column(c.column);
        double need = face(smallestSize, true).widestWord(c.caption);
        Total all;
        for (const QSqlRecord &r : rows.rows) {
            need =
                std::max(need, face(smallestSize).widestWord(shownValue(r.value(index), c.kind)));
            if (section.totals.contains(c.column))
                all.add(-std::abs(core::db::number(r.value(index))));
        }
        if (section.totals.contains(c.column))
            need = std::max(need, face(smallestSize, true).advance(all.text()));
        needs.push_back(need + 2 * boxPadding);
        weights.push_back(c.width);
    }
    const std::vector<double> widths = columnWidths(needs, weights, pages.nextArea().width());
    double total = 0;
    for (const double w : widths)
        total += w;

    // A row of texts, one a column; a total's label (`label`) spans the columns before the sums.
    auto heightOfRow = [&](const QStringList &texts, bool bold, bool head,
                           const QString &label = {}, double labelWidth = 0) {
        const double size = head ? 6.5 : 7.5;
        double height = heightFor(labelWidth, label, 7.5, true, rowHeight);
        for (size_t i = 0; i < section.columns.size(); ++i)
            height = std::max(height, heightFor(widths[i], texts.value(qsizetype(i)), size,
                                                bold || head, rowHeight));
        return height;
    };
    auto drawRow = [&](const QStringList &texts, bool bold, bool head, const QString &label = {},
                       double labelWidth = 0) {
        const double size = head ? 6.5 : 7.5;
        const double height = heightOfRow(texts, bold, head, label, labelWidth);
        pages.need(height);
        double x = area.left();
        const double y = pages.y();
        if (head || bold)
            p.fillRect(QRectF(area.left(), y, total, height), headShade);
        p.setPen(Qt::black);
        drawFitted(p, QRectF(x, y, labelWidth, height), label, 7.5, true, Qt::AlignLeft);
        for (size_t i = 0; i < section.columns.size(); ++i) {
            const ListColumn &c = section.columns.at(i);
            const QRectF box(x, y, widths[i], height);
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

    // A total's label takes the columns before the first total; its sums stand in theirs.
    double labelWidth = 0;
    for (size_t i = 0;
         i < section.columns.size() && !section.totals.contains(section.columns[i].column); ++i)
        labelWidth += widths[i];
    auto sumTexts = [&](const std::vector<Total> &sums) {
        QStringList texts;
        for (const ListColumn &c : section.columns) {
            const qsizetype t = section.totals.indexOf(c.column);
            texts << (t >= 0 ? sums[size_t(t)].text() : QString());
        }
        return texts;
    };

    // The rows in groups of the same break values (all in one when the list has no break), each
    // with its heading and sums.
    struct Group
    {
        size_t first = 0;
        size_t end = 0;
        QString heading;
        std::vector<Total> sums;
    };
    std::vector<Group> groups;
    std::vector<Total> grandSums(size_t(totalIndex.size()));
    auto breakValues = [&](const QSqlRecord &r) {
        QVariantList v;
        for (int i : breakIndex)
            v << r.value(i);
        return v;
    };
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        const QSqlRecord &row = rows.rows[r];
        if (groups.empty() || (!breakIndex.isEmpty() &&
                               breakValues(row) != breakValues(rows.rows[groups.back().first]))) {
            QStringList parts;
            for (const QVariant &v : breakValues(row))
                parts << core::db::text(v).trimmed();
            groups.push_back({r, r, section.breakLabel + QStringLiteral(": ") + parts.join('/'),
                              std::vector<Total>(size_t(totalIndex.size()))});
        }
        Group &group = groups.back();
        group.end = r + 1;
        for (int i = 0; i < totalIndex.size(); ++i) {
            group.sums[size_t(i)].add(row.value(totalIndex.at(i)));
            grandSums[size_t(i)].add(row.value(totalIndex.at(i)));
        }
    }
    const bool grouped = !breakIndex.isEmpty();
    const bool grandTotal = !totalIndex.isEmpty() && !rows.rows.empty();
    constexpr double grandGap = 6;
    constexpr double headingGap = 4;
    const QString grandLabel = QStringLiteral("Totale generale");
    const double grandHeight = grandTotal ? grandGap + heightOfRow(sumTexts(grandSums), true, false,
                                                                   grandLabel, labelWidth)
                                          : 0;

    // The heading of the group whose lines go on past a page: repeated at the top of the next.
    QString continuing;
    auto drawGroupHeading = [&](const QString &text) {
        pages.advance(headingGap);
        p.setPen(Qt::black);
        drawFitted(p, QRectF(area.left(), pages.y(), area.width(), rowHeight), text, 8, true,
                   Qt::AlignLeft);
        pages.advance(rowHeight);
    };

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
        if (!continuing.isEmpty())
            drawGroupHeading(continuing + QStringLiteral(" (segue)"));
    });
    pages.newPage();

    auto rowTexts = [&](size_t r) {
        QStringList texts;
        for (const ListColumn &c : section.columns)
            texts << shownValue(rows.rows[r].value(c.column), c.kind);
        return texts;
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        const Group &group = groups[g];
        const QString groupLabel = QStringLiteral("Totale");
        // What the group's last line keeps on its page: the group's total, and after the last
        // group the grand total, so that no total opens a page or stands on one alone.
        const double tail =
            (grouped ? heightOfRow(sumTexts(group.sums), true, false, groupLabel, labelWidth) : 0) +
            (g + 1 == groups.size() ? grandHeight : 0);
        for (size_t r = group.first; r < group.end; ++r) {
            const QStringList texts = rowTexts(r);
            const bool last = r + 1 == group.end;
            double keep = r == group.first || last ? heightOfRow(texts, false, false) : 0;
            if (last)
                keep += tail;
            if (r == group.first && grouped) {
                // A heading never ends a page: its first line, and what that keeps, go with it.
                pages.need(headingGap + rowHeight + keep);
                drawGroupHeading(group.heading);
                continuing = group.heading;
            } else if (keep > 0) {
                pages.need(keep);
            }
            drawRow(texts, false, false);
        }
        if (grouped)
            drawRow(sumTexts(group.sums), true, false, groupLabel, labelWidth);
        continuing.clear();
    }
    if (rows.rows.empty()) {
        p.setFont(font(8));
        p.drawText(QRectF(area.left(), pages.y() + 4, area.width(), rowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Nessun versamento da elencare"));
        pages.advance(rowHeight + 4);
    } else if (grandTotal) {
        pages.advance(grandGap);
        drawRow(sumTexts(grandSums), true, false, grandLabel, labelWidth);
    }
    pages.setPageHead({});
}

} // namespace printing::report
