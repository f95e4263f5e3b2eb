// The local backup of a generated archive, in turn with its floor, written with SQLite's C API and
// plain file writes: the same reads and the same files as the backup, the cheapest way. The backup
// checks the archive and counts its rows, compacts it (VACUUM INTO), checks and counts the copy,
// and writes two more copies, each flushed to the disk before it is renamed into place; so does
// the floor, without the backup's locks and slot rotation.
//   salvataggio [N declarations, default 30000] [--seed S] [--runs R]

#include "core/copiaarchivio.h"
#include "core/schema.h"
#include "lib/bench.h"
#include "lib/synthetic_archive.h"
#include "services/sersavedb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

using testing::milliseconds;

// The archive's integrity check and row counts, as the backup reads them, with the file's lock
// (and so SQLite's page cache) kept from one statement to the next.
void controllaC(sqlite3 *db)
{
    testing::eseguiC(db, "PRAGMA locking_mode = EXCLUSIVE");
    testing::Istruzione(db, "PRAGMA integrity_check(20)").esegui();
    for (const QString &table : core::schema::mainTables())
        testing::Istruzione(db, "SELECT COUNT(*) FROM [" + table + "]").esegui();
}

// The copies are a plain read, write and flush of the file (the backup's own copy is no more
// than that), each renamed into place.
void pavimento(const QString &archivio, const QDir &cartella)
{
    const QString compatto = cartella.filePath("pavimento-compatto.mdb");
    QFile::remove(compatto);
    {
        testing::ConnessioneC db(archivio);
        controllaC(db);
        testing::Istruzione(db, "VACUUM INTO ?").esegui({compatto});
    }
    {
        testing::ConnessioneC copia(compatto);
        controllaC(copia);
    }
    for (const char *nome : {"pavimento-copia.mdb", "pavimento-archivio.mdb"}) {
        const QString destinazione = cartella.filePath(QString::fromLatin1(nome));
        core::mettiAlPosto(core::preparaCopia(compatto, destinazione), destinazione);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments =
        testing::benchArguments(app.arguments().mid(1), 30000, 2017);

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
