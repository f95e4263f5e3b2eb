#pragma once

#include "pages/common/paymentlineseditor.h"

// The editor of prospetto ST, Regioni section: lines ST14 to ST25 of table 770STregioni, each
// with its region code, as one description of the payment-line editor.
namespace pages {

PaymentLinesDescription descrizioneSTRegioni();

} // namespace pages
