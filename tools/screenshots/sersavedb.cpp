#include "screenshots/screens.h"

#include "services/salvataggio.h"

#include <QDir>

TELVARO_SCREEN(SerSaveDB)
{
    // The window as the backup leaves it: every step marked. The fixture's program folder has
    // no Salvo/ of its own: the picture's backup makes one.
    QDir().mkpath(QStringLiteral("Salvo"));
    services::SerSaveDB window;
    window.show();
    window.salvaDatabase();
    screenshots::save(&window, QStringLiteral("SerSaveDB"));
}
