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
    enum Motivo {
        Danneggerebbe, // applied, it would have changed the archive into an unsound one
        NonRegolare,   // no regular file with one link (a pipe, a folder, a link): never opened
        Scartato,      // no valid journal header: SQLite would have deleted it unread
    };
    QString file;       // where it lay
    QString spostatoIn; // its new name, beside it
    Motivo motivo = Danneggerebbe;
};

// Judges the journals beside the archive file of `segno` before anything opens the archive for
// writing, whoever else works on it (the caller holds `segno` shared). Only regular files with one
// link are read, and each is applied to private copies of the archive, never to the archive
// itself: the largest set of them with which the copy is sound (SQLite's whole integrity check,
// and the program's tables all there) is the archive's own, and is left for the opening to apply.
// Every other one, one that is no regular file with one link, and one that SQLite would drop
// unread, is moved aside under a free name that says so, and returned; that alone needs the
// archive alone (`segno` taken alone, then shared again): while another instance works on it,
// nothing is moved and the opening is refused instead. Throws core::errors::AppError then, when
// no set gives a sound archive (nothing is moved), when a journal is larger than one of the
// archive's can be (it is named, and left), or when one cannot be moved aside.
QList<GiornaleEstraneo> scartaGiornaliEstranei(SegnoUso &segno);

// What the user is told of one.
QString testoGiornaleEstraneo(const GiornaleEstraneo &giornale);

} // namespace core
