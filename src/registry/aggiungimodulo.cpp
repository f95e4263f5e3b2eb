#include "registry/aggiungimodulo.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/riparazione.h"
#include "declaration/calcolosx.h"
#include "declaration/lookups.h"
#include "declaration/statodichiarazione.h"
#include "platform/ui.h"

#include <limits>

namespace registry {

bool aggiungiModulo(qint32 key, const QString &tabella, const QString &codFisc, bool chiedi)
{
    if (chiedi &&
        platform::msgBox(
            QStringLiteral("Vuoi veramente inserire un nuovo modulo per il 770 selezionato?"),
            platform::vbYesNo + platform::vbDefaultButton2) != platform::vbYes)
        return true;

    const QString nome = declaration::tabellaProspetto(tabella);
    if (nome.isEmpty())
        throw core::errors::AppError(core::errors::TableNotFound,
                                     QStringLiteral("Tabella sconosciuta: ") + tabella);
    const int prospetto = int(core::columns::declarationTables().indexOf(nome));
    {
        core::db::Transaction transaction(core::cnArchivio(), core::db::Transaction::Immediata);
        // Every module belongs to a declaration that exists, and one sent is never changed: its
        // supply may have been sent while the question waited.
        declaration::richiediDichiarazione(core::archivioProgramma(), key);
        if (!declaration::checks::nonInviato(core::archivioProgramma(), key))
            return false;
        const int modulo = declaration::maxModulo(core::archivioProgramma(), key, nome) + 1;
        if (modulo > std::numeric_limits<qint16>::max())
            throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
        QStringList colonne{"Key770", "Modulo"};
        QVariantList valori{key, modulo};
        // SX has no fiscal code: its first box is an amount.
        if (prospetto != core::columns::ProspettoSX) {
            colonne << core::columns::cell(core::columns::letters(prospetto), 1, 1);
            valori << codFisc;
        }
        core::db::exec(core::cnArchivio(), core::db::insertSql(nome, colonne), valori);
        transaction.commit();
    }
    platform::processEvents();
    core::ripristinaDatabase(); // a failure goes to the caller, as every other one here
    if (prospetto == core::columns::ProspettoSX)
        declaration::sx::calcolaSX(core::archivioProgramma(), key,
                                   declaration::Domande{platform::chiedi});
    return true;
}

} // namespace registry
