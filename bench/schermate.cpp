// schermate [N] [--seed S] [--runs R]: what the clerk waits for on the screens, on a generated
// archive of N declarations (default 3,000), each in turn with what it is measured against:
//   the import screen's "Elabora" (its progress shown, the tidy, its closing message) against the
//   import and tidy run as the tool `importa` runs them, without a progress display;
//   the telematic screen's first open (shown and drawn) against the list's own query read raw
//   with SQLite's C API, with the memory it takes while open and after it closes;
//   the telematic screen's "Elabora" of every firm (its progress shown, the list read again
//   after it) against the chain run without a screen.
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise (e.g. under xvfb-run).

#include "core/columns.h"
#include "core/sql.h"
#include "declaration/import/importazione.h"
#include "declaration/supply/elaborazionefornitura.h"
#include "declaration/supply/elencoditte.h"
#include "lib/bench.h"
#include "lib/fornitura_generata.h"
#include "lib/programfolder.h"
#include "telematic/frmimporta770.h"
#include "telematic/telema770.h"
#include "telematic/telematico.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QWindow>

#include <cstdio>
#include <malloc.h>

namespace {

// Confirms the import, gives the access code, and answers OK to everything else, as the tool's
// user who presses Enter.
class UtenteBench : public testing::UtenteConCodice
{
public:
    int msgBox(const QString &text, int style, const QString &title) override
    {
        testing::SilentUi::msgBox(text, style, title);
        return text.startsWith(QStringLiteral("Con questa elaborazione")) ? platform::vbYes
                                                                          : platform::vbOK;
    }
};

// Resident memory of the process, in MB.
double memoriaMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &riga : status.readAll().split('\n'))
        if (riga.startsWith("VmRSS:"))
            return riga.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// Waits until the shown window is on screen and drawn.
void esposta(QWidget *finestra)
{
    QElapsedTimer attesa;
    attesa.start();
    while ((!finestra->windowHandle() || !finestra->windowHandle()->isExposed()) &&
           attesa.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
}

void chiudiTelema770()
{
    delete telematic::telema770Aperto();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

double importazioni(const testing::BenchArguments &arguments)
{
    testing::ProgramFolder origine;
    const QString file = origine.file("fornitura.text");
    const QByteArray bytes =
        testing::fornituraGenerata(origine, file, arguments.count, arguments.seed);
    std::printf("import: %lld records\n", static_cast<long long>(bytes.size() / 1900));
    const testing::Confronto c = testing::alterna(
        "import screen vs tool", arguments.runs,
        [&] {
            testing::ProgramFolder vuoto;
            vuoto.open();
            telematic::frmImporta770 form(vuoto.archivio());
            form.show();
            esposta(&form);
            form.findChild<QLineEdit *>(QStringLiteral("txtPath770"))->setText(file);
            return testing::milliseconds([&] { form.cmdElabora_Click(); });
        },
        [&] {
            testing::ProgramFolder vuoto;
            vuoto.open();
            return testing::milliseconds([&] {
                const auto esito = declaration::supply::importaFile(
                    vuoto.archivio(), file, {}, {},
                    declaration::supply::CelleVuote::ComeRipristino);
                declaration::supply::riordinaDopoImportazione(
                    vuoto.archivio(), declaration::Domande{platform::chiedi}, esito);
            });
        });
    return c.rapporto.mediana();
}

void telematico(const testing::BenchArguments &arguments)
{
    testing::ProgramFolder folder;
    const QString generato = testing::archivioDaElaborare(folder, arguments);

    // The memory of the process's first open: later opens reuse what the ones before freed.
    // SQLite's page cache is the connection's, not the screen's: the list's query fills it first.
    auto query = [] {
        sqlite3 *db = testing::archivioC();
        testing::Istruzione conta(db, "SELECT COUNT(*) FROM [" + core::columns::Testa + "]");
        testing::Istruzione righe(db, declaration::supply::sqlDaElaborare());
        testing::Istruzione contatti(db, "SELECT [cditta], [Cellula], [email] FROM [" +
                                             core::columns::Ditte + "]");
        conta.esegui();
        righe.esegui();
        contatti.esegui();
    };
    query();
    const double prima = memoriaMB();
    telematic::Telema770 *primo = telematic::mostraTelema770(folder.archivio());
    esposta(primo);
    const double aperta = memoriaMB();
    chiudiTelema770();
    const double chiusa = memoriaMB();
    // What the allocator keeps for the process's next allocations, and gives back when asked.
    malloc_trim(0);
    const double resa = memoriaMB();
    std::printf("  telematic screen memory: %.1f MB before its first open, %+.1f MB open, "
                "%+.1f MB after it closed, %+.1f MB once the allocator gives back its free "
                "memory\n",
                prima, aperta - prima, chiusa - prima, resa - prima);

    // The open is timed; the close after it is not.
    auto apri = [&folder] {
        const double ms = testing::milliseconds([&] {
            telematic::Telema770 *form = telematic::mostraTelema770(folder.archivio());
            esposta(form);
        });
        chiudiTelema770();
        return ms;
    };
    testing::alterna("telematic open vs query", arguments.runs, apri,
                     [&] { return testing::milliseconds(query); });
    testing::alterna("telematic open vs its list", arguments.runs, apri, [&] {
        return testing::milliseconds([&] {
            declaration::supply::caricaditte(testing::archivio(), declaration::supply::DaElaborare,
                                             {});
        });
    });

    const QString cartella = QDir(folder.path()).filePath("770S17");
    QFile::remove(QDir(cartella).filePath("BENCH.text"));
    testing::alterna(
        "chain screen vs chain", arguments.runs,
        [&] {
            testing::ripristinaArchivio(folder, generato);
            QFile::remove(QDir(cartella).filePath("BENCH.text"));
            telematic::Telema770 *form = telematic::mostraTelema770(folder.archivio());
            esposta(form);
            form->findChild<QPushButton *>(QStringLiteral("seldesel"))->click();
            form->findChild<QLineEdit *>(QStringLiteral("txtDescrTelematico"))
                ->setText(QStringLiteral("BENCH"));
            auto *elabora = form->findChild<QPushButton *>(QStringLiteral("cmelabo"));
            const double ms = testing::milliseconds([&] { elabora->click(); });
            chiudiTelema770();
            if (!QFile::exists(QDir(cartella).filePath("BENCH.text")))
                throw std::runtime_error("the screen wrote no supply");
            return ms;
        },
        [&] {
            testing::ripristinaArchivio(folder, generato);
            QFile::remove(QDir(cartella).filePath("BENCH.text"));
            declaration::supply::SceltaFornitura scelta;
            for (const auto &riga : declaration::supply::caricaditte(
                     testing::archivio(), declaration::supply::DaElaborare, {}))
                scelta.ditte << declaration::supply::SceltaFornitura::Ditta{
                    riga.key770, riga.numInvio, riga.codFisc};
            scelta.tipoFornitore = 2;
            scelta.cfIntermediario = "RSSMRA80A01H501U";
            scelta.compilatore = 1;
            scelta.descrizione = "BENCH";
            scelta.dataImpegno = QDate::currentDate();
            scelta.cartella = cartella + QLatin1Char('/');
            declaration::supply::ElaborazioneFornitura elaborazione(folder.archivio());
            elaborazione.domande = {platform::chiedi, {}, platform::inputBox};
            auto esito = declaration::supply::EsitoElaborazione::Rifiutata;
            const double ms = testing::milliseconds([&] { esito = elaborazione.cmelabo(scelta); });
            if (esito != declaration::supply::EsitoElaborazione::Terminata)
                throw std::runtime_error("the chain did not complete the supply");
            return ms;
        });
    folder.close();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "What the clerk waits for on the import and telematic screens, against the same\n"
        "work without a screen.");
    UtenteBench utente;
    platform::UserInterface *prima = platform::setUserInterface(&utente);
    int esito = 0;
    try {
        std::printf("schermate: %d declarations (seed %u)\n", arguments.count, arguments.seed);
        const QStringList parti = qEnvironmentVariable("SCHERMATE", "import,telematic").split(',');
        if (parti.contains("import"))
            importazioni(arguments);
        if (parti.contains("telematic"))
            telematico(arguments);
        std::printf("  %d messages answered\n", utente.messages);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "schermate: %s\n", error.what());
        esito = 1;
    }
    platform::setUserInterface(prima);
    return esito;
}
