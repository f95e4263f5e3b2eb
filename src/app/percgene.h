#pragma once

#include <QString>

namespace core {
class Archivio;
}

namespace printing {
class ArchivioRapporti;
}

// The data-folder chooser Percgene.
namespace app {

// Shows the chooser modally; it may end the program when the user stores another folder, and
// then closes `archivio` and the printouts' scratch archive `rapporti` first.
void mostraPercgene(core::Archivio &archivio, printing::ArchivioRapporti &rapporti);

// The standard data folder offered by the chooser: ~/TelvaroA17/TelvaroDAT (no trailing slash).
QString cartellaStandard();

} // namespace app
