#pragma once

#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QTableView>

namespace testing {

// The headings and cells of a list grid's shown columns that do not fit their column, as
// "heading: text"; empty when every one shows whole.
inline QStringList testiTagliati(const QTableView *grid)
{
    const QFontMetrics metriche(grid->font());
    const int margine =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    QStringList tagliati;
    const QAbstractItemModel *model = grid->model();
    for (int col = 0; col < model->columnCount(); ++col) {
        if (grid->isColumnHidden(col))
            continue;
        const QString titolo = model->headerData(col, Qt::Horizontal).toString();
        if (grid->columnWidth(col) < grid->horizontalHeader()->sectionSizeHint(col))
            tagliati << titolo + ": " + titolo;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString testo = model->index(row, col).data().toString();
            if (grid->columnWidth(col) < metriche.horizontalAdvance(testo) + margine)
                tagliati << titolo + ": " + testo;
        }
    }
    return tagliati;
}

} // namespace testing
