#pragma once

#include "core/connection.h"
#include "core/riga.h"

#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core::db {

// One statement, leased from its connection's kept ones for as long as the reader lives: its
// binder and the reader of its rows, straight through SQLite (a list of thousands of rows pays
// per row little more than SQLite itself). It may run again with other values (a run's
// statement, executed once per declaration). What core::db::exec answers with, run up to its
// first row. One contract: every failure throws DbError (a value missing or too many for the
// statement's parameters, a failure of SQLite, a column the row has not, by number or by name, a
// read where it stands on no row, and "Database non aperto" once the connection has closed under
// it); a read that has ended stays ended until the statement runs again. When the reader goes,
// the statement is reset (no read lock is left behind) and free for the next call.
class Lettura : public Riga
{
public:
    // Bound with `values`, one for each parameter.
    Lettura(const Connection &connection, const QString &sql, const QVariantList &values = {});
    // Bound later, by esegui() or lega().
    enum NonLegata { SenzaValori };
    Lettura(const Connection &connection, const QString &sql, NonLegata);
    // A statement of its own on a connection of SQLite's own (outside Qt's: a copy of the
    // archive, a file checked before it is opened), bound with `values` and finalized when the
    // reader goes. A failure that has SQLite's result code goes to `fallita` first, which may
    // throw an error of the caller's own.
    Lettura(sqlite3 *sqlite, const QString &sql, const QVariantList &values,
            std::function<void(int)> fallita = {});
    ~Lettura();
    Lettura(Lettura &&other) noexcept;
    Lettura &operator=(Lettura &&other) noexcept;
    Lettura(const Lettura &) = delete;
    Lettura &operator=(const Lettura &) = delete;

    // Moves to the next row; false after the last, and from then on until it runs again.
    bool next();
    // Ends the read at once (no lock is left behind): from now on it stands on no row.
    void finish();

    using Riga::isNull;
    using Riga::number;
    using Riga::text;
    using Riga::value;
    // The column named `nome`, read as by its number; throws DbError when there is none.
    QVariant value(const QString &nome) const { return Riga::value(indice(nome)); }
    QString text(const QString &nome) const { return Riga::text(indice(nome)); }
    double number(const QString &nome) const { return Riga::number(indice(nome)); }
    bool isNull(const QString &nome) const { return Riga::isNull(indice(nome)); }
    // The row it stands on with its columns' names (only the names where it stands on none).
    QSqlRecord record() const;

    // What the run of core::db::exec changed: the rows, and the rowid it inserted (an invalid
    // value when it inserted none).
    int numRowsAffected() const { return m_cambiate; }
    QVariant lastInsertId() const { return m_inserita ? QVariant(m_inserita) : QVariant(); }

    // Runs again from the start with `values` bound from the first parameter on; the parameters
    // past them are Null, and a Null value whose place in `alPostoDiNull` holds a valid value is
    // bound as that value. The texts' bytes are bound where the reader keeps them, without a
    // copy by SQLite: the fast path of a statement run once per declaration.
    Lettura &esegui(const QVariantList &values, const QVariantList *alPostoDiNull = nullptr);
    // Binds one value to the parameter at `posizione` (from 1), the others keeping theirs; a read
    // under way ends and the statement runs again from the start.
    void lega(int posizione, double valore);
    void lega(int posizione, qint64 valore);
    // Runs the statement to its end (a write): the rows it changed.
    int completa();

    // The column named `nome` (as the statement spells it, else in any letter case); throws
    // DbError when it has none.
    int indice(const QString &nome) const;
    // The same, or nothing, for a reader that says itself what a missing column means.
    std::optional<int> cercaColonna(const QString &nome) const;

private:
    friend Lettura exec(const Connection &, const QString &, const QVariantList &);

    // Runs to the first row, or through a write whole: what core::db::exec does at once.
    void avvia();
    // Ready to run again from the start: no read under way.
    sqlite3_stmt *daCapo();
    void legaValori(const QVariantList &values);
    void legata(int esito);
    [[noreturn]] void fallisci(int esito, const QString &cosa);

    detail::LeasedStatement m_statement;
    std::function<void(int)> m_fallita;
    // The bound texts' bytes (esegui), until it is bound again: held apart, so that they stay
    // where SQLite was told they are when the reader moves.
    std::unique_ptr<std::string> m_testi;
    mutable QHash<QString, int> m_nomi;
    qint64 m_inserita = 0;
    int m_cambiate = 0;
    bool m_avviata = false; // stepped since it was last bound from the start
    bool m_finita = false;
    bool m_inAttesa = false; // the first row, stepped to by avvia()
};

} // namespace core::db
