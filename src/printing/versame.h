#pragma once

#include <QtGlobal>

namespace core {
class Archivio;
}

namespace printing {
class ArchivioRapporti;
}

// The payments list of one declaration: every payment line of ST Erario, ST Regioni and SV that
// carries a tax code, rebuilt into the report table Versame and shown in the report viewer.
namespace printing {

// The list's order: by month of reference or by tax code.
enum OrdineVersamenti { PerMese = 1, PerCodice = 2 };

// Rebuilds Versame of `rapporti` for the declaration. False when the table could not be emptied
// (the list then cannot be trusted); other failures are shown and the rebuild goes on.
bool rigeneraVersame(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key);
// Rebuilds the list and shows it in the viewer (by month or by tax code); returns when the
// viewer is closed. Key 0 shows nothing, another order shows nothing after the rebuild.
void StaVersame(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key,
                int ordine);

} // namespace printing
