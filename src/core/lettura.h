#pragma once

#include "core/db.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <string>

struct sqlite3_stmt;

namespace core::db {

// Binds `valore` to the parameter at `posizione` (from 1) as a QSqlQuery on the same connection
// would: Null, an integer, a real or a text; SQLite's result code.
int lega(sqlite3_stmt *statement, int posizione, const QVariant &valore);

// Binds `valori` from the first parameter on, each as lega() binds it, with the texts' bytes
// kept in `testi` instead of copied by SQLite: `testi` must stay untouched until the statement
// is bound again or finalized. A Null value whose place in `alPostoDiNull` holds a valid value
// is bound as that value. SQLite's first result code that is not SQLITE_OK, or SQLITE_OK.
int legaTutti(sqlite3_stmt *statement, const QVariantList &valori, std::string &testi,
              const QVariantList *alPostoDiNull = nullptr);

// The rows of one SELECT read straight from SQLite: a list of thousands of rows pays per row
// little more than SQLite itself, where a QSqlQuery copies every row into a cache of its own.
// The values are those a QSqlQuery on the same connection gives (an integer as qlonglong, a
// real as double, a text as QString, Null as a null QString). Bound like exec(), through the same
// kept statements: the reader leases one for the whole read and frees it when it goes. Throws
// DbError on failure.
class Lettura
{
public:
    Lettura(const QSqlDatabase &connection, const QString &sql, const QVariantList &values = {});
    Lettura(const Lettura &) = delete;
    Lettura &operator=(const Lettura &) = delete;

    // Moves to the next row; false after the last.
    bool next();
    QVariant value(int column) const;
    // The value as core::db::text reads it (Null: ""), without going through a QVariant.
    QString text(int column) const;
    // The same text as UTF-8; a text value's bytes are SQLite's own, valid until the next row.
    QByteArray utf8(int column) const;
    // The value as core::db::number reads it (Null: 0), a number without going through a
    // QVariant.
    double number(int column) const;
    bool isNull(int column) const;

private:
    [[noreturn]] void fallita(int codice) const;

    LeasedStatement m_prestito;
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace core::db
