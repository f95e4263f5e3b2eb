/*
 * Hides the declarant's own fiscal code in a module's code box and preserves it on save:
 * codiceMostrato blanks a stored code equal to it, while conservaCodiceDichiarante drops an empty
 * cell from the row when the stored row holds that code.
 */
#include "pages/common/codicedichiarante.h"

#include "core/dbvalues.h"
#include "declaration/storage/archiviopagine.h"
#include "declaration/storage/lookups.h"

namespace pages {

QString codiceMostrato(const QString &stored, const QString &dichiarante)
{
    // With no declarant code every stored value shows as is; only the stored side is trimmed
    // before comparing.
    return !dichiarante.isEmpty() && stored.trimmed() == dichiarante ? QString() : stored;
}

void conservaCodiceDichiarante(const core::Archivio &archivio, const QString &table,
                               const QString &cell, qint32 key, int modulo, QVariantMap &row)
{
    if (!row.value(cell).toString().isEmpty())
        return;
    const std::optional<QVariantMap> riga =
        declaration::pagine::leggiRiga(archivio, table, {cell}, key, modulo);
    const QString stored = riga ? core::db::text(riga->value(cell)).trimmed() : QString();
    if (!stored.isEmpty() && stored == declaration::codFisc770(archivio, key))
        row.remove(cell);
}

} // namespace pages
