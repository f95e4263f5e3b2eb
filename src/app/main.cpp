#include "app/generale.h"
#include "core/archivio.h"
#include "core/errors.h"
#include "platform/placement.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "printing/archiviorapporti.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    platform::setUserInterface(&platform::qtUserInterface());
    // Without them Qt's own texts stay English: no reason to stop.
    if (!app::caricaTraduzioni())
        core::errors::registraFallimento(core::errors::lcAvvio(), QStringLiteral("Qt translations"),
                                         QStringLiteral("not installed"));
    platform::fitWindowsWhenShown();
    // The one main archive: every screen is handed it, and it outlives them all.
    core::Archivio archivio;
    // The printouts' scratch archive, made here as well: the start copies and opens it.
    printing::ArchivioRapporti rapporti;
    app::Main(archivio, rapporti);
    // A step of the start-up that ended the program found no event loop to leave yet.
    if (platform::programEnding())
        return platform::programExitCode();
    return QApplication::exec();
}
