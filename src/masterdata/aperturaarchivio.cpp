#include "masterdata/aperturaarchivio.h"

#include "core/database.h"
#include "core/errors.h"
#include "platform/ui.h"

namespace masterdata {

bool apriArchivio(core::Archivio &archivio, const std::function<void()> &sceltaCartella)
{
    try {
        return core::apriDatabase(archivio, [&sceltaCartella](const QString &percorso) {
            platform::msgBox(QStringLiteral("Percorso ") + percorso +
                                 QStringLiteral(" non valido!"),
                             platform::vbExclamation);
            if (sceltaCartella)
                sceltaCartella();
            return !platform::programEnding();
        });
    } catch (const std::exception &error) {
        core::errors::mostraErrore(error, platform::vbCritical);
        platform::endProgram(1);
        return false;
    }
}

} // namespace masterdata
