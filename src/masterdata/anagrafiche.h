#pragma once

// What the application needs of the master data.
namespace core {
class Archivio;
}

namespace masterdata {

class Frmforni;

// Fills the month names at start-up.
void caricaMesiProvince();
// Shows the intermediaries form Frmforni modeless and returns it; nullptr when it could not be
// shown.
Frmforni *mostraFrmforni(core::Archivio &archivio);

} // namespace masterdata
