#include "printing/reportrenderer.h"

#include "printing/reportdrawing.h"
#include "printing/reportlayout.h"
#include "printing/reportrows.h"

#include <QHash>
#include <QPainter>
#include <QPdfWriter>

namespace printing::report {

void writePdf(const Template &report, const ArchivioRapporti &source, QIODevice &out)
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
