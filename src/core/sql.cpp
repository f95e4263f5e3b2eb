#include "core/sql.h"
#include "core/connection.h"
#include "core/errors.h"
#include "core/reader.h"
#include "core/row.h"

#include <QSqlError>

#include <sqlite3.h>

#include <exception>

namespace core::db {

namespace {

// Runs one of the statements that begin or end a transaction where nothing may be thrown; false
// when it fails (logged).
bool execQuietly(const Connection &connection, const QString &sql)
{
    try {
        exec(connection, sql);
        return true;
    } catch (const std::exception &error) {
        errors::registraFallimento(errors::lcDati(), sql, error);
        return false;
    }
}

// Whether `connection` still stands inside a transaction. SQLite ends one itself when a write
// fails for a full disk or an I/O error: a rollback then has nothing to undo, and its own
// failure ("no transaction is active") would only bury the error that counts.
bool inTransaction(const Connection &connection)
{
    sqlite3 *sqlite = connection.handle();
    return sqlite && !sqlite3_get_autocommit(sqlite);
}

} // namespace

Reader exec(const Connection &connection, const QString &sql, const QVariantList &values)
{
    Reader reader(connection, sql, values);
    reader.start();
    return reader;
}

QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList names;
    QStringList marks;
    for (const QString &column : columns) {
        names << '[' + column + ']';
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO [") + table + QStringLiteral("] (") +
           names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
           marks.join(QStringLiteral(", ")) + ')';
}

QString quotedName(const QString &name)
{
    return '"' + QString(name).replace('"', QStringLiteral("\"\"")) + '"';
}

QString jsonArray(const QList<qint32> &keys)
{
    QStringList elements;
    elements.reserve(keys.size());
    for (qint32 key : keys)
        elements << QString::number(key);
    return QLatin1Char('[') + elements.join(QLatin1Char(',')) + QLatin1Char(']');
}

QVariant scalar(const Connection &connection, const QString &sql, const QVariantList &values)
{
    Reader reader = exec(connection, sql, values);
    if (!reader.next())
        return {};
    return reader.value(0);
}

void withFile(const QString &path, const std::function<void(Connection &)> &work)
{
    Connection connection;
    connection.openOrCreate(path);
    work(connection);
}

QStringList firstColumn(sqlite3 *sqlite, const char *sql, const std::function<void(int)> &onFailure)
{
    OwnStatement rows(sqlite, QString::fromUtf8(sql), {}, [&](int code) {
        if (onFailure)
            onFailure(code);
        throw DbError(sqliteError(sqlite, code, QStringLiteral("Unable to check the database")));
    });
    QStringList prime;
    while (rows.next())
        prime << rows.text(0);
    return prime;
}

QString checkIntegrity(sqlite3 *sqlite, IntegrityCheck check,
                       const std::function<void(int)> &onFailure)
{
    return firstColumn(sqlite,
                       check == IntegrityCheck::Quick ? "PRAGMA quick_check(20)"
                                                      : "PRAGMA integrity_check(20)",
                       onFailure)
        .join(QLatin1Char('\n'));
}

Transaction::Transaction(const Connection &connection, Mode mode)
    : m_connection(connection)
{
    exec(m_connection,
         mode == Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open && inTransaction(m_connection))
        execQuietly(m_connection, QStringLiteral("ROLLBACK"));
}

void Transaction::commit()
{
    exec(m_connection, QStringLiteral("COMMIT"));
    m_open = false;
}

ReadTransaction::ReadTransaction(const Connection &connection)
    : m_connection(connection)
{
    // Inside the caller's transaction the reads already run under its lock.
    sqlite3 *sqlite = m_connection.handle();
    m_open = sqlite && sqlite3_get_autocommit(sqlite) &&
             execQuietly(m_connection, QStringLiteral("BEGIN"));
}

ReadTransaction::~ReadTransaction()
{
    // Releases the lock; this transaction wrote nothing itself.
    if (m_open && inTransaction(m_connection) &&
        !execQuietly(m_connection, QStringLiteral("COMMIT")) && inTransaction(m_connection))
        execQuietly(m_connection, QStringLiteral("ROLLBACK"));
}

Savepoint::Savepoint(const Connection &connection, const QString &name)
    : m_connection(connection)
    , m_name(name)
{
    exec(m_connection, QStringLiteral("SAVEPOINT ") + m_name);
    m_open = true;
}

Savepoint::~Savepoint()
{
    if (!m_open || !inTransaction(m_connection))
        return;
    try {
        exec(m_connection, QStringLiteral("ROLLBACK TO ") + m_name);
        exec(m_connection, QStringLiteral("RELEASE ") + m_name);
    } catch (const std::exception &error) {
        errors::registraFallimento(errors::lcDati(), QStringLiteral("rollback of a savepoint"),
                                   error);
        // Nothing more can be done here: a failed rollback leaves the connection's own state.
    }
}

void Savepoint::release()
{
    exec(m_connection, QStringLiteral("RELEASE ") + m_name);
    m_open = false;
}

} // namespace core::db
