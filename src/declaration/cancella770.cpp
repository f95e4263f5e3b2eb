/*
 * Deletes a declaration after two confirmations, and only if a check made inside an immediate
 * transaction on cnArchivio still finds it neither processed nor sent. eliminaTabelle770 removes
 * the rows, here inside that transaction and for the import inside the import's own.
 */
#include "declaration/cancella770.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "declaration/lookups.h"
#include "declaration/statodichiarazione.h"

namespace declaration {

void eliminaTabelle770(qint32 key)
{
    // The table name is spliced into the SQL text while the key is bound as a parameter, since SQL
    // cannot bind a table name.
    for (const QString &tabella : core::columns::declarationTables())
        core::db::exec(core::cnArchivio(),
                       QStringLiteral("DELETE FROM [%1] WHERE [Key770] = ?").arg(tabella), {key});
}

bool cancella770(qint32 key, const Domande &domande)
{
    try {
        // Read before any question so both prompts can quote it; if reading it throws, the error
        // is shown by the catch below.
        const QString nome = denominazione770(key, false);
        // No is the default button, so pressing Enter declines.
        const int stile = platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2;
        // Declining either prompt is no failure: true is returned and nothing is touched.
        if (domande.chiedi(QStringLiteral("Vuoi CANCELLARE il 770 selezionato? (") + nome + ')',
                           stile) != platform::vbYes)
            return true;
        if (domande.chiedi(QStringLiteral("Vuoi VERAMENTE CANCELLARE il 770 selezionato? (") +
                               nome + ')',
                           stile) != platform::vbYes)
            return true;
        bool eliminata = false;
        {
            // While the questions waited, another workstation may have filed the declaration
            // into a supply: deleting it then would leave the supply naming a firm that is gone.
            core::db::Transaction transaction(core::cnArchivio(), core::db::Transaction::Immediata);
            // The delete and the commit are reached only when the check passes; otherwise the
            // block ends without commit.
            if (checks::nonElaboratoNeInviato(key)) {
                eliminaTabelle770(key);
                transaction.commit();
                eliminata = true;
            }
        }
        // Shown outside the transaction's block, so the user's reply is not awaited while the
        // transaction object lives.
        if (!eliminata)
            domande.avvisa(checks::testoGiaElaborato, platform::vbInformation);
        return true;
    } catch (const std::exception &error) {
        // Any std::exception from the lookup, the questions or the delete ends here; its text is
        // shown and false is returned.
        domande.avvisa(core::errors::testoErrore(error));
        return false;
    }
}

} // namespace declaration
