#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QColor;
class QRadioButton;
class QTableView;
class QTableWidget;
class QWidget;

// Small helpers that every screen uses: the caption, the list grids, the topmost placement.
namespace masterdata {

// "Telvaro/2017 semplificato del 22/05/2017 --> " followed by the title; always True.
bool titoloFinestra(const QString &titolo, QWidget *form);
QString testoTitolo(const QString &titolo);

// Empties a list grid down to its header and one data row (see the implementation).
void pulisciGriglia(QTableWidget *grid);
// Writes 1..n into column 0 of the data rows.
void numeraRighe(QTableWidget *grid);
// Makes a window topmost (or not) and moves it to the screen's top-left corner.
void primoPiano(QWidget *window, bool sopra);

// Widens each shown column of a list grid, never narrowing one, so that its heading, the texts
// in its cells (when `celle`) and its entry of `esempi` (the widest text the column may hold, by
// column index; empty for none) show whole; rows are as high as one line of text needs.
void adattaColonne(QTableView *grid, const QStringList &esempi = {}, bool celle = true);

// A list that the keyboard leaves and uses as the mouse does: Tab and Ctrl+Tab go on to the next
// control, Shift+Tab and Ctrl+Shift+Tab back to the previous one, never from cell to cell; Enter
// runs `invio` and Space `spazio` with the current row (-1 for none), where they are given.
void listaDaTastiera(QAbstractItemView *lista, const std::function<void(int)> &invio = {},
                     const std::function<void(int)> &spazio = {});

// When a long run draws its progress: at its first step, at its last, and in between at most
// every 40 ms, as often as the eye can follow a bar, and often enough for the screen to answer
// at once. Drawing the form after every step (a firm, a record) made a run many times slower than
// its work; the interface gets its turn when the progress is drawn. One for each run.
class RitmoAvanzamento
{
public:
    // True when step `fatti` of `totale` is to be drawn now; `totale` 0 for a run whose end is
    // not known.
    bool adesso(qint64 fatti = 0, qint64 totale = 0);

private:
    QElapsedTimer m_orologio;
};

// Keeps a window within the screen: no larger than the screen's free area, and inside it.
void tieniNelloSchermo(QWidget *window);

// A label for a text that may be longer than the room it has (e.g. a path): it asks for no
// more room than a short text, shows the middle of a long text elided, and the whole text as
// its tool tip. text() stays the whole text.
class EtichettaAccorciata : public QLabel
{
public:
    // Its text is shown as it is: a tag in a name or a path is text, never obeyed.
    explicit EtichettaAccorciata(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// The colour of a control's text (the design's ForeColor) and of its background (BackColor).
void coloraTesto(QWidget *widget, const QColor &colore);
void coloraSfondo(QWidget *widget, const QColor &colore);
// A control that keeps its place while hidden, so that nothing around it moves.
void tieniPosto(QWidget *widget);
// The system colour of button text.
QColor coloreTestoPulsanti();
// Runs `handler` whenever `option` becomes the chosen one, by a click or by the program, as the
// design's option Click does.
void quandoScelta(QRadioButton *option, const std::function<void()> &handler);
// A tool tip that shows `testo` as it is, whatever tags it holds (a name from the archive).
QString suggerimentoSemplice(const QString &testo);

// Leaving a form over typing not yet stored asks first, as the page editors do: "Sì" stores it
// (`memorizza`) and leaves once it is stored, "No" leaves it, "Annulla" stays. True when the form
// may close; nothing is asked while `modificato` says there is no such typing.
bool lasciaLeModifiche(const std::function<bool()> &modificato,
                       const std::function<void()> &memorizza);

// True when a commit that changed the tables `cambiate` concerns a screen that shows the tables
// `mostrate` (names as the schema spells them, letter case aside).
bool riguarda(const QStringList &cambiate, const QStringList &mostrate);

} // namespace masterdata
