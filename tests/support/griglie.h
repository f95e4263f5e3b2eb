#pragma once

#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>

namespace testing {

// The headings and cells of a list grid's shown columns that do not fit their column, as
// "heading: text"; empty when every one shows whole.
inline QStringList testiTagliati(const QTableWidget *grid)
{
    const QFontMetrics metriche(grid->font());
    const int margine =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    QStringList tagliati;
    for (int col = 0; col < grid->columnCount(); ++col) {
        if (grid->isColumnHidden(col))
            continue;
        const QString titolo = grid->horizontalHeaderItem(col)->text();
        if (grid->columnWidth(col) < grid->horizontalHeader()->sectionSizeHint(col))
            tagliati << titolo + ": " + titolo;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem *item = grid->item(row, col);
            if (item && grid->columnWidth(col) < metriche.horizontalAdvance(item->text()) + margine)
                tagliati << titolo + ": " + item->text();
        }
    }
    return tagliati;
}

} // namespace testing
