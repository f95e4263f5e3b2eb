#include "ambiente.h"

#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/database.h"

namespace testing {

void scriviRiga(const QString &tabella, qint32 key, int modulo, int line,
                const QVariantMap &colonne)
{
    const QString prefisso = tabella.startsWith(QLatin1String("770SV")) ? "SV" : "ST";
    for (auto it = colonne.begin(); it != colonne.end(); ++it)
        db::exec(shell::cnArchivio(),
                 "UPDATE [" + tabella + "] SET [" +
                     columns::cell(prefisso, line, it.key().toInt()) +
                     "] = ? WHERE [Key770] = ? AND [Modulo] = ?",
                 {it.value(), key, modulo});
}

} // namespace testing
