#pragma once

#include "printing/reporttemplate.h"

#include <QString>

#include <vector>

// How wide the columns of a printed page are: each wide enough for the widest value its field can
// hold, so that an amount or a code is never broken inside.
namespace printing::report {

// The widest text a value of `column` (of the report table `table`) can print as: an amount of
// the supply's fifteen digits, a whole number of 16 bits, a period, a date, a mark, or as many
// of the widest capital as the text column holds (16 where the schema does not say).
QString widestValue(const QString &table, const QString &column, Kind kind);

// Columns side by side that need `needs` are split, in their order, into as few bands as each
// fit within `room`, the bands as even as they can be: each band is its first column and the one
// after its last. A column wider than the room is a band of its own.
std::vector<std::pair<size_t, size_t>> bandsWithin(const std::vector<double> &needs, double room);

// The widths of columns that each need at least `needs[i]` within `room`: the room is shared in
// proportion to `weights`, but never below a column's need; when the needs pass the room, the
// narrowest columns keep their needs and the others share what is left alike.
std::vector<double> columnWidths(const std::vector<double> &needs,
                                 const std::vector<double> &weights, double room);

} // namespace printing::report
