// Placeholders for the parts of the shell that are not built yet.
#include "shell/upgrade.h"

namespace shell {

void aggiornaStruttura() {}

} // namespace shell
