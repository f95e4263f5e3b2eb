#pragma once

#include "core/connessione.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

// The opening of the main database (TelvaroDB.mdb in the data folder that config.dat names) into
// the core::Archivio that the program's start made, and the connection to the report database
// (the fresh copy Rap770stampe.mdb of Rap770.mdb in the program folder). Both are SQLite files.
namespace core {

class Archivio;

// Reads the first line of config.dat and derives the data-folder paths from it; throws
// core::errors::AppError when the file cannot be read.
void leggiConfigurazione();

// Reads config.dat and opens the main database that it names as `archivio`; on any failure it
// shows the error, ends the program and returns False. Every reopen reads config.dat again. Where
// the archive named there is missing, `sceltaCartella` (when given) lets the user choose another
// folder before the opening is tried (the chooser may end the program too).
bool apriDatabase(Archivio &archivio, const std::function<void()> &sceltaCartella = {});
// Opens Rap770stampe.mdb of the program folder; False (with its message) when it cannot.
bool apriDatabaseStampe();
void chiudiDatabase(Archivio &archivio);
// Orderly end of the program after start-up: `archivio` is closed first. The callers return.
void fineProgramma(Archivio &archivio);
void chiudiDatabaseStampe();
// Replaces `target` by a copy of `source`; see the messages in the implementation. It may end
// the program (platform::programEnding()).
void copiaRapporti(const QString &source, const QString &target);

} // namespace core
