#pragma once

// What the shell needs of the telematic subsystem.
namespace telematic {

// Builds the record-layout tables in memory; called once at start-up.
void inizializzaTabelle770();
// The telematic screen; False when it could not be shown.
bool mostraTelema770();
// The import screen, shown modally.
void mostraImportazione();

} // namespace telematic
