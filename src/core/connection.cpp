#include "core/connection.h"

#include "core/segnouso.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/row.h"
#include "platform/fileregolare.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

#include <unistd.h>

namespace core::db {

detail::Statement::~Statement()
{
    if (handle)
        sqlite3_finalize(handle);
}

void detail::Statement::giveBack()
{
    if (handle) {
        sqlite3_reset(handle);
        sqlite3_clear_bindings(handle);
    }
    texts.clear();
    leased = false;
}

namespace {

using detail::Statement;
using StatementPtr = std::shared_ptr<Statement>;

constexpr qsizetype StatementsPerText = 4;
constexpr qsizetype TextsPerConnection = 400;

// The open connections, so that a new busy timeout reaches each of them.
struct Open
{
    QMutex mutex;
    QSet<Connection *> connections;
};

Open &open()
{
    static Open connections;
    return connections;
}

QString newName()
{
    static QAtomicInt counter;
    return QStringLiteral("connection-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

// The statements by SQL text: a few per text, for a query run again while a caller still reads
// an earlier one (a lookup inside a loop over the same lookup). Every statement still alive,
// kept or only lent, is listed too: SQLite closes a connection only once all of them are
// finalized.
struct Connection::Kept
{
    QHash<QString, QList<StatementPtr>> byText;
    QList<std::weak_ptr<Statement>> alive;
};

Connection::Connection()
    : m_name(newName())
    , m_kept(std::make_unique<Kept>())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
}

Connection::~Connection()
{
    // Whoever ends it ends its statements: nothing can use them past it.
    closeOnAnyThread();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString Connection::name() const
{
    return m_name;
}

QString Connection::databaseName() const
{
    return m_db.databaseName();
}

QSqlRecord Connection::record(const QString &table) const
{
    if (!m_sqlite)
        throwClosed();
    return m_db.record(table);
}

void Connection::open(const QString &path, const QStringList &requiredTables, bool readOnly)
{
    if (!esisteFile(path))
        throw core::errors::DbError(core::errors::CouldNotFindFile,
                                    QStringLiteral("Impossibile trovare il file '%1'.").arg(path));
    // SQLite cannot be handed a descriptor: the file is looked at just before, so that a named
    // pipe or a device in its place is refused rather than waited on for ever.
    if (const platform::Apertura aperto = platform::apriRegolare(path); aperto.ok())
        ::close(aperto.fd);
    else if (aperto.nonRegolare)
        throw core::errors::DbError(core::errors::PathFileAccess, platform::testoNonRegolare(path));
    close();
    // mode=rw: a missing file is an error, never a new empty database.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    m_db.setDatabaseName(url.toString(QUrl::FullyEncoded) +
                         (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    m_db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout()));
    if (!m_db.open()) {
        const core::errors::DbError error(m_db.lastError());
        close();
        throw error;
    }
    opened();
    try {
        // SQLite's default page cache is 2 MB: an office's archive of tens of thousands of
        // declarations is larger, and every pass over it (the register, the SX totals, the
        // rebuild of the payment lines) would read it from the file again, and sort through
        // temporary files. 64 MB holds such an archive whole, and is taken only as it is used.
        exec(*this, QStringLiteral("PRAGMA cache_size = -65536"));
        // Temporary data in memory too: above all the journal of a savepoint inside a longer
        // transaction (an import's firm, a supply's rows), which SQLite otherwise writes to a
        // temporary file page by page, the more pages the larger the archive.
        exec(*this, QStringLiteral("PRAGMA temp_store = MEMORY"));
        QStringList present;
        {
            Reader tables(*this, QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                "'table'"));
            while (tables.next())
                present << tables.text(0).toUpper();
        }
        for (const QString &table : requiredTables)
            if (!present.contains(table.toUpper()))
                throw tabellaMancante(table);
    } catch (...) {
        close();
        throw;
    }
}

void Connection::openOrCreate(const QString &path)
{
    close();
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout()));
    if (!m_db.open()) {
        const core::errors::DbError error(m_db.lastError());
        close();
        throw error;
    }
    opened();
}

void Connection::opened()
{
    const QVariant handle = m_db.driver() ? m_db.driver()->handle() : QVariant();
    m_sqlite = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                   ? *static_cast<sqlite3 *const *>(handle.constData())
                   : nullptr;
    if (!m_sqlite) {
        close();
        core::db::throwClosed();
    }
    m_thread = std::this_thread::get_id();
    // One with a wait of its own keeps it whatever the archive's.
    if (m_busyTimeout)
        return;
    QMutexLocker lock(&core::db::open().mutex);
    core::db::open().connections.insert(this);
}

int Connection::busyTimeout() const
{
    return m_busyTimeout.value_or(attesaArchivio());
}

void Connection::setBusyTimeout(int milliseconds)
{
    if (!m_sqlite)
        throwClosed();
    {
        QMutexLocker lock(&core::db::open().mutex);
        core::db::open().connections.remove(this);
    }
    m_busyTimeout = milliseconds;
    sqlite3_busy_timeout(m_sqlite, milliseconds);
}

void Connection::forgetStatements() const
{
    for (const std::weak_ptr<Statement> &alive : std::as_const(m_kept->alive))
        if (const StatementPtr statement = alive.lock(); statement && statement->handle) {
            sqlite3_finalize(statement->handle);
            statement->handle = nullptr;
        }
    *m_kept = Kept();
}

void Connection::close()
{
    if (m_sqlite && m_thread != std::this_thread::get_id())
        throwOtherThread();
    closeOnAnyThread();
}

void Connection::closeOnAnyThread()
{
    {
        QMutexLocker lock(&core::db::open().mutex);
        core::db::open().connections.remove(this);
    }
    sqlite3 *const sqlite = m_sqlite;
    m_sqlite = nullptr;
    m_thread = {};
    forgetStatements();
    if (!m_db.isOpen())
        return;
    const QSqlError before = m_db.lastError();
    m_db.close();
    // Qt's close fails while a statement that is not Qt's lives on the connection (a backup, a
    // statement prepared on the handle by hand), and then drops the handle with the file still
    // open. SQLite closes it here instead, as soon as the last of them is finalized; the Qt
    // connection starts afresh under a new name, with no error left over from this one.
    if (sqlite && m_db.lastError().isValid() && !(m_db.lastError() == before)) {
        sqlite3_close_v2(sqlite);
        errors::registraFallimento(errors::lcDati(), QStringLiteral("closing a connection"),
                                   core::errors::DbError(m_db.lastError()));
        const QString databaseName = m_db.databaseName();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        m_name = newName();
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(databaseName);
    }
}

StatementPtr Connection::statement(const QString &sql) const
{
    if (!m_sqlite)
        throwClosed();
    if (m_thread != std::this_thread::get_id())
        throwOtherThread();
    Kept &kept = *m_kept;
    if (const auto ofText = kept.byText.constFind(sql); ofText != kept.byText.constEnd())
        for (const StatementPtr &statement : *ofText)
            if (!statement->leased && statement->handle) {
                statement->leased = true;
                return statement;
            }
    auto statement = std::make_shared<Statement>();
    prepare(m_sqlite, sql, *statement);
    statement->leased = true;
    statement->thread = m_thread;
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

void prepare(sqlite3 *sqlite, const QString &sql, detail::Statement &statement,
             const std::function<void(int)> &onFailure)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    if (const int code = sqlite3_prepare_v2(sqlite, text.constData(), int(text.size()),
                                            &statement.handle, &tail);
        code != SQLITE_OK) {
        if (onFailure)
            onFailure(code);
        throwSqliteError(sqlite, code, QStringLiteral("Unable to execute statement"));
    }
    if (!statement.handle || !QByteArrayView(tail).trimmed().isEmpty())
        throw DbError(QSqlError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("one statement at a time, not none or several"),
                                QSqlError::StatementError));
}

void setBusyTimeouts(int milliseconds)
{
    QMutexLocker lock(&open().mutex);
    for (Connection *connection : std::as_const(open().connections))
        sqlite3_busy_timeout(connection->m_sqlite, milliseconds);
}

} // namespace core::db
