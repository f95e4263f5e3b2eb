#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// ZIP archives (libzip). Failures throw ZipError with libzip's description.
namespace platform {

struct ZipError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Writes `archive` (replacing it; readable by its owner only) holding the one file `file` stored
// as `name`, deflated at the highest level; encrypted with AES-256 when `password` is not empty.
// `progress` receives 0..100. With `removeFile`, `file` loses its name as soon as it is open, so
// that nothing of it stays on disk whatever happens next, even when the process dies.
void zipOneFile(const QString &archive, const QString &file, const QString &name,
                const QString &password, const std::function<void(int)> &progress = {},
                bool removeFile = false);

// Installs every entry under `folder`, whole or not at all. Every entry is checked first: its
// name (relative, no "..", no control character, no trailing blank in any part), its kind (a
// symbolic link, a device or a pipe is refused) and its way (no folder on it may be a symbolic
// link); nothing is written when one is bad. The files are then unpacked, a piece at a time,
// into a temporary folder inside `folder`, and only then moved into place; a failure while moving
// puts back what was moved. A replaced file keeps its mode, never more; a new one is 0644, or
// 0755 when the package marks it executable.
void unzipInto(const QString &archive, const QString &folder);

// True when a name from outside may become a path below a folder (see unzipInto).
bool isSafeRelativePath(const QString &name);

} // namespace platform
