#include "core/db.h"
#include "core/errors.h"

#include "core/values.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include <exception>

namespace core::db {

QSqlQuery exec(const QSqlDatabase &connection, const QString &sql, const QVariantList &values)
{
    if (!connection.isOpen())
        throw DbError(core::errors::Unspecified, QStringLiteral("Database non aperto"));
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DbError(query.lastError());
    return query;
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

QVariant scalar(const QSqlDatabase &connection, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(connection, sql, values);
    if (!query.next())
        return {};
    return query.value(0);
}

void withFile(const QString &path, const std::function<void(QSqlDatabase &)> &work)
{
    const QString name =
        QStringLiteral("file-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::exception_ptr failure;
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        connection.setDatabaseName(path);
        try {
            if (!connection.open())
                throw DbError(connection.lastError());
            work(connection);
        } catch (...) {
            failure = std::current_exception();
        }
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (failure)
        std::rethrow_exception(failure);
}

sqlite3 *sqliteHandle(const QSqlDatabase &connection)
{
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

Transaction::Transaction(QSqlDatabase connection)
    : m_connection(std::move(connection))
{
    if (!m_connection.transaction())
        throw DbError(m_connection.lastError());
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        m_connection.rollback();
}

void Transaction::commit()
{
    if (!m_connection.commit())
        throw DbError(m_connection.lastError());
    m_open = false;
}

ReadTransaction::ReadTransaction(QSqlDatabase connection)
    : m_connection(std::move(connection))
{
    // SQLite refuses a nested BEGIN: then the reads already run inside the caller's transaction.
    m_open = m_connection.isOpen() && m_connection.transaction();
}

ReadTransaction::~ReadTransaction()
{
    if (m_open && !m_connection.commit())
        m_connection.rollback(); // releases the lock; this transaction wrote nothing itself
}

Savepoint::Savepoint(QSqlDatabase connection, const QString &name)
    : m_connection(std::move(connection))
    , m_name(name)
{
    exec(m_connection, QStringLiteral("SAVEPOINT ") + m_name);
    m_open = true;
}

Savepoint::~Savepoint()
{
    if (!m_open)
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

QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

double number(const QVariant &value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? d : core::values::Val(value.toString());
}

} // namespace core::db
