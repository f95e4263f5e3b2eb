#pragma once

#include "declaration/common/domande.h"

#include <QList>
#include <QtGlobal>

namespace core {
class Archivio;
}

// The rebuild of the payment lines of ST Erario, ST Regioni and SV in order of period. A
// declaration's lines are read from all its module rows, lines without a period and without any
// other content are dropped, and the rest (two equal lines are two payments) are written back
// sorted by period and withheld amount, twelve to a module from module 1 on. Every column
// of a line travels with it; the declaration's rows are read and replaced in one unit of work (a
// savepoint inside a caller's transaction), all together or not at all. A
// declaration already in that order is not written at all (its empty lines may hold the blanks
// and zeros that the Null repair, which follows every rebuild, makes of the Nulls written there).
namespace declaration::checks {

// Rebuild one declaration's lines of one table. True when the rebuild ran to its end; False after
// a failure, which has been told to `domande` once: of the rebuild ("Errore in compattaST770 "
// ..., told once undone: nothing changed), or of the Null repair that follows a successful
// rebuild when `compatta` is True ("Codice Errore: " ..., the rebuild kept).
bool compattaST770(core::Archivio &archivio, qint32 key, bool compatta, const Domande &domande);
bool compattaSTRegioni770(core::Archivio &archivio, qint32 key, bool compatta,
                          const Domande &domande);
bool compattaSV770(core::Archivio &archivio, qint32 key, bool compatta, const Domande &domande);

// Rebuilds every declaration of the three tables, without the Null repair. False after a
// failure of its own ("In compattaQuadri() " ...); a declaration whose rebuild fails is reported
// and the others go on. What failed is told to `domande` once the pass has ended.
bool compattaQuadri(core::Archivio &archivio, const Domande &domande);
// The same over only the declarations of `chiavi`.
bool compattaQuadri(core::Archivio &archivio, const QList<qint32> &chiavi, const Domande &domande);

} // namespace declaration::checks
