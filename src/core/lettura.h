#pragma once

#include "core/db.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace core::db {

// Binds `valore` to the parameter at `posizione` (from 1) as Qt's own SQLite driver would: Null,
// an integer, a real, bytes as a blob, a moment as its ISO text, anything else as its text (a
// text that holds nothing too, as an empty one, where exec() binds Null as Qt does); SQLite's
// result code.
int lega(sqlite3_stmt *statement, int posizione, const QVariant &valore);

// Binds `valori` from the first parameter on, each as lega() binds it, with the texts' bytes
// kept in `testi` instead of copied by SQLite: `testi` must stay untouched until the statement
// is bound again or finalized. A Null value whose place in `alPostoDiNull` holds a valid value
// is bound as that value. SQLite's first result code that is not SQLITE_OK, or SQLITE_OK.
int legaTutti(sqlite3_stmt *statement, const QVariantList &valori, std::string &testi,
              const QVariantList *alPostoDiNull = nullptr);

// Steps `statement` to its next row: SQLite's result code. Every reader of the archive's rows
// steps here.
int avanza(sqlite3_stmt *statement);

// The error of SQLite's result `codice` on `sqlite`, with SQLite's own message; `cosa` says what
// failed.
QSqlError erroreSqlite(sqlite3 *sqlite, int codice, const QString &cosa);
// Throws that error as a DbError.
[[noreturn]] void fallita(sqlite3 *sqlite, int codice, const QString &cosa);

// The row that a statement stands on, read straight from SQLite: every reader of the archive's
// rows reads them here, with one meaning of Null. The values are those a QSqlQuery on the same
// connection gives (an integer as qlonglong, a real as double, a text as QString, Null as a null
// QString).
class Riga
{
public:
    QVariant value(int column) const;
    // The value as core::db::text reads it (Null: ""), without going through a QVariant.
    QString text(int column) const;
    // The same text as UTF-8; a text value's bytes are SQLite's own, valid until the next row.
    QByteArray utf8(int column) const;
    // The bytes of a text value as SQLite holds it, without making a string of them; nothing for
    // a value of another type. Valid until the next row.
    std::optional<QByteArrayView> testoGrezzo(int column) const;
    // The value as core::db::number reads it (Null: 0), a number without going through a
    // QVariant.
    double number(int column) const;
    bool isNull(int column) const;
    // The value's storage class as SQLite reports it (SQLITE_INTEGER, SQLITE_TEXT ...), and the
    // value as a whole number or a double, for a reader that compares values as stored.
    int tipo(int column) const;
    qint64 intero(int column) const;
    double reale(int column) const;
    // The value when it is stored as a whole number from `minimo` to `massimo`, as nearly every
    // key and count is: taken as it stands, without a double or a QVariant; nothing for any
    // other, which the reader reads its own way.
    std::optional<qint64> interoTra(int column, qint64 minimo, qint64 massimo) const;

protected:
    sqlite3_stmt *m_statement = nullptr;
};

// The rows of one SELECT: a list of thousands of rows pays per row little more than SQLite
// itself, where a QSqlQuery copies every row into a cache of its own. Bound like exec(), through
// the same kept statements: the reader leases one for the whole read and frees it when it goes.
// Throws DbError on failure.
class Lettura : public Riga
{
public:
    Lettura(const QSqlDatabase &connection, const QString &sql, const QVariantList &values = {});
    Lettura(const Lettura &) = delete;
    Lettura &operator=(const Lettura &) = delete;

    // Moves to the next row; false after the last.
    bool next();

private:
    LeasedStatement m_prestito;
};

} // namespace core::db
