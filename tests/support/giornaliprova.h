#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// The files that SQLite leaves beside a database whose writer was killed, crafted for the tests
// of the archive's opening.
namespace testing {

QByteArray contenutoFile(const QString &path);
void scriviFile(const QString &path, const QByteArray &bytes);

// Runs `sql` on a connection of its own to the SQLite file `database` and takes, before the
// connection closes, every file there is of it ("" the database, "-journal", "-wal") with its
// bytes: what a writer killed at that moment leaves on the disk.
QMap<QString, QByteArray> fileDiUnoScrittoreUcciso(const QString &database, const QStringList &sql);

// The write-ahead log of another database (`altro`, made in WAL mode and updated without a
// checkpoint), and the rollback journal of another database stopped mid-commit with its pages
// already spilled: what a crash leaves of `altro`, to be copied beside an archive.
QByteArray walDiUnAltroDatabase(const QString &altro);
QByteArray journalDiUnAltroDatabase(const QString &altro);

// Puts `files` (as fileDiUnoScrittoreUcciso gives them) in the place of the archive `archivio`
// and of whatever lay beside it.
void rimettiFile(const QString &archivio, const QMap<QString, QByteArray> &files);

} // namespace testing
