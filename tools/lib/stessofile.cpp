/*
 * Compares two paths by the device and inode numbers that stat reports, so two names for one file
 * compare equal.
 */
#include "lib/stessofile.h"

#include <QFile>

#include <sys/stat.h>

namespace testing {

bool stessoFile(const QString &a, const QString &b)
{
    struct stat primo;
    struct stat secondo;
    return ::stat(QFile::encodeName(a).constData(), &primo) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &secondo) == 0 &&
           primo.st_dev == secondo.st_dev && primo.st_ino == secondo.st_ino;
}

} // namespace testing
