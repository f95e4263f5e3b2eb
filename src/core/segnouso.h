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

// The mark of an instance on the archive it works on: a lock on the archive file itself (the file
// itself, where the archive is reached through a link), on a byte that SQLite never locks, taken on
// a descriptor of its own as an open-file-description lock, which no close of SQLite's drops.
// Whoever may open the archive can hold it, whatever the permissions of any other file. Every
// running instance and tool holds it shared from before its first open of the archive to its end;
// the start's repairs and the backup, which puts a new file in the archive's place, hold it alone,
// since another instance's connection would go on with the replaced file and lose what it writes
// there. A mark this instance cannot hold at all (a file system without such locks) is never
// worked beside: condiviso() fails and rifiuto() says why and what to change. So is a mark whose
// locks keep no one out (a mount that forwards every lock through one process, some network
// shares): the first time it is held shared, a second descriptor of this process's own asks for
// it alone, and one that gets it says that every workstation would take itself for alone.
// Closing the descriptor drops every lock this process holds on the archive under SQLite's own
// rules: the object goes only while no connection of the process is inside a transaction on it.
class SegnoUso
{
public:
    // How a lock is set on the mark's byte of a descriptor, without waiting: 0 or the errno.
    // A test's stand-in may play a file system whose locks keep no one out.
    using Blocco = int (*)(int fd, short tipo);

    explicit SegnoUso(const QString &archivio, Blocco blocco = nullptr); // holds nothing yet
    ~SegnoUso();
    SegnoUso(const SegnoUso &) = delete;
    SegnoUso &operator=(const SegnoUso &) = delete;

    QString archivio() const { return m_archivio; }
    // Shared: waits while another instance holds the mark alone (its backup runs), at most
    // attesaArchivio() as for SQLite's own lock; False when it is still held alone then, or when
    // it cannot be held at all.
    bool condiviso();
    // Alone, at once: False when another instance holds the mark, or when it cannot be held;
    // this one then keeps it shared if it held it so.
    bool esclusivo();
    // Lets the mark go, the descriptor kept (a closed archive is no work on it).
    void rilascia();
    // Whether another connection is writing the archive now: it holds SQLite's reserved lock,
    // and its journal is no hot journal but the one it deletes when it commits.
    bool scritturaInCorso() const;
    // Why the last condiviso() failed, in the words the user reads.
    core::errors::AppError rifiuto() const;

private:
    void apri();
    int blocca(short tipo);
    bool sulPercorso() const;
    // 0 when a second holder is kept out; ENOLCK when it is let in; the errno of another failure.
    int provaEsclusione();

    QString m_archivio;
    Blocco m_blocco;
    int m_fd = -1;
    int m_prova = -1;          // the second descriptor of the trial, kept as long as m_fd
    bool m_provato = false;    // whether the trial found the mark keeping a second holder out
    bool m_nonEsclude = false; // the last condiviso() failed since it does not
    int m_errore = 0;          // of the last opening or lock that failed
    bool m_scrivibile = false;
    bool m_condiviso = false;
};

} // namespace core
