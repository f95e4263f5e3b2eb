#pragma once

#include "declaration/common/domande.h"

#include <QtGlobal>

namespace core {
class Archivio;
}

namespace declaration {

// What a deletion came to.
enum class Cancellazione {
    Fatta,     // the declaration is gone
    Annullata, // nothing deleted: the user declined, or it was refused and told
    Fallita,   // nothing deleted: a failure, which has been shown
};

// Deletes a declaration from the register: asks twice (No the default) with its name, then
// removes its rows from the six declaration tables in one unit of work, inside which it reads
// again that the declaration's supply is neither processed nor sent (the caller asked before the
// questions); when it is, it deletes nothing and tells checks::testoGiaElaborato once the
// transaction has ended. A failure is shown ("Errore nr. ...") and leaves the archive as it was;
// a state that cannot be read is such a failure. Supplies and reports are not touched.
Cancellazione cancella770(core::Archivio &archivio, qint32 key, const Domande &domande);

// The silent twin for the import: the same rows, no question, no message, no transaction of its
// own (it runs inside its caller's); failures reach the caller.
void eliminaTabelle770(core::Archivio &archivio, qint32 key);

} // namespace declaration
