#pragma once

#include "core/dbvalues.h"
#include "core/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// Values bound to a statement and rows read from it straight through SQLite's own interface: what
// every reader of the archive (core::db::exec, Lettura, the supply's reads) binds and reads with.
namespace core::db {

// Whether `valore` is bound as SQL Null: no value, or a text, bytes, day, time or moment that
// holds none, as Qt's own driver binds them. An empty text that is not a null one is a text.
bool nullo(const QVariant &valore);

// Binds `valore` to the parameter at `posizione` (from 1) as Qt's own SQLite driver would: Null
// (see nullo()), an integer, a real, bytes as a blob, a moment as its ISO text, anything else as
// its text; SQLite's result code.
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
// Throws the DbError of a reader whose connection has closed under it.
[[noreturn]] void chiusa();

// The row that a statement stands on, read straight from SQLite: every reader of the archive's
// rows reads them here, with one meaning of Null. The values are those a QSqlQuery on the same
// connection gives (an integer as qlonglong, a real as double, a text as QString, Null as a null
// QString). Every call throws DbError once the connection has closed under the reader.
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
    // Reads the statement kept at `statement`: the place where its lease holds it, which holds
    // nullptr once the connection has closed.
    void leggiDa(sqlite3_stmt *const *statement) { m_statement = statement; }
    // The reader stands on a row of `colonne` columns, or on none (0, set as it is made): before
    // its first row, after its last, or after a failure.
    void suRiga(int colonne) { m_colonne = colonne; }
    bool staSuRiga() const { return m_colonne > 0; }
    // The statement; throws DbError once the connection has closed under the reader.
    sqlite3_stmt *statement() const
    {
        sqlite3_stmt *const aperta = m_statement ? *m_statement : nullptr;
        if (!aperta)
            chiusa();
        return aperta;
    }

private:
    // The statement, for a read of `column` of the row it stands on; throws DbError when the
    // connection has closed, when it stands on no row or when the row has no such column.
    sqlite3_stmt *cella(int column) const
    {
        sqlite3_stmt *const aperta = statement();
        if (unsigned(column) >= unsigned(m_colonne))
            fuoriRiga(column);
        return aperta;
    }
    [[noreturn]] void fuoriRiga(int column) const;

    sqlite3_stmt *const *m_statement = nullptr;
    int m_colonne = -1;
};

} // namespace core::db
