#pragma once

// What the main window needs of the register.
namespace registry {

// Shows the register frmScelta770 modeless; False when it could not be shown.
bool mostraScelta770();

} // namespace registry
