/*
 * Deletes a declaration from every declaration table after two confirmations through Domande,
 * checking again inside a unit of work that it is neither processed nor sent. eliminaTabelle770
 * does the deleting and leaves the transaction to its caller. cancella770 turns the outcome into
 * Fatta, Annullata or Fallita and reports any exception through domande.avvisa instead of throwing
 * it.
 */
#include "declaration/storage/cancella770.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "declaration/storage/lookups.h"
#include "declaration/storage/statodichiarazione.h"

namespace declaration {

void eliminaTabelle770(core::Archivio &archivio, qint32 key)
{
    // One DELETE per table, keyed on Key770, with no transaction of its own: it must run inside
    // the caller's unit of work.
    for (const QString &tabella : core::columns::declarationTables())
        core::exec(archivio, QStringLiteral("DELETE FROM [%1] WHERE [Key770] = ?").arg(tabella),
                   {key});
}

Cancellazione cancella770(core::Archivio &archivio, qint32 key, const Domande &domande)
{
    try {
        const QString nome = denominazione770(archivio, key, false);
        // Yes and No, with No as the default button, so pressing Enter at either question cancels.
        const int stile = platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2;
        if (domande.chiedi(QStringLiteral("Vuoi CANCELLARE il 770 selezionato? (") + nome + ')',
                           stile) != platform::vbYes)
            return Cancellazione::Annullata;
        if (domande.chiedi(QStringLiteral("Vuoi VERAMENTE CANCELLARE il 770 selezionato? (") +
                               nome + ')',
                           stile) != platform::vbYes)
            return Cancellazione::Annullata;
        // Set inside the block and tested after it, so the unit of work has ended before the
        // result or the warning goes out.
        bool eliminata = false;
        {
            // While the questions waited, another workstation may have filed the declaration
            // into a supply: deleting it then would leave the supply naming a firm that is gone.
            core::UnitaDiLavoro unita(archivio, core::columns::declarationTables());
            if (checks::nonElaboratoNeInviato(archivio, key)) {
                eliminaTabelle770(archivio, key);
                unita.commit();
                eliminata = true;
            }
        }
        if (eliminata)
            return Cancellazione::Fatta;
        // Reached only when the check inside the unit failed; the unit was left without a commit,
        // so nothing was deleted.
        domande.avvisa(checks::testoGiaElaborato, platform::vbInformation);
        return Cancellazione::Annullata;
    } catch (const std::exception &error) {
        // Any std::exception, from reading the name through to the deletes, becomes a message and
        // Fallita.
        domande.avvisa(core::errors::testoErrore(error));
        return Cancellazione::Fallita;
    }
}

} // namespace declaration
