#pragma once

#include "declaration/common/domande.h"

#include <QString>

namespace core {
class Archivio;
}

// The archive that the previous year's edition of the program kept: found from this year's data
// folder, opened read-only, never written.
namespace declaration::sx {

// The previous year's main database for a data folder: the folder with every "A17" replaced by
// "A16" (exact case) and "TelvaroDB.mdb" appended, so ~/TelvaroA17/TelvaroDAT gives
// ~/TelvaroA16/TelvaroDAT/TelvaroDB.mdb. A folder without "A17" has no previous-year archive:
// "" then, never this year's own archive.
QString percorsoArchivioPrecedente(const QString &cartellaArchivi);
// The same for the data folder in use (config.dat).
QString percorsoArchivioPrecedente();

// True when `percorso` names the file of the archive in use, however the path is written:
// relative, with "..", through a link. Last year's data must never be read from it.
bool archivioInUso(const core::Archivio &archivio, const QString &percorso);
// True, after the warning that says so, when `percorso` is the archive in use: last year's data
// read from it would be this year's own.
bool rifiutaArchivioInUso(const core::Archivio &archivio, const QString &percorso,
                          const Domande &domande);

} // namespace declaration::sx
