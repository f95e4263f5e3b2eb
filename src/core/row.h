#pragma once

#include "core/dbvalues.h"
#include "core/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <string>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

// Values bound to a statement and rows read from it straight through SQLite's own interface: what
// every reader of the archive (core::db::exec, Reader, the supply's reads) binds and reads with.
namespace core::db {

// Whether `value` is bound as SQL Null: no value, or a text, bytes, day, time or moment that
// holds none, as Qt's own driver binds them. An empty text that is not a null one is a text.
bool isNullValue(const QVariant &value);

// Binds `value` to the parameter at `index` (from 1) as Qt's own SQLite driver would: Null
// (see isNullValue()), an integer, a real, bytes as a blob, a moment as its ISO text, anything else
// as its text; SQLite's result code.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value);

// Binds `values` from the first parameter on, each as bindValue() binds it, with the texts' bytes
// kept in `texts` instead of copied by SQLite: `texts` must stay untouched until the statement
// is bound again or finalized. A Null value whose place in `nullReplacements` holds a valid value
// is bound as that value. SQLite's first result code that is not SQLITE_OK, or SQLITE_OK.
int bindValuesInPlace(sqlite3_stmt *statement, const QVariantList &values, std::string &texts,
                      const QVariantList *nullReplacements = nullptr);

// Steps `statement` to its next row: SQLite's result code. Every reader of the archive's rows
// steps here.
int step(sqlite3_stmt *statement);

// The error of SQLite's result `code` on `sqlite`, with SQLite's own message; `what` says what
// failed.
QSqlError sqliteError(sqlite3 *sqlite, int code, const QString &what);
// Throws that error as a DbError.
[[noreturn]] void throwSqliteError(sqlite3 *sqlite, int code, const QString &what);
// Throws the DbError of a reader whose connection has closed under it.
[[noreturn]] void throwClosed();
// Throws the DbError of a call on a connection's statement from a thread other than its own.
[[noreturn]] void throwOtherThread();

// A value as SQLite stores it: its storage class (SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT,
// SQLITE_BLOB, SQLITE_NULL) and, by that class, its whole number, its real or its text's bytes
// (SQLite's own, valid until the statement moves to another row).
struct StoredValue
{
    int type = 0;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView text;

    // The value when it is stored as a whole number from `lowest` to `highest`; nothing for any
    // other.
    std::optional<qint64> integerBetween(qint64 lowest, qint64 highest) const;
};

// The row that a statement stands on, read straight from SQLite: every reader of the archive's
// rows reads them here, with one meaning of Null. The values are those a QSqlQuery on the same
// connection gives (an integer as qlonglong, a real as double, a text as QString, Null as a null
// QString). Every call throws DbError once the connection has closed under the reader, and on
// a thread other than the connection's.
class Row
{
public:
    QVariant value(int column) const;
    // The value as core::db::text reads it (Null: ""), without going through a QVariant.
    QString text(int column) const;
    // The same text as UTF-8; a text value's bytes are SQLite's own, valid until the next row.
    QByteArray utf8(int column) const;
    // The bytes of a text value as SQLite holds it, without making a string of them; nothing for
    // a value of another type. Valid until the next row.
    std::optional<QByteArrayView> rawText(int column) const;
    // The value as core::db::number reads it (Null: 0), a number without going through a
    // QVariant.
    double number(int column) const;
    bool isNull(int column) const;
    // The value's storage class as SQLite reports it (SQLITE_INTEGER, SQLITE_TEXT ...), and the
    // value as a whole number or a double, for a reader that compares values as stored.
    int type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    // The value when it is stored as a whole number from `lowest` to `highest`, as nearly every
    // key and count is: taken as it stands, without a double or a QVariant; nothing for any
    // other, which the reader reads its own way.
    std::optional<qint64> integerBetween(int column, qint64 lowest, qint64 highest) const;
    // The value as SQLite stores it, in one call: for a reader that takes nearly every value as
    // it stands, where asking its type, then its value, costs SQLite several.
    StoredValue stored(int column) const;
    // The same for `count` columns from `first`, into `out`: checked once for them all.
    void stored(int first, int count, StoredValue *out) const;

protected:
    // Reads the statement kept at `statement`: the place where its lease holds it, which holds
    // nullptr once the connection has closed. Only `thread` may touch it (any thread when it is
    // no thread's: a statement of a connection of SQLite's own).
    void readFrom(sqlite3_stmt *const *statement, std::thread::id thread = {})
    {
        m_statement = statement;
        m_thread = thread;
    }
    // The reader stands on a row of `columns` columns, or on none (0, set as it is made): before
    // its first row, after its last, or after a failure.
    void onRow(int columns) { m_columns = columns; }
    bool standsOnRow() const { return m_columns > 0; }
    // The statement; throws DbError once the connection has closed under the reader, or on
    // another thread than the connection's.
    sqlite3_stmt *statement() const
    {
        sqlite3_stmt *const current = m_statement ? *m_statement : nullptr;
        if (!current)
            throwClosed();
        if (m_thread != std::thread::id() && m_thread != std::this_thread::get_id())
            throwOtherThread();
        return current;
    }

private:
    // The statement, for a read of `column` of the row it stands on; throws DbError when the
    // connection has closed, when it stands on no row or when the row has no such column.
    sqlite3_stmt *cell(int column) const
    {
        sqlite3_stmt *const current = statement();
        if (unsigned(column) >= unsigned(m_columns))
            throwOffRow(column);
        return current;
    }
    [[noreturn]] void throwOffRow(int column) const;

    sqlite3_stmt *const *m_statement = nullptr;
    std::thread::id m_thread;
    int m_columns = -1;
};

} // namespace core::db
