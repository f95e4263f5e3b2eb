#pragma once

#include <QString>

// The month names of the program, filled once at start-up (caricaMesiProvince in anagrafiche.h).
namespace masterdata {

// Element 1 to 12 of the month-name table ("Gennaio" .. "Dicembre"); "" before the table is
// filled, and for any other index (element 13 stays empty).
QString mesi(int indice);

} // namespace masterdata
