#pragma once

#include "declaration/common/domande.h"

#include <QtGlobal>

namespace core {
class Archivio;
}

namespace declaration {

// Deletes a declaration from the register: asks twice (No the default) with its name, then
// removes its rows from the six declaration tables in one unit of work, inside which it reads
// again that the declaration's supply is neither processed nor sent (the caller asked before the
// questions); when it is, it deletes nothing and tells checks::testoGiaElaborato once the
// transaction has ended. True when it ended without an error, also when the user declined or it
// refused; False after a failure, which has been shown ("Errore nr. ...") and left the archive as
// it was; a state that cannot be read is such a failure. Supplies and reports are not touched.
bool cancella770(core::Archivio &archivio, qint32 key, const Domande &domande);

// The silent twin for the import: the same rows, no question, no message, no transaction of its
// own (it runs inside its caller's); failures reach the caller.
void eliminaTabelle770(core::Archivio &archivio, qint32 key);

} // namespace declaration
