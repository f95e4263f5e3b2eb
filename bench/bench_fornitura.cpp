// bench_fornitura [N] [--seed S] [--runs R]: writes the supply file of a generated archive of N
// declarations (default 3,000), in turn with its floor, written with SQLite's C API: every value
// of the front page and the five prospetto tables read in key order, and the same bytes written
// and synced, as the supply file is.

#include "core/columns.h"
#include "core/database.h"
#include "core/schema.h"
#include "declaration/fornitura.h"
#include "lib/bench.h"
#include "lib/fornitura_generata.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(app.arguments().mid(1));
    QTemporaryDir dir;
    const QString archive = dir.filePath("TelvaroDB.mdb");
    try {
        synthetic::generaArchivio(archive, arguments.count, arguments.seed);
        testing::preparaFornitura(archive);
        core::openExisting(core::cnArchivio().connectionName(), archive,
                           core::schema::mainTables());
        const QList<qint32> keys = testing::tutteLeChiavi();
        const declaration::supply::Mittente mittente = testing::mittenteGenerato();
        const QString out = dir.filePath("fornitura.text");
        const QString raw = dir.filePath("grezzo.text");

        std::printf("fornitura: %d declarations (seed %u)\n", arguments.count, arguments.seed);
        QByteArray bytes;
        testing::alterna(
            "supply file", arguments.runs,
            [&] {
                const double ms = testing::milliseconds([&] {
                    declaration::supply::scriviFileTelematico(out, keys, mittente, "01234567890");
                });
                QFile file(out);
                file.open(QIODevice::ReadOnly);
                bytes = file.readAll();
                return ms;
            },
            [&] {
                sqlite3 *db = testing::archivioC();
                return testing::milliseconds([&] {
                    testing::eseguiC(db, "BEGIN");
                    for (const QString &table :
                         {core::columns::Testa, core::columns::SX, core::columns::STErario,
                          core::columns::STRegioni, core::columns::SVComuni, core::columns::SY})
                        testing::Istruzione(db, "SELECT * FROM [" + table + "] ORDER BY [Key770]")
                            .esegui();
                    testing::eseguiC(db, "COMMIT");
                    testing::scriviFile(raw, bytes, true);
                });
            });
        std::printf("  %lld bytes (%lld records)\n", static_cast<long long>(bytes.size()),
                    static_cast<long long>(bytes.size() / 1900));
        if (qEnvironmentVariableIsSet("BENCH_KEEP"))
            QFile::copy(out, qEnvironmentVariable("BENCH_KEEP"));
        core::chiudiDatabase();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "fornitura bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
