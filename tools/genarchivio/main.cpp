// genarchivio: writes a synthetic archive for tests and benchmarks.
//   genarchivio <path> <N> [--seed S]
// The same N and seed always give the same archive; an existing file is never overwritten.

#include "core/errors.h"
#include "lib/synthetic_archive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    quint32 seed = 1;
    const qsizetype seedAt = arguments.indexOf(QStringLiteral("--seed"));
    bool seedOk = true;
    if (seedAt >= 0) {
        seed = arguments.value(seedAt + 1).toUInt(&seedOk);
        arguments.remove(seedAt, qMin<qsizetype>(2, arguments.size() - seedAt));
    }
    bool countOk = false;
    const int count = arguments.value(1).toInt(&countOk);
    if (!seedOk || !countOk || arguments.size() != 2) {
        std::fprintf(stderr, "usage: genarchivio <path> <N> [--seed S]\n");
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        synthetic::generaArchivio(arguments.at(0), count, seed);
        std::printf("genarchivio: %d declarations (seed %u) in %s, %lld ms\n", count, seed,
                    qPrintable(arguments.at(0)), static_cast<long long>(timer.elapsed()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "genarchivio: %s\n", qPrintable(core::errors::descriptionOf(error)));
        return 1;
    }
    return 0;
}
