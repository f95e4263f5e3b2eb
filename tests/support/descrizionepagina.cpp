/*
 * Checks page descriptions across all pages together, so a name or tab position must be unique
 * over every box of every page, not just within one.
 */
#include "support/descrizionepagina.h"

#include <QSet>

namespace testing {

QStringList problemiDescrizione(const QList<pages::PageDescription> &pages)
{
    QStringList problems;
    QSet<QString> names;
    QSet<int> tabs;
    for (const pages::PageDescription &page : pages) {
        for (const pages::PageBox &box : page.boxes) {
            const QString name = box.name();
            // Each extra use is reported: three boxes with one name give two lines.
            if (names.contains(name))
                problems << QStringLiteral("%1: name used twice").arg(name);
            names.insert(name);
            if (tabs.contains(box.tab))
                problems << QStringLiteral("%1: tab position %2 used twice").arg(name).arg(box.tab);
            tabs.insert(box.tab);
            const pages::TwipsRect &r = box.rect;
            if (r.width <= 0 || r.height <= 0)
                problems << QStringLiteral("%1: empty rectangle").arg(name);
            // A box ending exactly on the page edge passes; only going beyond it fails.
            if (r.left < 0 || r.top < 0 || r.right() > pages::pageWidthTwips ||
                r.bottom() > pages::pageHeightTwips)
                problems << QStringLiteral("%1: outside the page").arg(name);
        }
    }
    return problems;
}

} // namespace testing
