/*
 * Works out, once per run and table, what the import needs of the archive's columns, and what each
 * slot code names in them. colonne() reads SQLite's table_info for a table and caches names, an
 * upper-case index, numeric flags, TEXT widths, integer ranges, Null repair values and the INSERT.
 * cella() resolves a slot code first through a dense table indexed by the code's digits, then
 * through cellaPerCodice()'s hash keyed by the code's text. Both caches live in the Colonne that
 * colonne() returns, so a caller must pass the one belonging to `tabella`.
 */
#include "declaration/import/tabelleimportazione_p.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/sql.h"
#include "core/riparazione.h"
#include "core/schema.h"
#include "declaration/import/controllovalori_p.h"
#include "declaration/supply/fornitura.h"

#include <QRegularExpression>

#include <limits>

namespace declaration::supply {

namespace {

// Whether a column of the declared type has INTEGER, REAL or NUMERIC affinity, by SQLite's
// rules in their order.
bool affinitaNumerica(const QString &tipo)
{
    // INT is tested first, so "POINT" counts as integer; a type naming none of the words, such as
    // "DECIMAL(10,2)" or "FLOAT", falls through to true.
    const QString t = tipo.toUpper();
    if (t.contains(QLatin1String("INT")))
        return true;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("BLOB")) || t.isEmpty())
        return false;
    return true;
}

// A cell code of the prospetto: its two letters and six digits.
bool codiceValido(const QString &codice, const QString &prefisso)
{
    return codice.startsWith(prefisso) && codiceCella(codice);
}

} // namespace

Colonne &TabelleImportazione::colonne(const QString &tabella)
{
    // A table unknown to the archive gives no rows, and its empty Colonne is cached all the same.
    auto trovata = m_colonne.find(tabella);
    if (trovata == m_colonne.end()) {
        Colonne c;
        QList<Valore> ripristino;
        core::db::Reader q = core::exec(
            m_archivio, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {tabella});
        // Looser than affinitaNumerica: it matches anywhere in the upper-cased type, so "BIGINT"
        // and "NUMERIC(5)" both count.
        static const QRegularExpression numerico(QStringLiteral("INT|DOUBLE|REAL|NUM|FLOAT"));
        while (q.next()) {
            const QString nome = q.value(0).toString();
            const QString dichiarato = q.value(1).toString();
            // The index and every list stay parallel, in the order table_info gives the columns.
            c.indice.insert(nome.toUpper(), int(c.nomi.size()));
            c.nomi << nome;
            c.numerica << numerico.match(dichiarato.toUpper()).hasMatch();
            c.affinitaNumerica << affinitaNumerica(dichiarato);
            // Gathered apart because the row of repair values can only be sized once every column
            // is known.
            ripristino << Valore::diVariante(
                core::valoreRipristinato(dichiarato).value_or(QVariant()));
            const QString tipo = dichiarato.trimmed().toUpper();
            c.larghezza << core::schema::larghezzaTesto(tipo).value_or(-1);
            // Only an exact SMALLINT or INTEGER gets a range: "INTEGER" holds -2147483648 to
            // 2147483647, while "BIGINT" has none.
            c.intervallo << (tipo == QLatin1String("SMALLINT")
                                 ? std::optional(std::pair<qint64, qint64>(
                                       std::numeric_limits<qint16>::min(),
                                       std::numeric_limits<qint16>::max()))
                             : tipo == QLatin1String("INTEGER")
                                 ? std::optional(std::pair<qint64, qint64>(
                                       std::numeric_limits<qint32>::min(),
                                       std::numeric_limits<qint32>::max()))
                                 : std::nullopt);
        }
        c.insert = core::db::insertSql(tabella, c.nomi);
        c.ripristino = RigaValori(c.nomi.size());
        for (qsizetype i = 0; i < ripristino.size(); ++i)
            c.ripristino.metti(i, ripristino.at(i));
        trovata = m_colonne.emplace(tabella, std::move(c)).first;
    }
    return trovata->second;
}

namespace {

// line * 100 + column of a cell code of the prospetto of `prefisso` whose line and column are
// below 100; -1 for any other code.
int numeroCella(QStringView codice, const QString &prefisso)
{
    // Worked number: "ST012003" gives the digits 0,1,2,0,0,3, hence 12 * 100 + 3 = 1203.
    if (codice.size() != LunghezzaCodice || !codice.startsWith(prefisso))
        return -1;
    int cifre[6];
    for (int i = 0; i < 6; ++i) {
        const char16_t c = codice[i + 2].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        cifre[i] = c - u'0';
    }
    // A nonzero hundreds digit means a line or column of 100 or more, which has no slot in the
    // table.
    if (cifre[0] != 0 || cifre[3] != 0)
        return -1;
    return (cifre[1] * 10 + cifre[2]) * 100 + cifre[4] * 10 + cifre[5];
}

} // namespace

const CellaTabella &TabelleImportazione::cella(Colonne &colonne, const QString &prefisso,
                                               const QString &tabella, QStringView vista)
{
    if (const int numero = numeroCella(vista, prefisso); numero >= 0) {
        // Sized once, on the first code of this form, to 10000 empty slots; never resized, so the
        // returned reference stays valid.
        if (colonne.perNumero.empty())
            colonne.perNumero.resize(100 * 100);
        std::optional<CellaTabella> &trovata = colonne.perNumero[size_t(numero)];
        if (!trovata)
            trovata = cellaPerCodice(colonne, prefisso, tabella, vista);
        return *trovata;
    }
    return cellaPerCodice(colonne, prefisso, tabella, vista);
}

const CellaTabella &TabelleImportazione::cellaPerCodice(Colonne &colonne, const QString &prefisso,
                                                        const QString &tabella, QStringView vista)
{
    // Looked up without copying the code out of the line.
    auto trovata = colonne.celle.find(QString::fromRawData(vista.data(), vista.size()));
    if (trovata == colonne.celle.end()) {
        const QString codice = vista.toString();
        CellaTabella c;
        // -1 when the code is not of the prospetto's form or when the table lacks its column.
        c.colonna = codiceValido(codice, prefisso) ? colonne.posizione(codice) : -1;
        c.scritta = cellaScritta(tabella, codice);
        c.codiceFiscale = core::columns::fiscalCodeCell(codice);
        c.kind = core::columns::kindOf(codice);
        // A rule is looked up only for a cell the table has; any other keeps a null rule.
        if (c.colonna >= 0)
            c.casella = regole::casella(tabella, codice);
        trovata = colonne.celle.insert(codice, c);
    }
    return *trovata;
}

} // namespace declaration::supply
