/*
 * Reads the report database for the drawing code: the rows of a table that a template names, the
 * firm headings by declaration key, and how a page cell's value is shown. readRows first maps the
 * template's table name onto one of the program's own table names, so that only those are ever
 * pasted into the SQL text. It then fetches every row in declaration order and fills the
 * name-to-index cache that Rows::column consults. readHeadings and kindOfCell stand apart from it
 * and share no state with it.
 */
#include "printing/reportrows.h"

#include "printing/archiviorapporti.h"

#include "core/columns.h"
#include "core/sql.h"

namespace printing::report {
namespace {

// The table of the report database that a template names: only the program's own names reach SQL.
QString reportTable(const QString &name)
{
    // The declaration tables plus Versame are the only names accepted; the match ignores case and
    // returns the program's spelling, so a template may write a known table in any case.
    QStringList known = core::columns::declarationTables();
    known << core::columns::Versame;
    for (const QString &table : known)
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    throw core::errors::AppError(core::errors::TableNotFound,
                                 QStringLiteral("Tabella sconosciuta nel modello: ") + name);
}

} // namespace

Rows readRows(const ArchivioRapporti &source, const QString &name)
{
    Rows result;
    result.table = reportTable(name);
    result.fields = source.campi(result.table);
    // An empty field list is what marks the table as absent from `source`.
    if (result.fields.isEmpty())
        throw core::errors::AppError(core::errors::TableNotFound,
                                     QStringLiteral("Tabella assente: ") + result.table);
    // Declarations in key order, their modules in module order.
    QString order = QStringLiteral(" ORDER BY [Key770]");
    // When a table has both columns, only Modulo joins the order.
    if (result.fields.contains(QStringLiteral("Modulo")))
        order += QStringLiteral(", [Modulo]");
    else if (result.fields.contains(QStringLiteral("Keyvers")))
        order += QStringLiteral(", [Keyvers]");
    core::db::Reader query =
        core::db::exec(source.connection(), QStringLiteral("SELECT * FROM [") + result.table +
                                                QStringLiteral("]") + order);
    while (query.next())
        result.rows.push_back(query.record());
    // The names as the table spells them, gathered at once: a page table has hundreds of
    // columns, and searching the record for each would go through them all for every one.
    result.indexes.reserve(result.fields.count());
    // Inserting from last to first means that, should two fields share a name, the lowest index
    // stays, just as fields.indexOf would answer.
    for (int i = result.fields.count() - 1; i >= 0; --i)
        result.indexes.insert(result.fields.fieldName(i), i);
    return result;
}

QHash<qint64, Heading> readHeadings(const ArchivioRapporti &source)
{
    QHash<qint64, Heading> headings;
    core::db::Reader query = core::db::exec(
        source.connection(), "SELECT [Key770], [CodFiscDichiarante], [Denominazione], [Cognome], "
                             "[Nome], [NumInvio] FROM [" +
                                 core::columns::Testa + "] ORDER BY [Key770]");
    while (query.next()) {
        Heading h;
        h.codFisc = core::db::text(query.value(1)).trimmed();
        h.nome = core::db::text(query.value(2)).trimmed();
        // With no Denominazione the name is surname and given name; the outer trimmed drops the
        // joining space when either is blank, so "" and "Mario" give "Mario".
        if (h.nome.isEmpty())
            h.nome = (core::db::text(query.value(3)).trimmed() + ' ' +
                      core::db::text(query.value(4)).trimmed())
                         .trimmed();
        // The number goes through qint64, so a value read as 12.0 prints as "12".
        h.invio = QString::number(qint64(core::db::number(query.value(5))));
        // A repeated key keeps the row read last, since insert replaces.
        headings.insert(qint64(core::db::number(query.value(0))), h);
    }
    return headings;
}

Kind kindOfCell(const QString &cell)
{
    // Text falls through to the return after the switch, as would any value the switch does not
    // list.
    switch (core::columns::kindOf(cell)) {
    case core::columns::Kind::Amount:
        return Kind::Amount;
    case core::columns::Kind::Integer:
        return Kind::Number;
    case core::columns::Kind::Period:
        return Kind::Period;
    case core::columns::Kind::Date:
        return Kind::Date;
    case core::columns::Kind::Mark:
        return Kind::Mark;
    case core::columns::Kind::Text:
        break;
    }
    return Kind::Text;
}

} // namespace printing::report
