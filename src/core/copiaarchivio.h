#pragma once

#include "core/errors.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Whole-file work on SQLite archives through the SQLite C API, on connections of its own (the
// archive's own connection may be closed meanwhile): the backup's checks, compaction and copies.
// Failures throw core::errors::AppError numbered as every other failure of the program
// (core::errors::numberOfSqlite, numberOfErrno).
namespace core {

// "ok" when the archive passes SQLite's integrity check, else the first problems it lists.
QString controllaIntegrita(const QString &path);
// The row count of each of `tables`, by name.
QMap<QString, qint64> contaRighe(const QString &path, const QStringList &tables);
// The archive held under SQLite's own exclusive lock for as long as the object lives: no
// connection of any program reads or commits meanwhile. Taking it waits at most
// core::attesaArchivio(), then throws 3186. The archive's work of the backup runs through it.
class ArchivioBloccato
{
public:
    explicit ArchivioBloccato(const QString &path);
    ~ArchivioBloccato();
    ArchivioBloccato(const ArchivioBloccato &) = delete;
    ArchivioBloccato &operator=(const ArchivioBloccato &) = delete;

    QString controllaIntegrita() const;
    QMap<QString, qint64> contaRighe(const QStringList &tables) const;
    // A compacted copy as the new file `target` (VACUUM INTO), which lies in a cartellaPrivata.
    void compatta(const QString &target) const;

private:
    struct Dati;
    std::unique_ptr<Dati> m_dati;
};

// A folder of the system's temporary folder that only this user may enter, removed with what it
// holds when it goes: for the files that SQLite writes by name, which no one else may then rename
// or replace (the temporary folder lets no one touch another's entries). Throws naming `per`.
QTemporaryDir cartellaPrivata(const QString &per);

// A page-by-page copy of `source` as `target` (replaced; readable by its owner only), taken with
// SQLite's online backup in a private folder of the system's temporary folder and put in place
// as a FileNuovo.
void copiaDatabase(const QString &source, const QString &target);

// A file made new for `destinazione`, beside it: in a folder of its own, made new under a random
// name (this user's alone, mode 0700), and opened there with O_CREAT|O_EXCL|O_NOFOLLOW. No one
// else can make its name in advance, put a link or a pipe in its place, or swap it before it takes
// its place: it is written through its descriptor and put in place by one rename from that
// folder's descriptor, which replaces the name `destinazione` and never what a link there points
// to. What is not put in place goes with its folder. Throws core::errors::AppError naming
// `destinazione`.
class FileNuovo
{
public:
    explicit FileNuovo(const QString &destinazione);
    ~FileNuovo();
    FileNuovo(FileNuovo &&other) noexcept;
    FileNuovo &operator=(FileNuovo &&) = delete;
    FileNuovo(const FileNuovo &) = delete;
    FileNuovo &operator=(const FileNuovo &) = delete;

    int fd() const { return m_fd; }
    QString destinazione() const { return m_destinazione; }
    // The owner (where this user may give it), group and mode of `modello`, a regular file
    // looked at without following a link; throws when it cannot take a group without which the
    // others lose their rights.
    void comeModello(const QString &modello);
    // Flushed to the disk, then renamed over `destinazione` (only where nothing has that name
    // when not `sostituisce`).
    void mettiAlPosto(bool sostituisce = true);

    // Removes what a FileNuovo for `destinazione` left behind when its process was killed: its
    // folders that are this user's alone, of processes that are gone, and the one file in each.
    static void rimuoviResidui(const QString &destinazione);

private:
    void chiudi();

    QString m_destinazione;
    QByteArray m_nome;         // the file's name, in its folder and in the destination's
    QByteArray m_nomeCartella; // the private folder's name beside the destination
    int m_padre = -1;          // the destination's folder
    int m_cartella = -1;       // the private folder
    int m_fd = -1;
    bool m_alPosto = false;
};

// A copy of `source` (a regular file, never reached through a link at its name when `senzaLink`)
// made new for `target`, flushed and not yet in place. The copy takes the owner, group and mode
// of `modello` when that is given and exists; otherwise it is its owner's only.
FileNuovo preparaCopia(const QString &source, const QString &target,
                       const QString &modello = QString(), bool senzaLink = false);
// Renames `from` over `to` in one step: `to` is whole before and after, never in between.
void mettiAlPosto(const QString &from, const QString &to);

} // namespace core
