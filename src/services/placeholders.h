#pragma once

// Calls into work of other subsystems that is not built yet.
namespace services {

// Stands for the shell's Null repair until it exists: says that the function is not available.
void ripristinaDatabaseInAttesa(bool avvisa);

} // namespace services
