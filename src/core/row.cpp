#include "core/row.h"

#include "core/values.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

namespace core::db {

using core::errors::DbError;

namespace {

int bindText(sqlite3_stmt *statement, int index, const QByteArray &chars)
{
    return sqlite3_bind_text(statement, index, chars.constData(), int(chars.size()),
                             SQLITE_TRANSIENT);
}

} // namespace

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

bool isNullValue(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isNull();
    case QMetaType::QByteArray:
        return value.toByteArray().isNull();
    case QMetaType::QDateTime:
        return value.toDateTime().isNull();
    case QMetaType::QDate:
        return value.toDate().isNull();
    case QMetaType::QTime:
        return value.toTime().isNull();
    default:
        return false;
    }
}

int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    switch (isNullValue(value) ? QMetaType::UnknownType : value.typeId()) {
    case QMetaType::UnknownType:
        return sqlite3_bind_null(statement, index);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime:
        return bindText(statement, index, value.toDateTime().toString(Qt::ISODateWithMs).toUtf8());
    case QMetaType::QTime:
        return bindText(statement, index,
                        value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8());
    default: {
        // In the archive's own encoding: SQLite's conversion from UTF-16 costs several times Qt's.
        return bindText(statement, index, value.toString().toUtf8());
    }
    }
}

namespace {

// The value that a variant of type T holds, without a conversion or a copy.
template <typename T> const T &contentOf(const QVariant &value)
{
    return *static_cast<const T *>(value.constData());
}

// Whether `value`, of type `type`, is Null as isNullValue() tells, without its conversions. A Null
// of a number holds that type's zero, so a number that holds another is known not to be one without
// asking the variant.
bool isNullOf(const QVariant &value, int type)
{
    switch (type) {
    case QMetaType::QString:
        return contentOf<QString>(value).isNull();
    case QMetaType::Int:
        return contentOf<int>(value) == 0 && value.isNull();
    case QMetaType::LongLong:
        return contentOf<qlonglong>(value) == 0 && value.isNull();
    case QMetaType::Double:
        return contentOf<double>(value) == 0 && value.isNull();
    default:
        return isNullValue(value);
    }
}

// Appends the UTF-8 of `chars` to `texts` without growing it past its capacity when the text is
// ASCII, as most of the archive's texts are.
void appendUtf8(std::string &texts, const QString &chars)
{
    const std::size_t start = texts.size();
    texts.resize(start + std::size_t(chars.size()));
    char *out = texts.data() + start;
    for (const QChar ch : chars) {
        const char16_t code = ch.unicode();
        if (code >= 0x80) {
            texts.resize(start);
            texts += chars.toUtf8().toStdString();
            return;
        }
        *out++ = char(code);
    }
}

} // namespace

int bindValuesInPlace(sqlite3_stmt *statement, const QVariantList &values, std::string &texts,
                      const QVariantList *nullReplacements)
{
    // The texts are bound where they stand in `texts`: should it have to grow (and move the texts
    // bound before), every value is bound again with room enough.
    for (;;) {
        texts.clear();
        const char *const textsStart = texts.data();
        bool moved = false;
        for (int i = 0; i < values.size() && !moved; ++i) {
            const QVariant *value = &values.at(i);
            int type = value->typeId();
            bool null = isNullOf(*value, type);
            if (null && nullReplacements && i < nullReplacements->size() &&
                nullReplacements->at(i).isValid()) {
                value = &nullReplacements->at(i);
                type = value->typeId();
                null = isNullOf(*value, type);
            }
            int rc;
            if (null) {
                rc = sqlite3_bind_null(statement, i + 1);
            } else if (type == QMetaType::QString) {
                const std::size_t start = texts.size();
                appendUtf8(texts, contentOf<QString>(*value));
                moved = texts.data() != textsStart;
                rc = moved ? SQLITE_OK
                           : sqlite3_bind_text(statement, i + 1, texts.data() + start,
                                               int(texts.size() - start), SQLITE_STATIC);
            } else if (type == QMetaType::Int) {
                rc = sqlite3_bind_int64(statement, i + 1, contentOf<int>(*value));
            } else if (type == QMetaType::LongLong) {
                rc = sqlite3_bind_int64(statement, i + 1, contentOf<qlonglong>(*value));
            } else if (type == QMetaType::Double) {
                rc = sqlite3_bind_double(statement, i + 1, contentOf<double>(*value));
            } else {
                rc = bindValue(statement, i + 1, *value);
            }
            if (rc != SQLITE_OK)
                return rc;
        }
        if (!moved)
            return SQLITE_OK;
        texts.reserve(2 * texts.capacity());
    }
}

int step(sqlite3_stmt *statement)
{
    return sqlite3_step(statement);
}

QSqlError sqliteError(sqlite3 *sqlite, int code, const QString &what)
{
    const char *file = sqlite3_db_filename(sqlite, "main");
    return core::errors::erroreSqlite(
        what, code, sqlite3_extended_errcode(sqlite), sqlite3_system_errno(sqlite),
        file ? QString::fromUtf8(file) : QString(), QString::fromUtf8(sqlite3_errmsg(sqlite)));
}

void throwSqliteError(sqlite3 *sqlite, int code, const QString &what)
{
    throw DbError(sqliteError(sqlite, code, what));
}

void throwClosed()
{
    throw DbError(core::errors::Unspecified, QStringLiteral("Database non aperto"));
}

void throwOtherThread()
{
    throw DbError(QSqlError(QStringLiteral("Unable to execute statement"),
                            QStringLiteral("a connection serves one thread only"),
                            QSqlError::ConnectionError));
}

void Row::throwOffRow(int column) const
{
    throw DbError(QSqlError(
        QStringLiteral("Unable to fetch row"),
        m_columns <= 0 ? QStringLiteral("the reader stands on no row")
                       : QStringLiteral("no column %1 in a row of %2").arg(column).arg(m_columns),
        QSqlError::StatementError));
}

QVariant Row::value(int column) const
{
    sqlite3_stmt *const s = cell(column);
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: { // kept apart, so that no reader takes its bytes for a text
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(s, column));
        // SQLite gives no pointer for an empty blob: it is empty bytes all the same, never a
        // Null, so that written back it stays an empty blob.
        return bytes ? QByteArray(bytes, sqlite3_column_bytes(s, column)) : QByteArray("", 0);
    }
    default:
        return text(column);
    }
}

QString Row::text(int column) const
{
    sqlite3_stmt *const s = cell(column);
    if (sqlite3_column_type(s, column) != SQLITE_TEXT)
        return core::db::text(value(column));
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    const int bytes = sqlite3_column_bytes(s, column);
    // An empty text is an empty string, never a null one (which reads as a Null).
    return bytes == 0 ? QStringLiteral("") : QString::fromUtf8(chars, bytes);
}

QByteArray Row::utf8(int column) const
{
    sqlite3_stmt *const s = cell(column);
    if (sqlite3_column_type(s, column) != SQLITE_TEXT)
        return text(column).toUtf8();
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    return QByteArray::fromRawData(chars, sqlite3_column_bytes(s, column));
}

std::optional<QByteArrayView> Row::rawText(int column) const
{
    sqlite3_stmt *const s = cell(column);
    if (sqlite3_column_type(s, column) != SQLITE_TEXT)
        return std::nullopt;
    const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    return QByteArrayView(chars, sqlite3_column_bytes(s, column));
}

double Row::number(int column) const
{
    sqlite3_stmt *const s = cell(column);
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return double(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, column);
    case SQLITE_NULL:
        return 0;
    default:
        return core::db::number(value(column));
    }
}

bool Row::isNull(int column) const
{
    sqlite3_stmt *const s = cell(column);
    return sqlite3_column_type(s, column) == SQLITE_NULL;
}

int Row::type(int column) const
{
    sqlite3_stmt *const s = cell(column);
    return sqlite3_column_type(s, column);
}

qint64 Row::integer(int column) const
{
    sqlite3_stmt *const s = cell(column);
    return sqlite3_column_int64(s, column);
}

std::optional<qint64> StoredValue::integerBetween(qint64 lowest, qint64 highest) const
{
    if (type != SQLITE_INTEGER || integer < lowest || integer > highest)
        return std::nullopt;
    return integer;
}

std::optional<qint64> Row::integerBetween(int column, qint64 lowest, qint64 highest) const
{
    return stored(column).integerBetween(lowest, highest);
}

namespace {

// One call into the statement; the value it hands out is read on this thread only, as every read
// of the row is. Written in place: the supply's writer reads some 270 cells a declaration so.
inline void storeAt(sqlite3_stmt *statement, int column, StoredValue &stored)
{
    sqlite3_value *const value = sqlite3_column_value(statement, column);
    stored = StoredValue();
    stored.type = sqlite3_value_type(value);
    switch (stored.type) {
    case SQLITE_INTEGER:
        stored.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        stored.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
        stored.text = QByteArrayView(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                     sqlite3_value_bytes(value));
        break;
    default:
        break;
    }
}

} // namespace

StoredValue Row::stored(int column) const
{
    StoredValue stored;
    storeAt(cell(column), column, stored);
    return stored;
}

void Row::stored(int first, int count, StoredValue *out) const
{
    if (count <= 0)
        return;
    sqlite3_stmt *const s = cell(first);
    cell(first + count - 1); // every column of them is in the row
    for (int column = first; column < first + count; ++column)
        storeAt(s, column, *out++);
}

double Row::real(int column) const
{
    sqlite3_stmt *const s = cell(column);
    return sqlite3_column_double(s, column);
}

} // namespace core::db
