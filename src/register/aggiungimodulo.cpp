/*
 * Adds the next module of one prospetto to a declaration. After an optional confirmation it
 * resolves the table and, inside one transaction, checks that the declaration exists and inserts a
 * row numbered one past the highest module. Except for SX, that row also gets the firm's fiscal
 * code in its first box. The database is then restored, and SX totals are recomputed for an SX
 * module.
 */
#include "register/aggiungimodulo.h"

#include "pages/sx/calcolosx.h"
#include "platform/ui.h"
#include "register/lookups.h"
#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/database.h"
#include "shell/riparazione.h"

#include <limits>

namespace registro {

void aggiungiModulo(qint32 key, const QString &tabella, const QString &codFisc, bool chiedi)
{
    // No is the default button, so pressing Enter adds nothing.
    if (chiedi &&
        platform::msgBox(
            QStringLiteral("Vuoi veramente inserire un nuovo modulo per il 770 selezionato?"),
            platform::vbYesNo + platform::vbDefaultButton2) != platform::vbYes)
        return;

    const QString nome = tabellaProspetto(tabella);
    if (nome.isEmpty())
        throw errors::AppError(errors::TableNotFound,
                               QStringLiteral("Tabella sconosciuta: ") + tabella);
    const int prospetto = int(columns::declarationTables().indexOf(nome));
    {
        db::Transaction transaction(shell::cnArchivio());
        // Every module belongs to a declaration that exists.
        richiediDichiarazione(key);
        // With modules 1 to 3 present the new one is 4; a number beyond the 16-bit limit is
        // refused before the insert.
        const int modulo = maxModulo(key, nome) + 1;
        if (modulo > std::numeric_limits<qint16>::max())
            throw errors::AppError(errors::Overflow, QStringLiteral("Overflow"));
        QStringList colonne{"Key770", "Modulo"};
        QVariantList valori{key, modulo};
        // SX has no fiscal code: its first box is an amount.
        if (prospetto != columns::ProspettoSX) {
            colonne << columns::cell(columns::letters(prospetto), 1, 1);
            valori << codFisc;
        }
        db::exec(shell::cnArchivio(), db::insertSql(nome, colonne), valori);
        transaction.commit();
    }
    platform::processEvents();
    shell::ripristinaDatabase(false);
    // A new SX module changes the declaration's SX figures, so they are computed again.
    if (prospetto == columns::ProspettoSX)
        sx::calcolaSX(key);
}

} // namespace registro
