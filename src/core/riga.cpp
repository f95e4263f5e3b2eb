/*
 * Binds Qt values to SQLite statement parameters and reads the current row's columns straight from
 * SQLite, keeping the types and Null that Qt's SQLite driver uses. lega binds one value by its
 * type, and legaTutti binds a whole list with fast paths for texts and numbers, keeping the texts'
 * UTF-8 in a caller-owned buffer that it binds without a copy. Every Riga read goes through cella,
 * which throws before SQLite is asked when the connection has closed, the reader stands on no row,
 * or the column is out of range. Failures become DbError through erroreSqlite, fallita and chiusa.
 */
#include "core/riga.h"

#include "core/values.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>

#include <sqlite3.h>

#include <cerrno>

namespace core::db {

using core::errors::DbError;

namespace {

int legaTesto(sqlite3_stmt *statement, int posizione, const QByteArray &testo)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because every caller passes a temporary
    // QByteArray that is gone once this returns.
    return sqlite3_bind_text(statement, posizione, testo.constData(), int(testo.size()),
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
    // A value that does not convert, such as a text with a decimal comma, falls back to
    // core::values::Val on its text.
    return ok ? d : core::values::Val(value.toString());
}

bool nullo(const QVariant &valore)
{
    if (valore.isNull())
        return true;
    // The held object is asked itself, so a valid variant holding a null QString, QByteArray,
    // date, time or moment still binds as Null.
    switch (valore.typeId()) {
    case QMetaType::QString:
        return valore.toString().isNull();
    case QMetaType::QByteArray:
        return valore.toByteArray().isNull();
    case QMetaType::QDateTime:
        return valore.toDateTime().isNull();
    case QMetaType::QDate:
        return valore.toDate().isNull();
    case QMetaType::QTime:
        return valore.toTime().isNull();
    default:
        return false;
    }
}

int lega(sqlite3_stmt *statement, int posizione, const QVariant &valore)
{
    // A Null of any type is sent to the UnknownType case, so one switch decides both Null and
    // type.
    switch (nullo(valore) ? QMetaType::UnknownType : valore.typeId()) {
    case QMetaType::UnknownType:
        return sqlite3_bind_null(statement, posizione);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        // Bool and UInt go through toLongLong: true binds 1, and a UInt above INT_MAX keeps its
        // value in 64 bits.
        return sqlite3_bind_int64(statement, posizione, valore.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, posizione, valore.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray byte = valore.toByteArray();
        return sqlite3_bind_blob(statement, posizione, byte.constData(), int(byte.size()),
                                 SQLITE_TRANSIENT);
    }
    case QMetaType::QDateTime:
        return legaTesto(statement, posizione,
                         valore.toDateTime().toString(Qt::ISODateWithMs).toUtf8());
    case QMetaType::QTime:
        // For example, a time of 9:05:03 and 7 ms binds as "09:05:03.007".
        return legaTesto(statement, posizione,
                         valore.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8());
    default: {
        // In the archive's own encoding: SQLite's conversion from UTF-16 costs several times Qt's.
        return legaTesto(statement, posizione, valore.toString().toUtf8());
    }
    }
}

namespace {

// The value that a variant of type T holds, without a conversion or a copy.
template <typename T> const T &contenuto(const QVariant &valore)
{
    // No type check is made: the caller must already know that the variant holds exactly a T.
    return *static_cast<const T *>(valore.constData());
}

// Whether `valore`, of type `tipo`, is Null as nullo() tells, without its conversions. A Null of
// a number holds that type's zero, so a number that holds another is known not to be one
// without asking the variant.
bool nulloDi(const QVariant &valore, int tipo)
{
    switch (tipo) {
    case QMetaType::QString:
        return contenuto<QString>(valore).isNull();
    case QMetaType::Int:
        return contenuto<int>(valore) == 0 && valore.isNull();
    case QMetaType::LongLong:
        return contenuto<qlonglong>(valore) == 0 && valore.isNull();
    case QMetaType::Double:
        return contenuto<double>(valore) == 0 && valore.isNull();
    default:
        return nullo(valore);
    }
}

// Appends the UTF-8 of `testo` to `testi` without growing it past its capacity when the text is
// ASCII, as most of the archive's texts are.
void aggiungiUtf8(std::string &testi, const QString &testo)
{
    const std::size_t inizio = testi.size();
    // One byte is reserved per UTF-16 unit, which is exact for ASCII: "abc" takes 3 bytes.
    testi.resize(inizio + std::size_t(testo.size()));
    char *scritto = testi.data() + inizio;
    for (const QChar carattere : testo) {
        const char16_t codice = carattere.unicode();
        // At the first non-ASCII unit the partial bytes are dropped and the whole UTF-8 is
        // appended instead. "è" is one unit but two bytes, and this append may move the buffer.
        if (codice >= 0x80) {
            testi.resize(inizio);
            testi += testo.toUtf8().toStdString();
            return;
        }
        *scritto++ = char(codice);
    }
}

} // namespace

int legaTutti(sqlite3_stmt *statement, const QVariantList &valori, std::string &testi,
              const QVariantList *alPostoDiNull)
{
    // The texts are bound where they stand in `testi`: should it have to grow (and move the texts
    // bound before), every value is bound again with room enough.
    for (;;) {
        testi.clear();
        // clear() keeps the capacity, so this address tells whether any append in this pass moved
        // the buffer.
        const char *const inizioTesti = testi.data();
        bool spostati = false;
        for (int i = 0; i < valori.size() && !spostati; ++i) {
            const QVariant *valore = &valori.at(i);
            int tipo = valore->typeId();
            bool nullo = nulloDi(*valore, tipo);
            // The replacement is used only where its slot exists and is valid, and it may itself
            // be Null, so its Null is decided again.
            if (nullo && alPostoDiNull && i < alPostoDiNull->size() &&
                alPostoDiNull->at(i).isValid()) {
                valore = &alPostoDiNull->at(i);
                tipo = valore->typeId();
                nullo = nulloDi(*valore, tipo);
            }
            int esito;
            if (nullo) {
                esito = sqlite3_bind_null(statement, i + 1);
            } else if (tipo == QMetaType::QString) {
                const std::size_t inizio = testi.size();
                aggiungiUtf8(testi, contenuto<QString>(*valore));
                // Once the buffer has moved, texts bound earlier with SQLITE_STATIC point at freed
                // bytes. This text is not bound, the inner loop stops, and the whole list is bound
                // again.
                spostati = testi.data() != inizioTesti;
                esito = spostati ? SQLITE_OK
                                 : sqlite3_bind_text(statement, i + 1, testi.data() + inizio,
                                                     int(testi.size() - inizio), SQLITE_STATIC);
            } else if (tipo == QMetaType::Int) {
                esito = sqlite3_bind_int64(statement, i + 1, contenuto<int>(*valore));
            } else if (tipo == QMetaType::LongLong) {
                esito = sqlite3_bind_int64(statement, i + 1, contenuto<qlonglong>(*valore));
            } else if (tipo == QMetaType::Double) {
                esito = sqlite3_bind_double(statement, i + 1, contenuto<double>(*valore));
            } else {
                // Every other type goes through lega, which lets SQLite copy what it binds.
                esito = lega(statement, i + 1, *valore);
            }
            if (esito != SQLITE_OK)
                return esito;
        }
        if (!spostati)
            return SQLITE_OK;
        // Doubling the capacity means repeated moves end after a few passes. For example, a
        // 15-byte capacity becomes 30, and then 60 if the texts still do not fit.
        testi.reserve(2 * testi.capacity());
    }
}

int avanza(sqlite3_stmt *statement)
{
    return sqlite3_step(statement);
}

QSqlError erroreSqlite(sqlite3 *sqlite, int codice, const QString &cosa)
{
    // A journal that cannot be made beside the archive is a folder that may not be written, not
    // a file that is missing: said so, with the folder.
    const int sistema = sqlite3_system_errno(sqlite);
    // & 0xff takes the primary code out of an extended one, so any CANTOPEN variant matches. Both
    // cases report SQLITE_READONLY_DIRECTORY as the error number.
    if (sqlite3_extended_errcode(sqlite) == SQLITE_READONLY_DIRECTORY ||
        ((codice & 0xff) == SQLITE_CANTOPEN &&
         (sistema == EACCES || sistema == EPERM || sistema == EROFS)))
        return QSqlError(cosa,
                         QStringLiteral("la cartella %1 non permette di scrivere")
                             .arg(QFileInfo(QString::fromUtf8(sqlite3_db_filename(sqlite, "main")))
                                      .absolutePath()),
                         QSqlError::StatementError, QString::number(SQLITE_READONLY_DIRECTORY));
    return QSqlError(cosa, QString::fromUtf8(sqlite3_errmsg(sqlite)), QSqlError::StatementError,
                     QString::number(codice));
}

void fallita(sqlite3 *sqlite, int codice, const QString &cosa)
{
    throw DbError(erroreSqlite(sqlite, codice, cosa));
}

void chiusa()
{
    throw DbError(core::errors::Unspecified, QStringLiteral("Database non aperto"));
}

void Riga::fuoriRiga(int column) const
{
    // m_colonne starts at -1 and is 0 between rows, so any value up to 0 means no row rather than
    // a bad column.
    throw DbError(QSqlError(QStringLiteral("Unable to fetch row"),
                            m_colonne <= 0 ? QStringLiteral("the reader stands on no row")
                                          : QStringLiteral("no column %1 in a row of %2")
                                                .arg(column)
                                                .arg(m_colonne),
                            QSqlError::StatementError));
}

QVariant Riga::value(int column) const
{
    sqlite3_stmt *const s = cella(column);
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, column));
    case SQLITE_NULL:
        // Null comes back as a null QString, the value the header names for a QSqlQuery on the
        // same connection.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: // kept apart, so that no reader takes its bytes for a text
        // A blob stays a QByteArray so that its bytes are never read as UTF-8.
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(s, column)),
                          sqlite3_column_bytes(s, column));
    default:
        // Only SQLITE_TEXT is left here, and text() reads it without a QVariant.
        return text(column);
    }
}

QString Riga::text(int column) const
{
    sqlite3_stmt *const s = cella(column);
    // A value of another storage class goes through value() and core::db::text, so a stored
    // integer 42 reads as "42".
    if (sqlite3_column_type(s, column) != SQLITE_TEXT)
        return core::db::text(value(column));
    const auto *testo = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    const int byte = sqlite3_column_bytes(s, column);
    // An empty text is an empty string, never a null one (which reads as a Null).
    return byte == 0 ? QStringLiteral("") : QString::fromUtf8(testo, byte);
}

QByteArray Riga::utf8(int column) const
{
    sqlite3_stmt *const s = cella(column);
    if (sqlite3_column_type(s, column) != SQLITE_TEXT)
        return text(column).toUtf8();
    const auto *testo = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    return QByteArray::fromRawData(testo, sqlite3_column_bytes(s, column));
}

std::optional<QByteArrayView> Riga::testoGrezzo(int column) const
{
    sqlite3_stmt *const s = cella(column);
    if (sqlite3_column_type(s, column) != SQLITE_TEXT)
        return std::nullopt;
    const auto *testo = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
    return QByteArrayView(testo, sqlite3_column_bytes(s, column));
}

double Riga::number(int column) const
{
    sqlite3_stmt *const s = cella(column);
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_INTEGER:
        return double(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(s, column);
    case SQLITE_NULL:
        return 0;
    default:
        // Only text and blob values reach this point: the QVariant path parses them, so a text
        // "3.5" gives 3.5.
        return core::db::number(value(column));
    }
}

bool Riga::isNull(int column) const
{
    sqlite3_stmt *const s = cella(column);
    // A column outside the row throws in cella rather than reading as Null.
    return sqlite3_column_type(s, column) == SQLITE_NULL;
}

int Riga::tipo(int column) const
{
    sqlite3_stmt *const s = cella(column);
    return sqlite3_column_type(s, column);
}

qint64 Riga::intero(int column) const
{
    sqlite3_stmt *const s = cella(column);
    // SQLite converts a value that is not stored as an integer by its own rules, so callers that
    // need the stored type check tipo() first, as interoTra does.
    return sqlite3_column_int64(s, column);
}

std::optional<qint64> Riga::interoTra(int column, qint64 minimo, qint64 massimo) const
{
    // The stored class is checked before the range. A REAL 5.0 gives nothing even when 5 lies
    // within the bounds, and so does an INTEGER 150 checked against 0 to 100.
    if (tipo(column) != SQLITE_INTEGER)
        return std::nullopt;
    const qint64 numero = intero(column);
    if (numero < minimo || numero > massimo)
        return std::nullopt;
    return numero;
}

double Riga::reale(int column) const
{
    sqlite3_stmt *const s = cella(column);
    return sqlite3_column_double(s, column);
}

} // namespace core::db
