/*
 * Pictures the services window, opened on the fixture archive, as Servizi.
 */
#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "services/schermataservizi.h"

TELVARO_SCREEN(Servizi)
{
    services::Servizi screen(testing::archivio());
    screen.show();
    screenshots::save(&screen, QStringLiteral("Servizi"));
}
