/*
 * Shows a database error in one message box: numbers in the lock range get the busy-database
 * message, and any other error goes to the general display with an OK button.
 */
#include "masterdata/errorearchivio.h"

#include "core/errors.h"
#include "platform/ui.h"

namespace masterdata {

void mostraErroreArchivio(const std::exception &error)
{
    const int numero = core::errors::numberOf(error);
    // Both limits are inclusive, so the first and the last lock number also take the busy message.
    if (numero >= core::errors::CouldNotSaveLocked && numero <= core::errors::TableLocked) {
        platform::msgBox(QStringLiteral("Data base occupato da altro utente: operazione non "
                                        "eseguibile. ") +
                         QStringLiteral("errore n. ") + QString::number(numero));
        return;
    }
    core::errors::mostraErrore(error, platform::vbOKOnly);
}

} // namespace masterdata
