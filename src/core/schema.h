#pragma once

#include "core/connection.h"
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The shipped schemas of the two databases (resources/*.sql, built into the program). The
// program creates no table in a user's archive: only the set-up tool and the tests create the
// empty files from these schemas.
namespace core::schema {

enum class Database { Main, Report };

// The tables of each schema, as named there.
const QStringList &mainTables();
const QStringList &reportTables();
// The triggers and views of the main schema, as named there.
const QStringList &mainTriggersAndViews();

// The columns that the schema gives the main database's `table` (named without regard to case),
// each with its declared type ("TEXT(16)", "DOUBLE" ...), in order; empty for a table it lacks.
QList<QPair<QString, QString>> mainColumns(const QString &table);

// The width n of a column declared "TEXT(n)"; nothing for any other declared type.
std::optional<int> larghezzaTesto(const QString &declared);

// The checks of an archive just opened, so that it is refused before anything reads or writes
// it: throws AppError "Archivio danneggiato: ..." with the problems that the quick check finds,
// or naming the triggers and views that it holds beyond the program's schema.
void verificaArchivio(const core::db::Connection &connection);

// Part of verificaArchivio: a cell of a TEXT(n) column that is longer than n characters (blanks
// after it not counted), that holds a NUL character, or that is a blob refuses the archive (a
// value put into the archive by hand, megabytes long, would hold up every screen that shows it),
// naming the table, the row's key, the column and what is wrong with it. One read of each table,
// measuring the TEXT(n) columns only: the other columns too would treble its time at every start.
void verificaLunghezze(const core::db::Connection &connection);

// The schema's SQL statements, in order (CREATE TABLE, CREATE INDEX, seed INSERTs). The report
// schema begins with the main schema's CREATE TABLE statements of the six declaration tables.
QStringList statements(Database kind);

// Creates a new database file at `path` from the schema, then runs `fill` on it (e.g. loading
// the municipalities). Refuses (throws core::errors::AppError) when the file exists already, so
// that an archive is never overwritten. The file is built under a hidden temporary name in the same
// folder, readable by its owner only, and renamed into place only when complete: a creation
// that fails or is killed at any moment leaves no file at `path`.
void createEmptyDatabase(const QString &path, Database kind,
                         const std::function<void(core::db::Connection &)> &fill = {});

} // namespace core::schema
