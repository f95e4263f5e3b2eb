#pragma once

#include "core/segnouso.h"

#include <QString>

#include <functional>

// The opening of the main database (TelvaroDB.mdb in the data folder that config.dat names, an
// SQLite file) into the core::Archivio that the program's start made.
namespace core {

class Archivio;

// Reads the first line of config.dat and derives the data-folder paths from it; throws
// core::errors::AppError when the file cannot be read.
void leggiConfigurazione();

// Told the path of the archive that config.dat names, where it is missing: the caller tells the
// user (and may let them choose another folder); False gives the opening up.
using ArchivioMancante = std::function<bool(const QString &percorso)>;

// Reads config.dat and opens the main database that it names as `archivio`; every reopen reads
// config.dat again. Where the archive named there is missing, `mancante` is asked before the
// opening is tried; False when it gives up. Throws on any failure, `archivio` closed: the caller
// tells the user and ends the program.
bool apriDatabase(Archivio &archivio, const ArchivioMancante &mancante);
void chiudiDatabase(Archivio &archivio);
// Orderly end of the program after start-up: `archivio` is closed first. The callers return.
void fineProgramma(Archivio &archivio);

} // namespace core
