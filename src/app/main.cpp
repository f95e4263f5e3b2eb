#include "platform/placement.h"
#include "shell/generale.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    shell::caricaTraduzioni(); // without it Qt's own texts stay English: no reason to stop
    platform::fitWindowsWhenShown();
    shell::Main(); // ends the process itself where a step ends the program
    return QApplication::exec();
}
