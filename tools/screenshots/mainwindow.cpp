#include "screenshots/screens.h"

#include "shell/mainwindow.h"

TELVARO_SCREEN(MainWindow)
{
    shell::MainWindow window;
    window.show();
    screenshots::save(&window, QStringLiteral("MainWindow"));
}
