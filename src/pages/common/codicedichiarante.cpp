#include "pages/common/codicedichiarante.h"

#include "register/lookups.h"
#include "shell/common/db.h"
#include "shell/database.h"

namespace pagine {

QString codiceMostrato(const QString &stored, const QString &dichiarante)
{
    return !dichiarante.isEmpty() && stored.trimmed() == dichiarante ? QString() : stored;
}

void conservaCodiceDichiarante(const QString &table, const QString &cell, qint32 key, int modulo,
                               QVariantMap &row)
{
    if (!row.value(cell).toString().isEmpty())
        return;
    const QString stored = db::text(db::scalar(shell::cnArchivio(),
                                               QStringLiteral("SELECT [%1] FROM [%2] WHERE "
                                                              "[Key770] = ? AND [Modulo] = ?")
                                                   .arg(cell, table),
                                               {key, modulo}))
                               .trimmed();
    if (!stored.isEmpty() && stored == registro::codFisc770(key))
        row.remove(cell);
}

} // namespace pagine
