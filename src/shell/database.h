#pragma once

#include <QSqlDatabase>
#include <QString>

// The connections to the main database (TelvaroDB.mdb in the data folder that config.dat names)
// and to the report database (the fresh copy Rap770stampe.mdb of Rap770.mdb in the program
// folder). Both are SQLite files.
namespace shell {

// The main database: one SQLite connection under both of the design's names.
QSqlDatabase cnArchivio();
QSqlDatabase dbArchivio();
// The report database copy.
QSqlDatabase cnStampe();
QSqlDatabase dbStampe();

bool esisteFile(const QString &path);

// Reads the first line of config.dat and derives the data-folder paths from it; throws
// errors::AppError when the file cannot be read.
void leggiConfigurazione();

// Reads config.dat and opens the main database; on any failure it shows the error and ends the
// program. Every reopen reads config.dat again.
void apriDatabase();
// Opens Rap770stampe.mdb of the program folder; False (with its message) when it cannot.
bool apriDatabaseStampe();
void chiudiDatabase();
void chiudiDatabaseStampe();
// Replaces `target` by a copy of `source`; see the messages in the implementation.
void copiaRapporti(const QString &source, const QString &target);

// Opens an SQLite file as a named connection without ever creating it (read-only when asked);
// throws errors::DbError when the file is missing, is not a database, or lacks one of
// `requiredTables`.
QSqlDatabase openExisting(const QString &connectionName, const QString &path,
                          const QStringList &requiredTables, bool readOnly = false);
void closeConnection(const QString &connectionName);

} // namespace shell
