#include "core/db.h"
#include "core/errors.h"
#include "core/riga.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlField>
#include <QSqlResult>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

#include <exception>
#include <memory>

namespace core::db {

// One prepared statement of a connection, kept for the next call with the same SQL text.
struct detail::Statement
{
    sqlite3_stmt *handle = nullptr; // nullptr once its connection has closed
    bool leased = false;

    ~Statement()
    {
        if (handle)
            sqlite3_finalize(handle);
    }

    // Back from its borrower: reset (no read lock is left behind), its values dropped (a
    // borrower may have bound texts that live only as long as it does), free for the next call.
    void rendi()
    {
        if (handle) {
            sqlite3_reset(handle);
            sqlite3_clear_bindings(handle);
        }
        leased = false;
    }
};

namespace {

using detail::Statement;
using StatementPtr = std::shared_ptr<Statement>;

// Per connection name: the statements by SQL text. A few per text, for a query run again while
// a caller still reads an earlier one (a lookup inside a loop over the same lookup). Every
// statement still alive, kept or only lent, is listed too: SQLite closes a connection only once
// all of them are finalized. The cache serves one thread, the first that uses it (the program
// reads and writes its archives on its main thread only), and so takes no lock.
struct StatementsOfConnection
{
    sqlite3 *sqlite = nullptr; // the SQLite connection they were prepared on
    QHash<QString, QList<StatementPtr>> byText;
    QList<std::weak_ptr<Statement>> alive;
};
struct StatementCache
{
    QHash<QString, StatementsOfConnection> byConnection;
};
constexpr qsizetype StatementsPerText = 4;
constexpr qsizetype TextsPerConnection = 400;

StatementCache &statementCache()
{
    static StatementCache cache;
    return cache;
}

// Whether the calling thread is the one that the cache serves.
bool threadOfTheCache()
{
    static QThread *const owner = QThread::currentThread();
    return QThread::currentThread() == owner;
}

// Finalizes every statement of `kept`, kept or still lent (whoever holds one finds it gone), and
// empties it. A Qt close of a connection whose statements live fails and drops the handle, which
// leaves the SQLite connection and its file open: once the statements are gone, such a
// connection (not `attuale`, the one open under the name now) is closed here.
void dimentica(StatementsOfConnection &kept, sqlite3 *attuale)
{
    sqlite3 *abbandonata = nullptr;
    for (const std::weak_ptr<Statement> &alive : std::as_const(kept.alive))
        if (const StatementPtr statement = alive.lock(); statement && statement->handle) {
            if (sqlite3 *di = sqlite3_db_handle(statement->handle); di != attuale)
                abbandonata = di; // alive statements keep it allocated: the pointer is its own
            sqlite3_finalize(statement->handle);
            statement->handle = nullptr;
        }
    kept = StatementsOfConnection();
    if (abbandonata)
        sqlite3_close(abbandonata);
}

// A free kept statement for `sql` on `connection`, prepared now when there is none.
StatementPtr statementFor(const QSqlDatabase &connection, const QString &sql)
{
    sqlite3 *sqlite = sqliteHandle(connection);
    if (!sqlite)
        throw DbError(core::errors::Unspecified, QStringLiteral("Database non aperto"));
    if (!threadOfTheCache())
        throw DbError(QSqlError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("the kept statements serve one thread only"),
                                QSqlError::ConnectionError));
    StatementCache &cache = statementCache();
    StatementsOfConnection &kept = cache.byConnection[connection.connectionName()];
    // Kept for a connection of the same name closed since: nothing kept holds.
    if (kept.sqlite != sqlite) {
        dimentica(kept, sqlite);
        kept.sqlite = sqlite;
    }
    for (const StatementPtr &statement : kept.byText.value(sql))
        if (!statement->leased && statement->handle) {
            statement->leased = true;
            return statement;
        }
    auto statement = std::make_shared<Statement>();
    statement->leased = true;
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    if (const int code = sqlite3_prepare_v2(sqlite, text.constData(), int(text.size()),
                                            &statement->handle, &tail);
        code != SQLITE_OK)
        fallita(sqlite, code, QStringLiteral("Unable to execute statement"));
    if (!statement->handle || !QByteArrayView(tail).trimmed().isEmpty())
        throw DbError(QSqlError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("one statement at a time, not none or several"),
                                QSqlError::StatementError));
    if (kept.byText.size() >= TextsPerConnection) {
        kept.byText.clear(); // statements in use live on with their callers
        kept.alive.removeIf([](const std::weak_ptr<Statement> &s) { return s.expired(); });
    }
    QList<StatementPtr> &ofText = kept.byText[sql];
    if (ofText.size() < StatementsPerText)
        ofText.append(statement);
    else
        kept.alive.removeIf([](const std::weak_ptr<Statement> &s) { return s.expired(); });
    kept.alive.append(statement);
    return statement;
}

// The row a leased statement stands on.
class RigaDi : public Riga
{
public:
    explicit RigaDi(sqlite3_stmt *const *statement)
    {
        leggiDa(statement);
        suRiga(0);
    }
    void sta(int colonne) { suRiga(colonne); }
};

// What exec() hands out: a kept statement run once, its rows read through it as every reader of
// the archive reads them (Riga). When the caller's last copy goes, the statement is reset (no
// read lock is left behind) and free for the next call.
class LeasedResult : public QSqlResult
{
public:
    LeasedResult(const QSqlDriver *driver, StatementPtr statement)
        : QSqlResult(driver)
        , m_statement(std::move(statement))
        , m_riga(&m_statement->handle)
    {
        setForwardOnly(true);
    }
    ~LeasedResult() override { m_statement->rendi(); }
    LeasedResult(const LeasedResult &) = delete;
    LeasedResult &operator=(const LeasedResult &) = delete;

    // Runs the statement with `values` up to its first row (a write, all of it); throws DbError.
    void run(const QVariantList &values)
    {
        sqlite3_stmt *statement = m_statement->handle;
        legaValori(statement, values);
        sqlite3 *sqlite = sqlite3_db_handle(statement);
        const int code = sqlite3_step(statement);
        if (code != SQLITE_ROW && code != SQLITE_DONE) {
            sqlite3_reset(statement);
            fallita(sqlite, code, QStringLiteral("Unable to fetch row"));
        }
        m_pending = code == SQLITE_ROW;
        m_done = code == SQLITE_DONE;
        m_changes = sqlite3_changes(sqlite);
        setQuery(QString::fromUtf8(sqlite3_sql(statement)));
        setSelect(sqlite3_column_count(statement) > 0);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    // Each throws once the connection has closed under the reader (QSqlQuery passes it on), as
    // a failure of the read does: a list cut short is never taken for a whole one.
    QVariant data(int field) override { return m_riga.value(field); }
    bool isNull(int field) override { return m_riga.isNull(field); }
    bool reset(const QString &) override { return false; }
    bool fetch(int index) override { return index == at() + 1 && fetchNext(); }
    bool fetchFirst() override { return at() == QSql::BeforeFirstRow && fetchNext(); }
    bool fetchNext() override
    {
        m_riga.sta(0);
        if (!m_statement->handle) {
            chiusa();
        } else if (m_pending) {
            m_pending = false;
        } else if (m_done) {
            return false;
        } else if (const int code = avanza(m_statement->handle); code != SQLITE_ROW) {
            m_done = true;
            if (code != SQLITE_DONE)
                fallita(sqlite3_db_handle(m_statement->handle), code,
                        QStringLiteral("Unable to fetch row"));
            return false;
        }
        m_riga.sta(sqlite3_column_count(m_statement->handle));
        setAt(at() == QSql::BeforeFirstRow ? 0 : at() + 1);
        return true;
    }
    bool fetchLast() override { return false; }
    int size() override { return -1; }
    int numRowsAffected() override { return m_changes; }
    QSqlRecord record() const override
    {
        // The fields once per run: a lookup by name must not make them again for each row.
        if (m_record.isEmpty() && m_statement->handle)
            for (int i = 0; i < sqlite3_column_count(m_statement->handle); ++i)
                m_record.append(
                    QSqlField(QString::fromUtf8(sqlite3_column_name(m_statement->handle, i))));
        return m_record;
    }
    QVariant lastInsertId() const override
    {
        if (!isActive() || !m_statement->handle)
            return {};
        const qint64 id = sqlite3_last_insert_rowid(sqlite3_db_handle(m_statement->handle));
        return id ? QVariant(id) : QVariant();
    }
    void detachFromResultSet() override
    {
        if (m_statement->handle)
            sqlite3_reset(m_statement->handle);
        m_riga.sta(0);
        m_pending = false;
        m_done = true;
    }

private:
    StatementPtr m_statement;
    RigaDi m_riga;
    bool m_pending = false; // the first row, stepped to by run()
    bool m_done = false;
    int m_changes = 0;
    mutable QSqlRecord m_record;
};

// Runs one of the statements that begin or end a transaction where nothing may be thrown; false
// when it fails (logged).
bool finisci(const QSqlDatabase &connection, const QString &sql)
{
    try {
        exec(connection, sql);
        return true;
    } catch (const std::exception &error) {
        errors::registraFallimento(errors::lcDati(), sql, error);
        return false;
    }
}

} // namespace

QSqlQuery exec(const QSqlDatabase &connection, const QString &sql, const QVariantList &values)
{
    StatementPtr statement = statementFor(connection, sql);
    auto *result = new LeasedResult(connection.driver(), std::move(statement));
    QSqlQuery query(result); // frees the statement on every way out
    result->run(values);
    return query;
}

LeasedStatement::LeasedStatement(const QSqlDatabase &connection, const QString &sql)
    : m_statement(statementFor(connection, sql))
{
}

LeasedStatement::~LeasedStatement()
{
    m_statement->rendi();
}

sqlite3_stmt *LeasedStatement::handle() const
{
    return m_statement->handle;
}

sqlite3_stmt *const *LeasedStatement::handleRef() const
{
    return &m_statement->handle;
}

void forgetStatements(const QString &connectionName)
{
    if (!threadOfTheCache())
        return; // nothing is kept for another thread's connections
    StatementsOfConnection dropped = statementCache().byConnection.take(connectionName);
    // Those still lent too: the connection closes only without them.
    dimentica(dropped, QSqlDatabase::contains(connectionName)
                           ? sqliteHandle(QSqlDatabase::database(connectionName, false))
                           : nullptr);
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

QStringList primaColonna(sqlite3 *sqlite, const char *sql, const std::function<void(int)> &fallita)
{
    const auto fallisci = [&](int codice) {
        if (fallita)
            fallita(codice);
        throw DbError(erroreSqlite(sqlite, codice, QStringLiteral("Unable to check the database")));
    };
    sqlite3_stmt *statement = nullptr;
    int esito = sqlite3_prepare_v2(sqlite, sql, -1, &statement, nullptr);
    if (esito != SQLITE_OK)
        fallisci(esito);
    QStringList righe;
    while ((esito = sqlite3_step(statement)) == SQLITE_ROW)
        righe << QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    if (esito != SQLITE_DONE)
        fallisci(esito);
    return righe;
}

QString verificaIntegrita(sqlite3 *sqlite, Verifica tipo, const std::function<void(int)> &fallita)
{
    return primaColonna(sqlite,
                        tipo == Verifica::Rapida ? "PRAGMA quick_check(20)"
                                                 : "PRAGMA integrity_check(20)",
                        fallita)
        .join(QLatin1Char('\n'));
}

Transaction::Transaction(QSqlDatabase connection, Avvio avvio)
    : m_connection(std::move(connection))
{
    exec(m_connection,
         avvio == Immediata ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    m_open = true;
}

Transaction::~Transaction()
{
    if (m_open)
        finisci(m_connection, QStringLiteral("ROLLBACK"));
}

void Transaction::commit()
{
    exec(m_connection, QStringLiteral("COMMIT"));
    m_open = false;
}

ReadTransaction::ReadTransaction(QSqlDatabase connection)
    : m_connection(std::move(connection))
{
    // Inside the caller's transaction the reads already run under its lock.
    sqlite3 *sqlite = sqliteHandle(m_connection);
    m_open =
        sqlite && sqlite3_get_autocommit(sqlite) && finisci(m_connection, QStringLiteral("BEGIN"));
}

ReadTransaction::~ReadTransaction()
{
    // Releases the lock; this transaction wrote nothing itself.
    if (m_open && !finisci(m_connection, QStringLiteral("COMMIT")))
        finisci(m_connection, QStringLiteral("ROLLBACK"));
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

} // namespace core::db
