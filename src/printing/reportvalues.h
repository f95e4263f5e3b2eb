#pragma once

#include "printing/reporttemplate.h"

#include <QString>
#include <QVariant>

// How the report engine shows a stored value: below the layout and the renderer alike.
namespace printing::report {

// A stored value as the printed page shows it: amounts "1.234,50", periods "05/2016", dates
// "31/05/2016", a ticked box ("X" or a number above 0) "X"; Null, a zero amount, an empty box
// and the empty period or date show nothing.
QString shownValue(const QVariant &value, Kind kind);

} // namespace printing::report
