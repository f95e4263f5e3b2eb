// The local backup of a generated archive, in turn with its floor: the cheapest copy that keeps
// the archive whole, written with SQLite's C API and plain file calls. The backup checks the
// archive and counts its rows, compacts it (VACUUM INTO), checks and counts the copy, and writes
// two more copies of it (the new archive and the newest backup), each flushed to the disk before
// it is renamed into place. The floor makes the same three files the same way, each whole before
// it takes its name: the compacted copy by VACUUM INTO, flushed, and the two copies of it copied
// by the kernel, flushed and renamed.
// What the floor leaves out: the integrity checks and row counts of the archive and of its copy
// (a damaged archive would go into the backups), the locks that keep the program's other
// workstations and other programs out meanwhile, and the rotation of the older backups.
//   salvataggio [N declarations, default 30000] [--seed S] [--runs R]

#include "lib/bench.h"
#include "lib/synthetic_archive.h"
#include "services/sersavedb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testing::milliseconds;

void sincronizza(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        throw std::runtime_error("the copy could not be flushed");
    ::close(fd);
}

// `source` copied by the kernel to `target`, flushed, then renamed into place.
void copiaC(const QString &source, const QString &target)
{
    const QString temporaneo = target + ".nuovo";
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(temporaneo).constData(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    struct stat info = {};
    bool ok = in >= 0 && out >= 0 && ::fstat(in, &info) == 0;
    for (off_t resta = info.st_size; ok && resta > 0;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(resta), 0);
        ok = n > 0;
        resta -= n;
    }
    ok = ok && ::fsync(out) == 0;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    if (!ok || ::rename(QFile::encodeName(temporaneo).constData(),
                        QFile::encodeName(target).constData()) != 0)
        throw std::runtime_error("the copy could not be written");
}

void pavimento(const QString &archivio, const QDir &cartella)
{
    const QString compatto = cartella.filePath("pavimento-compatto.mdb");
    const QString nuovo = compatto + ".nuovo";
    QFile::remove(nuovo);
    {
        testing::ConnessioneC db(archivio);
        testing::Istruzione(db, "VACUUM INTO ?").esegui({nuovo});
    }
    sincronizza(nuovo);
    if (::rename(QFile::encodeName(nuovo).constData(), QFile::encodeName(compatto).constData()))
        throw std::runtime_error("the compacted copy could not be renamed");
    copiaC(compatto, cartella.filePath("pavimento-copia.mdb"));
    copiaC(compatto, cartella.filePath("pavimento-archivio.mdb"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments =
        testing::benchArguments(app.arguments().mid(1),
                                "The local backup (with the rotation of its copies) against the "
                                "cheapest copy that\n"
                                "keeps the archive whole: the compacted copy and two copies of "
                                "it, each flushed\n"
                                "and renamed into place. The floor leaves out the checks and "
                                "row counts of the\n"
                                "archive and of the copy, the locks and the rotation.",
                                30000, 2017);

    QTemporaryDir dir;
    QDir folder(dir.path());
    folder.mkpath(QStringLiteral("TelvaroDAT"));
    folder.mkpath(QStringLiteral("Salvo"));
    folder.mkpath(QStringLiteral("Pavimento"));
    const services::FileSalvataggio f{folder.filePath(QStringLiteral("TelvaroDAT/TelvaroDB.mdb")),
                                      folder.filePath(QStringLiteral("TelvaroDAT/Compatto.mdb")),
                                      folder.filePath(QStringLiteral("Salvo/TelvaroDB.mdb")),
                                      folder.filePath(QStringLiteral("Salvo/TelvaroDB1.mdb")),
                                      folder.filePath(QStringLiteral("Salvo/TelvaroDB2.mdb"))};
    try {
        const double generated = milliseconds(
            [&] { synthetic::generaArchivio(f.database, arguments.count, arguments.seed); });
        std::printf("salvataggio: %d declarations (seed %u), %.1f MiB, generated in %.0f ms\n",
                    arguments.count, arguments.seed, QFileInfo(f.database).size() / 1048576.0,
                    generated);
        const QDir pavimentoDir(folder.filePath(QStringLiteral("Pavimento")));
        testing::alterna(
            "backup (with rotation)", arguments.runs,
            [&] { return milliseconds([&] { services::salvaFile(f, [](int) {}); }); },
            [&] { return milliseconds([&] { pavimento(f.database, pavimentoDir); }); });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "salvataggio: %s\n", error.what());
        return 1;
    }
    return 0;
}
