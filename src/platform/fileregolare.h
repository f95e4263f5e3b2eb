#pragma once

#include <QString>

class QFile;

// Files that come from outside the program are read only when they are regular files: a named
// pipe would hold the reader for ever, a device would give bytes without end. The check is made
// on the open descriptor, so nothing can swap the file between the check and the read.
namespace platform {

// What an opening found.
struct Apertura
{
    int fd = -1;              // the descriptor, read-only, when the file is a regular one
    bool nonRegolare = false; // the name leads to something else (or to a link, `senzaLink`)
    int errore = 0;           // errno of a failed open
    bool ok() const { return fd >= 0; }
};

// Opens `path` read-only when it is a regular file; the caller closes the descriptor. The open
// does not wait (a named pipe without a writer would otherwise block it), and refuses a symbolic
// link as the last part of the path when `senzaLink`.
Apertura apriRegolare(const QString &path, bool senzaLink = false);

// The same into `file`, which owns the descriptor from then on.
Apertura apriFileRegolare(QFile &file, const QString &path, bool senzaLink = false);

// "<path> non è un file regolare: non viene letto.", the words every refusal shows.
QString testoNonRegolare(const QString &path);

} // namespace platform
