#include "shell/schema.h"

#include "shell/common/columns.h"
#include "shell/common/db.h"

#include <QSqlError>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace schema {
namespace {

QString resourceOf(Database kind)
{
    return kind == Database::Main ? QStringLiteral(":/resources/schema_main.sql")
                                  : QStringLiteral(":/resources/schema_report.sql");
}

// The table a CREATE TABLE statement creates, or an empty text for any other statement.
QString createdTable(const QString &statement)
{
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\\[([^\\]]+)\\]"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = create.match(statement);
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList tablesOf(Database kind)
{
    QStringList names;
    for (const QString &statement : statements(kind)) {
        const QString table = createdTable(statement);
        if (!table.isEmpty())
            names << table;
    }
    return names;
}

QStringList readStatements(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    QString current;
    // Statements end with ';' at the end of a line; lines beginning with "--" are comments.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (const QString &line : lines) {
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        current += line + '\n';
        if (line.trimmed().endsWith(';')) {
            result << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        result << current.trimmed();
    return result;
}

} // namespace

const QStringList &mainTables()
{
    static const QStringList names = tablesOf(Database::Main);
    return names;
}

const QStringList &reportTables()
{
    static const QStringList names = tablesOf(Database::Report);
    return names;
}

QStringList statements(Database kind)
{
    const QStringList main = readStatements(resourceOf(Database::Main));
    if (kind == Database::Main)
        return main;
    // The report database copies a declaration's rows column by column, by name: its six
    // declaration tables are made from the main schema's own statements, never written twice.
    QStringList result;
    for (const QString &statement : main) {
        const QString table = createdTable(statement);
        if (!table.isEmpty() && columns::declarationTables().contains(table, Qt::CaseInsensitive))
            result << statement;
    }
    const QStringList report = readStatements(resourceOf(Database::Report));
    return report.isEmpty() ? QStringList() : result + report;
}

void createEmptyDatabase(const QString &path, Database kind)
{
    if (QFileInfo::exists(path))
        throw errors::AppError(
            errors::PathFileAccess,
            QStringLiteral("Il file %1 esiste già: non lo sovrascrivo").arg(path));
    const QStringList sql = statements(kind);
    if (sql.isEmpty())
        throw errors::AppError(errors::FileNotFound, QStringLiteral("Schema mancante"));
    try {
        db::withFile(path, [&sql](QSqlDatabase &connection) {
            db::Transaction transaction(connection);
            for (const QString &statement : sql)
                db::exec(connection, statement);
            transaction.commit();
        });
    } catch (...) {
        QFile::remove(path); // no half-made database is left behind
        throw;
    }
}

} // namespace schema
