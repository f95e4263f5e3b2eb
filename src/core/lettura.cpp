/*
 * Implements Lettura, a reader over one SQLite statement, either leased through a Connection or
 * prepared on a bare sqlite3 handle. The Riga base reads columns through the handle address given
 * by leggiDa and the column count given by suRiga, where zero means it stands on no row. Three
 * flags carry the state. m_avviata means stepped since the last reset. m_inAttesa means a first
 * row was already stepped to by avvia and is waiting for next(). m_finita means ended until daCapo
 * starts over. Every failure goes through fallisci, which calls the optional m_fallita callback
 * before core::db::fallita.
 */
#include "core/lettura.h"

#include "core/connection.h"
#include "core/riga.h"

#include <QSqlError>
#include <QSqlField>

#include <sqlite3.h>

namespace core::db {

using core::errors::DbError;

Lettura::Lettura(const Connection &connection, const QString &sql, const QVariantList &values)
    : m_statement(connection.statement(sql))
{
    // Riga gets the address of the lease's handle; suRiga(0) leaves it on no row until next()
    // steps.
    leggiDa(&m_statement->handle);
    suRiga(0);
    legaValori(values);
}

Lettura::Lettura(const Connection &connection, const QString &sql, NonLegata)
    : m_statement(connection.statement(sql))
{
    leggiDa(&m_statement->handle);
    suRiga(0);
}

// Prepares into a Statement of its own instead of leasing one. SQLITE_MISUSE from prepare is
// reported as a text holding none or several statements, without calling `fallita`.
Lettura::Lettura(sqlite3 *sqlite, const QString &sql, const QVariantList &values,
                 std::function<void(int)> fallita)
    : m_statement(std::make_shared<detail::Statement>())
    , m_fallita(std::move(fallita))
{
    leggiDa(&m_statement->handle);
    suRiga(0);
    if (const int esito = prepare(sqlite, sql, *m_statement.get()); esito == SQLITE_MISUSE) {
        throw DbError(QSqlError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("one statement at a time, not none or several"),
                                QSqlError::StatementError));
    } else if (esito != SQLITE_OK) {
        // The caller's callback runs first and may throw its own error; if it returns,
        // core::db::fallita handles the result code.
        if (m_fallita)
            m_fallita(esito);
        core::db::fallita(sqlite, esito, QStringLiteral("Unable to execute statement"));
    }
    m_statement->leased = true;
    legaValori(values);
}

Lettura::~Lettura() = default;

// Copies the Riga base, then takes the lease and the state. The source is pointed at no handle and
// no row, so the moved-from reader no longer points into the lease it gave away.
Lettura::Lettura(Lettura &&other) noexcept
    : Riga(other)
    , m_statement(std::move(other.m_statement))
    , m_fallita(std::move(other.m_fallita))
    , m_testi(std::move(other.m_testi))
    , m_nomi(std::move(other.m_nomi))
    , m_inserita(other.m_inserita)
    , m_cambiate(other.m_cambiate)
    , m_avviata(other.m_avviata)
    , m_finita(other.m_finita)
    , m_inAttesa(other.m_inAttesa)
{
    other.leggiDa(nullptr);
    other.suRiga(0);
}

Lettura &Lettura::operator=(Lettura &&other) noexcept
{
    // Without this check, a move into itself would empty m_statement and then point itself at no
    // handle.
    if (this == &other)
        return *this;
    Riga::operator=(other);
    m_statement = std::move(other.m_statement);
    m_fallita = std::move(other.m_fallita);
    m_testi = std::move(other.m_testi);
    m_nomi = std::move(other.m_nomi);
    m_inserita = other.m_inserita;
    m_cambiate = other.m_cambiate;
    m_avviata = other.m_avviata;
    m_finita = other.m_finita;
    m_inAttesa = other.m_inAttesa;
    other.leggiDa(nullptr);
    other.suRiga(0);
    return *this;
}

void Lettura::fallisci(int esito, const QString &cosa)
{
    // The handle is read before the callback, which may throw; the connection passed to fallita is
    // the one that owns the statement.
    sqlite3_stmt *const istruzione = statement();
    if (m_fallita)
        m_fallita(esito);
    fallita(sqlite3_db_handle(istruzione), esito, cosa);
}

void Lettura::legaValori(const QVariantList &values)
{
    sqlite3_stmt *const istruzione = statement();
    // The count must match exactly, and the check comes before anything is bound. For example,
    // "WHERE a=? AND b=?" with one value throws "Parameter count mismatch".
    if (values.size() != sqlite3_bind_parameter_count(istruzione))
        throw DbError(QSqlError(QStringLiteral("Unable to execute statement"),
                                QStringLiteral("Parameter count mismatch"),
                                QSqlError::StatementError));
    // SQLite numbers parameters from 1, hence i + 1. The first bind that fails throws through
    // legata and leaves the later ones unbound.
    for (int i = 0; i < values.size(); ++i)
        legata(core::db::lega(istruzione, i + 1, values.at(i)));
}

// Steps once straight away. A SELECT stops on its first row, which is kept waiting for next(); a
// write runs to SQLITE_DONE. The counts are read after the step, so for a statement that is not an
// INSERT, UPDATE or DELETE they hold the connection's last write and last inserted rowid.
void Lettura::avvia()
{
    sqlite3_stmt *const istruzione = statement();
    m_avviata = true;
    const int esito = avanza(istruzione);
    sqlite3 *const sqlite = sqlite3_db_handle(istruzione);
    // On error the statement is reset and marked finished before the throw, so no read stays under
    // way.
    if (esito != SQLITE_ROW && esito != SQLITE_DONE) {
        m_finita = true;
        sqlite3_reset(istruzione);
        fallisci(esito, QStringLiteral("Unable to fetch row"));
    }
    m_inAttesa = esito == SQLITE_ROW;
    m_finita = esito == SQLITE_DONE;
    m_cambiate = sqlite3_changes(sqlite);
    m_inserita = sqlite3_last_insert_rowid(sqlite);
}

// The first call after avvia hands out the row already stepped to instead of stepping again; after
// that, each call steps once. Once m_finita is set, calls return false without touching SQLite
// until daCapo.
bool Lettura::next()
{
    suRiga(0);
    sqlite3_stmt *const letta = statement();
    if (m_inAttesa) {
        m_inAttesa = false;
        suRiga(sqlite3_column_count(letta));
        return true;
    }
    if (m_finita)
        return false;
    m_avviata = true;
    const int esito = avanza(letta);
    if (esito == SQLITE_ROW) {
        suRiga(sqlite3_column_count(letta));
        return true;
    }
    // Set before the error too, so a failed read stays ended.
    m_finita = true;
    if (esito == SQLITE_DONE)
        return false;
    // fallisci never returns, so no return statement follows it.
    fallisci(esito, QStringLiteral("Unable to fetch row"));
}

// Resets only when there is a handle, so it can be called on a moved-from reader whose lease is
// empty.
void Lettura::finish()
{
    suRiga(0);
    m_inAttesa = false;
    m_finita = true;
    if (m_statement.get() && m_statement->handle)
        sqlite3_reset(m_statement->handle);
}

QSqlRecord Lettura::record() const
{
    sqlite3_stmt *const istruzione = statement();
    QSqlRecord riga;
    const int colonne = sqlite3_column_count(istruzione);
    for (int i = 0; i < colonne; ++i) {
        QSqlField campo(QString::fromUtf8(sqlite3_column_name(istruzione, i)));
        // Off a row, only the column names are filled in.
        if (staSuRiga())
            campo.setValue(Riga::value(i));
        riga.append(campo);
    }
    return riga;
}

// Resets only when the statement has stepped since it was last started. sqlite3_reset keeps the
// bound values, so lega() can change one parameter and keep the rest.
sqlite3_stmt *Lettura::daCapo()
{
    sqlite3_stmt *const istruzione = statement();
    suRiga(0);
    if (m_avviata)
        sqlite3_reset(istruzione);
    m_avviata = false;
    m_finita = false;
    m_inAttesa = false;
    return istruzione;
}

void Lettura::legata(int esito)
{
    if (esito != SQLITE_OK)
        fallisci(esito, QStringLiteral("Unable to bind parameters"));
}

Lettura &Lettura::esegui(const QVariantList &values, const QVariantList *alPostoDiNull)
{
    sqlite3_stmt *const istruzione = daCapo();
    // Parameters left without a value are Null, not what the last execution bound.
    if (values.size() < sqlite3_bind_parameter_count(istruzione))
        sqlite3_clear_bindings(istruzione);
    // Made on first use only, then reused at every esegui.
    if (!m_testi)
        m_testi = std::make_unique<std::string>();
    legata(legaTutti(istruzione, values, *m_testi, alPostoDiNull));
    return *this;
}

// Each single bind rewinds first, because SQLite refuses a bind on a statement that has stepped
// and not been reset; the next next() then runs from the start.
void Lettura::lega(int posizione, double valore)
{
    legata(sqlite3_bind_double(daCapo(), posizione, valore));
}

void Lettura::lega(int posizione, qint64 valore)
{
    legata(sqlite3_bind_int64(daCapo(), posizione, valore));
}

// Returns sqlite3_changes after the last step. For a statement that is not an INSERT, UPDATE or
// DELETE, that is the count of the connection's previous write.
int Lettura::completa()
{
    while (next()) {
    }
    sqlite3_stmt *const istruzione = statement();
    // Ended at once, not at the next run: a write holds nothing past itself.
    sqlite3_reset(istruzione);
    // Cleared so that the next daCapo does not reset a second time.
    m_avviata = false;
    return sqlite3_changes(sqlite3_db_handle(istruzione));
}

int Lettura::indice(const QString &nome) const
{
    if (const std::optional<int> i = cercaColonna(nome))
        return *i;
    throw DbError(QSqlError(QStringLiteral("Unable to fetch row"),
                            QStringLiteral("no column named %1").arg(nome),
                            QSqlError::StatementError));
}

// The map is filled on the first lookup and kept for the reader's life, with each name stored both
// as spelled and upper-cased. When two columns differ only in case, the upper-case key ends on the
// later one, while an exact spelling still finds its own.
std::optional<int> Lettura::cercaColonna(const QString &nome) const
{
    sqlite3_stmt *const istruzione = statement();
    if (m_nomi.isEmpty())
        for (int i = 0; i < sqlite3_column_count(istruzione); ++i) {
            const QString colonna = QString::fromUtf8(sqlite3_column_name(istruzione, i));
            m_nomi.insert(colonna, i);
            m_nomi.insert(colonna.toUpper(), i);
        }
    // An exact match is tried first, then the upper-cased name: "codice" finds a column named
    // "Codice" through the key "CODICE".
    int i = m_nomi.value(nome, -1);
    if (i < 0)
        i = m_nomi.value(nome.toUpper(), -1);
    if (i < 0)
        return std::nullopt;
    return i;
}

} // namespace core::db
