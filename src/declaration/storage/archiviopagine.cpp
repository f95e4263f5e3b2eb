#include "declaration/storage/archiviopagine.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/errors.h"
#include "core/values.h"
#include "declaration/storage/statodichiarazione.h"

#include <QDateTime>
#include <QSqlRecord>

namespace declaration::pagine {
namespace {

QString bracket(const QString &name)
{
    return '[' + name + ']';
}

bool frontespizio(const QString &table)
{
    return table.compare(core::columns::Testa, Qt::CaseInsensitive) == 0;
}

QString whereKey(int modulo)
{
    return modulo >= 1 ? QStringLiteral(" WHERE [Key770] = ? AND [Modulo] = ?")
                       : QStringLiteral(" WHERE [Key770] = ?");
}

QVariantList keyValues(qint32 key, int modulo)
{
    return modulo >= 1 ? QVariantList{key, modulo} : QVariantList{key};
}

// "SELECT what FROM [table] WHERE ..." for the key, and the module when given; the modules of a
// prospetto in their order, so that the first row is the first module.
QString selectSql(const QString &what, const QString &table, int modulo)
{
    QString sql = QStringLiteral("SELECT ") + what + QStringLiteral(" FROM ") + bracket(table) +
                  whereKey(modulo);
    if (!frontespizio(table))
        sql += QStringLiteral(" ORDER BY [Modulo]");
    return sql;
}

// Without a module a prospetto update would reach every module of the declaration.
void richiediModulo(const QString &table, int modulo)
{
    if (modulo < 1 && !frontespizio(table))
        throw core::errors::AppError(core::errors::NoCurrentRecord,
                                     QStringLiteral("Modulo non indicato per la tabella ") + table);
}

// A Null and an empty text differ here: either is a change another workstation made.
bool stessoValore(const QVariant &a, const QVariant &b)
{
    return a.isNull() == b.isNull() && a == b;
}

bool cambiata(const QVariantMap &attuale, const QVariantMap &row,
              const std::optional<QVariantMap> &caricata)
{
    if (!caricata)
        return true; // the page was opened on no row, and one has been made since
    QStringList colonne = row.keys();
    for (const QString &stamp : core::columns::audit())
        if (caricata->contains(stamp.toUpper()))
            colonne << stamp;
    for (const QString &colonna : std::as_const(colonne)) {
        const QString nome = colonna.toUpper();
        if (!stessoValore(attuale.value(nome), caricata->value(nome)))
            return true;
    }
    return false;
}

// The first row of `query`, every column by its name in capitals; none when it has no row.
std::optional<QVariantMap> rigaIntera(core::db::Reader query)
{
    // The names before the row: standing on a row, the record would read every value too.
    const QSqlRecord campi = query.record();
    if (!query.next())
        return std::nullopt;
    QVariantMap row;
    for (int i = 0; i < campi.count(); ++i)
        row.insert(campi.fieldName(i).toUpper(), query.value(i));
    query.finish();
    return row;
}

// Writes `values` (column -> value) into the existing row: the row as now stored, or none when
// no row matched. Runs in the caller's transaction; database errors are thrown.
std::optional<QVariantMap> aggiorna(core::Archivio &archivio, const QString &table, qint32 key,
                                    int modulo, const QVariantMap &values)
{
    richiediModulo(table, modulo);
    const int perModulo = frontespizio(table) ? 0 : modulo;
    QStringList assignments;
    QVariantList bound;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        assignments << bracket(it.key()) + QStringLiteral(" = ?");
        bound << it.value();
    }
    bound << keyValues(key, perModulo);
    // The row comes back as stored (with its columns' affinity), without a read of its own.
    const QString sql = QStringLiteral("UPDATE ") + bracket(table) + QStringLiteral(" SET ") +
                        assignments.join(QStringLiteral(", ")) + whereKey(perModulo) +
                        QStringLiteral(" RETURNING *");
    return rigaIntera(core::exec(archivio, sql, bound));
}

// The audit stamp of a save by hand: Creaz "M", dataVariaz now.
QVariantMap timbro()
{
    const QStringList &audit = core::columns::audit();
    return {{audit.at(0), QStringLiteral("M")},
            {audit.at(1), core::values::storedDateTime(QDateTime::currentDateTime())}};
}

} // namespace

std::optional<QVariantMap> leggiRiga(const core::Archivio &archivio, const QString &table,
                                     const QStringList &names, qint32 key, int modulo)
{
    QStringList bracketed;
    for (const QString &name : names)
        bracketed << bracket(name);
    core::db::Reader query =
        core::exec(archivio, selectSql(bracketed.join(QStringLiteral(", ")), table, modulo),
                   keyValues(key, modulo));
    if (!query.next())
        return std::nullopt;
    QVariantMap row;
    for (int i = 0; i < names.size(); ++i)
        row.insert(names.at(i), query.value(i));
    query.finish();
    return row;
}

std::optional<QVariantMap> leggiRigaIntera(const core::Archivio &archivio, const QString &table,
                                           qint32 key, int modulo)
{
    return rigaIntera(core::exec(archivio, selectSql(QStringLiteral("*"), table, modulo),
                                 keyValues(key, modulo)));
}

QVariantMap colonne(const QVariantMap &intera, const QStringList &columns)
{
    QVariantMap row;
    for (const QString &column : columns) {
        const auto it = intera.constFind(column.toUpper());
        if (it == intera.constEnd())
            throw core::errors::AppError(core::errors::ItemNotFound,
                                         QStringLiteral("Colonna non trovata: ") + column);
        row.insert(column, *it);
    }
    return row;
}

QHash<QString, int> larghezzeTesto(const core::Archivio &archivio, const QString &table)
{
    return archivio.larghezzeTesto(table);
}

bool scriviRiga(core::Archivio &archivio, const QString &table, qint32 key, int modulo,
                const QVariantMap &row)
{
    return aggiorna(archivio, table, key, modulo, row).has_value();
}

void segnaModifica(core::Archivio &archivio, const QString &table, qint32 key, int modulo)
{
    aggiorna(archivio, table, key, modulo, timbro());
}

Esito esitoPrevisto(const core::Archivio &archivio, const QString &table, qint32 key, int modulo,
                    const QVariantMap &row, const std::optional<QVariantMap> &caricata,
                    const Guardia &guardia, std::optional<QVariantMap> *letta)
{
    if (guardia.soloNonElaborato && !declaration::checks::nonElaborato(archivio, key))
        return Esito::Elaborato;
    const std::optional<QVariantMap> attuale = leggiRigaIntera(archivio, table, key, modulo);
    if (letta)
        *letta = attuale; // shared, not copied
    if (!attuale)
        return Esito::Mancante;
    if (!cambiata(*attuale, row, caricata))
        return Esito::Fatto;
    // A supply processed meanwhile brings the front page up to date: that, not a clerk's change,
    // is what stands in the way.
    if (!guardia.elaborataAlCaricamento && !declaration::checks::nonElaborato(archivio, key))
        return Esito::Elaborato;
    return Esito::Cambiato;
}

Salvataggio salvaRiga(core::Archivio &archivio, const QString &table, qint32 key, int modulo,
                      const QVariantMap &row, const std::optional<QVariantMap> &caricata,
                      const Guardia &guardia)
{
    core::UnitaDiLavoro unita(archivio, {table});
    if (const Esito esito = esitoPrevisto(archivio, table, key, modulo, row, caricata, guardia);
        esito != Esito::Fatto)
        return {esito, std::nullopt};
    // The row and its stamp in one statement, which gives the row back as now stored: what a
    // later save of the page compares with.
    QVariantMap values = row;
    values.insert(timbro());
    std::optional<QVariantMap> scritta = aggiorna(archivio, table, key, modulo, values);
    if (!scritta)
        return {Esito::Mancante, std::nullopt};
    unita.commit();
    return {Esito::Fatto, std::move(scritta)};
}

} // namespace declaration::pagine
