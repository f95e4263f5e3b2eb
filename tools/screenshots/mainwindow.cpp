#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "app/mainwindow.h"
#include "lib/rapportiprova.h"

TELVARO_SCREEN(MainWindow)
{
    app::MainWindow window(testing::archivio(), testing::rapporti());
    window.show();
    screenshots::save(&window, QStringLiteral("MainWindow"));
}
