// elaborazione_fornitura [N] [--seed S] [--runs R]: processing a supply of every declaration of a
// generated archive of N declarations (default 3,000) through the chain of the telematic screen
// (access code, checks, Null repair, periods, purge of empty modules, supply rows and file; every
// question answered by a stand-in), and loading the list of firms to process, each in turn with
// its floor, written with SQLite's C API:
//   list floor: the same rows and columns read raw, and the contacts;
//   chain floor: in one transaction, every value of the six declaration tables read, the supply's
//   rows inserted and each front page updated with prepared statements, and the file's bytes
//   written and synced.

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/globals.h"
#include "declaration/supply/elaborazionefornitura.h"
#include "declaration/supply/elencoditte.h"
#include "lib/bench.h"
#include "lib/fornitura_generata.h"
#include "lib/programfolder.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

using namespace declaration::supply;

SceltaFornitura sceltaDi(const QList<RigaDitte> &elenco, const QString &cartella)
{
    SceltaFornitura scelta;
    for (const RigaDitte &riga : elenco)
        scelta.ditte << SceltaFornitura::Ditta{riga.key770, riga.numInvio, riga.codFisc};
    scelta.cfIntermediario = "RSSMRA80A01H501U";
    scelta.descrizione = "BENCH";
    scelta.dataImpegno = QDate(2017, 6, 30);
    scelta.cartella = cartella;
    return scelta;
}

long long pavimentoLista(sqlite3 *db)
{
    testing::Istruzione conta(db, "SELECT COUNT(*) FROM [" + core::columns::Testa + "]");
    // The program's own query: the floor does the same read through the C API.
    testing::Istruzione righe(db, declaration::supply::sqlDaElaborare());
    testing::Istruzione contatti(db, "SELECT [cditta], [Cellula], [email] FROM [" +
                                         core::columns::Ditte + "]");
    return conta.esegui() + righe.esegui() + contatti.esegui();
}

void pavimentoCatena(sqlite3 *db, const SceltaFornitura &scelta, const QByteArray &bytes,
                     const QString &file)
{
    testing::eseguiC(db, "BEGIN");
    for (const QString &tabella : core::columns::declarationTables())
        testing::Istruzione(db, "SELECT * FROM [" + tabella + "] ORDER BY [Key770]").esegui();
    testing::Istruzione(db, "INSERT INTO [" + core::columns::TelematicoTestata +
                                "] ([keyTestata], [Descrizione], [dataelaborazione], [isv], "
                                "[ImpeTelem]) VALUES (1, 'BENCH', '2017-06-30 00:00:00', 'I', 1)")
        .esegui();
    testing::Istruzione dettaglio(db,
                                  "INSERT INTO [" + core::columns::TelematicoDettaglio +
                                      "] ([keyTestata], [DA000000], [Key770]) VALUES (1, ?, ?)");
    testing::Istruzione testa(
        db, "UPDATE [" + core::columns::Testa +
                "] SET [CasellaProspettoST] = ?, [CasellaProspettoSV] = ?, "
                "[CasellaProspettoSX] = ?, [CasellaProspettoSY] = ?, [firmaInca] = '1', "
                "[codFiscInca] = ?, [dataimpegno] = ? WHERE [Key770] = ?");
    for (const SceltaFornitura::Ditta &ditta : scelta.ditte) {
        dettaglio.esegui({ditta.codFisc, ditta.key770});
        testa.esegui({"1", "1", "1", "1", scelta.cfIntermediario, "30062017", ditta.key770});
    }
    testing::eseguiC(db, "COMMIT");
    testing::scriviFile(file, bytes, true);
}

} // namespace

int main(int argc, char **argv)
{
    // The access-code prompt takes the look of the application's palette: a GUI application,
    // off screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "Processing a supply of every declaration through the telematic screen's chain,\n"
        "and its list of firms, against floors on SQLite's C API. The list's floor reads the\n"
        "same rows raw and leaves out making the list's rows. The chain's floor reads every\n"
        "value of the declaration tables, records the supply, updates each front page and\n"
        "writes the file's bytes, synced, in one transaction; it leaves out the access code,\n"
        "the SX questions and computation, the Null repair, the repair of the periods, the\n"
        "purge of empty modules, and building the records and judging their values.");
    testing::UtenteConCodice utente;
    platform::UserInterface *prima = platform::setUserInterface(&utente);
    try {
        testing::ProgramFolder folder;
        const QString generato = testing::archivioDaElaborare(folder, arguments);
        const QString cartella = QDir(folder.path()).filePath("770S17");
        QDir().mkpath(cartella);

        std::printf("elaborazione_fornitura: %d declarations (seed %u)\n", arguments.count,
                    arguments.seed);
        QList<RigaDitte> elenco;
        testing::alterna(
            "list of firms to process", arguments.runs,
            [&] {
                return testing::milliseconds(
                    [&] { elenco = caricaditte(testing::archivio(), DaElaborare, {}); });
            },
            [&] {
                sqlite3 *db = testing::archivioC();
                return testing::milliseconds([&] { pavimentoLista(db); });
            });
        const SceltaFornitura scelta = sceltaDi(elenco, cartella);

        QByteArray bytes;
        testing::alterna(
            "supply through the chain", arguments.runs,
            [&] {
                testing::ripristinaArchivio(folder, generato);
                QFile::remove(QDir(cartella).filePath("BENCH.text"));
                ElaborazioneFornitura elaborazione(folder.archivio());
                elaborazione.domande = {platform::chiedi, {}, platform::inputBox};
                EsitoElaborazione esito = EsitoElaborazione::Rifiutata;
                const double ms =
                    testing::milliseconds([&] { esito = elaborazione.cmelabo(scelta); });
                if (esito != EsitoElaborazione::Terminata)
                    throw std::runtime_error("the supply was not completed");
                // The archive as the chain left it, to compare one build's work with another's.
                if (const QString copia = qEnvironmentVariable("BENCH_KEEP_ARCHIVIO");
                    !copia.isEmpty() && !QFile::exists(copia))
                    core::exec(testing::archivio(), QStringLiteral("VACUUM INTO ?"), {copia});
                QFile file(QDir(cartella).filePath("BENCH.text"));
                file.open(QIODevice::ReadOnly);
                bytes = file.readAll();
                return ms;
            },
            [&] {
                testing::ripristinaArchivio(folder, generato);
                sqlite3 *db = testing::archivioC();
                return testing::milliseconds([&] {
                    pavimentoCatena(db, scelta, bytes, QDir(cartella).filePath("grezzo.text"));
                });
            });
        std::printf("  %lld listed, %lld records, %d messages answered\n",
                    static_cast<long long>(elenco.size()),
                    static_cast<long long>(bytes.size() / 1900), utente.messages);
        if (qEnvironmentVariableIsSet("BENCH_KEEP"))
            QFile::copy(QDir(cartella).filePath("BENCH.text"), qEnvironmentVariable("BENCH_KEEP"));
        core::chiudiDatabase(testing::archivio());
    } catch (const std::exception &error) {
        platform::setUserInterface(prima);
        std::fprintf(stderr, "elaborazione_fornitura: %s\n", error.what());
        return 1;
    }
    platform::setUserInterface(prima);
    return 0;
}
