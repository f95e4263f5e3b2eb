#pragma once

#include "declaration/common/domande.h"

#include <QString>
#include <QStringList>
#include <QList>
#include <QtGlobal>

namespace core {
class Archivio;
}

// The housekeeping of the module rows of the five prospetto tables, across all declarations:
// purging empty modules, deleting one module on the user's request, renumbering.
namespace declaration::checks {

// Purges, in every declaration, the modules of prospetto `quadro` (0 ST Erario, 1 ST Regioni,
// 2 SV, 3 SX; 4 SY is never purged) that hold nothing: on ST and SV no line holds a period, a
// non-zero amount or a payment date; on SX every amount is zero. When it purges and `avvisi` is
// given, it appends the warning for the user (warning style), which the caller shows once its
// transaction has ended. The modules are found and deleted in one unit of work (a savepoint in a
// caller's transaction). True when modules were purged; False when none was empty, for SY or
// another index, and after a failure (nothing deleted, no message).
bool eliminaModuliVuoti(core::Archivio &archivio, int quadro, QStringList *avvisi = nullptr);
// The same over only the declarations of `chiavi`.
bool eliminaModuliVuoti(core::Archivio &archivio, int quadro, const QList<qint32> &chiavi,
                        QStringList *avvisi);
// The same, telling its warnings to `domande` once the purge has ended.
bool eliminaModuliVuoti(core::Archivio &archivio, int quadro, const Domande &domande);

// Deletes module `modulo` of the declaration from `tabella` (a prospetto name of TabelleDB, as
// "770SX") after two confirmations; refuses a declaration already processed into a supply, also
// when it was processed while the questions waited (asked again inside the deletion's unit of
// work). A failure is told. Its questions and notices go to `domande`, none while the delete is
// open. True when the module was deleted.
bool cancellaModulo(core::Archivio &archivio, qint32 key, int modulo, const QString &tabella,
                    const Domande &domande);

// Numbers the modules of every declaration 1 to n again, in module order, in all five prospetto
// tables, in one unit of work. False after a failure (nothing renumbered, no message).
bool rinumeraModuli(core::Archivio &archivio);

} // namespace declaration::checks
