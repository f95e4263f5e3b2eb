#pragma once

#include "core/reader.h"

#include <QString>
#include <QVariantList>

namespace core {
class Archivio;
}

namespace core::db {

// The statements of a long run on the archive (a supply, an import, the sequences, the start's
// repairs), executed once per declaration or firm: each binding a reader of its own on one of the
// connection's kept statements, bound in place and read straight through SQLite. A second
// binding of a text while the first is still read takes another statement and never rewinds the
// first.
// Live only while the archive stays open.
class Statements
{
public:
    // Throws "Database non aperto" when `archivio` is closed.
    explicit Statements(const core::Archivio &archivio);

    // Binds `values` to `sql` (from the program's own texts) as Reader::bind binds them: it runs
    // nothing yet, its first next() or runToEnd() does; throws core::errors::DbError.
    Reader bind(const QString &sql, const QVariantList &values = {},
                const QVariantList *nullReplacements = nullptr) const;
    // Binds and runs a statement that returns no rows (an UPDATE): the rows it changed.
    int execWrite(const QString &sql, const QVariantList &values = {},
                  const QVariantList *nullReplacements = nullptr) const;

private:
    const Connection &m_connection;
};

} // namespace core::db
