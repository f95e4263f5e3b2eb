#include "core/db.h"
#include "core/errors.h"
#include "core/schema.h"

#include "core/values.h"

#include <QHash>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>

#include <sqlite3.h>

#include <exception>
#include <memory>

namespace core::db {

// One prepared statement of a connection, kept for the next call with the same SQL text.
struct detail::Statement
{
    QSqlQuery query;
    bool leased = false;
};

namespace {

using detail::Statement;
using StatementPtr = std::shared_ptr<Statement>;

// Per connection name: the statements by SQL text. A few per text, for a query run again while
// a caller still reads an earlier one (a lookup inside a loop over the same lookup).
struct StatementCache
{
    QMutex mutex;
    QHash<QString, QHash<QString, QList<StatementPtr>>> byConnection;
};
constexpr qsizetype StatementsPerText = 4;
constexpr qsizetype TextsPerConnection = 400;

StatementCache &statementCache()
{
    static StatementCache cache;
    return cache;
}

// A statement closed under the cache (its connection closed or reopened) has lost its handle.
bool isFinalized(const QSqlQuery &query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    return !handle.isValid() || *static_cast<void *const *>(handle.constData()) == nullptr;
}

// What exec() hands out: the rows of a kept statement, read through it. When the caller's last
// copy goes, the statement is reset (no read lock is left behind) and free for the next call.
class LeasedResult : public QSqlResult
{
public:
    explicit LeasedResult(StatementPtr statement)
        : QSqlResult(statement->query.driver())
        , m_statement(std::move(statement))
    {
        setForwardOnly(true);
    }
    ~LeasedResult() override
    {
        m_statement->query.finish();
        m_statement->leased = false;
    }
    LeasedResult(const LeasedResult &) = delete;
    LeasedResult &operator=(const LeasedResult &) = delete;

    QVariant handle() const override { return m_statement->query.result()->handle(); }

    // Runs the kept statement with `values`; the rows are then read through this result.
    bool run(const QVariantList &values)
    {
        QSqlQuery &query = m_statement->query;
        for (qsizetype i = 0; i < values.size(); ++i)
            query.bindValue(int(i), values.at(i));
        const bool ok = query.exec();
        setQuery(query.lastQuery());
        setSelect(query.isSelect());
        setActive(query.isActive());
        setAt(QSql::BeforeFirstRow);
        setLastError(query.lastError());
        return ok;
    }

protected:
    QVariant data(int field) override { return m_statement->query.value(field); }
    bool isNull(int field) override { return m_statement->query.isNull(field); }
    bool reset(const QString &) override { return false; }
    bool fetch(int index) override { return index == at() + 1 && fetchNext(); }
    bool fetchFirst() override { return at() == QSql::BeforeFirstRow && fetchNext(); }
    bool fetchNext() override
    {
        if (!m_statement->query.next())
            return false;
        setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
        return true;
    }
    bool fetchLast() override { return false; }
    int size() override { return m_statement->query.size(); }
    int numRowsAffected() override { return m_statement->query.numRowsAffected(); }
    QSqlRecord record() const override
    {
        // The fields once per run: a lookup by name must not copy the row each time.
        if (m_record.isEmpty()) {
            m_record = m_statement->query.record();
            m_record.clearValues();
        }
        return m_record;
    }
    QVariant lastInsertId() const override
    {
        return isActive() ? m_statement->query.lastInsertId() : QVariant();
    }
    void detachFromResultSet() override { m_statement->query.finish(); }

private:
    StatementPtr m_statement;
    mutable QSqlRecord m_record;
};

// A free kept statement for `sql` on `connection`, prepared now when there is none.
StatementPtr statementFor(const QSqlDatabase &connection, const QString &sql)
{
    StatementCache &cache = statementCache();
    {
        QMutexLocker lock(&cache.mutex);
        auto &texts = cache.byConnection[connection.connectionName()];
        StatementPtr free;
        for (const StatementPtr &statement : texts.value(sql))
            if (!statement->leased) {
                free = statement;
                break;
            }
        if (free && isFinalized(free->query)) {
            texts.clear(); // the connection was closed since: nothing kept holds
        } else if (free) {
            free->leased = true;
            return free;
        }
    }
    auto statement = std::make_shared<Statement>(Statement{QSqlQuery(connection), true});
    statement->query.setForwardOnly(true);
    if (!statement->query.prepare(sql))
        throw DbError(statement->query.lastError());
    QMutexLocker lock(&cache.mutex);
    auto &texts = cache.byConnection[connection.connectionName()];
    if (texts.size() >= TextsPerConnection)
        texts.clear(); // statements in use live on with their callers
    QList<StatementPtr> &kept = texts[sql];
    if (kept.size() < StatementsPerText)
        kept.append(statement);
    return statement;
}

} // namespace

QSqlQuery exec(const QSqlDatabase &connection, const QString &sql, const QVariantList &values)
{
    if (!connection.isOpen())
        throw DbError(core::errors::Unspecified, QStringLiteral("Database non aperto"));
    auto *result = new LeasedResult(statementFor(connection, sql));
    QSqlQuery query(result); // frees the statement on every way out
    if (!result->run(values))
        throw DbError(query.lastError());
    return query;
}

LeasedStatement::LeasedStatement(const QSqlDatabase &connection, const QString &sql)
    : m_statement(statementFor(connection, sql))
{
    const QVariant handle = m_statement->query.result()->handle();
    m_handle = *static_cast<sqlite3_stmt *const *>(handle.constData());
}

LeasedStatement::~LeasedStatement()
{
    // A connection closed meanwhile has finalized it.
    if (!isFinalized(m_statement->query))
        sqlite3_reset(m_handle);
    m_statement->leased = false;
}

void forgetStatements(const QString &connectionName)
{
    StatementCache &cache = statementCache();
    QHash<QString, QList<StatementPtr>> dropped; // destroyed outside the lock
    QMutexLocker lock(&cache.mutex);
    dropped = cache.byConnection.take(connectionName);
    lock.unlock();
    for (auto &kept : dropped)
        for (const StatementPtr &statement : std::as_const(kept))
            if (!statement->leased)
                statement->query.finish();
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
        forgetStatements(name);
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

QString verificaIntegrita(sqlite3 *sqlite, Verifica tipo, const std::function<void(int)> &fallita)
{
    const auto fallisci = [&](int codice) {
        if (fallita)
            fallita(codice);
        throw DbError(QSqlError(QStringLiteral("Unable to check the database"),
                                QString::fromUtf8(sqlite3_errmsg(sqlite)),
                                QSqlError::StatementError, QString::number(codice)));
    };
    const char *sql =
        tipo == Verifica::Rapida ? "PRAGMA quick_check(20)" : "PRAGMA integrity_check(20)";
    sqlite3_stmt *statement = nullptr;
    int esito = sqlite3_prepare_v2(sqlite, sql, -1, &statement, nullptr);
    if (esito != SQLITE_OK)
        fallisci(esito);
    QStringList problemi;
    while ((esito = sqlite3_step(statement)) == SQLITE_ROW)
        problemi << QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (esito != SQLITE_DONE)
        fallisci(esito);
    return problemi.join(QLatin1Char('\n'));
}

void verificaArchivio(const QSqlDatabase &connection)
{
    sqlite3 *sqlite = sqliteHandle(connection);
    if (!sqlite)
        return;
    // A page too damaged to be checked at all is the same damage, said the same way.
    const QString esito = verificaIntegrita(sqlite, Verifica::Rapida, [sqlite](int codice) {
        if ((codice & 0xff) == SQLITE_CORRUPT || (codice & 0xff) == SQLITE_NOTADB)
            throw core::errors::AppError(core::errors::UnrecognizedFormat,
                                         QStringLiteral("Archivio danneggiato: ") +
                                             QString::fromUtf8(sqlite3_errmsg(sqlite)));
    });
    if (esito != QLatin1String("ok"))
        throw core::errors::AppError(core::errors::UnrecognizedFormat,
                                     QStringLiteral("Archivio danneggiato: ") + esito);
    // A trigger put into the archive by hand runs on the program's own writes (it may empty
    // another table, or loop for ever), and a view may stand where a table of ours is looked
    // for: the archive is refused before anything writes to it.
    QStringList estranei;
    QSqlQuery oggetti = exec(connection, QStringLiteral("SELECT type, name FROM sqlite_master "
                                                        "WHERE type IN ('trigger', 'view') "
                                                        "ORDER BY type, name"));
    while (oggetti.next()) {
        const QString nome = oggetti.value(1).toString();
        if (!core::schema::mainTriggersAndViews().contains(nome, Qt::CaseInsensitive))
            estranei << (oggetti.value(0).toString() == QLatin1String("view")
                             ? QStringLiteral("vista '%1'")
                             : QStringLiteral("trigger '%1'"))
                            .arg(nome);
    }
    oggetti.finish();
    if (!estranei.isEmpty())
        throw core::errors::AppError(
            core::errors::UnrecognizedFormat,
            QStringLiteral("L'archivio contiene oggetti che il programma non prevede (") +
                estranei.join(QStringLiteral(", ")) +
                QStringLiteral("): potrebbero alterarne i dati o le letture. L'archivio non è "
                               "stato usato: rimuoverli prima di aprirlo."));
}

Transaction::Transaction(QSqlDatabase connection, Avvio avvio)
    : m_connection(std::move(connection))
{
    if (avvio == Immediata) {
        // Qt has no call for it; its commit and rollback end it all the same.
        QSqlQuery begin(m_connection);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw DbError(begin.lastError());
    } else if (!m_connection.transaction()) {
        throw DbError(m_connection.lastError());
    }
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
