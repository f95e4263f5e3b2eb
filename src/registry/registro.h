#pragma once

// What the main window needs of the register.
namespace core {
class Archivio;
}

namespace printing {
class ArchivioRapporti;
}

namespace registry {

class frmScelta770;

// Shows the register frmScelta770 of `archivio` modeless, printing through `rapporti`, and
// returns it; nullptr when it could not be shown.
frmScelta770 *mostraScelta770(core::Archivio &archivio, const printing::ArchivioRapporti &rapporti);

} // namespace registry
