#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace core::db {

namespace detail {
// One prepared statement, kept by its connection for the next call with the same SQL text, or
// prepared for one reader only (a connection of SQLite's own). Its handle is nullptr once the
// connection has closed under it.
struct Statement
{
    sqlite3_stmt *handle = nullptr;
    bool leased = false;
    // The only thread that may touch it: its connection's (none for a connection of SQLite's own).
    std::thread::id thread;
    // The texts bound in place (Reader::bind of a list) until it is bound again: they outlive the
    // borrower that bound them, as the bindings do until the statement is given back.
    std::string texts;
    // The text bound to each parameter one by one (Reader::bind of a text), its buffer kept for
    // the next binding of the same parameter.
    std::vector<std::string> boundTexts;
    // Its columns by name, the first of a repeated name (as the statement spells it, and in
    // capitals), made at the first look-up by name.
    QHash<QString, int> columnIndexes;
    int indexedColumns = -1; // the columns it had then

    Statement() = default;
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Back from its borrower: reset (no read lock is left behind), its values dropped (a
    // borrower may have bound texts that live only as long as it does), free for the next call.
    void giveBack();
};

// A statement lent to one reader: handed back (Statement::giveBack) when the lease goes.
class LeasedStatement
{
public:
    explicit LeasedStatement(std::shared_ptr<Statement> statement)
        : m_statement(std::move(statement))
    {
    }
    ~LeasedStatement()
    {
        if (m_statement)
            m_statement->giveBack();
    }
    LeasedStatement(LeasedStatement &&other) noexcept = default;
    LeasedStatement &operator=(LeasedStatement &&other) noexcept
    {
        if (this != &other) {
            if (m_statement)
                m_statement->giveBack();
            m_statement = std::move(other.m_statement);
        }
        return *this;
    }
    LeasedStatement(const LeasedStatement &) = delete;
    LeasedStatement &operator=(const LeasedStatement &) = delete;

    Statement *get() const { return m_statement.get(); }
    Statement *operator->() const { return m_statement.get(); }

private:
    std::shared_ptr<Statement> m_statement;
};
} // namespace detail

// One connection to an SQLite file, opened by Qt SQL's SQLite driver under a name of its own,
// and the statements prepared on it and kept for the next call (core::db::exec, Reader): what
// every archive object owns, and what every statement and transaction runs on. Closing goes one
// way only: its statements are finalized first, kept or still lent (whoever holds one finds it
// gone and reads "Database non aperto"), then the connection. It and its statements serve the
// thread that opened it: another thread's call throws, on a statement as on the connection.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens the SQLite file at `path` without ever creating it (read-only when asked), waiting
    // core::attesaArchivio() for another workstation's lock; throws core::errors::DbError when
    // the file is missing, is not a database, or lacks one of `requiredTables`. An open
    // connection is closed first.
    void open(const QString &path, const QStringList &requiredTables, bool readOnly = false);
    // Opens the SQLite file at `path`, created when missing; throws DbError.
    void openOrCreate(const QString &path);
    // Throws DbError on a thread other than the one that opened it.
    void close();
    // A wait of its own for another workstation's lock, from now on whatever the archive's, and
    // kept when it opens again.
    void setBusyTimeout(int milliseconds);

    bool isOpen() const { return m_sqlite != nullptr; }
    // The name of its Qt connection, and the file it opened as Qt was given it.
    QString name() const;
    QString databaseName() const;
    // The columns of `table` as Qt's driver describes them; empty when there is no such table.
    QSqlRecord record(const QString &table) const;
    // The SQLite handle, for what Qt SQL has no call for; nullptr when closed.
    sqlite3 *handle() const { return m_sqlite; }

    // A free kept statement for `sql`, prepared now when there is none, leased until its
    // borrower hands it back (Statement::giveBack). Throws DbError: "Database non aperto" when
    // closed, and when `sql` cannot be prepared or is not one statement.
    std::shared_ptr<detail::Statement> statement(const QString &sql) const;

private:
    friend void setBusyTimeouts(int milliseconds);
    void opened();
    void closeOnAnyThread();
    void forgetStatements() const;
    int busyTimeout() const;

    struct Kept;
    QString m_name;
    QSqlDatabase m_db;
    sqlite3 *m_sqlite = nullptr;
    std::thread::id m_thread;
    std::optional<int> m_busyTimeout; // its own, set by setBusyTimeout()
    std::unique_ptr<Kept> m_kept;
};

// Applies a new busy timeout to every open connection.
void setBusyTimeouts(int milliseconds);

// Prepares `sql` on `sqlite` as the only statement of the text into `statement`; throws DbError
// when the text holds none or several, or when SQLite refuses it (its result code told to
// `onFailure` first).
void prepare(sqlite3 *sqlite, const QString &sql, detail::Statement &statement,
             const std::function<void(int)> &onFailure = {});

} // namespace core::db
