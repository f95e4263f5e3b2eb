#include "core/lettura.h"

#include "core/db.h"
#include "core/riga.h"

#include <sqlite3.h>

namespace core::db {

Lettura::Lettura(const QSqlDatabase &connection, const QString &sql, const QVariantList &values)
    : m_prestito(connection, sql)
{
    leggiDa(m_prestito.handleRef());
    legaValori(statement(), values);
}

bool Lettura::next()
{
    sqlite3_stmt *const letta = statement();
    const int esito = avanza(letta);
    if (esito == SQLITE_ROW)
        return true;
    if (esito == SQLITE_DONE)
        return false;
    fallita(sqlite3_db_handle(letta), esito, QStringLiteral("Unable to fetch row"));
}

} // namespace core::db
