#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace core {
class Archivio;
}

namespace registry {

// Copies a declaration for a new sending: its 770Testa row and every module row of the five
// prospetto tables, under a new key (one above every key in use), with NumInvio = the highest
// sending number of its fiscal code (`ultimoNumInvio`) plus 1; every other column, the audit
// pair included, as in the source. All or nothing, in one transaction. Returns the new key;
// 0 after a failure, which has been shown ("Errore nr. ...") and left the archive as it was.
qint32 duplica770(core::Archivio &archivio, qint32 key, qint32 ultimoNumInvio);

// What allows a copy, read inside the copy's transaction: the highest sending number of the
// firm, or why the copy is refused (`rifiuto` not empty, shown with `stile`).
struct PermessoDuplica
{
    qint32 ultimoNumInvio = 0;
    QString rifiuto{};
    int stile = 0;
};
// The same, with the guard `permesso` read inside the copy's transaction, so that what it
// allowed still holds as the copy is written; a refusal is shown once the transaction has ended,
// and the answer is 0.
qint32 duplica770(core::Archivio &archivio, qint32 key,
                  const std::function<PermessoDuplica()> &permesso);

} // namespace registry
