#pragma once

#include "pages/common/paymentlineseditor.h"

// The editor of prospetto SV, the municipal surcharge: lines SV2 to SV13 of table 770SVcomuni,
// with the header line SV1, as one description of the payment-line editor.
namespace pages {

PaymentLinesDescription descrizioneSV();

} // namespace pages
