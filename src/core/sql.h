#pragma once

#include "core/connection.h"
#include "core/errors.h"
#include "core/reader.h"
#include "core/row.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

struct sqlite3;

// Bound, checked SQL. Every value travels as a parameter; table and column names come only
// from the program's own lists.
namespace core::db {

using core::errors::DbError;

// Binds `values` in order to the statement `sql` (one value for each parameter) and runs it up to
// its first row (a write, all of it); throws DbError on failure, then and at any row read after.
// The statement is one of those the connection keeps: the reader returned reads its rows, by
// number or by name (a column it has not throws), and the statement is free for the next call
// when the reader goes.
Reader exec(const Connection &connection, const QString &sql, const QVariantList &values = {});

// "INSERT INTO [table] ([a], [b]) VALUES (?, ?)" for names of the program's own lists.
QString insertSql(const QString &table, const QStringList &columns);

// A table or column name read from the database itself, quoted so that SQL takes it as one name
// whatever it holds (brackets, quotes, a semicolon ...).
QString quotedName(const QString &name);

// Keys as one JSON array, bound once for `json_each(?)`: one statement for any number of keys.
QString jsonArray(const QList<qint32> &keys);

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const Connection &connection, const QString &sql, const QVariantList &values = {});

// Runs `work` on a connection of its own to the SQLite file at `path` (created when missing),
// then closes it whatever happens; what `work` throws is passed on.
void withFile(const QString &path, const std::function<void(Connection &)> &work);

// SQLite's check of a whole database: "ok", or the first problems it lists (at most 20). The
// quick one reads every page too, and leaves out only whether the indexes agree with their
// tables. A check that cannot run (the file busy, or not a database) goes to `onFailure` with
// SQLite's result code, which throws; without it a DbError is thrown.
enum class IntegrityCheck { Quick, Full };
QString checkIntegrity(sqlite3 *sqlite, IntegrityCheck check,
                       const std::function<void(int)> &onFailure = {});

// The first column of every row of `sql` on a connection of SQLite's own, outside Qt's (a copy
// checked before the archive is opened). Failures go to `onFailure` as above.
QStringList firstColumn(sqlite3 *sqlite, const char *sql,
                        const std::function<void(int)> &onFailure = {});

// A write that must happen all together: rolls back unless committed. `Immediate` takes the
// write lock as it begins: what is read inside (the guard that allows the write) cannot be
// changed by another workstation before the write commits, and a workstation already writing
// makes it fail at once (after the busy wait) rather than at the first write.
class Transaction
{
public:
    enum Mode { Deferred, Immediate };
    explicit Transaction(const Connection &connection, Mode mode = Deferred);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    const Connection &m_connection;
    bool m_open = false;
};

// Many reads that belong together (e.g. one fill of a list) under one read transaction, so
// that the file lock is taken once. Within a transaction already open it does nothing. Ends
// with a commit, never a rollback: what a Savepoint or a single statement wrote on the same
// connection meanwhile is kept. A Transaction cannot begin inside it (SQLite refuses a
// transaction within a transaction: its constructor throws).
class ReadTransaction
{
public:
    explicit ReadTransaction(const Connection &connection);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    const Connection &m_connection;
    bool m_open = false;
};

// A write that must happen all together and may run inside a caller's transaction as well as on
// its own (an SQL savepoint): rolls back to where it began unless released.
class Savepoint
{
public:
    Savepoint(const Connection &connection, const QString &name); // name: an identifier of the code
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;
    void release();

private:
    const Connection &m_connection;
    QString m_name;
    bool m_open = false;
};

} // namespace core::db
