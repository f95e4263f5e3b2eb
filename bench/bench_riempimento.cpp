// bench_riempimento [N] [--seed S] [--runs R]: the register's list on a generated archive of N
// declarations (30,000 unless given), every third in a supply. Measures, in turn with the raw
// read of the same rows (below): the fill while the register loads hidden, the refill of the
// shown register by "Tutti", and the telematic screen's list of a supply processed but not sent.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise (e.g. under xvfb-run).

#include "core/archivio_sql.h"
#include "declaration/supply/elencoditte.h"
#include "lib/bench.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "lib/synthetic_archive.h"
#include "registry/frmscelta770.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <cstdio>

namespace {

// The floor, with SQLite's C API: the rows the register lists, and the supply numbers and headers
// of their statuses, read raw in one transaction.
long long pavimento(sqlite3 *db)
{
    testing::eseguiC(db, "BEGIN");
    long long letti =
        testing::Istruzione(db, "SELECT [Key770], [NumInvio], [CodFiscDichiarante], "
                                "[Denominazione], [Cognome], [Nome], [Tipodit] FROM [770Testa] "
                                "WHERE [Key770] > 0 ORDER BY [Key770]")
            .esegui();
    letti += testing::Istruzione(db, "SELECT [Key770], [keyTestata] FROM [TelematicoDettaglio] "
                                     "ORDER BY [Key770], [keyTestata]")
                 .esegui();
    letti += testing::Istruzione(db, "SELECT [keyTestata], [Descrizione], [dataelaborazione], "
                                     "[dataInvio] FROM [TelematicoTestata]")
                 .esegui();
    testing::eseguiC(db, "COMMIT");
    return letti;
}

// The floor of the list of a supply not sent: its detail rows with their supply, the names and
// sending numbers of the declarations, and the contacts kept per firm, read raw.
long long pavimentoForniture(sqlite3 *db)
{
    testing::eseguiC(db, "BEGIN");
    long long letti =
        testing::Istruzione(
            db, "SELECT d.[keyTestata], d.[DA000000], d.[Key770], h.[dataelaborazione], h.[isv], "
                "h.[dataInvio], h.[Descrizione], h.[ideinvi], h.[Proinvi], h.[Idesosti], "
                "h.[Prososti] FROM [TelematicoDettaglio] d JOIN [TelematicoTestata] h ON "
                "h.[keyTestata] = d.[keyTestata] WHERE h.[flagInvio] = 0 "
                "ORDER BY d.[keyTestata], d.rowid")
            .esegui();
    letti += testing::Istruzione(db, "SELECT [Key770], [NumInvio], [CodFiscDichiarante], "
                                     "[Denominazione], [Cognome], [Nome] FROM [770Testa] "
                                     "ORDER BY [Key770]")
                 .esegui();
    letti += testing::Istruzione(db, "SELECT [cditta], [Cellula], [email] FROM [Ditte]").esegui();
    testing::eseguiC(db, "COMMIT");
    return letti;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "The register's list and the telematic screen's list, against raw reads.", 30000, 2017);

    testing::ScriptedUi ui; // any message would be a failure of the fill
    testing::ProgramFolder folder;
    QFile::remove(folder.databasePath());
    synthetic::generaArchivio(folder.databasePath(), arguments.count, arguments.seed);
    folder.open();
    testing::apriRapporti(folder);
    testing::fornitureOgniTreDichiarazioni(arguments.count);
    // A supply's rows carry their firm's fiscal code, by which the telematic screen names them.
    core::exec(testing::archivio(),
               "UPDATE [TelematicoDettaglio] SET [DA000000] = (SELECT [CodFiscDichiarante] "
               "FROM [770Testa] t WHERE t.[Key770] = [TelematicoDettaglio].[Key770])");
    const int rows =
        core::scalar(testing::archivio(), "SELECT COUNT(*) FROM [770Testa] WHERE [Key770] > 0")
            .toInt();

    std::printf("bench_riempimento: %d declarations (seed %u), platform %s\n", arguments.count,
                arguments.seed, qPrintable(QGuiApplication::platformName()));
    int listed = 0;
    testing::alterna(
        "register open (hidden fill)", arguments.runs,
        [&] {
            return testing::milliseconds([&] {
                // The list fills while the form loads, not yet shown.
                registry::frmScelta770 form(folder.archivio(), testing::rapporti());
                listed = form.findChild<QTableView *>("grid770")->model()->rowCount();
            });
        },
        [&] { return testing::milliseconds([] { pavimento(testing::archivioC()); }); });

    auto *form = new registry::frmScelta770(folder.archivio(), testing::rapporti());
    form->show();
    QApplication::processEvents();
    auto *tutti = form->findChild<QPushButton *>("cmdTutti");
    testing::alterna(
        "register refill (\"Tutti\")", arguments.runs,
        [&] {
            return testing::milliseconds([&] {
                tutti->click();
                QApplication::processEvents();
            });
        },
        [&] { return testing::milliseconds([] { pavimento(testing::archivioC()); }); });
    const int relisted = form->findChild<QTableView *>("grid770")->model()->rowCount();
    const QString counter = form->findChild<QLabel *>("lbCont")->text();
    delete form;
    std::printf("  %d rows, %d listed, %d listed again, \"%s\"\n", rows, listed, relisted,
                qPrintable(counter));

    qsizetype forniture = 0;
    testing::alterna(
        "supply not sent (list)", arguments.runs,
        [&] {
            return testing::milliseconds([&] {
                forniture = declaration::supply::caricaditte(
                                testing::archivio(), declaration::supply::ElaborateNonInviate,
                                declaration::Domande{})
                                .size();
            });
        },
        [&] { return testing::milliseconds([] { pavimentoForniture(testing::archivioC()); }); });
    std::printf("  %lld rows of a supply not sent\n", static_cast<long long>(forniture));
    if (!ui.allConsumed()) {
        std::fprintf(stderr, "unexpected: %s\n", qPrintable(ui.pendingDescription()));
        return 1;
    }
    return listed == rows && relisted == rows ? 0 : 1;
}
