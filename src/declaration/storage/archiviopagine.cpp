#include "declaration/storage/archiviopagine.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/errors.h"
#include "core/schema.h"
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
    core::db::Reader query =
        core::exec(archivio, selectSql(QStringLiteral("*"), table, modulo), keyValues(key, modulo));
    if (!query.next())
        return std::nullopt;
    QVariantMap row;
    const QSqlRecord campi = query.record();
    for (int i = 0; i < campi.count(); ++i)
        row.insert(campi.fieldName(i).toUpper(), query.value(i));
    query.finish();
    return row;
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
    QHash<QString, int> widths;
    core::db::Reader query =
        core::exec(archivio, QStringLiteral("PRAGMA table_info(") + bracket(table) + ')');
    while (query.next())
        if (const std::optional<int> larghezza =
                core::schema::larghezzaTesto(query.value(2).toString()))
            widths.insert(query.value(1).toString(), *larghezza);
    return widths;
}

bool scriviRiga(core::Archivio &archivio, const QString &table, qint32 key, int modulo,
                const QVariantMap &row)
{
    richiediModulo(table, modulo);
    QStringList assignments;
    QVariantList values;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        assignments << bracket(it.key()) + QStringLiteral(" = ?");
        values << it.value();
    }
    values << keyValues(key, modulo);
    core::db::Reader query =
        core::exec(archivio,
                   QStringLiteral("UPDATE ") + bracket(table) + QStringLiteral(" SET ") +
                       assignments.join(QStringLiteral(", ")) + whereKey(modulo),
                   values);
    return query.numRowsAffected() > 0;
}

void segnaModifica(core::Archivio &archivio, const QString &table, qint32 key, int modulo)
{
    richiediModulo(table, modulo);
    const int perModulo = frontespizio(table) ? 0 : modulo;
    core::exec(archivio,
               QStringLiteral("UPDATE ") + bracket(table) +
                   QStringLiteral(" SET [Creaz] = ?, [dataVariaz] = ?") + whereKey(perModulo),
               QVariantList{QStringLiteral("M"),
                            core::values::storedDateTime(QDateTime::currentDateTime())} +
                   keyValues(key, perModulo));
}

Esito esitoPrevisto(const core::Archivio &archivio, const QString &table, qint32 key, int modulo,
                    const QVariantMap &row, const std::optional<QVariantMap> &caricata,
                    const Guardia &guardia)
{
    if (guardia.soloNonElaborato && !declaration::checks::nonElaborato(archivio, key))
        return Esito::Elaborato;
    const std::optional<QVariantMap> attuale = leggiRigaIntera(archivio, table, key, modulo);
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
    if (!scriviRiga(archivio, table, key, modulo, row))
        return {Esito::Mancante, std::nullopt};
    segnaModifica(archivio, table, key, modulo);
    // What a later save of the page compares with is what this one wrote.
    Salvataggio fatto{Esito::Fatto, leggiRigaIntera(archivio, table, key, modulo)};
    unita.commit();
    return fatto;
}

} // namespace declaration::pagine
