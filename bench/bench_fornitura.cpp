// bench_fornitura [N] [--seed S] [--runs R]: writes the supply file of a generated archive of N
// declarations (default 3,000), with the check that the archive's opening runs first (as the tool
// `fornitura` runs both), in turn with its floor, written with SQLite's C API: the opening check's
// floor (testing::VerificaC); then in one transaction every value of the front page and the five
// prospetto tables read in key order and the intermediary read, and each front page whose
// prospetto boxes (from the rows read) or intermediary's data differ from what it holds given
// them with a prepared update, as the run brings them up to date (after the first run none
// differs: the program's update then writes no page, and the floor none); then the same bytes
// written and synced, as the supply file is.
// What the floor leaves out: building the records (it writes the program's bytes), the checks of
// the values that go into them, and the opening check's parts that VerificaC leaves out.

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/schema.h"
#include "declaration/supply/fornitura.h"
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

// The columns of the front page that the run brings up to date, in the update's order.
const QStringList &colonneAggiornate()
{
    static const QStringList colonne{
        "CasellaProspettoST", "CasellaProspettoSV", "CasellaProspettoSX",
        "CasellaProspettoSY", "numIscralbo",        "firmaInca",
        "firmaIncaEstesa",    "codFiscInca",        "dataimpegno"};
    return colonne;
}

void pavimento(sqlite3 *db, testing::VerificaC &verifica, const QByteArray &bytes,
               const QString &file)
{
    verifica.tutto();
    testing::eseguiC(db, "BEGIN");
    std::vector<std::unordered_set<qint64>> presenti;
    for (const QString &table : {core::columns::STErario, core::columns::STRegioni,
                                 core::columns::SVComuni, core::columns::SX, core::columns::SY})
        presenti.push_back(leggiChiavi(db, table));
    // The intermediary's data, as the run takes them.
    testing::Istruzione forn(db, "SELECT [TipForn], [Numiscrizcaf], [FirmaIncaricato], "
                                 "[CodFiscIncaricato] FROM [" +
                                     core::columns::Forn + "] WHERE TRIM([CodFiscIncaricato]) = ?");
    sqlite3_stmt *f = forn.handle();
    const QByteArray cf = testing::mittenteGenerato().cfIntermediario.toUtf8();
    sqlite3_bind_text(f, 1, cf.constData(), int(cf.size()), SQLITE_STATIC);
    if (sqlite3_step(f) != SQLITE_ROW)
        throw std::runtime_error("no intermediary");
    const auto testo = [](sqlite3_stmt *stmt, int i) {
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                          sqlite3_column_bytes(stmt, i));
    };
    const bool caf = testo(f, 0) == "C";
    const QByteArray iscrizione = testo(f, 1), firma = testo(f, 2), codice = testo(f, 3);
    sqlite3_reset(f);
    const QByteArray data = testing::mittenteGenerato().dataImpegno.toString("ddMMyyyy").toUtf8();

    testing::Istruzione testate(db,
                                "SELECT * FROM [" + core::columns::Testa + "] ORDER BY [Key770]");
    sqlite3_stmt *t = testate.handle();
    int chiave = -1;
    std::vector<int> colonne(size_t(colonneAggiornate().size()), -1);
    for (int i = 0; i < sqlite3_column_count(t); ++i) {
        const QString nome = QString::fromUtf8(sqlite3_column_name(t, i));
        if (nome == QLatin1String("Key770"))
            chiave = i;
        if (const qsizetype at = colonneAggiornate().indexOf(nome); at >= 0)
            colonne[size_t(at)] = i;
    }
    QStringList assegnati;
    for (const QString &colonna : colonneAggiornate())
        assegnati << '[' + colonna + "] = ?";
    testing::Istruzione aggiorna(db, "UPDATE [" + core::columns::Testa + "] SET " +
                                         assegnati.join(", ") + " WHERE [Key770] = ?");
    sqlite3_stmt *u = aggiorna.handle();
    std::vector<QByteArray> nuovi(colonne.size());
    while (sqlite3_step(t) == SQLITE_ROW) {
        testing::leggiRiga(t);
        const qint64 key = sqlite3_column_int64(t, chiave);
        const auto casella = [&](std::initializer_list<size_t> tabelle) {
            for (size_t i : tabelle)
                if (presenti[i].count(key))
                    return QByteArray("1");
            return QByteArray("0");
        };
        nuovi = {casella({0, 1}),
                 casella({2}),
                 casella({3}),
                 casella({4}),
                 caf ? iscrizione : testo(t, colonne[4]),
                 "1",
                 firma,
                 codice,
                 data};
        bool uguale = true;
        for (size_t i = 0; i < colonne.size() && uguale; ++i)
            uguale = testo(t, colonne[i]) == nuovi[i];
        if (uguale)
            continue;
        for (size_t i = 0; i < nuovi.size(); ++i)
            sqlite3_bind_text(u, int(i) + 1, nuovi[i].constData(), int(nuovi[i].size()),
                              SQLITE_STATIC);
        sqlite3_bind_int64(u, int(nuovi.size()) + 1, key);
        if (sqlite3_step(u) != SQLITE_DONE)
            throw std::runtime_error("the floor's update failed");
        sqlite3_reset(u);
    }
    sqlite3_reset(t);
    testing::eseguiC(db, "COMMIT");
    testing::scriviFile(file, bytes, true);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "The supply file of every declaration, with the archive's opening check, against its\n"
        "floor on SQLite's C API: the opening check's floor, every value read, the front pages\n"
        "that differ updated, the same bytes written and synced. The floor leaves out building\n"
        "the records, judging their values by the box rules, and, of the opening check, finding\n"
        "the archive's columns, the blanks after a text and naming a cell too long.");
    QTemporaryDir dir;
    const QString archive = dir.filePath("TelvaroDB.mdb");
    try {
        synthetic::generaArchivio(archive, arguments.count, arguments.seed);
        testing::preparaFornitura(archive);
        core::connection(testing::archivio()).open(archive, core::schema::mainTables());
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
                    core::schema::verificaArchivio(core::connection(testing::archivio()));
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
                testing::VerificaC verifica(db);
                return testing::milliseconds([&] { pavimento(db, verifica, bytes, raw); });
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
