#include "ambiente.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"

namespace testing {

void scriviRiga(const QString &tabella, qint32 key, int modulo, int line,
                const QVariantMap &colonne)
{
    const QString prefisso = tabella.startsWith(QLatin1String("770SV")) ? "SV" : "ST";
    for (auto it = colonne.begin(); it != colonne.end(); ++it)
        core::db::exec(core::cnArchivio(),
                       "UPDATE [" + tabella + "] SET [" +
                           core::columns::cell(prefisso, line, it.key().toInt()) +
                           "] = ? WHERE [Key770] = ? AND [Modulo] = ?",
                       {it.value(), key, modulo});
}

} // namespace testing
