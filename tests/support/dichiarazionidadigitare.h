#pragma once

#include <QtGlobal>

namespace testing {

// The declarations the typing tests open their editors on: a company `ditta` with an SY module
// and an SX module whose amount the SX check leaves alone, and a person `persona` with a paid ST
// Erario line. No exit of an editor purges these modules.
void dichiarazioniDaDigitare(qint32 ditta, qint32 persona);

} // namespace testing
