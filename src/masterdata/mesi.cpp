/*
 * Keeps the month names in a 14-slot static table that caricaMesiProvince fills with slots 1 to 12
 * and mesi reads; slots 0 and 13 stay empty, so reading before the fill gives "".
 */
#include "masterdata/mesi.h"

#include "masterdata/anagrafiche.h"

#include <array>

namespace masterdata {
namespace {

// Indexed 1 to 13 as the program reads it; element 0 is never used.
std::array<QString, 14> &tabella()
{
    static std::array<QString, 14> nomi;
    return nomi;
}

} // namespace

void caricaMesiProvince()
{
    static const char *const nomi[] = {"Gennaio",   "Febbraio", "Marzo",    "Aprile",
                                       "Maggio",    "Giugno",   "Luglio",   "Agosto",
                                       "Settembre", "Ottobre",  "Novembre", "Dicembre"};
    for (int mese = 1; mese <= 12; ++mese)
        tabella()[mese] = QString::fromLatin1(nomi[mese - 1]);
}

QString mesi(int indice)
{
    // Index 13 passes this check and returns its empty slot, while 0 or 14 stop here.
    if (indice < 1 || indice > 13)
        return QString();
    return tabella()[indice];
}

} // namespace masterdata
