#include "register/duplica770.h"

#include "platform/ui.h"
#include "register/lookups.h"
#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/database.h"

#include <limits>

namespace registro {
namespace {

// The rows are copied whole through a scratch table, so that every column of the table travels,
// whatever the columns of this archive are, and no column name comes from anywhere but here.
const QString kCopia = QStringLiteral("temp.[copia770]");

void copiaTabella(const QString &tabella, qint32 key, qint32 nuovaChiave)
{
    const QSqlDatabase cn = shell::cnArchivio();
    db::exec(cn, QStringLiteral("DROP TABLE IF EXISTS %1").arg(kCopia));
    db::exec(cn,
             QStringLiteral("CREATE TABLE %1 AS SELECT * FROM [%2] WHERE [Key770] = ?")
                 .arg(kCopia, tabella),
             {key});
    db::exec(cn, QStringLiteral("UPDATE %1 SET [Key770] = ?").arg(kCopia), {nuovaChiave});
    db::exec(cn, QStringLiteral("INSERT INTO [%1] SELECT * FROM %2").arg(tabella, kCopia));
    db::exec(cn, QStringLiteral("DROP TABLE %1").arg(kCopia));
}

} // namespace

qint32 duplica770(qint32 key, qint32 ultimoNumInvio)
{
    try {
        if (ultimoNumInvio >= std::numeric_limits<qint16>::max())
            throw errors::AppError(errors::Overflow, QStringLiteral("Overflow"));
        db::Transaction transaction(shell::cnArchivio());
        richiediDichiarazione(key);
        const qint32 nuovaChiave = prossimaChiave770();
        // The front page last, as the copy has always run.
        for (const QString &tabella : columns::declarationTables())
            copiaTabella(tabella, key, nuovaChiave);
        db::exec(
            shell::cnArchivio(),
            QStringLiteral("UPDATE [%1] SET [NumInvio] = ? WHERE [Key770] = ?").arg(columns::Testa),
            {ultimoNumInvio + 1, nuovaChiave});
        transaction.commit();
        return nuovaChiave;
    } catch (const std::exception &error) {
        errors::mostraErrore(error);
        return 0;
    }
}

} // namespace registro
