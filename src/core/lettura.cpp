#include "core/lettura.h"

#include "core/db.h"
#include "core/riga.h"

#include <QSqlError>

#include <sqlite3.h>

namespace core::db {

Lettura::Lettura(const QSqlDatabase &connection, const QString &sql, const QVariantList &values)
    : m_prestito(connection, sql)
{
    leggiDa(m_prestito.handleRef());
    suRiga(0);
    legaValori(statement(), values);
}

Lettura::Lettura(const QSqlDatabase &connection, const QString &sql, NonLegata)
    : m_prestito(connection, sql)
{
    leggiDa(m_prestito.handleRef());
    suRiga(0);
}

bool Lettura::next()
{
    suRiga(0);
    sqlite3_stmt *const letta = statement();
    if (m_finita)
        return false;
    m_avviata = true;
    const int esito = avanza(letta);
    if (esito == SQLITE_ROW) {
        suRiga(sqlite3_column_count(letta));
        return true;
    }
    m_finita = true;
    if (esito == SQLITE_DONE)
        return false;
    fallita(sqlite3_db_handle(letta), esito, QStringLiteral("Unable to fetch row"));
}

sqlite3_stmt *Lettura::daCapo()
{
    sqlite3_stmt *const istruzione = statement();
    suRiga(0);
    if (m_avviata)
        sqlite3_reset(istruzione);
    m_avviata = false;
    m_finita = false;
    return istruzione;
}

void Lettura::legata(int esito)
{
    if (esito != SQLITE_OK)
        fallita(sqlite3_db_handle(statement()), esito, QStringLiteral("Unable to bind parameters"));
}

Lettura &Lettura::esegui(const QVariantList &values, const QVariantList *alPostoDiNull)
{
    sqlite3_stmt *const istruzione = daCapo();
    // Parameters left without a value are Null, not what the last execution bound.
    if (values.size() < sqlite3_bind_parameter_count(istruzione))
        sqlite3_clear_bindings(istruzione);
    legata(legaTutti(istruzione, values, m_testi, alPostoDiNull));
    return *this;
}

void Lettura::lega(int posizione, double valore)
{
    legata(sqlite3_bind_double(daCapo(), posizione, valore));
}

void Lettura::lega(int posizione, qint64 valore)
{
    legata(sqlite3_bind_int64(daCapo(), posizione, valore));
}

int Lettura::completa()
{
    while (next()) {
    }
    sqlite3_stmt *const istruzione = statement();
    // Ended at once, not at the next run: a write holds nothing past itself.
    sqlite3_reset(istruzione);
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

std::optional<int> Lettura::cercaColonna(const QString &nome) const
{
    sqlite3_stmt *const istruzione = statement();
    if (m_nomi.isEmpty())
        for (int i = 0; i < sqlite3_column_count(istruzione); ++i) {
            const QString colonna = QString::fromUtf8(sqlite3_column_name(istruzione, i));
            m_nomi.insert(colonna, i);
            m_nomi.insert(colonna.toUpper(), i);
        }
    int i = m_nomi.value(nome, -1);
    if (i < 0)
        i = m_nomi.value(nome.toUpper(), -1);
    if (i < 0)
        return std::nullopt;
    return i;
}

} // namespace core::db
