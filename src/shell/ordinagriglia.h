#pragma once

class QTableWidget;

namespace shell {

// Sort modes of ordinaGriglia.
enum ModoOrdinamento {
    GenericoCrescente = 0, // numbers as numbers, other texts as texts, numbers first
    GenericoDecrescente = 1,
    NumericoCrescente = 2,   // every cell as the number its text begins with
    NumericoDecrescente = 3, // any other mode sorts as GenericoCrescente
};

// Sorts all data rows of a list grid on one column (rows equal on it keep their order) and
// renumbers column 0 from 1. The cells move with their colours.
void ordinaGriglia(QTableWidget *griglia, int colonna, int modo);

} // namespace shell
