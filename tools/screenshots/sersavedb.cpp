#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "services/sersavedb.h"

TELVARO_SCREEN(SerSaveDB)
{
    // The window as the backup leaves it: every step marked.
    services::SerSaveDB window(testing::archivio());
    window.show();
    window.salvaDatabase();
    screenshots::save(&window, QStringLiteral("SerSaveDB"));
}
