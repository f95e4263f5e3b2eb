#pragma once

#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QApplication>
#include <QTableView>
#include <QTest>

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

// The columns "tasto" and "modificatori" of a test's data, a row for every way the keyboard
// leaves a list: Tab, Shift+Tab, Ctrl+Tab and Ctrl+Shift+Tab.
inline void tastiCheLascianoLaLista()
{
    QTest::addColumn<int>("tasto");
    QTest::addColumn<int>("modificatori");
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier);
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Shift+Tab")
        << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier);
}

// Tabs from the control that has the focus on to `grid`, as the clerk reaches it; False when
// 30 Tabs do not.
inline bool tabFinoA(const QWidget *grid)
{
    for (int i = 0; i < 30 && QApplication::focusWidget() != grid; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == grid;
}

} // namespace testing
