// bench_fornitura [N] [--seed S] [--runs R]: writes the supply file of a generated archive of N
// declarations (default 3,000), in turn with its floor, written with SQLite's C API: in one
// transaction, every value of the front page and the five prospetto tables read in key order, the
// intermediary read, and each front page given its prospetto boxes (from the rows read) and the
// intermediary's data with a prepared update, as the run does; then the same bytes written and
// synced, as the supply file is.

#include "core/columns.h"
#include "core/database.h"
#include "core/schema.h"
#include "declaration/fornitura.h"
#include "lib/bench.h"
#include "lib/fornitura_generata.h"
#include "lib/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <unordered_set>

namespace {

// Every value of `tabella` read in key order; the keys that have rows.
std::unordered_set<qint64> leggiChiavi(sqlite3 *db, const QString &tabella)
{
    testing::Istruzione lettura(db, "SELECT * FROM [" + tabella + "] ORDER BY [Key770]");
    sqlite3_stmt *stmt = lettura.handle();
    int chiave = -1;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        if (QString::fromUtf8(sqlite3_column_name(stmt, i)) == QLatin1String("Key770"))
            chiave = i;
    std::unordered_set<qint64> chiavi;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        testing::leggiRiga(stmt); // every value in its own type, as the program takes it
        chiavi.insert(sqlite3_column_int64(stmt, chiave));
    }
    sqlite3_reset(stmt);
    return chiavi;
}

void pavimento(sqlite3 *db, const QList<qint32> &keys, const QByteArray &bytes, const QString &file)
{
    testing::eseguiC(db, "BEGIN");
    testing::Istruzione(db, "SELECT * FROM [" + core::columns::Testa + "] ORDER BY [Key770]")
        .esegui();
    std::vector<std::unordered_set<qint64>> presenti;
    for (const QString &table : {core::columns::STErario, core::columns::STRegioni,
                                 core::columns::SVComuni, core::columns::SX, core::columns::SY})
        presenti.push_back(leggiChiavi(db, table));
    testing::Istruzione(db, "SELECT [TipForn], [Numiscrizcaf], [FirmaIncaricato], "
                            "[CodFiscIncaricato] FROM [" +
                                core::columns::Forn + "]")
        .esegui();
    testing::Istruzione testa(
        db, "UPDATE [" + core::columns::Testa +
                "] SET [CasellaProspettoST] = ?, [CasellaProspettoSV] = ?, "
                "[CasellaProspettoSX] = ?, [CasellaProspettoSY] = ?, [numIscralbo] = '123', "
                "[firmaInca] = '1', [firmaIncaEstesa] = 'CAF PROVA', [codFiscInca] = ?, "
                "[dataimpegno] = '30062017' WHERE [Key770] = ?");
    const auto casella = [&](qint32 key, std::initializer_list<int> tabelle) {
        for (int t : tabelle)
            if (presenti[size_t(t)].count(key))
                return QStringLiteral("1");
        return QStringLiteral("0");
    };
    const QString intermediario = testing::mittenteGenerato().cfIntermediario;
    for (qint32 key : keys)
        testa.esegui({casella(key, {0, 1}), casella(key, {2}), casella(key, {3}), casella(key, {4}),
                      intermediario, key});
    testing::eseguiC(db, "COMMIT");
    testing::scriviFile(file, bytes, true);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(app.arguments().mid(1));
    QTemporaryDir dir;
    const QString archive = dir.filePath("TelvaroDB.mdb");
    try {
        synthetic::generaArchivio(archive, arguments.count, arguments.seed);
        testing::preparaFornitura(archive);
        testing::archivio().connessione().open(archive, core::schema::mainTables());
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
                    declaration::supply::scriviFileTelematico(testing::archivio(), out, keys,
                                                              mittente, "01234567890");
                });
                QFile file(out);
                file.open(QIODevice::ReadOnly);
                bytes = file.readAll();
                return ms;
            },
            [&] {
                sqlite3 *db = testing::archivioC();
                return testing::milliseconds([&] { pavimento(db, keys, bytes, raw); });
            });
        std::printf("  %lld bytes (%lld records)\n", static_cast<long long>(bytes.size()),
                    static_cast<long long>(bytes.size() / 1900));
        if (qEnvironmentVariableIsSet("BENCH_KEEP"))
            QFile::copy(out, qEnvironmentVariable("BENCH_KEEP"));
        core::chiudiDatabase(testing::archivio());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "fornitura bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
