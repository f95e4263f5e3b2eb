#pragma once

// What the application needs of the master data.
namespace masterdata {

// Fills the month names at start-up.
void caricaMesiProvince();
// Shows the intermediaries form Frmforni modeless; False when it could not be shown.
bool mostraFrmforni();

} // namespace masterdata
