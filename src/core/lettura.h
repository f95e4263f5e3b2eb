#pragma once

#include "core/db.h"
#include "core/riga.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace core::db {

// The rows of one SELECT: a list of thousands of rows pays per row little more than SQLite
// itself, where a QSqlQuery copies every row into a cache of its own. Bound like exec(), through
// the same kept statements: the reader leases one for the whole read and frees it when it goes.
// Throws DbError on failure, at any row, as exec() does: a value missing or too many for the
// statement's parameters, a failure of SQLite, or the connection closed under the reader.
class Lettura : public Riga
{
public:
    Lettura(const QSqlDatabase &connection, const QString &sql, const QVariantList &values = {});
    Lettura(const Lettura &) = delete;
    Lettura &operator=(const Lettura &) = delete;

    // Moves to the next row; false after the last.
    bool next();

private:
    LeasedStatement m_prestito;
};

} // namespace core::db
