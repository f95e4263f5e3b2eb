#pragma once

#include "core/errors.h"

#include <QMap>
#include <QString>
#include <QStringList>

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
    void compatta(const QString &target) const; // a compacted copy as the new file (VACUUM INTO)

private:
    struct Dati;
    std::unique_ptr<Dati> m_dati;
};

// A page-by-page copy of `source` as `target` (replaced; readable by its owner only), taken with
// SQLite's online backup.
void copiaDatabase(const QString &source, const QString &target);

// Copies `source` to `target` + ".nuovo" and flushes it to the disk; returns that name. Nothing
// is replaced until `mettiAlPosto` renames it. The copy takes the owner (where this user may give
// it), group and mode of `modello` (by default `target`) when that exists, as the office set them;
// throws when it cannot take a group without which the others lose their rights.
QString preparaCopia(const QString &source, const QString &target,
                     const QString &modello = QString());
// Renames `from` over `to` in one step: `to` is whole before and after, never in between.
void mettiAlPosto(const QString &from, const QString &to);

} // namespace core
