/*
 * Registers a screen that shows the main window on the fixture archive and reports, and saves its
 * picture.
 */
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "screenshots/screens.h"

#include "app/mainwindow.h"

TELVARO_SCREEN(MainWindow)
{
    app::MainWindow window(testing::archivio(), testing::rapporti());
    window.show();
    screenshots::save(&window, QStringLiteral("MainWindow"));
}
