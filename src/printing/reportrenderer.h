#pragma once

#include "printing/reporttemplate.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class QIODevice;

// Our report engine: draws a template with the rows of the report database to PDF.
namespace printing::report {

// A stored value as the printed page shows it: amounts "1.234,50", periods "05/2016", dates
// "31/05/2016", a ticked box ("X" or a number above 0) "X"; Null, a zero amount, an empty box
// and the empty period or date show nothing.
QString shownValue(const QVariant &value, Kind kind);

// Draws the template into a PDF written to `out`. Throws core::errors::AppError when a table or a
// column of the template is missing from `source`.
void writePdf(const Template &report, const QSqlDatabase &source, QIODevice &out);

} // namespace printing::report
