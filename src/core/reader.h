#pragma once

#include "core/connection.h"
#include "core/row.h"

#include <QByteArrayView>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core::db {

namespace detail {
// The mark of a reader bound later: a type that no brace makes, so that a brace among the
// arguments is always a list of values.
struct BindLater
{
    struct Only
    {
    };
    constexpr explicit BindLater(Only) {}
};
} // namespace detail

// One statement, leased from its connection's kept ones for as long as the reader lives: its
// binder and the reader of its rows, straight through SQLite (a list of thousands of rows pays
// per row little more than SQLite itself). It may run again with other values (a run's
// statement, executed once per declaration). What core::db::exec answers with, run up to its
// first row. One contract: every failure throws DbError (a value missing or too many for the
// statement's parameters, a failure of SQLite, a column the row has not, by number or by name, a
// read where it stands on no row, and "Database non aperto" once the connection has closed under
// it); a read that has ended stays ended until the statement runs again. When the reader goes,
// the statement is reset (no read lock is left behind) and free for the next call.
class Reader : public Row
{
public:
    // Bound with `values`, one for each parameter.
    Reader(const Connection &connection, const QString &sql, const QVariantList &values = {});
    // Bound later, by bind().
    static constexpr detail::BindLater BindLater{detail::BindLater::Only()};
    Reader(const Connection &connection, const QString &sql, detail::BindLater);
    ~Reader();
    Reader(Reader &&other) noexcept;
    Reader &operator=(Reader &&other) noexcept;
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // Moves to the next row; false after the last, and from then on until it runs again.
    bool next();
    // Ends the read at once (no lock is left behind): from now on it stands on no row.
    void finish();

    using Row::isNull;
    using Row::number;
    using Row::text;
    using Row::value;
    // The column named `name`, read as by its number; throws DbError when there is none.
    QVariant value(const QString &name) const { return Row::value(columnIndex(name)); }
    QString text(const QString &name) const { return Row::text(columnIndex(name)); }
    double number(const QString &name) const { return Row::number(columnIndex(name)); }
    bool isNull(const QString &name) const { return Row::isNull(columnIndex(name)); }
    // The row it stands on with its columns' names (only the names where it stands on none).
    QSqlRecord record() const;

    // What this statement's last run changed: the rows, and the rowid of the row it inserted
    // (an invalid value when it inserted none). A read, a run that changed nothing and a run
    // not yet ended answer 0 and no rowid, whatever the connection wrote before; so does an
    // insertion that gave the rowid of the connection's previous one again (a REPLACE of that
    // very row), which SQLite does not tell apart.
    int numRowsAffected() const { return m_changes; }
    QVariant lastInsertId() const { return m_insertId ? QVariant(*m_insertId) : QVariant(); }

    // Binds `values`, one for each parameter (a count that differs throws, as the constructor
    // does), ready to run again from the start at the next next() or runToEnd(): it runs
    // nothing itself. A Null value whose place in `nullReplacements` holds a valid value is
    // bound as that value. The texts' bytes are bound where the reader keeps them, without a
    // copy by SQLite: the fast path of a statement run once per declaration.
    Reader &bind(const QVariantList &values, const QVariantList *nullReplacements = nullptr);
    // Binds one value to the parameter at `index` (from 1), the others keeping theirs; a read
    // under way ends, and the statement runs again from the start at the next next() or
    // runToEnd().
    void bind(int index, double value);
    void bind(int index, qint64 value);
    // A text by its UTF-8 bytes, copied where the reader keeps them until the parameter is bound
    // again: the caller's bytes may go at once.
    void bind(int index, QByteArrayView utf8);
    void bindNull(int index);
    // Runs the statement to its end (a write): the rows this run changed. A run under way goes
    // on to its end; one that has already ended (core::db::exec runs a write whole) is not run
    // again: only a binding starts another.
    int runToEnd();

    // The column named `name` (as the statement spells it, else in any letter case), the first
    // of a name the statement repeats, as record() has it; throws DbError when it has none.
    int columnIndex(const QString &name) const;
    // The same, or nothing, for a reader that says itself what a missing column means.
    std::optional<int> findColumn(const QString &name) const;

private:
    friend Reader exec(const Connection &, const QString &, const QVariantList &);

    // Runs to the first row, or through a write whole: what core::db::exec does at once.
    void start();
    // Steps to the next row; at the end of a run, takes what the run wrote.
    int stepRun(sqlite3_stmt *stmt);
    // Ready to run again from the start: no read under way.
    sqlite3_stmt *rewind();
    void bindValues(const QVariantList &values);
    void checkBound(int rc);
    [[noreturn]] void fail(int rc, const QString &what);

    detail::LeasedStatement m_statement;
    // The connection's counts as this run began, to tell what the run itself wrote.
    qint64 m_totalChangesBefore = 0;
    qint64 m_insertIdBefore = 0;
    bool m_writes = false; // the statement run may write (not a read)
    std::optional<qint64> m_insertId;
    int m_changes = 0;
    bool m_started = false; // stepped since it was last bound from the start
    bool m_finished = false;
    bool m_pending = false; // the first row, stepped to by start()
};

// A statement of its own on a connection of SQLite's own (outside Qt's: a copy of the archive, a
// file checked before it is opened), bound with `values`, read once from the first row to the
// last, and finalized when it goes. Every failure throws; one with SQLite's result code goes to
// `onFailure` first, which may throw an error of the caller's own.
class OwnStatement : public Row
{
public:
    OwnStatement(sqlite3 *sqlite, const QString &sql, const QVariantList &values,
                 std::function<void(int)> onFailure = {});
    OwnStatement(const OwnStatement &) = delete;
    OwnStatement &operator=(const OwnStatement &) = delete;

    // Moves to the next row; false after the last, and from then on.
    bool next();

private:
    [[noreturn]] void fail(int rc, const QString &what);

    detail::Statement m_statement;
    std::function<void(int)> m_onFailure;
    bool m_done = false;
};

} // namespace core::db
