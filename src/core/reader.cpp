#include "core/reader.h"

#include "core/connection.h"
#include "core/row.h"

#include <QSqlError>
#include <QSqlField>

#include <sqlite3.h>

namespace core::db {

using core::errors::DbError;

Reader::Reader(const Connection &connection, const QString &sql, const QVariantList &values)
    : m_statement(connection.statement(sql))
{
    readFrom(&m_statement->handle);
    onRow(0);
    bindValues(values);
}

Reader::Reader(const Connection &connection, const QString &sql, Unbound)
    : m_statement(connection.statement(sql))
{
    readFrom(&m_statement->handle);
    onRow(0);
}

Reader::Reader(sqlite3 *sqlite, const QString &sql, const QVariantList &values,
               std::function<void(int)> onFailure)
    : m_statement(std::make_shared<detail::Statement>())
    , m_onFailure(std::move(onFailure))
{
    readFrom(&m_statement->handle);
    onRow(0);
    prepare(sqlite, sql, *m_statement.get(), m_onFailure);
    m_statement->leased = true;
    bindValues(values);
}

Reader::~Reader() = default;

Reader::Reader(Reader &&other) noexcept
    : Row(other)
    , m_statement(std::move(other.m_statement))
    , m_onFailure(std::move(other.m_onFailure))
    , m_texts(std::move(other.m_texts))
    , m_columnIndexes(std::move(other.m_columnIndexes))
    , m_insertId(other.m_insertId)
    , m_changes(other.m_changes)
    , m_started(other.m_started)
    , m_finished(other.m_finished)
    , m_pending(other.m_pending)
{
    other.readFrom(nullptr);
    other.onRow(0);
}

Reader &Reader::operator=(Reader &&other) noexcept
{
    if (this == &other)
        return *this;
    Row::operator=(other);
    m_statement = std::move(other.m_statement);
    m_onFailure = std::move(other.m_onFailure);
    m_texts = std::move(other.m_texts);
    m_columnIndexes = std::move(other.m_columnIndexes);
    m_insertId = other.m_insertId;
    m_changes = other.m_changes;
    m_started = other.m_started;
    m_finished = other.m_finished;
    m_pending = other.m_pending;
    other.readFrom(nullptr);
    other.onRow(0);
    return *this;
}

void Reader::fail(int rc, const QString &what)
{
    sqlite3_stmt *const stmt = statement();
    if (m_onFailure)
        m_onFailure(rc);
    throwSqliteError(sqlite3_db_handle(stmt), rc, what);
}

void Reader::bindValues(const QVariantList &values)
{
    sqlite3_stmt *const stmt = statement();
    if (values.size() != sqlite3_bind_parameter_count(stmt))
        throw DbError(QSqlError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("Parameter count mismatch"),
                                QSqlError::StatementError));
    for (int i = 0; i < values.size(); ++i)
        checkBound(core::db::bindValue(stmt, i + 1, values.at(i)));
}

void Reader::start()
{
    sqlite3_stmt *const stmt = statement();
    m_started = true;
    const int rc = step(stmt);
    sqlite3 *const sqlite = sqlite3_db_handle(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        m_finished = true;
        sqlite3_reset(stmt);
        fail(rc, QStringLiteral("Unable to fetch row"));
    }
    m_pending = rc == SQLITE_ROW;
    m_finished = rc == SQLITE_DONE;
    m_changes = sqlite3_changes(sqlite);
    m_insertId = sqlite3_last_insert_rowid(sqlite);
}

bool Reader::next()
{
    onRow(0);
    sqlite3_stmt *const stmt = statement();
    if (m_pending) {
        m_pending = false;
        onRow(sqlite3_column_count(stmt));
        return true;
    }
    if (m_finished)
        return false;
    m_started = true;
    const int rc = step(stmt);
    if (rc == SQLITE_ROW) {
        onRow(sqlite3_column_count(stmt));
        return true;
    }
    m_finished = true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc, QStringLiteral("Unable to fetch row"));
}

void Reader::finish()
{
    onRow(0);
    m_pending = false;
    m_finished = true;
    if (m_statement.get() && m_statement->handle)
        sqlite3_reset(m_statement->handle);
}

QSqlRecord Reader::record() const
{
    sqlite3_stmt *const stmt = statement();
    QSqlRecord riga;
    const int colonne = sqlite3_column_count(stmt);
    for (int i = 0; i < colonne; ++i) {
        QSqlField campo(QString::fromUtf8(sqlite3_column_name(stmt, i)));
        if (staSuRiga())
            campo.setValue(Row::value(i));
        riga.append(campo);
    }
    return riga;
}

sqlite3_stmt *Reader::rewind()
{
    sqlite3_stmt *const stmt = statement();
    onRow(0);
    if (m_started)
        sqlite3_reset(stmt);
    m_started = false;
    m_finished = false;
    m_pending = false;
    return stmt;
}

void Reader::checkBound(int rc)
{
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("Unable to bind parameters"));
}

Reader &Reader::exec(const QVariantList &values, const QVariantList *nullReplacements)
{
    sqlite3_stmt *const stmt = rewind();
    // Parameters left without a value are Null, not what the last execution bound.
    if (values.size() < sqlite3_bind_parameter_count(stmt))
        sqlite3_clear_bindings(stmt);
    if (!m_texts)
        m_texts = std::make_unique<std::string>();
    checkBound(bindValuesInPlace(stmt, values, *m_texts, nullReplacements));
    return *this;
}

void Reader::bind(int index, double value)
{
    checkBound(sqlite3_bind_double(rewind(), index, value));
}

void Reader::bind(int index, qint64 value)
{
    checkBound(sqlite3_bind_int64(rewind(), index, value));
}

int Reader::runToEnd()
{
    while (next()) {
    }
    sqlite3_stmt *const stmt = statement();
    // Ended at once, not at the next run: a write holds nothing past itself.
    sqlite3_reset(stmt);
    m_started = false;
    return sqlite3_changes(sqlite3_db_handle(stmt));
}

int Reader::columnIndex(const QString &name) const
{
    if (const std::optional<int> i = findColumn(name))
        return *i;
    throw DbError(QSqlError(QStringLiteral("Unable to fetch row"),
                            QStringLiteral("no column named %1").arg(name),
                            QSqlError::StatementError));
}

std::optional<int> Reader::findColumn(const QString &name) const
{
    sqlite3_stmt *const stmt = statement();
    if (m_columnIndexes.isEmpty())
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const QString column = QString::fromUtf8(sqlite3_column_name(stmt, i));
            m_columnIndexes.insert(column, i);
            m_columnIndexes.insert(column.toUpper(), i);
        }
    int i = m_columnIndexes.value(name, -1);
    if (i < 0)
        i = m_columnIndexes.value(name.toUpper(), -1);
    if (i < 0)
        return std::nullopt;
    return i;
}

} // namespace core::db
