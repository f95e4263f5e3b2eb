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
    readFrom(&m_statement->handle, m_statement->thread);
    onRow(0);
    bindValues(values);
}

Reader::Reader(const Connection &connection, const QString &sql, detail::BindLater)
    : m_statement(connection.statement(sql))
{
    readFrom(&m_statement->handle, m_statement->thread);
    onRow(0);
}

Reader::~Reader() = default;

Reader::Reader(Reader &&other) noexcept
    : Row(other)
    , m_statement(std::move(other.m_statement))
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
    throwSqliteError(sqlite3_db_handle(statement()), rc, what);
}

namespace {

// Binds one value to each parameter of `stmt`; SQLite's first result code that is not
// SQLITE_OK, or SQLITE_OK. A count that differs from the parameters' throws.
int bindEach(sqlite3_stmt *stmt, const QVariantList &values)
{
    if (values.size() != sqlite3_bind_parameter_count(stmt))
        throw DbError(QSqlError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("Parameter count mismatch"),
                                QSqlError::StatementError));
    for (int i = 0; i < values.size(); ++i)
        if (const int rc = core::db::bindValue(stmt, i + 1, values.at(i)); rc != SQLITE_OK)
            return rc;
    return SQLITE_OK;
}

} // namespace

void Reader::bindValues(const QVariantList &values)
{
    checkBound(bindEach(statement(), values));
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
    sqlite3_stmt *const stmt = statement();
    onRow(0);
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
    if (m_statement.get() && m_statement->handle)
        sqlite3_reset(statement());
    onRow(0);
    m_pending = false;
    m_finished = true;
}

QSqlRecord Reader::record() const
{
    sqlite3_stmt *const stmt = statement();
    QSqlRecord riga;
    const int colonne = sqlite3_column_count(stmt);
    for (int i = 0; i < colonne; ++i) {
        QSqlField campo(QString::fromUtf8(sqlite3_column_name(stmt, i)));
        if (standsOnRow())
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
    checkBound(bindValuesInPlace(stmt, values, m_statement->texts, nullReplacements));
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

void Reader::bind(int index, QByteArrayView utf8)
{
    // An empty text is a text, never a Null: SQLite takes a null pointer for one.
    checkBound(sqlite3_bind_text(rewind(), index, utf8.isEmpty() ? "" : utf8.data(),
                                 int(utf8.size()), SQLITE_STATIC));
}

void Reader::bindNull(int index)
{
    checkBound(sqlite3_bind_null(rewind(), index));
}

int Reader::runToEnd()
{
    // Never the count of an earlier run for this one: a write asked to run again does.
    if (m_finished)
        rewind();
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
    detail::Statement &kept = *m_statement.get();
    const int columns = sqlite3_column_count(stmt);
    // Made again should SQLite have prepared the statement anew with other columns (a table
    // changed under it).
    for (int pass = 0; pass < 2; ++pass) {
        if (kept.indexedColumns != columns) {
            kept.columnIndexes.clear();
            const auto first = [&kept](const QString &column, int i) {
                if (!kept.columnIndexes.contains(column))
                    kept.columnIndexes.insert(column, i);
            };
            for (int i = 0; i < columns; ++i) {
                const QString column = QString::fromUtf8(sqlite3_column_name(stmt, i));
                first(column, i);
                first(column.toUpper(), i);
            }
            kept.indexedColumns = columns;
        }
        int i = kept.columnIndexes.value(name, -1);
        if (i < 0)
            i = kept.columnIndexes.value(name.toUpper(), -1);
        if (i < 0)
            return std::nullopt;
        if (QAnyStringView::compare(name, QUtf8StringView(sqlite3_column_name(stmt, i)),
                                    Qt::CaseInsensitive) == 0)
            return i;
        kept.indexedColumns = -1;
    }
    return std::nullopt;
}

OwnStatement::OwnStatement(sqlite3 *sqlite, const QString &sql, const QVariantList &values,
                           std::function<void(int)> onFailure)
    : m_onFailure(std::move(onFailure))
{
    readFrom(&m_statement.handle);
    onRow(0);
    prepare(sqlite, sql, m_statement, m_onFailure);
    if (const int rc = bindEach(m_statement.handle, values); rc != SQLITE_OK)
        fail(rc, QStringLiteral("Unable to bind parameters"));
}

bool OwnStatement::next()
{
    onRow(0);
    if (m_done)
        return false;
    const int rc = step(m_statement.handle);
    if (rc == SQLITE_ROW) {
        onRow(sqlite3_column_count(m_statement.handle));
        return true;
    }
    m_done = true;
    if (rc != SQLITE_DONE)
        fail(rc, QStringLiteral("Unable to fetch row"));
    return false;
}

void OwnStatement::fail(int rc, const QString &what)
{
    if (m_onFailure)
        m_onFailure(rc);
    throwSqliteError(sqlite3_db_handle(m_statement.handle), rc, what);
}

} // namespace core::db
