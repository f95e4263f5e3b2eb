// Placeholders for the services that are not built yet: each does nothing visible, so that the
// start-up, the main window and the exit road can call them already.
#include "services/servizi.h"

#include "shell/mainwindow.h"

namespace services {

void leggiDatiFTP() {}

void scaricaAggiorna() {}

bool AggiornaDaWeb()
{
    return false;
}

void scaricaMessaggio() {}

void mostraMessaggio() {}

bool mostraSerSaveDB()
{
    return false;
}

bool inviadatabase()
{
    return false;
}

bool mostraServizi()
{
    shell::schermataNonDisponibile(QStringLiteral("Servizi"));
    return false;
}

} // namespace services
