#include "pages/common/codicedichiarante.h"

#include "core/database.h"
#include "core/db.h"
#include "declaration/lookups.h"

namespace pages {

QString codiceMostrato(const QString &stored, const QString &dichiarante)
{
    return !dichiarante.isEmpty() && stored.trimmed() == dichiarante ? QString() : stored;
}

void conservaCodiceDichiarante(const QString &table, const QString &cell, qint32 key, int modulo,
                               QVariantMap &row)
{
    if (!row.value(cell).toString().isEmpty())
        return;
    const QString stored =
        core::db::text(core::db::scalar(core::cnArchivio(),
                                        QStringLiteral("SELECT [%1] FROM [%2] WHERE "
                                                       "[Key770] = ? AND [Modulo] = ?")
                                            .arg(cell, table),
                                        {key, modulo}))
            .trimmed();
    if (!stored.isEmpty() && stored == declaration::codFisc770(core::archivioProgramma(), key))
        row.remove(cell);
}

} // namespace pages
