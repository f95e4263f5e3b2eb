// Placeholders for the telematic subsystem until it is built.
#include "telematic/telematico.h"

#include "shell/mainwindow.h"

namespace telematic {

bool mostraTelema770()
{
    shell::schermataNonDisponibile(QStringLiteral("Telematico"));
    return false;
}

} // namespace telematic
