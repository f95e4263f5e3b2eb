#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "app/mainwindow.h"

TELVARO_SCREEN(MainWindow)
{
    app::MainWindow window(testing::archivio());
    window.show();
    screenshots::save(&window, QStringLiteral("MainWindow"));
}
