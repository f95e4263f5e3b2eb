#include "shell/generale.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    shell::Main(); // ends the process itself where a step ends the program
    return QApplication::exec();
}
