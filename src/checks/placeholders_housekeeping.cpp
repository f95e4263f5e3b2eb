// PLACEHOLDER: see placeholders_housekeeping.h. These do nothing until the real ones land.
#include "checks/placeholders_housekeeping.h"

namespace checks {

bool eliminaModuliVuoti(int, bool)
{
    return false;
}

bool rinumeraModuli()
{
    return false;
}

} // namespace checks

namespace shell {

void ripristinaDatabase(bool) {}

void abilitaStringheVuote(const QString &) {}

void sostituisciNull(const QString &) {}

} // namespace shell
