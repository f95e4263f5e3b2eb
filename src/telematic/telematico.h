#pragma once

// What the application needs of the telematic subsystem.
namespace core {
class Archivio;
}

namespace telematic {

class Telema770;

// Shows the telematic screen modeless and returns it; nullptr when it could not be shown.
Telema770 *mostraTelema770(core::Archivio &archivio);
// The import screen, shown modally.
void mostraImportazione(core::Archivio &archivio);

} // namespace telematic
