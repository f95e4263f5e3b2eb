#pragma once

#include "core/errors.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace core {
class Archivio;
class SegnoUso;
} // namespace core

// The local backup: the archive is checked, compacted into a working copy, the copy is checked
// against the archive, then put in place of the archive and saved as the newest of three copies
// in Salvo/. Every file is replaced by a rename, so an interrupted backup leaves each file either
// as it was or as it should become.
namespace services {

struct FileSalvataggio
{
    QString database; // the archive of the data folder
    QString compatto; // the working copy in TelvaroDAT/ of the program folder
    QString slotA;    // Salvo/: the newest copy, then the two before it
    QString slotB;
    QString slotC;
};

// The files of the program folder and data folder in force.
FileSalvataggio fileSalvataggio();

// The backup's work on files alone; `marca` is told each step (1..4) as it begins, and step 1
// is where the caller closes its connection (an archive in WAL mode cannot be taken alone
// while it is open). From the first check to the archive's replacement
// no other instance may have the archive open: one that has fails the backup with 3186, one
// that starts meanwhile waits for its end, at most core::attesaArchivio() (core::SegnoUso).
// `proprio` is the caller's own mark on the archive (core::Archivio::segno()), taken alone
// meanwhile and shared again afterwards.
// Throws core::errors::AppError; the source of the failure is the text of the step that failed.
struct ErroreSalvataggio : core::errors::AppError
{
    ErroreSalvataggio(const core::errors::AppError &error, const QString &step)
        : core::errors::AppError(error)
        , passo(step)
    {
    }
    QString passo;
};
void salvaFile(const FileSalvataggio &file, const std::function<void(int)> &marca,
               core::SegnoUso *proprio = nullptr);

// Frees slot A: see the implementation for which earlier copy is replaced.
void ruotaCopie(const FileSalvataggio &file);

// The backup window "Salvataggio database": showing it runs the whole backup.
class SerSaveDB : public QWidget
{
    Q_OBJECT
public:
    explicit SerSaveDB(core::Archivio &archivio, QWidget *parent = nullptr);

    // The backup of the design: closes the archive, backs it up, reopens the same archive object
    // (what listens to it goes on listening); True when complete.
    // A failure shows its box, ends the program and returns False.
    bool salvaDatabase();
    void marca(int passo);

private:
    core::Archivio &m_archivio;
    QLabel *dici[6] = {};
    QLabel *sma[6] = {};
};

} // namespace services
