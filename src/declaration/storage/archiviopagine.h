#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace core {
class Archivio;
}

// What the page editors read from and write to the archive: the row of a page, the declared
// widths of its text columns, and the save of a page with its checks.
// `table` is always a name of the program's own lists (core::columns); `modulo` 0 means the
// front page's row, whose key alone finds it.
namespace declaration::pagine {

// The row of `table` for the key (and module when `modulo` is 1 or more; of a prospetto table,
// the first in module order), as column -> value for the columns asked; none when there is no
// such row.
std::optional<QVariantMap> leggiRiga(const core::Archivio &archivio, const QString &table,
                                     const QStringList &columns, qint32 key, int modulo);

// The same row whole, by upper-case column name, in one read: what a page shows and what its
// save later compares with.
std::optional<QVariantMap> leggiRigaIntera(const core::Archivio &archivio, const QString &table,
                                           qint32 key, int modulo);
// The values of `columns` of a row read whole, named as asked. Throws core::errors::AppError 3265
// (item not found) for a column the row has not.
QVariantMap colonne(const QVariantMap &intera, const QStringList &columns);

// The declared width of every text column of `table`, from its declared type ("TEXT(16)" ->
// 16); columns without a width are left out. Read once for each opening of the archive
// (core::Archivio::larghezzeTesto).
QHash<QString, int> larghezzeTesto(const core::Archivio &archivio, const QString &table);

// Writes `row` (column -> value) into the existing row; False when no row matched. A prospetto
// table without a module is refused (core::errors::AppError 3021). Runs in the caller's
// transaction; database errors are thrown.
bool scriviRiga(core::Archivio &archivio, const QString &table, qint32 key, int modulo,
                const QVariantMap &row);
// The audit stamp of a save by hand: Creaz "M", dataVariaz now; a prospetto table without a
// module is refused as above. Runs in the caller's transaction.
void segnaModifica(core::Archivio &archivio, const QString &table, qint32 key, int modulo);

// A page's save: the row and its stamp in one unit of work and one statement, which tells the
// archive's listeners that `table` changed. What allowed the save is read again inside it,
// under the write lock.
enum class Esito {
    Fatto,     // written and stamped
    Elaborato, // the declaration is in a processed supply (see Guardia)
    Cambiato,  // the row differs from `caricata`: another workstation changed it
    Mancante,  // no row to write
};
struct Salvataggio
{
    Esito esito = Esito::Fatto;
    std::optional<QVariantMap> scritta; // after Fatto: the row as now stored, as leggiRigaIntera
};
// What a processed supply forbids.
struct Guardia
{
    // Module pages: a declaration in a processed supply is never written.
    bool soloNonElaborato = false;
    // The front page, which may be saved on a processed declaration: whether it was processed
    // when the page was loaded. A change found on one processed since is told as its processing.
    bool elaborataAlCaricamento = true;
};
// `caricata`: the row as the page was loaded from it (leggiRigaIntera), none when it loaded no
// row. The row counts as changed when a column that `row` writes, or the audit stamp, now holds
// another value (a Null and an empty text differ), or when a row has appeared since.
Salvataggio salvaRiga(core::Archivio &archivio, const QString &table, qint32 key, int modulo,
                      const QVariantMap &row, const std::optional<QVariantMap> &caricata,
                      const Guardia &guardia);
// What salvaRiga would come to now, read without the write lock (Fatto: nothing stands in its
// way), so that a save that will be refused says so before it asks its questions. `letta`, when
// given, takes the row as read whole (none when there is none, or when it was not read): what
// the questions tell of its stamp.
Esito esitoPrevisto(const core::Archivio &archivio, const QString &table, qint32 key, int modulo,
                    const QVariantMap &row, const std::optional<QVariantMap> &caricata,
                    const Guardia &guardia, std::optional<QVariantMap> *letta = nullptr);

} // namespace declaration::pagine
