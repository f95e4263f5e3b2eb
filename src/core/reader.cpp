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
    , m_totalChangesBefore(other.m_totalChangesBefore)
    , m_insertIdBefore(other.m_insertIdBefore)
    , m_writes(other.m_writes)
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
    m_totalChangesBefore = other.m_totalChangesBefore;
    m_insertIdBefore = other.m_insertIdBefore;
    m_writes = other.m_writes;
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

// Throws unless `values` hold one value for each parameter of `stmt`: none is left to bind as
// Null, nor one left over, at any binding.
void checkCount(sqlite3_stmt *stmt, const QVariantList &values)
{
    if (values.size() != sqlite3_bind_parameter_count(stmt))
        throw DbError(QSqlError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("Parameter count mismatch"),
                                QSqlError::StatementError));
}

// Binds one value to each parameter of `stmt`; SQLite's first result code that is not
// SQLITE_OK, or SQLITE_OK. A count that differs from the parameters' throws.
int bindEach(sqlite3_stmt *stmt, const QVariantList &values)
{
    checkCount(stmt, values);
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

int Reader::stepRun(sqlite3_stmt *stmt)
{
    if (!m_started) {
        m_started = true;
        // A read writes nothing: it is asked nothing of the connection's counts.
        m_writes = !sqlite3_stmt_readonly(stmt);
        if (m_writes) {
            sqlite3 *const sqlite = sqlite3_db_handle(stmt);
            m_totalChangesBefore = sqlite3_total_changes64(sqlite);
            m_insertIdBefore = sqlite3_last_insert_rowid(sqlite);
        }
    }
    const int rc = step(stmt);
    // The connection's counts are those of its last write that changed a row: this run's only
    // when the total moved, and its rowid only when the rowid moved too (an UPDATE leaves the
    // last INSERT's; a row inserted by a trigger is forgotten when the trigger ends).
    if (rc == SQLITE_DONE && m_writes) {
        sqlite3 *const sqlite = sqlite3_db_handle(stmt);
        if (sqlite3_total_changes64(sqlite) != m_totalChangesBefore) {
            m_changes = int(sqlite3_changes64(sqlite));
            if (const qint64 id = sqlite3_last_insert_rowid(sqlite); id != m_insertIdBefore)
                m_insertId = id;
        }
    }
    return rc;
}

void Reader::start()
{
    sqlite3_stmt *const stmt = statement();
    const int rc = stepRun(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        m_finished = true;
        sqlite3_reset(stmt);
        fail(rc, QStringLiteral("Unable to fetch row"));
    }
    m_pending = rc == SQLITE_ROW;
    m_finished = rc == SQLITE_DONE;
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
    const int rc = stepRun(stmt);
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
    m_changes = 0;
    m_insertId.reset();
    return stmt;
}

void Reader::checkBound(int rc)
{
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("Unable to bind parameters"));
}

Reader &Reader::bind(const QVariantList &values, const QVariantList *nullReplacements)
{
    sqlite3_stmt *const stmt = statement();
    checkCount(stmt, values);
    rewind();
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
    sqlite3_stmt *const stmt = rewind();
    // Each parameter's own copy, bound in place: its buffer is reused from one binding to the
    // next, where SQLite's copy would allocate anew every time.
    std::vector<std::string> &copies = m_statement->boundTexts;
    const int parameters = sqlite3_bind_parameter_count(stmt);
    if (index < 1 || index > parameters)
        checkBound(sqlite3_bind_null(stmt, index)); // SQLite's own refusal of the place
    // Made once, one for each parameter, before any is bound: a copy never moves (a short text
    // lives inside its string) while a binding points into it.
    if (copies.size() != std::size_t(parameters))
        copies.resize(std::size_t(parameters));
    std::string &copy = copies[std::size_t(index) - 1];
    copy.assign(utf8.data(), std::size_t(utf8.size()));
    // An empty text is a text, never a Null: the copy's bytes are never a null pointer.
    checkBound(sqlite3_bind_text(stmt, index, copy.data(), int(copy.size()), SQLITE_STATIC));
}

void Reader::bindNull(int index)
{
    checkBound(sqlite3_bind_null(rewind(), index));
}

int Reader::runToEnd()
{
    while (next()) {
    }
    // Ended at once, not at the next run: a write holds nothing past itself.
    sqlite3_reset(statement());
    m_started = false;
    return m_changes;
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
