// Writes the supply file of a generated archive of 3,000 declarations and compares the time with
// its floor, measured in the same run: one raw read of the same rows (every column of every row
// of the front page and the five prospetto tables) plus one raw write of the same bytes.
//   bench_fornitura [N] (default 3000)

#include "core/columns.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "declaration/fornitura.h"
#include "lib/fornitura_generata.h"
#include "lib/synthetic_archive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rounds = 3;

// The rows the builders read, read once in full: the floor of the reading part.
qint64 letturaGrezza()
{
    qint64 values = 0;
    const QStringList tables{core::columns::Testa,    core::columns::SX,
                             core::columns::STErario, core::columns::STRegioni,
                             core::columns::SVComuni, core::columns::SY};
    for (const QString &table : tables) {
        QSqlQuery query(core::cnArchivio());
        query.setForwardOnly(true);
        query.exec("SELECT * FROM [" + table + "] ORDER BY [Key770]");
        const int count = query.record().count();
        while (query.next())
            for (int i = 0; i < count; ++i)
                values += query.value(i).isValid() ? 1 : 0;
    }
    return values;
}

void scritturaGrezza(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("raw write failed");
    file.close();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 3000;
    QTemporaryDir dir;
    const QString archive = dir.filePath("TelvaroDB.mdb");
    try {
        synthetic::generaArchivio(archive, count, 1);
        testing::preparaFornitura(archive);
        core::openExisting(core::cnArchivio().connectionName(), archive,
                           core::schema::mainTables());
        const QList<qint32> keys = testing::tutteLeChiavi();
        const declaration::supply::Mittente mittente = testing::mittenteGenerato();
        const QString out = dir.filePath("fornitura.text");
        const QString raw = dir.filePath("grezzo.text");

        qint64 best = -1, bestFloor = -1;
        QByteArray bytes;
        for (int round = 0; round < Rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            declaration::supply::scriviFileTelematico(out, keys, mittente, "01234567890");
            const qint64 elapsed = timer.nsecsElapsed();
            QFile file(out);
            file.open(QIODevice::ReadOnly);
            bytes = file.readAll();

            timer.restart();
            letturaGrezza();
            scritturaGrezza(raw, bytes);
            const qint64 floor = timer.nsecsElapsed();
            best = best < 0 ? elapsed : std::min(best, elapsed);
            bestFloor = bestFloor < 0 ? floor : std::min(bestFloor, floor);
        }
        std::printf("fornitura: %d declarations, %lld bytes (%lld records)\n", count,
                    static_cast<long long>(bytes.size()),
                    static_cast<long long>(bytes.size() / 1900));
        std::printf("  supply file   %8.1f ms (best of %d)\n", best / 1e6, Rounds);
        std::printf("  floor         %8.1f ms (raw read of the rows + raw write of the bytes)\n",
                    bestFloor / 1e6);
        std::printf("  ratio         %8.2f\n", double(best) / double(bestFloor));
        core::chiudiDatabase();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "fornitura bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
