/*
 * Both overloads copy a declaration through copiaDichiarazione, reading a guard inside the copy
 * for the last sending number or a refusal. The fixed-number overload wraps its number in a guard
 * that never refuses. Refusals and exceptions become messages for the user.
 */
#include "registry/duplica770.h"

#include "core/errors.h"
#include "declaration/storage/archivioregistro.h"
#include "platform/ui.h"

#include <optional>

namespace registry {

qint32 duplica770(core::Archivio &archivio, qint32 key, qint32 ultimoNumInvio)
{
    return duplica770(archivio, key, [ultimoNumInvio] { return PermessoDuplica{ultimoNumInvio}; });
}

qint32 duplica770(core::Archivio &archivio, qint32 key,
                  const std::function<PermessoDuplica()> &permesso)
{
    try {
        // Declared outside the callback, so a refusal is shown only after copiaDichiarazione has
        // returned.
        PermessoDuplica letto;
        const qint32 nuovaChiave =
            declaration::copiaDichiarazione(archivio, key, [&]() -> std::optional<qint32> {
                letto = permesso();
                if (!letto.rifiuto.isEmpty())
                    return std::nullopt;
                return letto.ultimoNumInvio;
            });
        if (!letto.rifiuto.isEmpty())
            platform::msgBox(letto.rifiuto, letto.stile);
        return nuovaChiave;
    } catch (const std::exception &error) {
        core::errors::mostraErrore(error);
        return 0;
    }
}

} // namespace registry
