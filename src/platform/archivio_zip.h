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

// The content of one entry (decrypted with `password` when it is encrypted).
QByteArray zipRead(const QString &archive, const QString &name, const QString &password = {});

// Extracts every entry under `folder`. Every name is checked first (relative, no "..", no
// control character, no trailing blank in any part) and nothing is written when one is bad; each
// file is written beside its target and renamed into place; entries marked executable stay so.
void unzipInto(const QString &archive, const QString &folder);

// True when a name from outside may become a path below a folder (see unzipInto).
bool isSafeRelativePath(const QString &name);

} // namespace platform
