#include "screenshots/screens.h"

#include "core/database.h"
#include "services/schermataservizi.h"

TELVARO_SCREEN(Servizi)
{
    services::Servizi screen(core::archivioProgramma());
    screen.show();
    screenshots::save(&screen, QStringLiteral("Servizi"));
}
