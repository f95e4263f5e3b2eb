/*
 * Opens the archive through core::apriDatabase, whose callback reports a path as invalid, lets the
 * caller choose a folder and answers false once the program is ending; after an open, each journal
 * set aside is named, and any exception is shown before the program ends with code 1.
 */
#include "masterdata/aperturaarchivio.h"

#include "core/archivio.h"
#include "core/database.h"
#include "core/errors.h"
#include "platform/ui.h"

namespace masterdata {

bool apriArchivio(core::Archivio &archivio, const std::function<void()> &sceltaCartella)
{
    try {
        const bool aperto =
            core::apriDatabase(archivio, [&sceltaCartella](const QString &percorso) {
                platform::msgBox(QStringLiteral("Percorso ") + percorso +
                                     QStringLiteral(" non valido!"),
                                 platform::vbExclamation);
                if (sceltaCartella)
                    sceltaCartella();
                // False once the program is ending, which sceltaCartella may have caused.
                return !platform::programEnding();
            });
        if (aperto)
            for (const core::GiornaleEstraneo &giornale : archivio.giornaliEstranei())
                platform::msgBox(core::testoGiornaleEstraneo(giornale), platform::vbExclamation);
        return aperto;
    } catch (const std::exception &error) {
        core::errors::mostraErrore(error, platform::vbCritical);
        platform::endProgram(1);
        return false;
    }
}

} // namespace masterdata
