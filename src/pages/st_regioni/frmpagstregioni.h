#pragma once

#include "pages/common/editorerighe.h"

// The editor of prospetto ST, Regioni section: lines ST14 to ST25 of table 770STregioni, each
// with its region code, as one description of the payment-line editor.
namespace pagine {

PaymentLinesDescription descrizioneSTRegioni();

} // namespace pagine
