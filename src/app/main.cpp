#include "app/generale.h"
#include "platform/placement.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app::caricaTraduzioni(); // without it Qt's own texts stay English: no reason to stop
    platform::fitWindowsWhenShown();
    app::Main(); // ends the process itself where a step ends the program
    return QApplication::exec();
}
