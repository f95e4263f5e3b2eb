#pragma once

#include <QString>

class QTableWidget;
class QWidget;

// Small helpers that every screen uses: the caption, the list grids, the topmost placement.
namespace shell {

// "Telvaro/2017 semplificato del 22/05/2017 --> " followed by the title; always True.
bool titoloFinestra(const QString &titolo, QWidget *form);
QString testoTitolo(const QString &titolo);

// Empties a list grid down to its header and one data row (see the implementation).
void pulisciGriglia(QTableWidget *grid);
// Writes 1..n into column 0 of the data rows.
void numeraRighe(QTableWidget *grid);
// Makes a window topmost (or not) and moves it to the screen's top-left corner.
void primoPiano(QWidget *window, bool sopra);

} // namespace shell
