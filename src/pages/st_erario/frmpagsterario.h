#pragma once

#include "pages/common/paymentlineseditor.h"

// The editor of prospetto ST, Erario section: lines ST2 to ST13 of table 770STerario, with the
// header line ST1, as one description of the payment-line editor.
namespace pages {

PaymentLinesDescription descrizioneSTErario();

} // namespace pages
