#pragma once

#include "pages/common/pagemodel.h"

// The SX editor's check on the boxes of the module on screen, with no widget involved: the
// same arithmetic as calcolaSX on the page's texts, with the editor's own questions.
namespace pages::sx {

// Recomputes the boxes of `page` for the declaration `key770`: SX1 column 3 forced to the total
// of the differences when the user agrees, the refund question when SX4 column 6 holds a credit,
// SX4 column 3, and the credit to compensation (SX4 column 6 and SX32 column 2) or refund (SX4
// column 7). What it writes stays in the page. A failure of the differences is thrown.
bool controllaDati(const core::Archivio &archivio, pages::PageModel &page, qint32 key770);

} // namespace pages::sx
