#pragma once

#include <QtGlobal>

// The computation of prospetto SX from the withheld and paid amounts of ST and SV.
namespace sx {

// Recomputes prospetto SX of the declaration `key770`, or of every declaration when it is 0.
// Its questions go through the message layer; a failure reaches the caller.
bool calcolaSX(qint32 key770);

} // namespace sx
