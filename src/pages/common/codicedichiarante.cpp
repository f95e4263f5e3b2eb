#include "pages/common/codicedichiarante.h"

#include "shell/common/db.h"

namespace pagine {

QString codiceDichiarante(const QSqlDatabase &db, qint32 key)
{
    return db::text(db::scalar(db,
                               QStringLiteral("SELECT [CodFiscDichiarante] FROM [770Testa] WHERE "
                                              "[Key770] = ?"),
                               {key}))
        .trimmed();
}

QString codiceMostrato(const QString &stored, const QString &dichiarante)
{
    return !dichiarante.isEmpty() && stored.trimmed() == dichiarante ? QString() : stored;
}

void conservaCodiceDichiarante(const QSqlDatabase &db, const QString &table, const QString &cell,
                               qint32 key, int modulo, QVariantMap &row)
{
    if (!row.value(cell).toString().isEmpty())
        return;
    const QString stored = db::text(db::scalar(db,
                                               QStringLiteral("SELECT [%1] FROM [%2] WHERE "
                                                              "[Key770] = ? AND [Modulo] = ?")
                                                   .arg(cell, table),
                                               {key, modulo}))
                               .trimmed();
    if (!stored.isEmpty() && stored == codiceDichiarante(db, key))
        row.remove(cell);
}

} // namespace pagine
