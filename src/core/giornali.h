#pragma once

#include <QList>
#include <QString>

// The journals that SQLite finds beside an archive file and applies to it at the next opening for
// writing: the rollback journal "<archive>-journal" of a writer stopped mid-commit, and the
// write-ahead log "<archive>-wal" of one stopped before its checkpoint. Neither names the database
// it belongs to: one that another database left there (copied in beside a backup put in the
// archive's place) would be written into the archive.
namespace core {

class SegnoUso;

// A journal beside the archive that is not its own, moved aside unapplied.
struct GiornaleEstraneo
{
    QString file;       // where it lay
    QString spostatoIn; // its new name, beside it
};

// Judges the journals beside the archive file of `segno` before anything opens the archive for
// writing: each is applied to private copies of the archive, never to the archive itself. The
// largest set of them with which the copy is sound (SQLite's whole integrity check, and the
// program's tables all there) is the archive's own, and is left for the opening to apply; every
// other one, and anything at their names that is not a regular file, is moved aside under a name
// that says so, and returned. Done only while no other instance works on the archive (`segno`
// taken alone, then shared again): another instance's journals are those of its work in
// progress. Throws core::errors::AppError when no set gives a sound archive (the archive itself is
// damaged: nothing is moved then) or a journal cannot be moved aside.
QList<GiornaleEstraneo> scartaGiornaliEstranei(SegnoUso &segno);

// What the user is told of one.
QString testoGiornaleEstraneo(const GiornaleEstraneo &giornale);

} // namespace core
