/*
 * Small helpers shared by the master-data forms, each acting only on the widget or values it is
 * given: titling and placing windows, filling and sizing grids, keyboard and tool-tip behaviour
 * for lists and labels, colours, pacing of progress updates, and the question asked before leaving
 * unsaved changes. State that lasts between calls is limited to the timer inside each
 * RitmoAvanzamento and the filter object that listaDaTastiera leaves on its list.
 */
#include "masterdata/interfaccia.h"

#include "core/globals.h"
#include "core/values.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>
#include <QStyle>
#include <QToolTip>
#include <QRadioButton>
#include <QTableWidget>

namespace masterdata {

QString testoTitolo(const QString &titolo)
{
    // The title is a fixed prefix, the program date in short form, an arrow and the form's own
    // title.
    return QStringLiteral("Telvaro/2017 semplificato") + QStringLiteral(" del ") +
           core::values::shortDate(core::dataProgramma()) + QStringLiteral(" --> ") + titolo;
}

bool titoloFinestra(const QString &titolo, QWidget *form)
{
    form->setWindowTitle(testoTitolo(titolo));
    // The result is always true.
    return true;
}

// The grid's rows are data rows 1..n below a header row 0, as in the original grids: row 0 of
// the design is the QTableWidget's horizontal header, so design row r is table row r - 1.
void pulisciGriglia(QTableWidget *grid)
{
    // Lets pending events run before the grid stops repainting.
    platform::processEvents();
    grid->setUpdatesEnabled(false);
    // Keeps a single row; its cells are blanked below only when the first cell has text, so a grid
    // that is already empty is left as it is.
    grid->setRowCount(1);
    grid->setCurrentCell(0, 0);
    const QTableWidgetItem *first = grid->item(0, 0);
    if (first && !first->text().isEmpty()) {
        // Each cell's background goes back to the palette's base colour, undoing any colour the
        // row had.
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
    // Repainting is turned back on at the end, so the whole clearing is drawn once.
    grid->setUpdatesEnabled(true);
}

// Writes 1..n in column 0, creating missing items, then makes the last row current; e.g. 3 rows
// get 1, 2 and 3, and row 2 becomes current.
void numeraRighe(QTableWidget *grid)
{
    {
        // One change of many cells: the views learn of it once.
        const QSignalBlocker silenzio(grid->model());
        for (int row = 0; row < grid->rowCount(); ++row) {
            QTableWidgetItem *cell = grid->item(row, 0);
            if (!cell) {
                cell = new QTableWidgetItem;
                grid->setItem(row, 0, cell);
            }
            cell->setText(QString::number(row + 1));
        }
    }
    // With the model's signals blocked the view heard nothing of the changes, so it is repainted
    // by hand.
    grid->viewport()->update();
    if (grid->rowCount() > 0)
        grid->setCurrentCell(grid->rowCount() - 1, 0);
}

namespace {

// The keys of listaDaTastiera, filtered before the list's own handling.
class TastiLista : public QObject
{
public:
    // The filter is parented to the list, so it is deleted along with the list.
    TastiLista(QAbstractItemView *lista, std::function<void(int)> invio,
               std::function<void(int)> spazio)
        : QObject(lista)
        , m_lista(lista)
        , m_invio(std::move(invio))
        , m_spazio(std::move(spazio))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses on the watched list are handled; every other event passes through.
        if (watched != m_lista || event->type() != QEvent::KeyPress)
            return false;
        const auto *tasto = static_cast<QKeyEvent *>(event);
        const int key = tasto->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
            tasto->modifiers().testFlag(Qt::ControlModifier)) {
            // Ctrl+Tab leaves the list as Tab does: the list is the control that holds it.
            const bool indietro =
                key == Qt::Key_Backtab || tasto->modifiers().testFlag(Qt::ShiftModifier);
            // Shift or Backtab means going backwards. The key is sent again as a plain Tab or
            // Shift+Tab, which leaves the list because tab navigation inside it is off.
            QKeyEvent semplice(QEvent::KeyPress, indietro ? Qt::Key_Backtab : Qt::Key_Tab,
                               indietro ? Qt::ShiftModifier : Qt::NoModifier);
            QCoreApplication::sendEvent(m_lista, &semplice);
            return true;
        }
        const std::function<void(int)> *azione = nullptr;
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            azione = &m_invio;
        else if (key == Qt::Key_Space)
            azione = &m_spazio;
        // Any modifier other than the keypad flag lets the key through, so keypad Enter acts but
        // Shift+Enter does not; an empty handler also lets the key through.
        if (!azione || !*azione || (tasto->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // When no index is current the handler gets row -1 and must accept it.
        const QModelIndex corrente = m_lista->currentIndex();
        (*azione)(corrente.isValid() ? corrente.row() : -1);
        return true;
    }

private:
    QAbstractItemView *m_lista;
    std::function<void(int)> m_invio;
    std::function<void(int)> m_spazio;
};

} // namespace

void listaDaTastiera(QAbstractItemView *lista, const std::function<void(int)> &invio,
                     const std::function<void(int)> &spazio)
{
    // Without tab navigation, Tab moves the focus out of the list instead of from cell to cell.
    lista->setTabKeyNavigation(false);
    lista->installEventFilter(new TastiLista(lista, invio, spazio));
}

// Returns true at most once per 40 ms, except on the first call and on the last step; e.g. 10 ms
// after a true, 5 of 10 gives false and 10 of 10 gives true.
bool RitmoAvanzamento::adesso(qint64 fatti, qint64 totale)
{
    // A totale of 0 or less never counts as the last step.
    const bool ultimo = totale > 0 && fatti >= totale;
    if (m_orologio.isValid() && !ultimo && m_orologio.elapsed() < 40)
        return false;
    m_orologio.start();
    return true;
}

// Only widens: each visible column gets the largest of its current width, its header hint, its
// sample text and, when celle is set, every cell's text.
void adattaColonne(QTableView *grid, const QStringList &esempi, bool celle)
{
    const QFontMetrics metriche(grid->font());
    // Rows as high as a line of text needs: more of a long list in sight.
    grid->verticalHeader()->setDefaultSectionSize(metriche.height() + 8);
    // The room a cell gives its text: the delegate's margins on both sides and the grid line.
    const int margine =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 4;
    const QAbstractItemModel *model = grid->model();
    for (int col = 0; col < model->columnCount(); ++col) {
        if (grid->isColumnHidden(col))
            continue;
        // Each measured text gets the margin added, e.g. 2 * (1 + 1) + 4 = 8 pixels for a focus
        // margin of 1. Reading every row of every visible column makes the cost grow with the
        // table.
        int larghezza =
            qMax(grid->columnWidth(col), grid->horizontalHeader()->sectionSizeHint(col));
        if (col < esempi.size() && !esempi.at(col).isEmpty())
            larghezza = qMax(larghezza, metriche.horizontalAdvance(esempi.at(col)) + margine);
        for (int row = 0; celle && row < model->rowCount(); ++row) {
            const QString text = model->index(row, col).data().toString();
            if (!text.isEmpty())
                larghezza = qMax(larghezza, metriche.horizontalAdvance(text) + margine);
        }
        grid->setColumnWidth(col, larghezza);
    }
}

void tieniNelloSchermo(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect libero = screen->availableGeometry();
    // Shrinks the window to the free area first, so the placement below can fit it.
    window->resize(window->size().boundedTo(libero.size()));
    QRect posto = window->frameGeometry();
    // The qMax upper bound keeps qBound valid when the frame is wider or taller than the free
    // area, pinning the window to the left or top edge.
    posto.moveLeft(
        qBound(libero.left(), posto.left(), qMax(libero.left(), libero.right() - posto.width())));
    posto.moveTop(
        qBound(libero.top(), posto.top(), qMax(libero.top(), libero.bottom() - posto.height())));
    window->move(posto.topLeft());
}

EtichettaAccorciata::EtichettaAccorciata(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

// The preferred width is capped at 40 average characters and the minimum is 10, so a layout can
// squeeze the label.
QSize EtichettaAccorciata::sizeHint() const
{
    const QSize intera = QLabel::sizeHint();
    return {qMin(intera.width(), fontMetrics().averageCharWidth() * 40), intera.height()};
}

QSize EtichettaAccorciata::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 10, QLabel::minimumSizeHint().height()};
}

void EtichettaAccorciata::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // Text that does not fit is cut in the middle with an ellipsis, keeping both ends visible.
    const QString mostrato = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, mostrato);
}

bool EtichettaAccorciata::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        // The tool tip shows the whole text, escaped, so a value drawn shortened can still be read
        // in full.
        QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), suggerimentoSemplice(text()),
                           this);
        return true;
    }
    return QLabel::event(e);
}

void primoPiano(QWidget *window, bool sopra)
{
    const bool visible = window->isVisible();
    // Changing the window flags hides a shown window, so it is shown again if it was visible; it
    // is also moved to the top-left corner.
    window->setWindowFlag(Qt::WindowStaysOnTopHint, sopra);
    window->move(0, 0);
    if (visible)
        window->show();
}

void coloraTesto(QWidget *widget, const QColor &colore)
{
    QPalette palette = widget->palette();
    // Both text roles are set, since labels draw with WindowText and buttons with ButtonText.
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

void tieniPosto(QWidget *widget)
{
    QSizePolicy politica = widget->sizePolicy();
    // A hidden widget keeps its space in the layout, so its neighbours do not shift.
    politica.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(politica);
}

QColor coloreTestoPulsanti()
{
    return QGuiApplication::palette().color(QPalette::ButtonText);
}

QString suggerimentoSemplice(const QString &testo)
{
    // A tool tip reads tags wherever it finds them: the text goes escaped, on one line.
    return testo.isEmpty() ? QString() : Qt::convertFromPlainText(testo, Qt::WhiteSpaceNoWrap);
}

void quandoScelta(QRadioButton *option, const std::function<void()> &handler)
{
    // The button is the connection's context, so the connection ends when the button is destroyed;
    // unchecking is ignored.
    QObject::connect(option, &QRadioButton::toggled, option, [handler](bool chosen) {
        if (chosen)
            handler();
    });
}

bool lasciaLeModifiche(const std::function<bool()> &modificato,
                       const std::function<void()> &memorizza)
{
    // True means go ahead: nothing changed, the answer was No, or Yes was followed by a store that
    // left nothing modified; Cancel or closing the box gives false.
    if (!modificato())
        return true;
    switch (platform::msgBox(
        QStringLiteral("Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?"),
        platform::vbYesNoCancel + platform::vbQuestion)) {
    case platform::vbNo:
        return true;
    case platform::vbYes:
        memorizza();
        // Asked again after storing, so a store refused by a check keeps the user on the form.
        return !modificato();
    default:
        return false;
    }
}

bool riguarda(const QStringList &cambiate, const QStringList &mostrate)
{
    return std::any_of(cambiate.begin(), cambiate.end(), [&mostrate](const QString &tabella) {
        // The match ignores case, e.g. "Clienti" matches "clienti"; an empty list of changed
        // tables gives false.
        return mostrate.contains(tabella, Qt::CaseInsensitive);
    });
}

} // namespace masterdata
