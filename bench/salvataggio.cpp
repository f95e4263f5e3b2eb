// The local backup of a generated archive, against its floor measured in the same run: one raw
// copy of the archive file, read and written whole and flushed to the disk as the backup's copies
// are. The backup checks the archive, compacts it, checks the copy, and writes two more copies.
//   salvataggio [N declarations, default 30000] [--seed S]

#include "lib/synthetic_archive.h"
#include "services/copiadb.h"
#include "services/sersavedb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    quint32 seed = 2017;
    const qsizetype at = arguments.indexOf(QStringLiteral("--seed"));
    if (at >= 0 && at + 1 < arguments.size()) {
        seed = arguments.at(at + 1).toUInt();
        arguments.remove(at, 2);
    }
    const int count = arguments.isEmpty() ? 30000 : arguments.first().toInt();

    QTemporaryDir dir;
    QDir folder(dir.path());
    folder.mkpath(QStringLiteral("TelvaroDAT"));
    folder.mkpath(QStringLiteral("Salvo"));
    const services::FileSalvataggio f{folder.filePath(QStringLiteral("TelvaroDAT/TelvaroDB.mdb")),
                                      folder.filePath(QStringLiteral("TelvaroDAT/Compatto.mdb")),
                                      folder.filePath(QStringLiteral("Salvo/TelvaroDB.mdb")),
                                      folder.filePath(QStringLiteral("Salvo/TelvaroDB1.mdb")),
                                      folder.filePath(QStringLiteral("Salvo/TelvaroDB2.mdb"))};
    try {
        const double generated = milliseconds([&] { synthetic::generaArchivio(f.database, count, seed); });
        const double size = QFileInfo(f.database).size() / 1048576.0;
        std::printf("archive: %d declarations, %.1f MiB (generated in %.0f ms)\n", count, size,
                    generated);

        const QString raw = folder.filePath(QStringLiteral("copia-grezza.mdb"));
        const double floor = milliseconds([&] {
            services::mettiAlPosto(services::preparaCopia(f.database, raw), raw);
        });
        std::printf("floor, one raw copy of the file:  %8.0f ms\n", floor);
        for (int run = 1; run <= 3; ++run) {
            const double backup = milliseconds([&] { services::salvaFile(f, [](int) {}); });
            std::printf("backup %d (with rotation):         %8.0f ms  = %.1f x floor\n", run, backup,
                        backup / floor);
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "salvataggio: %s\n", error.what());
        return 1;
    }
    return 0;
}
