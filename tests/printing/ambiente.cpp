/*
 * Writes test values into the numbered cells of one line of a module's row, one UPDATE for each
 * column given.
 */
#include "ambiente.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"

namespace testing {

void scriviRiga(const core::Archivio &archivio, const QString &tabella, qint32 key, int modulo,
                int line, const QVariantMap &colonne)
{
    // Tables whose name starts with 770SV take cells prefixed SV; every other table takes ST.
    const QString prefisso = tabella.startsWith(QLatin1String("770SV")) ? "SV" : "ST";
    for (auto it = colonne.begin(); it != colonne.end(); ++it)
        core::exec(archivio,
                   "UPDATE [" + tabella + "] SET [" +
                       core::columns::cell(prefisso, line, it.key().toInt()) +
                       "] = ? WHERE [Key770] = ? AND [Modulo] = ?",
                   {it.value(), key, modulo});
}

} // namespace testing
