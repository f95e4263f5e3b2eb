#pragma once

#include <QList>
#include <QString>

// The words of a PDF with their boxes, as pdftotext (poppler-utils) reads them back: what a
// reader of the printed page sees, independent of how our engine drew it.
namespace testing {

struct Parola
{
    QString testo;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double cx() const { return (x0 + x1) / 2; }
    double cy() const { return (y0 + y1) / 2; }
};

using Pagina = QList<Parola>;

// Every page of the file; empty when pdftotext fails (the test then fails on what it misses).
QList<Pagina> leggiPdf(const QString &path);
// The text of every page in the order it was drawn (pdftotext -raw), without any blank or line
// break: a value wrapped over lines of its box reads whole again.
QStringList testoSenzaSpazi(const QString &path);
// The page's words joined by blanks, in reading order.
QString testoPagina(const Pagina &pagina);
// The words of `pagina` that equal `testo`.
QList<Parola> trova(const Pagina &pagina, const QString &testo);
// Where `frase` (one or more words) stands whole on one line of `pagina`: each a box from the
// first word's to the last's.
QList<Parola> trovaFrase(const Pagina &pagina, const QString &frase);

// A value of a grid: the cell of row `riga` (its label, e.g. "ST7") and column `colonna` holds
// `valore` (one or more words). The column is the nearest numbered column heading above the row.
bool nellaCella(const Pagina &pagina, const QString &riga, int colonna, const QString &valore);
// The size in points that a word prints at, from its box's height.
double corpo(const Parola &parola);
// A labelled value: `valore` stands on the line of a word `etichetta`, to its right.
bool accanto(const Pagina &pagina, const QString &etichetta, const QString &valore);

} // namespace testing
