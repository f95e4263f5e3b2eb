/*
 * Adds one module row to a declaration's prospetto, after an optional question, then runs the
 * archive-wide repair and, for SX alone, its computation; refusals come back as false and every
 * other failure reaches the caller as an exception.
 */
#include "registry/aggiungimodulo.h"

#include "core/archivio.h"
#include "core/columns.h"
#include "core/riparazione.h"
#include "declaration/storage/archivioregistro.h"
#include "declaration/storage/lookups.h"
#include "declaration/sx/calcolosx.h"
#include "platform/ui.h"

namespace registry {

bool aggiungiModulo(core::Archivio &archivio, qint32 key, const QString &tabella,
                    const QString &codFisc, bool chiedi)
{
    // Declining returns true, so the caller does not show the refusal message meant for a sent
    // supply.
    if (chiedi &&
        platform::msgBox(
            QStringLiteral("Vuoi veramente inserire un nuovo modulo per il 770 selezionato?"),
            platform::vbYesNo + platform::vbDefaultButton2) != platform::vbYes)
        return true;

    const QString nome = declaration::tabellaProspetto(tabella);
    if (nome.isEmpty())
        throw core::errors::AppError(core::errors::TableNotFound,
                                     QStringLiteral("Tabella sconosciuta: ") + tabella);
    // A refused insert returns before the repair and the SX computation, which run only once a row
    // exists.
    if (!declaration::inserisciModulo(archivio, key, nome, codFisc))
        return false;
    platform::processEvents();
    core::ripristinaDatabase(archivio); // a failure goes to the caller, as every other one here
    if (nome == core::columns::SX)
        declaration::sx::calcolaSX(archivio, key, declaration::Domande{platform::chiedi});
    return true;
}

} // namespace registry
