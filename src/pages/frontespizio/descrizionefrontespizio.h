#pragma once

#include "pages/common/pagedescription.h"

// The front page as data: its 67 boxes and five date pickers over the drawn printed page, with
// their kinds, places, lengths and tab order.
namespace pages::frontespizio {

const pages::PageDescription &descrizione();

// The pairs of yes/no boxes that exclude each other: ticking one and leaving it empties the other.
// The partner of a box, or -1.
int partner(int numero);

// The municipality-of-birth box and the box of the municipality lookup button above it.
constexpr int CasellaComune = 5;
constexpr int CasellaProvincia = 6;

} // namespace pages::frontespizio
