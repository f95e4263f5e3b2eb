#pragma once

#include "declaration/common/domande.h"

namespace core {
class Archivio;
}

// Checks of the payment lines of ST Erario, ST Regioni and SV over every declaration (those
// already in a supply included): payment dates with a zero amount, and the repair of the stored
// reference periods.
namespace declaration::checks {

// Shows one message (64) per module row holding a line with a payment date and an amount paid of
// exactly 0, naming the firm; changes nothing. False after a failure (no message of its own).
bool controllaDateVersamenti(const core::Archivio &archivio, const Domande &domande);

// Repair the period box of every line of every module row: "_" counts as "0", a valid period is
// written as six digits, anything else (month 00, "000000", not a period) becomes an empty text;
// an empty box stays as it is. False, without a message, when a cell is Null: the rows repaired
// until then keep their repair. Throws core::errors::DbError when the database fails, with
// nothing of the repair written.
bool correggiPeriodiSTErario(core::Archivio &archivio);
bool correggiPeriodiSTRegioni(core::Archivio &archivio);
bool correggiPeriodiSV(core::Archivio &archivio);

} // namespace declaration::checks
