#include "screenshots/screens.h"

#include "services/schermataservizi.h"

TELVARO_SCREEN(Servizi)
{
    services::Servizi screen;
    screen.show();
    screenshots::save(&screen, QStringLiteral("Servizi"));
}
