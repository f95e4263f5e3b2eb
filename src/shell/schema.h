#pragma once

#include <QString>
#include <QStringList>

// The shipped schemas of the two databases (resources/*.sql, built into the program). The
// program creates no table in a user's archive: only the set-up tool and the tests create the
// empty files from these schemas.
namespace schema {

enum class Database { Main, Report };

// The tables of each schema, as named there.
const QStringList &mainTables();
const QStringList &reportTables();

// The schema's SQL statements, in order (CREATE TABLE, CREATE INDEX, seed INSERTs). The report
// schema begins with the main schema's CREATE TABLE statements of the six declaration tables.
QStringList statements(Database kind);

// Creates a new database file at `path` from the schema; refuses (throws errors::AppError) when
// the file exists already, so that an archive is never overwritten.
void createEmptyDatabase(const QString &path, Database kind);

} // namespace schema
