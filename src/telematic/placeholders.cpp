// Placeholders for the telematic subsystem until it is built.
#include "telematic/telematico.h"

#include "shell/mainwindow.h"

namespace telematic {

void mostraImportazione()
{
    shell::schermataNonDisponibile(QStringLiteral("Importa"));
}

} // namespace telematic
