#pragma once

#include <QSaveFile>

namespace platform {

// Puts a QSaveFile's new file in place only when every byte reached the disk. QSaveFile::commit
// alone reports success even when the last buffered bytes did not fit (a full disk) and then
// replaces the old file with a short one: the flush is checked first.
inline bool commitWhole(QSaveFile &file)
{
    return file.flush() && file.commit();
}

} // namespace platform
