// Placeholder until the SX computation is built: computes nothing.
#include "pages/sx/calcolosx.h"

namespace sx {

bool calcolaSX(qint32)
{
    return true;
}

} // namespace sx
