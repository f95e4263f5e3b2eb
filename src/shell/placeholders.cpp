// Placeholders for the parts of the shell that are not built yet.
#include "shell/datafolder.h"
#include "shell/mainwindow.h"
#include "shell/upgrade.h"

namespace shell {

void mostraPercgene()
{
    schermataNonDisponibile(QStringLiteral("Percorso Archivi"));
}

void aggiornaStruttura() {}

} // namespace shell
