#pragma once

#include "core/archivio.h"
#include "core/connection.h"
#include "core/sql.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace core {

// SQL on the main archive: the storage layers' own, with the tools and the tests. No screen's
// library sees this header, so a screen that would run a statement on the archive does not
// compile; it calls a named operation of the storage layers instead.

// The key to the archive's connection; only this header holds it.
struct ChiaveSql
{
    static const db::Connection &connection(const Archivio &archivio)
    {
        return archivio.m_connessione;
    }
    static db::Connection &connection(Archivio &archivio) { return archivio.m_connessione; }
};

// The connection under the archive. The writable one serves a tool that opens a file as it
// stands, without the checks and mark of Archivio::apri().
inline const db::Connection &connection(const Archivio &archivio)
{
    return ChiaveSql::connection(archivio);
}
inline db::Connection &connection(Archivio &archivio)
{
    return ChiaveSql::connection(archivio);
}

// Bound, checked SQL through the kept statements (core::db::exec and core::db::scalar).
inline db::Reader exec(const Archivio &archivio, const QString &sql,
                       const QVariantList &values = {})
{
    return db::exec(connection(archivio), sql, values);
}
inline QVariant scalar(const Archivio &archivio, const QString &sql,
                       const QVariantList &values = {})
{
    return db::scalar(connection(archivio), sql, values);
}

} // namespace core
