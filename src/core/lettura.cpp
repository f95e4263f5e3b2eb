#include "core/lettura.h"

#include "core/db.h"

#include <QSqlError>

#include <sqlite3.h>

namespace core::db {

int lega(sqlite3_stmt *statement, int posizione, const QVariant &valore)
{
    switch (valore.isNull() ? QMetaType::UnknownType : valore.typeId()) {
    case QMetaType::UnknownType:
        return sqlite3_bind_null(statement, posizione);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, posizione, valore.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, posizione, valore.toDouble());
    default: {
        // In the archive's own encoding: SQLite's conversion from UTF-16 costs several times Qt's.
        const QByteArray testo = valore.toString().toUtf8();
        return sqlite3_bind_text(statement, posizione, testo.constData(), int(testo.size()),
                                 SQLITE_TRANSIENT);
    }
    }
}

Lettura::Lettura(const QSqlDatabase &connection, const QString &sql, const QVariantList &values)
{
    sqlite3 *sqlite = sqliteHandle(connection);
    if (!sqlite)
        throw DbError(core::errors::Unspecified, QStringLiteral("Database non aperto"));
    const int preparata = sqlite3_prepare16_v2(sqlite, sql.utf16(), int(sql.size() * sizeof(QChar)),
                                               &m_statement, nullptr);
    if (preparata != SQLITE_OK) {
        const QSqlError errore(QStringLiteral("Unable to execute statement"),
                               QString::fromUtf8(sqlite3_errmsg(sqlite)), QSqlError::StatementError,
                               QString::number(preparata));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw DbError(errore);
    }
    for (int i = 0; i < values.size(); ++i)
        if (const int esito = lega(m_statement, i + 1, values.at(i)); esito != SQLITE_OK)
            fallita(esito);
}

Lettura::~Lettura()
{
    sqlite3_finalize(m_statement);
}

bool Lettura::next()
{
    const int esito = sqlite3_step(m_statement);
    if (esito == SQLITE_ROW)
        return true;
    if (esito == SQLITE_DONE)
        return false;
    fallita(esito);
}

QVariant Lettura::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                          sqlite3_column_bytes(m_statement, column));
    default:
        return text(column);
    }
}

QString Lettura::text(int column) const
{
    if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
        return core::db::text(value(column));
    const auto *testo = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    const int byte = sqlite3_column_bytes(m_statement, column);
    // An empty text is an empty string, never a null one (which reads as a Null).
    return byte == 0 ? QStringLiteral("") : QString::fromUtf8(testo, byte);
}

QByteArray Lettura::utf8(int column) const
{
    if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
        return text(column).toUtf8();
    const auto *testo = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArray::fromRawData(testo, sqlite3_column_bytes(m_statement, column));
}

double Lettura::number(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return double(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_NULL:
        return 0;
    default:
        return core::db::number(value(column));
    }
}

bool Lettura::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

void Lettura::fallita(int codice) const
{
    sqlite3 *sqlite = sqlite3_db_handle(m_statement);
    throw DbError(QSqlError(QStringLiteral("Unable to fetch row"),
                            QString::fromUtf8(sqlite3_errmsg(sqlite)), QSqlError::StatementError,
                            QString::number(codice)));
}

} // namespace core::db
