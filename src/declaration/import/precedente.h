#pragma once

#include "declaration/common/domande.h"

#include <QString>

namespace core {
class Archivio;
}

// What an import takes from the archive that the previous year's edition kept: the
// intermediaries and each declarant's SX credit. The previous archive is opened read-only and
// never written; the current tables are those of the archive passed.
namespace declaration::supply {

// True when the path, trimmed, is not blank and names an existing file or folder.
bool esistePercorso(const QString &percorso);

// Carries the previous year's intermediaries (IdeForn above 0) into 770forn, matched by fiscal
// code: a known one keeps its row and key and gets the previous signature name when it has one;
// a new one gets the next free IdeForn, type "P", its fiscal code and signature name. A "C"
// intermediary stays "C". An invalid path, the archive in use, or one that cannot be opened or
// fails the checks of this year's archive (damage, a view or trigger it does not ship) shows its
// warning. Last year's archive is read whole and closed before this year's is locked. A value
// that does not fit this year's column is not carried. True when every row was carried over;
// False after the warning or a failure (the rows written before it stay).
bool importaFornitoriPrecedenti(core::Archivio &archivio, const QString &percorso,
                                const Domande &domande);

// Carries each previous-year declarant's SX credit (SX004006 rounded to cents, half to even)
// into SX004002 of the first current declaration with the same fiscal code, adding module 1 of
// SX when it has none; a declaration whose seven credit amounts come to 0 is left alone. The
// archive in use, and one that cannot be opened or fails the checks of this year's archive, are
// refused with a warning. True when every row was processed; False after the warning or a
// failure, without a message of its own.
bool importaCreditoSX(core::Archivio &archivio, const QString &percorso, const Domande &domande);

} // namespace declaration::supply
