#include "printing/reportrenderer.h"

#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/common/errors.h"
#include "shell/common/values.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace report {
namespace {

// Page coordinates are points (the writer runs at 72 dots an inch).
constexpr double margin = 28;
constexpr double footerHeight = 14;
const QString fontFamily = QStringLiteral("DejaVu Sans");
const QColor shade(225, 225, 225);
const QColor headShade(240, 240, 240);

QFont font(double size, bool bold = false)
{
    QFont f(fontFamily);
    // No ligatures: "fi" stays two letters for whoever copies or searches the text.
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

// The table of the report database that a template names: only the program's own names reach SQL.
QString reportTable(const QString &name)
{
    QStringList known = columns::declarationTables();
    known << columns::Versame;
    for (const QString &table : known)
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    throw errors::AppError(errors::TableNotFound,
                           QStringLiteral("Tabella sconosciuta nel modello: ") + name);
}

struct Rows
{
    QString table;
    QSqlRecord fields;
    std::vector<QSqlRecord> rows;

    int column(const QString &name) const
    {
        const int index = fields.indexOf(name);
        if (index < 0)
            throw errors::AppError(
                errors::ItemNotFound,
                QStringLiteral("Colonna %1 assente nella tabella %2").arg(name, table));
        return index;
    }
};

Rows readRows(const QSqlDatabase &source, const QString &name)
{
    Rows result;
    result.table = reportTable(name);
    result.fields = source.record(result.table);
    if (result.fields.isEmpty())
        throw errors::AppError(errors::TableNotFound,
                               QStringLiteral("Tabella assente: ") + result.table);
    // Declarations in key order, their modules in module order.
    QString order = QStringLiteral(" ORDER BY [Key770]");
    if (result.fields.contains(QStringLiteral("Modulo")))
        order += QStringLiteral(", [Modulo]");
    else if (result.fields.contains(QStringLiteral("Keyvers")))
        order += QStringLiteral(", [Keyvers]");
    QSqlQuery query = db::exec(source, QStringLiteral("SELECT * FROM [") + result.table +
                                           QStringLiteral("]") + order);
    while (query.next())
        result.rows.push_back(query.record());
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
        db::exec(source, "SELECT [Key770], [CodFiscDichiarante], [Denominazione], [Cognome], "
                         "[Nome], [NumInvio] FROM [" +
                             columns::Testa + "] ORDER BY [Key770]");
    while (query.next()) {
        Heading h;
        h.codFisc = db::text(query.value(1)).trimmed();
        h.nome = db::text(query.value(2)).trimmed();
        if (h.nome.isEmpty())
            h.nome = (db::text(query.value(3)).trimmed() + ' ' + db::text(query.value(4)).trimmed())
                         .trimmed();
        h.invio = QString::number(qint64(db::number(query.value(5))));
        headings.insert(qint64(db::number(query.value(0))), h);
    }
    return headings;
}

Kind kindOfCell(const QString &cell)
{
    switch (columns::kindOf(cell)) {
    case columns::Kind::Amount:
        return Kind::Amount;
    case columns::Kind::Integer:
        return Kind::Number;
    case columns::Kind::Period:
        return Kind::Period;
    case columns::Kind::Date:
        return Kind::Date;
    case columns::Kind::Mark:
        return Kind::Mark;
    case columns::Kind::Text:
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
        m_painter.setFont(font(6.5));
        m_painter.setPen(Qt::black);
        m_painter.drawText(m_footer, Qt::AlignRight | Qt::AlignVCenter,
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
    void measure()
    {
        const QRectF page(QPointF(0, 0), m_writer.pageLayout().fullRect(QPageLayout::Point).size());
        m_area = page.adjusted(margin, margin, -margin, -margin - footerHeight);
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

// Text in a box: shrunk until it fits, never cut, so that every value stays readable in full.
void drawFitted(QPainter &p, const QRectF &box, const QString &text, double size, bool bold,
                Qt::Alignment align)
{
    if (text.isEmpty())
        return;
    const QRectF inner = box.adjusted(2, 0, -2, 0);
    QFont f = font(size, bold);
    while (f.pointSizeF() > 3.5 &&
           QFontMetricsF(f, p.device()).horizontalAdvance(text) > inner.width())
        f.setPointSizeF(f.pointSizeF() - 0.5);
    p.setFont(f);
    p.drawText(inner, align | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void drawHeading(Pages &pages, const QString &title, const Heading &heading, const QString &right)
{
    QPainter &p = pages.painter();
    const QRectF &area = pages.area();
    double y = pages.y();
    p.setPen(Qt::black);
    p.setFont(font(10.5, true));
    p.drawText(QRectF(area.left(), y, area.width() * 0.75, 16), Qt::AlignLeft | Qt::AlignVCenter,
               title);
    p.setFont(font(9, true));
    p.drawText(QRectF(area.left(), y, area.width(), 16), Qt::AlignRight | Qt::AlignVCenter, right);
    y += 20;
    // Fiscal code, name and sending, each a labelled box.
    struct Box
    {
        const char *label;
        QString value;
        double share;
    };
    const Box boxes[] = {{"Codice fiscale", heading.codFisc, 0.28},
                         {"Denominazione", heading.nome, 0.60},
                         {"Invio", heading.invio, 0.12}};
    double x = area.left();
    for (const Box &b : boxes) {
        const QRectF box(x, y, area.width() * b.share, 20);
        p.fillRect(box, headShade);
        p.drawRect(box);
        const QString label = QString::fromUtf8(b.label);
        p.setFont(font(6.5));
        const double labelWidth = QFontMetricsF(p.font(), p.device()).horizontalAdvance(label) + 8;
        p.drawText(box.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
        drawFitted(p, box.adjusted(labelWidth, 0, -2, 0), b.value, 9.5, true, Qt::AlignLeft);
        x += box.width();
    }
    pages.advance(20 + 20 + 10);
}

// --- Sections: one page or more per row ---------------------------------------------------------

struct GridGeometry
{
    double labelWidth = 40;
    double captionHeight = 0;
    double numberHeight = 11;
    double rowHeight = 15;
};

void drawGrid(Pages &pages, const Block &grid, const QSqlRecord &row, const Rows &rows,
              const std::function<void()> &continued)
{
    QPainter &p = pages.painter();
    const QRectF &area = pages.area();
    GridGeometry g;
    const bool captions = std::any_of(grid.captions.begin(), grid.captions.end(),
                                      [](const QString &c) { return !c.isEmpty(); });
    if (captions)
        g.captionHeight = 26;
    const int count = grid.lastColumn - grid.firstColumn + 1;
    const double width = (area.width() - g.labelWidth) / count;
    auto columnX = [&](int column) {
        return area.left() + g.labelWidth + (column - grid.firstColumn) * width;
    };
    auto drawHead = [&] {
        double y = pages.y();
        p.setPen(Qt::black);
        if (captions) {
            p.setFont(font(5.5));
            for (int c = grid.firstColumn; c <= grid.lastColumn; ++c) {
                const QRectF box(columnX(c), y, width, g.captionHeight);
                p.drawText(box.adjusted(1, 1, -1, -1),
                           Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
                           grid.captions.at(c - grid.firstColumn));
            }
            y += g.captionHeight;
        }
        for (int c = grid.firstColumn; c <= grid.lastColumn; ++c) {
            const QRectF box(columnX(c), y, width, g.numberHeight);
            p.fillRect(box, headShade);
            p.drawRect(box);
            drawFitted(p, box, QString::number(c), 7, true, Qt::AlignHCenter);
        }
        pages.advance(g.captionHeight + g.numberHeight);
    };
    const double headHeight = g.captionHeight + g.numberHeight;
    if (pages.y() + headHeight + g.rowHeight > area.bottom())
        continued();
    drawHead();
    for (const GridLine &line : grid.lines) {
        if (pages.y() + g.rowHeight > area.bottom()) {
            continued();
            drawHead();
        }
        const double y = pages.y();
        p.setPen(Qt::black);
        const QRectF label(area.left(), y, g.labelWidth, g.rowHeight);
        p.drawRect(label);
        drawFitted(p, label, grid.prefix + QString::number(line.line), 7.5, true, Qt::AlignLeft);
        for (int c = grid.firstColumn; c <= grid.lastColumn; ++c) {
            const QRectF box(columnX(c), y, width, g.rowHeight);
            if (!line.columns.contains(c)) {
                p.fillRect(box, shade);
                p.drawRect(box);
                continue;
            }
            p.drawRect(box);
            const QString cell = columns::cell(grid.prefix, line.line, c);
            const Kind kind = kindOfCell(cell);
            const QString text = shownValue(row.value(rows.column(cell)), kind);
            drawFitted(p, box, text, 7.5, false,
                       kind == Kind::Amount || kind == Kind::Number ? Qt::AlignRight
                                                                    : Qt::AlignHCenter);
        }
        pages.advance(g.rowHeight);
    }
    pages.advance(8);
}

void drawFields(Pages &pages, const Block &block, const QSqlRecord &row, const Rows &rows,
                const std::function<void()> &continued)
{
    QPainter &p = pages.painter();
    const QRectF &area = pages.area();
    constexpr double rowHeight = 13;
    constexpr double groupHeight = 16;
    const double half = area.width() / 2;
    int slot = 0; // 0 left, 1 right
    auto room = [&](double height) {
        if (pages.y() + height > area.bottom())
            continued();
    };
    for (const Field &f : block.fields) {
        if (f.column.isEmpty()) {
            if (slot == 1) {
                pages.advance(rowHeight);
                slot = 0;
            }
            room(groupHeight + rowHeight);
            const QRectF box(area.left(), pages.y() + 3, area.width(), groupHeight - 4);
            p.fillRect(box, headShade);
            p.setPen(Qt::black);
            drawFitted(p, box, f.label, 7.5, true, Qt::AlignLeft);
            pages.advance(groupHeight);
            continue;
        }
        if (slot == 0)
            room(rowHeight);
        const double x = area.left() + slot * half;
        const QRectF label(x, pages.y(), half * 0.55, rowHeight);
        const QRectF value(x + half * 0.55, pages.y() + 1, half * 0.43, rowHeight - 2);
        p.setPen(Qt::black);
        drawFitted(p, label, f.label, 6.5, false, Qt::AlignLeft);
        p.drawRect(value);
        drawFitted(p, value, shownValue(row.value(rows.column(f.column)), f.kind), 7.5, true,
                   Qt::AlignLeft);
        if (slot == 1)
            pages.advance(rowHeight);
        slot = 1 - slot;
    }
    if (slot == 1)
        pages.advance(rowHeight);
    pages.advance(8);
}

// Every column the section names must be in its table before anything is drawn.
void checkSection(const Section &section, const Rows &rows)
{
    for (const Block &block : section.blocks) {
        if (block.type == Block::Grid) {
            for (const GridLine &line : block.lines)
                for (int c : line.columns)
                    rows.column(columns::cell(block.prefix, line.line, c));
        } else {
            for (const Field &f : block.fields)
                if (!f.column.isEmpty())
                    rows.column(f.column);
        }
    }
}

void drawSection(Pages &pages, const Section &section, const QSqlDatabase &source,
                 const QHash<qint64, Heading> &headings)
{
    const Rows rows = readRows(source, section.table);
    checkSection(section, rows);
    const bool modules = rows.fields.contains(QStringLiteral("Modulo"));
    for (const QSqlRecord &row : rows.rows) {
        const qint64 key = qint64(db::number(row.value(QStringLiteral("Key770"))));
        const Heading heading = headings.value(key);
        const QString right =
            modules ? QStringLiteral("Modulo n. %1")
                          .arg(qint64(db::number(row.value(QStringLiteral("Modulo")))))
                    : QString();
        pages.setPageHead([&pages, &section, heading, right] {
            drawHeading(pages, section.title, heading, right);
        });
        pages.newPage();
        const auto continued = [&pages] { pages.newPage(); };
        for (const Block &block : section.blocks) {
            if (block.type == Block::Grid)
                drawGrid(pages, block, row, rows, continued);
            else
                drawFields(pages, block, row, rows, continued);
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
    const double scale = total > area.width() ? area.width() / total : 1.0;
    constexpr double rowHeight = 12;

    // A row of texts, one a column; a total's label (`label`) spans the columns before the sums.
    auto drawRow = [&](const QStringList &texts, bool bold, bool head, const QString &label = {},
                       double labelWidth = 0) {
        double x = area.left();
        const double y = pages.y();
        if (head || bold)
            p.fillRect(QRectF(area.left(), y, total * scale, rowHeight), headShade);
        p.setPen(Qt::black);
        drawFitted(p, QRectF(x, y, labelWidth, rowHeight), label, 7.5, true, Qt::AlignLeft);
        for (size_t i = 0; i < section.columns.size(); ++i) {
            const ListColumn &c = section.columns.at(i);
            const QRectF box(x, y, c.width * scale, rowHeight);
            p.setPen(Qt::black);
            p.drawLine(box.bottomLeft(), box.bottomRight());
            const bool right = !head && (c.kind == Kind::Amount || c.kind == Kind::Number);
            drawFitted(p, box, texts.value(qsizetype(i)), head ? 6.5 : 7.5, bold || head,
                       right ? Qt::AlignRight : Qt::AlignLeft);
            x += box.width();
        }
        pages.advance(rowHeight);
    };
    QStringList captions;
    for (const ListColumn &c : section.columns)
        captions << c.caption;

    Heading heading;
    if (subtitle >= 0 && !rows.rows.empty())
        heading.nome = db::text(rows.rows.front().value(subtitle)).trimmed();
    pages.setPageHead([&] {
        QPainter &painter = pages.painter();
        painter.setPen(Qt::black);
        painter.setFont(font(10.5, true));
        painter.drawText(QRectF(area.left(), pages.y(), area.width(), 16),
                         Qt::AlignLeft | Qt::AlignVCenter, section.title);
        pages.advance(18);
        if (subtitle >= 0) {
            painter.setFont(font(8.5));
            painter.drawText(QRectF(area.left(), pages.y(), area.width(), 13),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             section.subtitleLabel + QStringLiteral(": ") + heading.nome);
            pages.advance(16);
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
            texts << (t >= 0 ? values::formatAmount(sums[size_t(t)]) : QString());
            beforeTotals = beforeTotals && t < 0;
            if (beforeTotals)
                labelWidth += c.width * scale;
        }
        pages.need(rowHeight);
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
                parts << db::text(v).trimmed();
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
        pages.need(rowHeight);
        drawRow(texts, false, false);
        for (int i = 0; i < totalIndex.size(); ++i) {
            groupSums[size_t(i)] += db::number(r.value(totalIndex.at(i)));
            grandSums[size_t(i)] += db::number(r.value(totalIndex.at(i)));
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
    case Kind::Mark:
        return text;
    case Kind::Amount: {
        const double n = db::number(value);
        return n == 0 ? QString() : values::formatAmount(n);
    }
    case Kind::Number: {
        const double n = db::number(value);
        if (n == 0)
            return {};
        return n == std::trunc(n) ? QString::number(qint64(n)) : values::formatAmount(n);
    }
    case Kind::Period:
        if (text.isEmpty() || text == QLatin1String("000000"))
            return {};
        return values::periodFromMmyyyy(text) ? values::periodShown(text) : text;
    case Kind::Date:
        if (text.isEmpty() || text == QLatin1String("00000000"))
            return {};
        if (const auto d = values::dateFromDdmmyyyy(text))
            return values::shortDate(*d);
        if (const auto d = values::dateFromText(text))
            return values::shortDate(*d);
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
    Pages pages(writer);
    for (const Section &section : report.sections) {
        pages.setLandscape(section.landscape);
        if (section.list)
            drawList(pages, section, source);
        else
            drawSection(pages, section, source, headings);
    }
    // A report without rows is still a page that says so.
    if (pages.pageCount() == 0) {
        pages.setPageHead({});
        pages.newPage();
        QPainter &p = pages.painter();
        p.setFont(font(10));
        p.drawText(pages.area(), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Nessun dato da stampare"));
    }
    pages.finish();
}

} // namespace report
