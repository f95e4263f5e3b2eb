#include "registry/duplica770.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "declaration/lookups.h"
#include "platform/ui.h"

#include <limits>

namespace registry {
namespace {

// The rows are copied whole through a scratch table, so that every column of the table travels,
// whatever the columns of this archive are, and no column name comes from anywhere but here.
const QString kCopia = QStringLiteral("temp.[copia770]");

void copiaTabella(const QString &tabella, qint32 key, qint32 nuovaChiave)
{
    const QSqlDatabase cn = core::cnArchivio();
    core::db::exec(cn, QStringLiteral("DROP TABLE IF EXISTS %1").arg(kCopia));
    core::db::exec(cn,
                   QStringLiteral("CREATE TABLE %1 AS SELECT * FROM [%2] WHERE [Key770] = ?")
                       .arg(kCopia, tabella),
                   {key});
    core::db::exec(cn, QStringLiteral("UPDATE %1 SET [Key770] = ?").arg(kCopia), {nuovaChiave});
    core::db::exec(cn, QStringLiteral("INSERT INTO [%1] SELECT * FROM %2").arg(tabella, kCopia));
    core::db::exec(cn, QStringLiteral("DROP TABLE %1").arg(kCopia));
}

} // namespace

qint32 duplica770(qint32 key, qint32 ultimoNumInvio)
{
    return duplica770(key, [ultimoNumInvio] { return PermessoDuplica{ultimoNumInvio}; });
}

qint32 duplica770(qint32 key, const std::function<PermessoDuplica()> &permesso)
{
    try {
        PermessoDuplica letto;
        qint32 nuovaChiave = 0;
        {
            core::db::Transaction transaction(core::cnArchivio(), core::db::Transaction::Immediata);
            letto = permesso();
            if (letto.rifiuto.isEmpty()) {
                if (letto.ultimoNumInvio >= std::numeric_limits<qint16>::max())
                    throw core::errors::AppError(core::errors::Overflow,
                                                 QStringLiteral("Overflow"));
                declaration::richiediDichiarazione(core::archivioProgramma(), key);
                nuovaChiave = declaration::prossimaChiave770(core::archivioProgramma());
                // The front page last, as the copy has always run.
                for (const QString &tabella : core::columns::declarationTables())
                    copiaTabella(tabella, key, nuovaChiave);
                core::db::exec(core::cnArchivio(),
                               QStringLiteral("UPDATE [%1] SET [NumInvio] = ? WHERE [Key770] = ?")
                                   .arg(core::columns::Testa),
                               {letto.ultimoNumInvio + 1, nuovaChiave});
                transaction.commit();
            }
        }
        if (!letto.rifiuto.isEmpty())
            platform::msgBox(letto.rifiuto, letto.stile);
        return nuovaChiave;
    } catch (const std::exception &error) {
        core::errors::mostraErrore(error);
        return 0;
    }
}

} // namespace registry
