#include "shell/generale.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("770/2017 semplificato"));
    shell::Main(); // ends the process itself where a step ends the program
    return QApplication::exec();
}
