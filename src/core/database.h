#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// The opening of the main database (TelvaroDB.mdb in the data folder that config.dat names) into
// the core::Archivio that the program's start made, and the connection to the report database
// (the fresh copy Rap770stampe.mdb of Rap770.mdb in the program folder). Both are SQLite files.
namespace core {

class Archivio;

// The report database copy.
QSqlDatabase cnStampe();

bool esisteFile(const QString &path);
// The file itself that `path` names, through any symbolic link: the file that another
// workstation reaching it by another path shares, and whose folder takes its journal. The
// absolute path when there is no such file.
QString percorsoReale(const QString &path);

// How long a statement waits for another workstation's write on the archive before it gives up
// as busy (milliseconds). A new value also applies to the connections already open.
int attesaArchivio();
void setAttesaArchivio(int millisecondi);

// Reads the first line of config.dat and derives the data-folder paths from it; throws
// core::errors::AppError when the file cannot be read.
void leggiConfigurazione();

// The mark of an instance on the archive it works on: a lock on the file "<archive>-uso" beside
// it (beside the file itself, where the archive is reached through a link). Every running instance
// holds it shared from its first open of the archive to its end; the backup, which puts a new file
// in the archive's place, holds it alone meanwhile, since another instance's connection would go on
// with the replaced file and lose what it writes there.
class SegnoUso
{
public:
    explicit SegnoUso(const QString &archivio); // holds nothing yet
    ~SegnoUso();
    SegnoUso(const SegnoUso &) = delete;
    SegnoUso &operator=(const SegnoUso &) = delete;

    QString archivio() const { return m_archivio; }
    // Shared: waits while another instance holds the mark alone (its backup runs), at most
    // attesaArchivio() as for SQLite's own lock; False when it is still held alone then.
    bool condiviso();
    // Alone, at once: False when another instance holds the mark, which this one then keeps
    // shared if it held it so.
    bool esclusivo();

private:
    QString m_archivio;
    int m_fd = -1;
    bool m_condiviso = false;
};

// Told the path of the archive that config.dat names, where it is missing: the caller tells the
// user (and may let them choose another folder); False gives the opening up.
using ArchivioMancante = std::function<bool(const QString &percorso)>;

// Reads config.dat and opens the main database that it names as `archivio`; every reopen reads
// config.dat again. Where the archive named there is missing, `mancante` is asked before the
// opening is tried; False when it gives up. Throws on any failure, `archivio` closed: the caller
// tells the user and ends the program.
bool apriDatabase(Archivio &archivio, const ArchivioMancante &mancante);
// Opens Rap770stampe.mdb of the program folder; False (with its message) when it cannot.
bool apriDatabaseStampe();
void chiudiDatabase(Archivio &archivio);
// Orderly end of the program after start-up: `archivio` is closed first. The callers return.
void fineProgramma(Archivio &archivio);
void chiudiDatabaseStampe();
// Replaces `target` by a copy of `source`; see the messages in the implementation. It may end
// the program (platform::programEnding()).
void copiaRapporti(const QString &source, const QString &target);

// Opens an SQLite file as a named connection without ever creating it (read-only when asked);
// throws core::errors::DbError when the file is missing, is not a database, or lacks one of
// `requiredTables`.
QSqlDatabase openExisting(const QString &connectionName, const QString &path,
                          const QStringList &requiredTables, bool readOnly = false);
void closeConnection(const QString &connectionName);

} // namespace core
