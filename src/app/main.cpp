#include "app/generale.h"
#include "core/errors.h"
#include "platform/placement.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Without them Qt's own texts stay English: no reason to stop.
    if (!app::caricaTraduzioni())
        core::errors::registraFallimento(core::errors::lcAvvio(), QStringLiteral("Qt translations"),
                                         QStringLiteral("not installed"));
    platform::fitWindowsWhenShown();
    app::Main(); // ends the process itself where a step ends the program
    return QApplication::exec();
}
