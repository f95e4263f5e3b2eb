#pragma once

#include <QString>
#include <QtGlobal>

namespace core {
class Archivio;
}

namespace registry {

// Adds a module to one prospetto of a declaration: after the question (when `chiedi`; No
// changes nothing), a row with the next module number (gaps are not filled) carrying the fiscal
// code in its first box (none on SX), then the Null repair and, for SX, its computation.
// `tabella` is a prospetto table of TabelleDB in any letter case. Every failure reaches the
// caller: a database error, a table that is no prospetto table, a declaration that does not
// exist, a module number beyond 32767. False, with nothing added, when the declaration's supply
// is found sent as the row is inserted (the caller had asked before the question): the caller
// says so. True otherwise, also when the user declined.
bool aggiungiModulo(core::Archivio &archivio, qint32 key, const QString &tabella,
                    const QString &codFisc, bool chiedi);

} // namespace registry
