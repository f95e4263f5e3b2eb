// elaborazione_fornitura [N] [--seed S]: processing a supply of every declaration of a generated
// archive of N declarations (default 3,000) through the chain of the telematic screen (access
// code, checks, Null repair, periods, purge of empty modules, supply rows and file; every question
// answered by a stand-in), and loading the list of firms to process, each against its floor in the
// same run: a raw read of the rows the chain reads plus a raw write of the file's bytes.

#include "core/columns.h"
#include "core/globals.h"
#include "declaration/elaborazionefornitura.h"
#include "declaration/elencoditte.h"
#include "declaration/lookups.h"
#include "lib/bench.h"
#include "lib/programfolder.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

// Answers the access code, and OK to every message.
class UtenteBench : public testing::SilentUi
{
public:
    platform::InputBoxResult inputBox(const platform::InputBoxOptions &) override
    {
        return {testing::ProgramFolder::codiceAccesso, true};
    }
};

} // namespace

int main(int argc, char **argv)
{
    // The access-code prompt takes the look of the application's palette: a GUI application,
    // off screen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(app.arguments().mid(1));
    UtenteBench utente;
    platform::UserInterface *prima = platform::setUserInterface(&utente);
    try {
        testing::ProgramFolder folder;
        testing::apriArchivioGenerato(folder, arguments);
        const QSqlDatabase cn = core::cnArchivio();
        core::db::exec(cn, "INSERT INTO [770forn] ([IdeForn], [TipForn], [FirmaIncaricato], "
                           "[CodFiscIncaricato], [Numiscrizcaf]) "
                           "VALUES (1, 'C', 'CAF BENCH', 'RSSMRA80A01H501U', '123')");
        core::db::exec(cn, "UPDATE [770Testa] SET [impegnotrasm] = '1', [DichiarCorrett] = "
                           "CASE WHEN [NumInvio] > 0 THEN 1 ELSE 0 END, [DichiarIntegr] = 0");

        QList<QStringList> elenco;
        const double lista = testing::milliseconds([&] {
            elenco = declaration::supply::caricaditte(declaration::supply::DaElaborare, {});
        });
        declaration::supply::SceltaFornitura scelta;
        for (const QStringList &riga : elenco)
            scelta.ditte << declaration::supply::SceltaFornitura::Ditta{
                riga.at(declaration::supply::ColKey770).toInt(),
                riga.at(declaration::supply::ColNumInvio).toInt(),
                riga.at(declaration::supply::ColCodFisc)};
        scelta.cfIntermediario = "RSSMRA80A01H501U";
        scelta.descrizione = "BENCH";
        scelta.dataImpegno = QDate(2017, 6, 30);
        scelta.cartella = QDir(folder.path()).filePath("770S17");
        QDir().mkpath(scelta.cartella);

        declaration::supply::ElaborazioneFornitura elaborazione;
        elaborazione.domande.risponde = platform::chiedi;
        declaration::supply::EsitoElaborazione esito =
            declaration::supply::EsitoElaborazione::Rifiutata;
        const double catena = testing::milliseconds([&] { esito = elaborazione.cmelabo(scelta); });
        if (esito != declaration::supply::EsitoElaborazione::Terminata)
            throw std::runtime_error("the supply was not completed");
        QFile file(QDir(scelta.cartella).filePath("BENCH.text"));
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();

        const QStringList tabelle{core::columns::Testa,    core::columns::SX,
                                  core::columns::STErario, core::columns::STRegioni,
                                  core::columns::SVComuni, core::columns::SY};
        const double pavimento = testing::milliseconds([&] {
            testing::readEverything(tabelle);
            QFile grezzo(QDir(folder.path()).filePath("grezzo.text"));
            grezzo.open(QIODevice::WriteOnly);
            grezzo.write(bytes);
        });
        const double pavimentoLista =
            testing::milliseconds([&] { testing::readEverything({core::columns::Testa}); });
        std::printf("elaborazione_fornitura: %d declarations, %lld listed, %lld records, "
                    "%d messages answered\n",
                    arguments.count, static_cast<long long>(elenco.size()),
                    static_cast<long long>(bytes.size() / 1900), utente.messages);
        std::printf("  supply through the chain %9.1f ms   floor %8.1f ms   ratio %6.2f\n", catena,
                    pavimento, catena / pavimento);
        std::printf("  list of firms to process %9.1f ms   floor %8.1f ms   ratio %6.2f\n", lista,
                    pavimentoLista, lista / pavimentoLista);
        core::chiudiDatabase();
    } catch (const std::exception &error) {
        platform::setUserInterface(prima);
        std::fprintf(stderr, "elaborazione_fornitura: %s\n", error.what());
        return 1;
    }
    platform::setUserInterface(prima);
    return 0;
}
