/*
 * Binds the program's statements on the open archive's connection: bind returns a Reader that runs
 * nothing until it is read, and execWrite runs one statement through to its end.
 */
#include "core/statements_sql.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/row.h"

namespace core::db {

Statements::Statements(const core::Archivio &archivio)
    : m_connection(core::connection(archivio))
{
    // Checked once here, so bind and execWrite can rely on a live handle.
    if (!m_connection.handle())
        throwClosed();
}

Reader Statements::bind(const QString &sql, const QVariantList &values,
                        const QVariantList *nullReplacements) const
{
    Reader reader(m_connection, sql, Reader::BindLater);
    reader.bind(values, nullReplacements);
    return reader;
}

int Statements::execWrite(const QString &sql, const QVariantList &values,
                          const QVariantList *nullReplacements) const
{
    return bind(sql, values, nullReplacements).runToEnd();
}

} // namespace core::db
