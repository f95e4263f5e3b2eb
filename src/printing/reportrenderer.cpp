#include "printing/reportrenderer.h"

#include "printing/reportdrawing.h"
#include "printing/reportlayout.h"
#include "printing/reportrows.h"

#include "core/db.h"
#include "core/values.h"

#include <QHash>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace printing::report {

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
