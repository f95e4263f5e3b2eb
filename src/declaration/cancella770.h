#pragma once

#include "declaration/domande.h"

#include <QtGlobal>

namespace declaration {

// Deletes a declaration from the register: asks twice (No the default) with its name, then
// removes its rows from the six declaration tables in one transaction. True when it ended
// without an error, also when the user declined; False after a failure, which has been shown
// ("Errore nr. ...") and left the archive as it was. Supplies and reports are not touched.
bool cancella770(qint32 key, const Domande &domande);

// The silent twin for the import: the same rows, no question, no message, no transaction of its
// own (it runs inside its caller's); failures reach the caller.
void eliminaTabelle770(qint32 key);

} // namespace declaration
