#include "masterdata/errorearchivio.h"

#include "platform/ui.h"
#include "shell/common/errors.h"

namespace masterdata {

void mostraErroreArchivio(const std::exception &error)
{
    const int numero = errors::numberOf(error);
    if (numero >= errors::CouldNotSaveLocked && numero <= errors::TableLocked) {
        platform::msgBox(QStringLiteral("Data base occupato da altro utente: operazione non "
                                        "eseguibile. ") +
                         QStringLiteral("errore n. ") + QString::number(numero));
        return;
    }
    errors::mostraErrore(error, 0);
}

bool eseguiPasso(const std::function<void()> &passo)
{
    try {
        passo();
        return true;
    } catch (const std::exception &error) {
        mostraErroreArchivio(error);
        return false;
    }
}

} // namespace masterdata
