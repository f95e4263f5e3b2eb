/*
 * Small helpers shared by the windows. They build the title text with the program's date, empty
 * and number the grids, and keep a window on top. They also recolor a widget's text or background
 * through its palette, and run a handler only when a radio button becomes chosen.
 */
#include "shell/interfaccia.h"

#include "platform/ui.h"
#include "shell/common/values.h"
#include "shell/globals.h"

#include <QGuiApplication>
#include <QRadioButton>
#include <QTableWidget>

namespace shell {

QString testoTitolo(const QString &titolo)
{
    // For a title "Clienti" this gives "Telvaro/2017 semplificato del <short program date> -->
    // Clienti".
    return QStringLiteral("Telvaro/2017 semplificato") + QStringLiteral(" del ") +
           values::shortDate(dataProgramma()) + QStringLiteral(" --> ") + titolo;
}

bool titoloFinestra(const QString &titolo, QWidget *form)
{
    form->setWindowTitle(testoTitolo(titolo));
    // Always returns True.
    return true;
}

// The grid's rows are data rows 1..n below a header row 0, as in the original grids: row 0 of
// the design is the QTableWidget's horizontal header, so design row r is table row r - 1.
void pulisciGriglia(QTableWidget *grid)
{
    platform::processEvents();
    // Painting is held off while rows are dropped and cells blanked, so the grid is repainted once
    // at the end.
    grid->setUpdatesEnabled(false);
    grid->setRowCount(1);
    grid->setCurrentCell(0, 0);
    const QTableWidgetItem *first = grid->item(0, 0);
    // The remaining row is blanked only when its first cell has text. A blank first cell leaves
    // the other cells of that row as they were.
    if (first && !first->text().isEmpty()) {
        // Cells get the palette's Base brush, so any earlier highlight colour is removed.
        const QBrush window = grid->palette().brush(QPalette::Base);
        for (int col = 0; col < grid->columnCount(); ++col) {
            platform::processEvents();
            QTableWidgetItem *cell = grid->item(0, col);
            if (!cell) {
                cell = new QTableWidgetItem;
                grid->setItem(0, col, cell);
            }
            cell->setText(QString());
            cell->setBackground(window);
        }
    }
    grid->setUpdatesEnabled(true);
}

void numeraRighe(QTableWidget *grid)
{
    {
        // One change of many cells: the views learn of it once.
        const QSignalBlocker silenzio(grid->model());
        // Row r gets the text r + 1, so three rows read 1, 2, 3. Missing first-column cells are
        // created.
        for (int row = 0; row < grid->rowCount(); ++row) {
            QTableWidgetItem *cell = grid->item(row, 0);
            if (!cell) {
                cell = new QTableWidgetItem;
                grid->setItem(row, 0, cell);
            }
            cell->setText(QString::number(row + 1));
        }
    }
    // The model's signals were blocked, so the viewport has to be repainted by hand.
    grid->viewport()->update();
    // The last row becomes current. An empty grid is skipped.
    if (grid->rowCount() > 0)
        grid->setCurrentCell(grid->rowCount() - 1, 0);
}

void primoPiano(QWidget *window, bool sopra)
{
    const bool visible = window->isVisible();
    // Changing a window flag hides a visible window, so it is shown again below.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, sopra);
    window->move(0, 0);
    if (visible)
        window->show();
}

void coloraTesto(QWidget *widget, const QColor &colore)
{
    QPalette palette = widget->palette();
    // WindowText colours labels, and ButtonText colours buttons.
    palette.setColor(QPalette::WindowText, colore);
    palette.setColor(QPalette::ButtonText, colore);
    widget->setPalette(palette);
}

void coloraSfondo(QWidget *widget, const QColor &colore)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colore);
    palette.setColor(QPalette::Button, colore); // a closed combo box draws with this one
    widget->setPalette(palette);
}

QColor coloreTestoPulsanti()
{
    return QGuiApplication::palette().color(QPalette::ButtonText);
}

void quandoScelta(QRadioButton *option, const std::function<void()> &handler)
{
    // toggled also fires when the option is unchosen, and only the chosen case runs the handler.
    // The connection ends with the option itself.
    QObject::connect(option, &QRadioButton::toggled, option, [handler](bool chosen) {
        if (chosen)
            handler();
    });
}

} // namespace shell
