#pragma once

// What the application needs of the telematic subsystem.
namespace telematic {

// The telematic screen; False when it could not be shown.
bool mostraTelema770();
// The import screen, shown modally.
void mostraImportazione();

} // namespace telematic
