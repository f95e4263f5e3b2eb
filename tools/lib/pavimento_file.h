#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>

// The floor of reading a supply file as the import reads it: in blocks of 1 MiB into one buffer,
// each line found; never the whole file in memory at once.
namespace testing {

// The lines of the file at `path`.
inline long long leggiABlocchi(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the supply file cannot be read");
    QByteArray blocco(1 << 20, Qt::Uninitialized);
    long long righe = 0;
    for (;;) {
        const qint64 letti = file.read(blocco.data(), blocco.size());
        if (letti <= 0)
            break;
        for (const char *p = blocco.constData(), *fine = p + letti;
             (p = static_cast<const char *>(memchr(p, '\n', size_t(fine - p)))); ++p)
            ++righe;
    }
    return righe;
}

} // namespace testing
