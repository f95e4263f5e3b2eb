#pragma once

#include "pages/common/pagedescription.h"
#include "pages/common/pagemodel.h"

#include <QVariantMap>

namespace core {
class Archivio;
}

// Prospetto SY as data: its two drawn pages with their boxes, and the way between a row of
// 770SY and the texts of the page, with no widget involved.
namespace pages::sy {

// Page 1 (lines SY1 to SY15) and page 2 (lines SY16 to SY20).
QList<PageDescription> pagineSY();

// The two sex boxes of a line of page 2 ("txtInputSY16M(3)", "txtInputSY16F(3)").
QString casellaMaschio(int line);
QString casellaFemmina(int line);

// Fills the page from a row (column -> value). Texts are shown as stored, but the cells read
// trimmed; SY001001 is shown unless it equals the declarant's code; the sex puts "X" in its M or
// F box; a date "ddmmyyyy" shows as "dd/mm/yyyy". Throws core::errors::AppError 94 for a Null in
// any cell but SY008001, and 13 for a stored date that is no date; the page is then untouched.
void riempiPagina(PageModel &page, const QVariantMap &row, const QString &codiceDichiarante);

// Fills the page from the module's row read whole (declaration::pagine::leggiRigaIntera) and the
// declarant's code of the declaration `key`, as riempiPagina.
void riempiDaRigaIntera(const core::Archivio &archivio, PageModel &page, const QVariantMap &intera,
                        qint32 key);

// The values a save writes: those of the cell map, the sex of lines 16 to 20 ("F" wins when both
// boxes hold "X"), and no SY001001 when the box is empty and the row holds the declarant's code.
// Fiscal codes are trimmed and upper-cased, the type codes trimmed, amounts rounded to the cent.
// Throws core::errors::AppError 13, naming line and column, for a box that does not convert or
// that the supply could not file: a negative amount or state code, a type code or exceptional
// event that is not a whole number above 0.
QVariantMap rigaDaPagina(const core::Archivio &archivio, qint32 key, int modulo,
                         const PageModel &page);

} // namespace pages::sy
