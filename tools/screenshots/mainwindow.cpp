#include "screenshots/screens.h"

#include "app/mainwindow.h"

TELVARO_SCREEN(MainWindow)
{
    app::MainWindow window;
    window.show();
    screenshots::save(&window, QStringLiteral("MainWindow"));
}
