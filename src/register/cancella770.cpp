/*
 * Deletes a declaration's rows from every declaration table, after two confirmations and inside
 * one transaction.
 */
#include "register/cancella770.h"

#include "platform/ui.h"
#include "register/lookups.h"
#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/database.h"

namespace registro {

void eliminaTabelle770(qint32 key)
{
    // Rows of the key are removed from each table in turn; a table with no such rows is simply
    // left as it is.
    for (const QString &tabella : columns::declarationTables())
        db::exec(shell::cnArchivio(),
                 QStringLiteral("DELETE FROM [%1] WHERE [Key770] = ?").arg(tabella), {key});
}

bool cancella770(qint32 key)
{
    try {
        const QString nome = denominazione770(key, false);
        const int stile = platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2;
        if (platform::msgBox(QStringLiteral("Vuoi CANCELLARE il 770 selezionato? (") + nome + ')',
                             stile) != platform::vbYes)
            return true;
        if (platform::msgBox(QStringLiteral("Vuoi VERAMENTE CANCELLARE il 770 selezionato? (") +
                                 nome + ')',
                             stile) != platform::vbYes)
            return true;
        db::Transaction transaction(shell::cnArchivio());
        eliminaTabelle770(key);
        transaction.commit();
        return true;
    } catch (const std::exception &error) {
        errors::mostraErrore(error);
        return false;
    }
}

} // namespace registro
