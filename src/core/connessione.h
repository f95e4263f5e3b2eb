#pragma once

#include "core/connection.h"
#include "core/errors.h"

#include <QString>
#include <QStringList>

// The connections to the SQLite files: the wait for another workstation's lock, and the mark of an
// instance on the archive it works on.
namespace core {

bool esisteFile(const QString &path);
// The file itself that `path` names, through any symbolic link: the file that another
// workstation reaching it by another path shares, and whose folder takes its journal. The
// absolute path when there is no such file.
QString percorsoReale(const QString &path);

// How long a statement waits for another workstation's write on the archive before it gives up
// as busy (milliseconds). A new value also applies to every connection already open.
int attesaArchivio();
void setAttesaArchivio(int millisecondi);

// The error of an archive that lacks `table` (3078), as its opening gives it.
core::errors::DbError tabellaMancante(const QString &table);

// The mark of an instance on the archive it works on: a lock on the file "<archive>-uso" beside
// it (beside the file itself, where the archive is reached through a link). Every running instance
// holds it shared from its first open of the archive to its end; the backup, which puts a new file
// in the archive's place, holds it alone meanwhile, since another instance's connection would go on
// with the replaced file and lose what it writes there. A mark that cannot be opened or locked
// (another user's, a folder, a link) is another workstation's: this instance then works beside
// it, but never alone.
class SegnoUso
{
public:
    enum Apertura {
        Crea,         // made where missing, with the archive's own mode and group
        SenzaCrearlo, // a tool's, which leaves nothing beside the archive: none there is no one's
    };
    explicit SegnoUso(const QString &archivio, Apertura apertura = Crea); // holds nothing yet
    ~SegnoUso();
    SegnoUso(const SegnoUso &) = delete;
    SegnoUso &operator=(const SegnoUso &) = delete;

    QString archivio() const { return m_archivio; }
    // Shared: waits while another instance holds the mark alone (its backup runs), at most
    // attesaArchivio() as for SQLite's own lock; False when it is still held alone then.
    bool condiviso();
    // Alone, at once: False when another instance holds the mark, or when it cannot be opened or
    // locked; this one then keeps it shared if it held it so.
    bool esclusivo();
    // Removes the mark when this object made it and no other instance holds it, so that an
    // archive refused at its opening has nothing left beside it; True when it is gone.
    bool rimuoviSeFatto();

private:
    void apri();
    int blocca(int modo);
    bool sulPercorso() const;

    QString m_archivio;
    Apertura m_apertura;
    int m_fd = -1;
    bool m_assente = false; // SenzaCrearlo and no mark there
    bool m_fatto = false;
    bool m_condiviso = false;
};

} // namespace core
