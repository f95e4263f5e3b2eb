// Placeholder for the register until it is built.
#include "register/registro.h"

#include "shell/mainwindow.h"

namespace registro {

bool mostraScelta770()
{
    shell::schermataNonDisponibile(QStringLiteral("Modello 770"));
    return false;
}

} // namespace registro
