#pragma once

#include <QtGlobal>

namespace registry {

// Copies a declaration for a new sending: its 770Testa row and every module row of the five
// prospetto tables, under a new key (one above every key in use), with NumInvio = the highest
// sending number of its fiscal code (`ultimoNumInvio`) plus 1; every other column, the audit
// pair included, as in the source. All or nothing, in one transaction. Returns the new key;
// 0 after a failure, which has been shown ("Errore nr. ...") and left the archive as it was.
qint32 duplica770(qint32 key, qint32 ultimoNumInvio);

} // namespace registry
