// Placeholders for calls into work that is not built yet.
#include "services/placeholders.h"

#include "shell/mainwindow.h"

namespace services {

void ripristinaDatabaseInAttesa(bool)
{
    shell::schermataNonDisponibile(QStringLiteral("Elimin. Null"));
}

} // namespace services
