#pragma once

#include <QString>

namespace testing {

// True when both paths name the same file on disk (the same device and inode), also through a
// symbolic or a hard link; false when either is missing.
bool stessoFile(const QString &a, const QString &b);

} // namespace testing
