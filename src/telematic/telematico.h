#pragma once

// What the application needs of the telematic subsystem.
namespace telematic {

class Telema770;

// Shows the telematic screen modeless and returns it; nullptr when it could not be shown.
Telema770 *mostraTelema770();
// The import screen, shown modally.
void mostraImportazione();

} // namespace telematic
