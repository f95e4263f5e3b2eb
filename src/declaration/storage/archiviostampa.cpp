/*
 * Reads what a printout needs with SELECTs built on the table names core::columns supplies,
 * handing back QSqlRecord values so that columns are found by name.
 */
#include "declaration/storage/archiviostampa.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"

namespace declaration::stampa {

RigheDichiarazione righeDichiarazione(const core::Archivio &archivio, int prospetto, qint32 key)
{
    // Only the front page has no Modulo column to sort by. For the other tables, ORDER BY
    // [Key770], [Modulo] puts the modules in number order, since Key770 is the same on every row.
    const QString ordine =
        prospetto == core::columns::Frontespizio ? QString() : QStringLiteral(", [Modulo]");
    core::db::Reader query =
        core::exec(archivio,
                   QStringLiteral("SELECT * FROM [") + core::columns::declarationTable(prospetto) +
                       QStringLiteral("] WHERE [Key770] = ? ORDER BY [Key770]") + ordine,
                   {key});
    // The record is taken before the first next(), so campi names the columns even when no row
    // follows.
    RigheDichiarazione letto{query.record(), {}};
    while (query.next())
        letto.righe << query.record();
    return letto;
}

std::optional<QString> descrizioneDitta(const core::Archivio &archivio, qint32 key)
{
    core::db::Reader testa = core::exec(archivio,
                                        "SELECT [Denominazione], [Cognome], [Nome] FROM [" +
                                            core::columns::Testa + "] WHERE [Key770] = ?",
                                        {key});
    if (!testa.next())
        return std::nullopt;
    // Surname and name are joined with one blank and left untrimmed.
    const QString denominazione = core::db::text(testa.value(0));
    // A company name of blanks (or none at all) gives the person's name.
    if (denominazione.trimmed().isEmpty())
        return core::db::text(testa.value(1)) + ' ' + core::db::text(testa.value(2));
    return denominazione;
}

} // namespace declaration::stampa
