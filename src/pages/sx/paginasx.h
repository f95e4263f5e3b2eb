#pragma once

#include "pages/common/pagedescription.h"

// The page of prospetto SX as the editor shows it: the drawn page and the 18 amount boxes, each
// over its cell of 770SX, in the reading order of the printed page.
namespace pages::sx {

const pages::PageDescription &paginaSX();

// The name of the box of a cell: line and column ("txtInputSX4(6)" for SX4 column 6).
QString casellaSX(int linea, int colonna);

} // namespace pages::sx
