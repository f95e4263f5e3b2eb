#pragma once

#include "core/db.h"
#include "core/riga.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>
#include <string>

namespace core::db {

// One statement of the archive, leased from the kept ones for as long as the reader lives: its
// binder and the reader of its rows, straight through SQLite (a list of thousands of rows pays
// per row little more than SQLite itself, where a QSqlQuery copies every row into a cache of its
// own). It may run again with other values (a run's statement, executed once per declaration).
// One contract, as exec() keeps it: every failure throws DbError (a value missing or too many
// for the statement's parameters, a failure of SQLite, a column the row has not, a read where it
// stands on no row, and "Database non aperto" once the connection has closed under it); a read
// that has ended stays ended until the statement runs again.
class Lettura : public Riga
{
public:
    // Bound with `values`, one for each parameter.
    Lettura(const QSqlDatabase &connection, const QString &sql, const QVariantList &values = {});
    // Bound later, by esegui() or lega().
    enum NonLegata { SenzaValori };
    Lettura(const QSqlDatabase &connection, const QString &sql, NonLegata);
    Lettura(const Lettura &) = delete;
    Lettura &operator=(const Lettura &) = delete;

    // Moves to the next row; false after the last, and from then on until it runs again.
    bool next();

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
    // Ready to run again from the start: no read under way.
    sqlite3_stmt *daCapo();
    void legata(int esito);

    LeasedStatement m_prestito;
    std::string m_testi; // the bound texts' bytes (esegui), until it is bound again
    mutable QHash<QString, int> m_nomi;
    bool m_avviata = false; // stepped since it was last bound from the start
    bool m_finita = false;
};

} // namespace core::db
