/*
 * Tests the payment-line editor on its three descriptions (ST Erario, ST Regioni and SV), each
 * over a fresh fixture archive with a scripted user interface. Each test writes rows straight into
 * the tables with SQL. It then opens the editor either directly through carica or as a modal page
 * through apri, and drives the boxes with QTest keys and clicks. Every message box it should raise
 * is queued beforehand with its answer, in the order it must appear, and the stored cells are then
 * read back through cella. Prospetto carries a description's table and the name templates of its
 * boxes, and linea builds the column map of one line. init prepares two modules per table for
 * AlfaSecondoInvio, and cleanup demands that every queued message was shown and that no other
 * workstation was kept from saving.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "core/riparazione.h"
#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "pages/common/apripagina.h"
#include "pages/common/inputbox.h"
#include "pages/common/paymentlineseditor.h"
#include "pages/common/routinepagina.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/st_regioni/frmpagstregioni.h"
#include "pages/sv/frmpagsv.h"
#include "support/altrapostazione.h"
#include "support/archivioprova.h"
#include "support/descrizionepagina.h"
#include "support/paginaprova.h"
#include "support/scripted_ui.h"
#include "support/utente.h"
#include "support/testregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace testing::pagina;
using namespace testing::fixture;
using pages::PageEditor;
using pages::PaymentLinesDescription;
using pages::PaymentLinesEditor;

namespace {

// The first question of every save the tests script: answered vbYes the save goes on to
// primaVolta, answered vbNo it ends with "Memorizzazione annullata!".
const QString domanda1 =
    QStringLiteral("Stai memorizzando un 770 importato automaticamente o "
                   "generato manualmente.\r\nVuoi confermare la sua modifica?");
// The second question of a save that goes through, always queued right after domanda1 and answered
// vbYes.
const QString primaVolta =
    QStringLiteral("Stai memorizzando su di un 770 calcolato automaticamente "
                   "per la prima volta in data non disponibile\r\n"
                   "Vuoi continuare?");

// One prospetto of the editor, as the rows of the tests name it.
struct Prospetto
{
    // Handed both to PaymentLinesEditor and to paginaRighe; its cellPrefix builds the column names
    // and rigo labels, and its warnMissingModule picks the message of a module deleted under the
    // editor.
    PaymentLinesDescription d;
    QString table; // "770STerario"
    QString txt;   // the line's text array, "%1" the line
    // Name template of the period box (column 1), "%1" the line; the tests append "(1)".
    QString msk;
    // Name template of the mark box (column 9), which is clicked rather than typed.
    QString chk;
    // Name template of the date box (column 14).
    QString dtp;
    int first = 0; // its first line

    QString cell(int line, int column) const
    {
        return core::columns::cell(d.cellPrefix, line, column);
    }
    QString rigo(int line) const { return d.cellPrefix + QString::number(line); }
};

// Any name other than "erario" or "sv" falls through to ST Regioni, so the regioni rows only need
// to avoid the other two names.
Prospetto prospetto(const QString &name)
{
    if (name == QLatin1String("erario"))
        return {pages::descrizioneSTErario(),
                "770STerario",
                "txtInputErarioST%1",
                "mskInputErarioST%1",
                "chkInputErarioRavvedimentoST%1",
                "dtpDataST%1",
                2};
    if (name == QLatin1String("sv"))
        return {pages::descrizioneSV(),
                "770SVcomuni",
                "txtInputSV%1",
                "mskInputSV%1",
                "chkInputRavvedimentoSV%1",
                "dtpDataSV%1",
                2};
    return {pages::descrizioneSTRegioni(),
            "770STregioni",
            "txtInputRegioniST%1",
            "mskInputRegioniST%1",
            "chkInputRegioniRavvedimentoST%1",
            "dtpDataST%1",
            14};
}

// The names every data-driven test loops over; their order is the order of the generated rows.
const char *const tutti[] = {"erario", "regioni", "sv"};

// A line of a module: a period, an amount paid and its date.
QVariantMap linea(const Prospetto &p, int line, const QString &periodo, double versato,
                  const QString &data)
{
    // Columns 1, 7 and 14 hold period, amount paid and payment date; e.g. linea(erario, 2,
    // "052016", 100, "16062016") gives {ST002001: "052016", ST002007: 100, ST002014: "16062016"}.
    return {{p.cell(line, 1), periodo}, {p.cell(line, 7), versato}, {p.cell(line, 14), data}};
}

} // namespace

// The payment-line editor on its three descriptions, ST Erario, ST Regioni and SV, over the
// fixture.
class TestEditoreRighe : public QObject
{
    Q_OBJECT

private slots:
    // Module 1 of each table gets May on its first line and January on the next, against period
    // order, and module 2 gets March; deletingAModule and theExit rely on a rebuild sorting them
    // to January, March, May.
    void init()
    {
        // A fresh archive per test, so no row written by one test reaches the next.
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        core::setSchermoPiccolo(false);
        for (const char *name : tutti) {
            const Prospetto p = prospetto(name);
            // The same text values go to every table; only the column names differ through p.
            QVariantMap primo = linea(p, p.first, "052016", 100, "16062016");
            primo.insert(linea(p, p.first + 1, "012016", 50, "16022016"));
            // Both modules belong to AlfaSecondoInvio, the declaration every editor in these tests
            // loads.
            testing::inserisciModulo(p.table, AlfaSecondoInvio, 1, primo);
            testing::inserisciModulo(p.table, AlfaSecondoInvio, 2,
                                     linea(p, p.first, "032016", 10, "18042016"));
            // The fixture's other modules get a line, so that leaving purges nothing.
            core::exec(
                archivio(),
                QStringLiteral("UPDATE [%1] SET [%2] = '022016', [%3] = 1, [%4] = '16032016' "
                               "WHERE [Key770] <> ?")
                    .arg(p.table, p.cell(p.first, 1), p.cell(p.first, 7), p.cell(p.first, 14)),
                {AlfaSecondoInvio});
        }
        // The cells left Null become what the program keeps there, as after every rebuild.
        core::ripristinaDatabase(archivio());
        // Without SX a save asks nothing more; the SX recomputation has a test of its own.
        core::exec(archivio(), QStringLiteral("DELETE FROM [770SX] WHERE [Key770] = ?"),
                   {AlfaSecondoInvio});
        // While any box of the editor waits for the user, another workstation saves at once.
        m_bloccati.clear();
        // The probe fills m_bloccati with each box during which the other workstation's save
        // failed; cleanup requires the list to stay empty.
        testing::sondaAltraPostazione(ui(), m_bloccati);
    }
    // The checks run before the archive is reset, since the scripted UI they read belongs to it.
    void cleanup()
    {
        // A queued message that was never shown fails the test here, with the pending ones
        // described.
        QVERIFY2(ui().allConsumed(), qPrintable(ui().pendingDescription()));
        QCOMPARE(m_bloccati, QStringList());
        m_archivio.reset();
    }

    // Box counts: erario has 2 header boxes plus 12 lines of 9, i.e. 110; regioni has 12 lines of
    // 10, i.e. 120; sv has 2 plus 12 lines of 12, i.e. 146.
    void theDescriptionsAreSound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("oddLine");      // its own tab order
        QTest::addColumn<QList<int>>("order"); // the columns of that line in tab order
        QTest::newRow("erario") << "erario" << 2 + 12 * 9 << 4
                                << QList<int>{2, 6, 7, 1, 8, 10, 11, 14, 9};
        QTest::newRow("regioni") << "regioni" << 12 * 10 << 23
                                 << QList<int>{1, 2, 6, 7, 14, 8, 10, 11, 13, 9};
        QTest::newRow("sv") << "sv" << 2 + 12 * 12 << 13
                            << QList<int>{1, 2, 4, 5, 6, 7, 8, 14, 10, 11, 12, 9};
    }
    // After the description's own checks and the box count, the boxes of oddLine are gathered,
    // sorted by tab and compared by column index with the expected order.
    void theDescriptionsAreSound()
    {
        QFETCH(QString, name);
        QFETCH(int, boxes);
        QFETCH(int, oddLine);
        QFETCH(QList<int>, order);
        const pages::PageDescription page = pages::paginaRighe(prospetto(name).d);
        QCOMPARE(testing::problemiDescrizione({page}), QStringList());
        QCOMPARE(page.boxes.size(), boxes);
        // A non-digit before the number keeps other lines out: for erario "\D4$" matches an array
        // ending in "ST4" but not one ending in "ST14".
        const QRegularExpression ofTheLine(QStringLiteral("\\D%1$").arg(oddLine));
        QList<pages::PageBox> line;
        for (const pages::PageBox &box : page.boxes)
            if (ofTheLine.match(box.array).hasMatch())
                line << box;
        // Sorting by tab turns the boxes of the line into their tab order, so the compared list
        // reads column indexes as the user would visit them.
        std::sort(line.begin(), line.end(), [](auto &a, auto &b) { return a.tab < b.tab; });
        QList<int> columns;
        for (const pages::PageBox &box : line)
            columns << box.index;
        QCOMPARE(columns, order);
    }

    // Each kind of box: the stored cell, what the load shows, what is typed, what the save stores.
    void loadAndSaveRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed"); // '>': the Right arrow; a mark: clicked
        QTest::addColumn<QVariant>("saved");
        for (const char *name : tutti) {
            // Starts the row and streams its name, returning the row so that each call below
            // appends the remaining columns through the dereference.
            auto row = [&](const char *what) {
                return &(QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, what)))
                         << QString(name));
            };
            *row("period of five digits") << 1 << QVariant("52016") << "05|2016"
                                          << "072016" << QVariant("072016");
            *row("period partly typed") << 1 << QVariant("052016") << "05|2016"
                                        << "5>2016" << QVariant("052016");
            *row("amount") << 2 << QVariant(1234.5) << "1.234,50"
                           << "12,5" << QVariant(12.5);
            *row("mark") << 9 << QVariant(" S ") << "1"
                         << "0" << QVariant("");
            *row("note keeps its blanks") << 10 << QVariant(" NOTA") << " NOTA"
                                          << "ACCONTO " << QVariant("ACCONTO ");
            *row("tax code") << 11 << QVariant("1001") << "1001"
                             << "1012" << QVariant("1012");
            *row("date") << 14 << QVariant(" 16062016 ") << "16/06/2016"
                         << "01072016" << QVariant("01072016");
        }
        QTest::newRow("regioni: region code") << "regioni" << 13 << QVariant(5) << "5"
                                              << "12" << QVariant(12);
        // Emptying the region code stores 0, not an empty cell.
        QTest::newRow("regioni: region code cleared") << "regioni" << 13 << QVariant(0) << "0"
                                                      << "" << QVariant(0);
        QTest::newRow("sv: amount used to offset") << "sv" << 4 << QVariant(-3.0) << "-3,00"
                                                   << "0,01" << QVariant(0.01);
        // Emptying the SV amount of excess payments stores 0.0.
        QTest::newRow("sv: excess payments, emptied") << "sv" << 5 << QVariant(7.0) << "7,00"
                                                      << "" << QVariant(0.0);
        // An all-zero period shows as 00|0000.
        QTest::newRow("sv: empty period") << "sv" << 1 << QVariant("000000") << "00|0000"
                                          << "122016" << QVariant("122016");
    }
    // The stored value goes in with SQL, together with a header of "VECCHIO" and "E" (4 on SV) and
    // a 7 in column 3 of the line, which is never typed; after load, typing and save, each of
    // these is checked along with Creaz.
    void loadAndSaveRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(int, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QVariant, saved);
        const Prospetto p = prospetto(name);
        const int line = p.first;
        // On SV the second header cell is written as the number 4; on ST it is written as the text
        // "E".
        const bool sv = name == QLatin1String("sv");
        core::exec(
            archivio(),
            QStringLiteral("UPDATE [%1] SET [%2] = ?, [%3] = 'VECCHIO', [%4] = ?, "
                           "[%5] = 7 WHERE [Key770] = ? AND [Modulo] = 1")
                .arg(p.table, p.cell(line, column), p.cell(1, 1), p.cell(1, 2), p.cell(line, 3)),
            {stored, sv ? QVariant(4) : QVariant("E"), AlfaSecondoInvio});
        PaymentLinesEditor editor(archivio(), p.d);
        carica(editor, 0);
        const QString box = column == 1    ? p.msk.arg(line) + "(1)"
                            : column == 9  ? p.chk.arg(line) + "(9)"
                            : column == 14 ? p.dtp.arg(line) + "(14)"
                                           : p.txt.arg(line) + QStringLiteral("(%1)").arg(column);
        QCOMPARE(text(&editor, box), shown);
        // The same check that theSvTesoreriaBoxTakesNoTick makes on an untouched page, here right
        // after the load.
        QVERIFY(pages::confrontaTag(&editor, false));
        if (name == QLatin1String("erario")) {
            // The header shows what the save writes and keeps, and takes no typing.
            QCOMPARE(text(&editor, "txtInputErarioST1(1)"), CodFiscAlfa);
            QCOMPARE(text(&editor, "txtInputErarioST1(2)"), QStringLiteral("0"));
            scrivi(&editor, "txtInputErarioST1(1)", "NON SALVATO");
            QCOMPARE(text(&editor, "txtInputErarioST1(1)"), CodFiscAlfa);
        }
        // A mark is toggled by one click; the typed column of its row only documents the result.
        if (column == 9) {
            spunta(&editor, box);
        } else {
            // Enters the box with nothing typed, then types the parts split on '>' with a Right
            // arrow between them, e.g. "5>2016" becomes "5", Right, "2016".
            digita(&editor, box, QString());
            const QStringList parti = typed.split('>');
            for (int i = 0; i < parti.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
                QTest::keyClicks(QApplication::focusWidget(), parti.at(i));
            }
            // A half-typed period stays as the save reads it: leaving would put back the load.
            if (parti.size() == 1)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        // Queued in the order the save shows them; each is consumed as it appears.
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(primaVolta, platform::vbYes);
        ui().expectMessage("Memorizzazione completata!");
        QCOMPARE(editor.memorizzaDati(), pages::EsitoSalvataggio::Salvato);
        // Both sides are compared as text, so a double 12.5 and the stored 12.5 meet, as do
        // "052016" and its stored text.
        QCOMPARE(cella(p, p.cell(line, column), AlfaSecondoInvio, 1).toString(), saved.toString());
        // ST writes the declarant's code at every save; SV keeps what its box holds.
        QCOMPARE(cella(p, p.cell(1, 1), AlfaSecondoInvio, 1).toString(),
                 sv ? QStringLiteral("VECCHIO") : CodFiscAlfa);
        QCOMPARE(cella(p, p.cell(1, 2), AlfaSecondoInvio, 1).toString(),
                 sv ? QStringLiteral("4") : QStringLiteral("E"));
        // Column 3 was never shown for typing, so the save must leave its 7 alone.
        QCOMPARE(cella(p, p.cell(line, 3), AlfaSecondoInvio, 1).toDouble(), 7.0);
        // Every save that writes marks the module's Creaz with "M"; theSaveGates checks the
        // reverse.
        QCOMPARE(cella(p, "Creaz", AlfaSecondoInvio, 1).toString(), QStringLiteral("M"));
    }

    void aSaveRecomputesSxOnStOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("erario") << "erario";
        QTest::newRow("sv") << "sv";
    }
    // With a 770SX module present again, the save on ST recomputes SX and asks about the
    // difference (answered vbNo), while SV saves with its two questions only.
    void aSaveRecomputesSxOnStOnly()
    {
        QFETCH(QString, name);
        const Prospetto p = prospetto(name);
        // init deleted this declaration's SX; an empty module brings it back, and
        // ripristinaDatabase turns its Null cells into the kept values.
        testing::inserisciModulo(QStringLiteral("770SX"), AlfaSecondoInvio, 1, {});
        core::ripristinaDatabase(archivio());
        PaymentLinesEditor editor(archivio(), p.d);
        carica(editor, 0);
        scrivi(&editor, p.txt.arg(p.first) + QStringLiteral("(10)"), QStringLiteral("ACCONTO"));
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(primaVolta, platform::vbYes);
        // The paid amounts exceed the withheld ones: SX asks whether to force its total.
        if (name == QLatin1String("erario"))
            ui().expectMessage("è stata trovata una differenza", platform::vbNo);
        ui().expectMessage("Memorizzazione completata!");
        QCOMPARE(editor.memorizzaDati(), pages::EsitoSalvataggio::Salvato);
    }

    // The save stands; a failed read of whether the declaration has SX, which decides whether
    // SX is computed again, is shown to the clerk as any failed read is, never passed over.
    void aFailedSxLookupAfterASaveIsShown()
    {
        const Prospetto p = prospetto(QStringLiteral("erario"));
        PaymentLinesEditor editor(archivio(), p.d);
        carica(editor, 0);
        core::exec(archivio(), QStringLiteral("DROP TABLE [770SX]"));
        scrivi(&editor, p.txt.arg(p.first) + QStringLiteral("(10)"), QStringLiteral("ACCONTO"));
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(primaVolta, platform::vbYes);
        // Matched by the table name only; it must come after the two questions and before the
        // completion message.
        ui().expectMessage(QStringLiteral("770SX"));
        ui().expectMessage("Memorizzazione completata!");
        QCOMPARE(editor.memorizzaDati(), pages::EsitoSalvataggio::Salvato);
        QVERIFY2(ui().allConsumed(), qPrintable(ui().pendingDescription()));
    }

    // A module that does not load while moving: ST stays on the module it showed; SV names
    // the error and leaves without rebuilding the lines.
    void aStoredDateThatIsNoDateStopsTheLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("regioni") << "regioni";
        QTest::newRow("sv") << "sv";
    }
    // A 31 February on the last line of module 2 breaks that module's load; the test then checks
    // the paths of ST and SV.
    void aStoredDateThatIsNoDateStopsTheLoad()
    {
        QFETCH(QString, name);
        const Prospetto p = prospetto(name);
        const bool sv = name == QLatin1String("sv");
        const QString ultima = p.cell(p.first + 11, 14);
        core::exec(archivio(),
                   QStringLiteral("UPDATE [%1] SET [%2] = '31022016' WHERE [Key770] = ? AND "
                                  "[Modulo] = 2")
                       .arg(p.table, ultima),
                   {AlfaSecondoInvio});
        const QString errore = "Data non valida nel campo " + ultima + ": \"31022016\"";
        // On ST the forward button tries module 2, shows the error and stays on index 0, module 1,
        // with its May line still on screen and the page unchanged.
        if (!sv) {
            PaymentLinesEditor editor(archivio(), p.d);
            carica(editor, 0);
            ui().expectMessage(errore);
            click(&editor, "cmdFdw");
            QCOMPARE(editor.indexModuli(), 0);
            QCOMPARE(editor.moduloCorrente(), 1);
            QCOMPARE(text(&editor, p.msk.arg(p.first) + "(1)"), QStringLiteral("05|2016"));
            QVERIFY(pages::confrontaTag(&editor, false));
        } else {
            // Module 1's lines are out of order: a rebuild would swap them.
            ui().expectMessage("Sono state fatte modifiche ai dati della maschera. Vuoi "
                               "memorizzare?",
                               platform::vbNo);
            ui().expectMessage("13 - " + errore);
            // The exit still checks the dates: the broken one has no amount.
            ui().expectMessage("Nel quadro SV COMUNI, per il 770 del sostituto d'imposta ");
            // The note typed before the move is declined at the prompt and the form closes, so
            // neither the note nor a rebuild reaches the table.
            apri(p, 0, [&](PageEditor *form) {
                scrivi(form, p.txt.arg(p.first) + "(10)", "NON SALVATO");
                click(form, "cmdFdw");
                QVERIFY(!form->isVisible());
            });
            // Only the three messages queued above, no more.
            QCOMPARE(ui().messages.size(), 3);
            // May still heads module 1, so no rebuild took place.
            QCOMPARE(cella(p, p.cell(p.first, 1), AlfaSecondoInvio, 1).toString(),
                     QStringLiteral("052016"));
            QCOMPARE(cella(p, p.cell(p.first, 10), AlfaSecondoInvio, 1).toString().trimmed(),
                     QString());
        }
        // Whatever the path, the load never rewrites the broken date.
        QCOMPARE(cella(p, ultima, AlfaSecondoInvio, 2).toString(), QStringLiteral("31022016"));
    }

    // The header line of SV: the fiscal code, which no supply carries, is shown as stored,
    // takes no typing and is kept by the save; the code of exceptional events is a 16-bit whole
    // number.
    void theSvHeader_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("declarant's code")
            << CodFiscAlfa << CodFiscAlfa << "09876543210" << CodFiscAlfa;
        QTest::newRow("declarant's code with blanks") << CodFiscAlfa + "  " << CodFiscAlfa + "  "
                                                      << "" << CodFiscAlfa + "  ";
        QTest::newRow("another code, emptied") << "09876543210"
                                               << "09876543210"
                                               << ""
                                               << "09876543210";
    }
    // The header's first box shows the stored code and ignores typing in every row; the second box
    // holds -1 on load and is typed to 3.
    void theSvHeader()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        const Prospetto p = prospetto("sv");
        // The exceptional events' code starts at -1 to show that a negative stored number loads as
        // it is.
        core::exec(archivio(),
                   "UPDATE [770SVcomuni] SET [SV001001] = ?, [SV001002] = -1 WHERE [Key770] = ? "
                   "AND [Modulo] = 1",
                   {stored, AlfaSecondoInvio});
        PaymentLinesEditor editor(archivio(), p.d);
        carica(editor, 0);
        QCOMPARE(text(&editor, "txtInputSV1(1)"), shown);
        QCOMPARE(text(&editor, "txtInputSV1(2)"), QStringLiteral("-1"));
        // Typed into the read-only code box; the following compare shows it unchanged.
        scrivi(&editor, "txtInputSV1(1)", typed);
        QCOMPARE(text(&editor, "txtInputSV1(1)"), shown);
        scrivi(&editor, "txtInputSV1(2)", "3");
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(primaVolta, platform::vbYes);
        ui().expectMessage("Memorizzazione completata!");
        QCOMPARE(editor.memorizzaDati(), pages::EsitoSalvataggio::Salvato);
        // The stored code is what was there before, whatever was typed.
        QCOMPARE(cella(p, "SV001001", AlfaSecondoInvio, 1).toString(), saved);
        QCOMPARE(cella(p, "SV001002", AlfaSecondoInvio, 1).toInt(), 3);
    }

    // The Tesoreria box of SV is never loaded nor stored, so it takes no tick: a click leaves it
    // empty, Tab passes it by, and the page stays unchanged, so that the save asks nothing and
    // writes nothing.
    void theSvTesoreriaBoxTakesNoTick()
    {
        const Prospetto p = prospetto("sv");
        core::exec(archivio(),
                   "UPDATE [770SVcomuni] SET [SV003012] = 'X' WHERE [Key770] = ? AND [Modulo] = 1",
                   {AlfaSecondoInvio});
        // Read before opening, to show afterwards that nothing rewrote the module.
        const QVariant variato = cella(p, "dataVariaz", AlfaSecondoInvio, 1);
        apri(p, 0, [&](PageEditor *form) {
            // A click on each box, ticked in the table or not, leaves it unticked.
            for (const char *name : {"chkInputTesoreriaSV2(12)", "chkInputTesoreriaSV3(12)"}) {
                auto *tesoreria = form->findChild<QCheckBox *>(name);
                QVERIFY2(tesoreria, name);
                spunta(form, name);
                QVERIFY2(!tesoreria->isChecked(), name);
            }
            // Tab from column 11 skips column 12 and lands on the ravvedimento mark, column 9;
            // Shift+Tab goes back to column 11.
            entra(form, "txtInputSV2(11)");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(form->findChild<QWidget *>("chkInputRavvedimentoSV2(9)")->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY(form->findChild<QWidget *>("txtInputSV2(11)")->hasFocus());
            QVERIFY(pages::confrontaTag(form, false));
            // With the page unchanged the save button leaves without any message, so none is
            // queued.
            click(form, "SSC_Memorizza");
        });
        QCOMPARE(cella(p, "SV002012", AlfaSecondoInvio, 1).toString(), QStringLiteral(" "));
        QCOMPARE(cella(p, "SV003012", AlfaSecondoInvio, 1).toString(), QStringLiteral("X"));
        // An unchanged dataVariaz shows the module was not written at all.
        QCOMPARE(cella(p, "dataVariaz", AlfaSecondoInvio, 1), variato);
    }

    // The gates of the save, each with its messages; none of them writes.
    void theSaveGates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");   // "%1" the first line
        QTest::addColumn<QString>("typed"); // empty: nothing typed
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("esito");
        // Each "Dati non coerenti!" row and the deleted row end with this result.
        const int refused = int(pages::EsitoSalvataggio::Rifiutato);
        for (const char *name : tutti) {
            const Prospetto p = prospetto(name);
            // Line first+2 is empty in module 1, so a lone amount or mark there lacks its period
            // and date; e.g. erario gives "txtInputErarioST4(7)" and "nel rigo ST4!".
            const QString prossimo = p.rigo(p.first + 2);
            auto row = [&](const char *what) {
                return &(QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, what)))
                         << QString(name));
            };
            *row("declaration in a supply") << ""
                                            << ""
                                            << "supply"
                                            << QStringList{"Impossibile modificare un 770 già "
                                                           "elaborato!"}
                                            << int(pages::EsitoSalvataggio::Bloccato);
            *row("nothing changed")
                << ""
                << ""
                << "" << QStringList{} << int(pages::EsitoSalvataggio::NessunaModifica);
            *row("amount paid without a date")
                << p.txt.arg(p.first + 2) + "(7)"
                << "5,00"
                << ""
                << QStringList{"Trovato un importo versato senza data di versamento nel rigo " +
                                   prossimo + "!",
                               "Dati non coerenti!"}
                << refused;
            *row("an amount without a period")
                << p.txt.arg(p.first + 2) + "(8)"
                << "1,00"
                << ""
                << QStringList{"Manca il periodo di riferimento nel rigo " + prossimo + "!",
                               "Dati non coerenti!"}
                << refused;
            *row("a mark without a period")
                << p.chk.arg(p.first + 2) + "(9)"
                << "1"
                << ""
                << QStringList{"Manca il periodo di riferimento nel rigo " + prossimo + "!",
                               "Dati non coerenti!"}
                << refused;
            *row("confirmation declined")
                << p.txt.arg(p.first) + "(2)"
                << "9,00"
                << "declined" << QStringList{domanda1, "Memorizzazione annullata!"}
                << int(pages::EsitoSalvataggio::Annullato);
            *row("the row is gone")
                << p.txt.arg(p.first) + "(2)"
                << "9,00"
                << "row"
                << QStringList{p.d.warnMissingModule
                                   ? "Modulo non trovato in archivio: nessun dato memorizzato!"
                                   : "Impossibile memorizzare: i dati della pagina non sono più "
                                     "presenti in archivio!"}
                << refused;
        }
        // A box that does not convert (no longer typed: its rule refuses the keys) is refused
        // by the save: TestTenutaDigitazione and TestRegoleEditori try those.
    }
    // Sets up the fault, types or clicks the box, runs the save and compares its result, its
    // messages in order, and the absence of a write.
    void theSaveGates()
    {
        QFETCH(QString, name);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, fault);
        QFETCH(QStringList, messages);
        QFETCH(int, esito);
        const Prospetto p = prospetto(name);
        // Inserted before the load, so the editor opens on a declaration already processed.
        if (fault == "supply")
            testing::inserisciDettaglio(FornituraElaborata, AlfaSecondoInvio, CodFiscAlfa);
        PaymentLinesEditor editor(archivio(), p.d);
        carica(editor, 0);
        // Mark boxes are clicked, any other box gets the typed text.
        if (!box.isEmpty())
            box.contains("chk") ? spunta(&editor, box) : scrivi(&editor, box, typed);
        // The delete comes after the typing, so the editor holds a change for a row no longer in
        // the table.
        if (fault == "row")
            core::exec(
                archivio(),
                QStringLiteral("DELETE FROM [%1] WHERE [Key770] = ? AND [Modulo] = 1").arg(p.table),
                {AlfaSecondoInvio});
        // primaVolta and domanda1 get vbYes, except domanda1 in the declined row; any other
        // message is queued with vbNo.
        for (const QString &message : messages)
            ui().expectMessage(message,
                               message == primaVolta || (message == domanda1 && fault != "declined")
                                   ? platform::vbYes
                                   : platform::vbNo);
        QCOMPARE(int(editor.memorizzaDati()), esito);
        // No message beyond those queued, and in the same order.
        QCOMPARE(ui().messages.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QCOMPARE(ui().messages.at(i).text, messages.at(i));
        // No gate writes, so Creaz never becomes "M"; the deleted row has no cell to read.
        if (fault != "row")
            QVERIFY(cella(p, "Creaz", AlfaSecondoInvio, 1).toString() != QLatin1String("M"));
    }

    // The message for the forward limit starts with "Raggiunta" on erario and "Raggiunto" on the
    // others; the backward message always starts with "Raggiunto".
    void navigationStopsAtBothEnds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avanti");
        QTest::newRow("erario") << "erario"
                                << "Raggiunta";
        QTest::newRow("regioni") << "regioni"
                                 << "Raggiunto";
        QTest::newRow("sv") << "sv"
                            << "Raggiunto";
    }
    void navigationStopsAtBothEnds()
    {
        QFETCH(QString, name);
        QFETCH(QString, avanti);
        const Prospetto p = prospetto(name);
        // The 2 is the module count that apri hands to apriPagina.
        const QString limite = QStringLiteral(" il limite massimo dei moduli memorizzati in "
                                              "archivio (2).");
        // The first message comes from going back from module 1, the second from going forward
        // past module 2.
        ui().expectMessage("Raggiunto" + limite);
        ui().expectMessage(avanti + limite);
        apri(p, 0, [&](PageEditor *form) {
            click(form, "cmdRwd");
            QCOMPARE(form->moduloCorrente(), 1);
            click(form, "cmdFdw");
            QCOMPARE(form->moduloCorrente(), 2);
            QVERIFY(form->windowTitle().endsWith(" Modulo 2 di 2"));
            // Module 2 holds only March; its second line is empty and shows as 00|0000.
            QCOMPARE(text(form, p.msk.arg(p.first) + "(1)"), QStringLiteral("03|2016"));
            QCOMPARE(text(form, p.msk.arg(p.first + 1) + "(1)"), QStringLiteral("00|0000"));
            click(form, "cmdFdw");
            QCOMPARE(form->moduloCorrente(), 2);
            click(form, "SSC_Memorizza"); // nothing changed: leaves silently
        });
        QCOMPARE(ui().messages.at(0).style, 64);
    }

    // A move declined at domanda1 keeps the editor on module 1 with the typed value; a later save
    // and the close, both declined, leave the table untouched.
    void aMoveWhoseSaveIsDeclinedStaysWithWhatWasTyped()
    {
        const Prospetto p = prospetto("erario");
        // Queued for the move: vbYes to store, then vbNo to domanda1.
        ui().expectMessage("Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?",
                           platform::vbYes);
        ui().expectMessage(domanda1, platform::vbNo);
        ui().expectMessage("Memorizzazione annullata!");
        apri(p, 0, [&](PageEditor *form) {
            scrivi(form, "txtInputErarioST2(2)", "9");
            click(form, "cmdFdw");
            QCOMPARE(form->moduloCorrente(), 1);
            // The typed 9 is still there, formatted as an amount.
            QCOMPARE(text(form, "txtInputErarioST2(2)"), QStringLiteral("9,00"));
            // The save button asks again; declined, the editor stays with what was typed, and
            // closing it without storing rebuilds the lines as they are stored.
            ui().expectMessage(domanda1, platform::vbNo);
            ui().expectMessage("Memorizzazione annullata!");
            click(form, "SSC_Memorizza");
            QVERIFY(form->isVisible());
            QCOMPARE(text(form, "txtInputErarioST2(2)"), QStringLiteral("9,00"));
            ui().expectMessage("Sono state fatte modifiche ai dati della maschera.",
                               platform::vbNo);
        });
        // Still the 0.0 that ripristinaDatabase left, so none of the three prompts stored the 9.
        QCOMPARE(cella(p, "ST002002", AlfaSecondoInvio, 1).toDouble(), 0.0);
    }

    void deletingAModule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quadro");
        QTest::newRow("erario") << "erario"
                                << "ST Erario";
        QTest::newRow("regioni") << "regioni"
                                 << "ST Regioni";
        QTest::newRow("sv") << "sv"
                            << "SV Comuni";
    }
    // Opens module 2 (index 1), ticks the delete mark, which renames the save button to
    // "Cancella", confirms twice, and checks the module is gone and module 1 rebuilt.
    void deletingAModule()
    {
        QFETCH(QString, name);
        QFETCH(QString, quadro);
        const Prospetto p = prospetto(name);
        // The quadro names in the questions are "ST Erario", "ST Regioni" and "SV Comuni".
        ui().expectMessage("Vuoi veramente cancellare il modulo 2 del quadro " + quadro + "?",
                           platform::vbYes);
        ui().expectMessage("Vuoi VERAMENTE proseguire con la cancellazione?", platform::vbYes);
        ui().expectMessage("Operazione completata");
        apri(p, 1, [&](PageEditor *form) {
            spunta(form, "chkCancella");
            QCOMPARE(form->findChild<QPushButton *>("SSC_Memorizza")->text(),
                     QStringLiteral("Cancella"));
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
        });
        // Module 2 is gone; the rebuild put module 1's two lines in order of period.
        QVERIFY(!cella(p, "Modulo", AlfaSecondoInvio, 2).isValid());
        QCOMPARE(cella(p, p.cell(p.first, 1), AlfaSecondoInvio, 1).toString(),
                 QStringLiteral("012016"));
        QCOMPARE(cella(p, p.cell(p.first + 1, 1), AlfaSecondoInvio, 1).toString(),
                 QStringLiteral("052016"));
    }

    // Leaving: the purge of empty modules, the payment-date warning, and the rebuild of the
    // declaration's lines when the module on screen changed, never for one in a supply.
    void theExit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("change"); // "", "declined" or "saved"
        QTest::addColumn<bool>("inSupply");
        QTest::addColumn<QString>("firstPeriod"); // of module 1 after the exit
        for (const char *name : tutti) {
            auto row = [&](const char *what) {
                return &(QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, what)))
                         << QString(name));
            };
            *row("unchanged: no rebuild") << "" << false << "052016";
            *row("save declined: rebuilt") << "declined" << false << "012016";
            *row("saved: rebuilt") << "saved" << false << "012016";
            *row("in a supply: no typing, no rebuild") << "declined" << true << "052016";
        }
    }
    // Every row expects the purge of Bianchi's empty module and the date warning for Alba's zero
    // amount; only the rows where module 1 changed see it rebuilt.
    void theExit()
    {
        QFETCH(QString, name);
        QFETCH(QString, change);
        QFETCH(bool, inSupply);
        QFETCH(QString, firstPeriod);
        const Prospetto p = prospetto(name);
        // The purge message names SV as "SV", and the date warning names it "SV COMUNI"; the ST
        // quadri are upper-cased, e.g. "ST ERARIO".
        const QString quadro = name == "erario" ? "ST Erario" : name == "sv" ? "SV" : "ST Regioni";
        const QString dateQuadro = name == "sv" ? "SV COMUNI" : quadro.toUpper();
        // An empty module of another declaration, and a date with a zero amount in a third.
        testing::inserisciModulo(p.table, Bianchi, 1, {});
        testing::inserisciModulo(p.table, Alba, 1, linea(p, p.first, "022016", 0, "16032016"));
        // The supply is inserted before the editor opens, which then refuses typing and saves.
        if (inSupply)
            testing::inserisciDettaglio(FornituraElaborata, AlfaSecondoInvio, CodFiscAlfa);
        if (inSupply) {
            ui().expectMessage("Impossibile modificare un 770 già elaborato!"); // as it opens
            ui().expectMessage("Impossibile modificare un 770 già elaborato!"); // and at the save
        } else if (change == "declined") {
            // Declined, the save keeps the editor; closed without storing, it leaves.
            ui().expectMessage(domanda1, platform::vbNo);
            ui().expectMessage("Memorizzazione annullata!");
            ui().expectMessage("Sono state fatte modifiche ai dati della maschera.",
                               platform::vbNo);
        } else if (change == "saved") {
            ui().expectMessage(domanda1, platform::vbYes);
            ui().expectMessage(primaVolta, platform::vbYes);
            ui().expectMessage("Memorizzazione completata!");
        }
        // Queued in every row: the purge runs on leaving, whatever happened before.
        ui().expectMessage("Per il quadro " + quadro + " sono stati trovati del record nulli!");
        ui().expectMessage("Nel quadro " + dateQuadro + ", per il 770 del sostituto d'imposta ");
        apri(p, 0, [&](PageEditor *form) {
            if (!change.isEmpty() && !inSupply) // a processed declaration takes no typing
                scrivi(form, p.txt.arg(p.first) + "(2)", "9");
            click(form, "SSC_Memorizza");
        });
        // Bianchi's empty module no longer exists.
        QVERIFY(!cella(p, "Modulo", Bianchi, 1).isValid());
        // "052016" where no rebuild happened, "012016" where module 1 was rebuilt in order of
        // period.
        QCOMPARE(cella(p, p.cell(p.first, 1), AlfaSecondoInvio, 1).toString(), firstPeriod);
        // The saved line (May) came after January and module 2's March, with what was typed.
        if (change == "saved")
            QCOMPARE(cella(p, p.cell(p.first + 2, 2), AlfaSecondoInvio, 1).toDouble(), 9.0);
    }

    // The input rules as typed.
    void theBoxesAsTyped()
    {
        const Prospetto p = prospetto("regioni");
        apri(p, 0, [&](PageEditor *form) {
            auto *period = form->findChild<pages::PeriodBox *>("mskInputRegioniST15(1)");
            entra(form, period->objectName());
            // Delete, Home, "5", Right, "2016" leaves the month half typed: the box shows
            // "5_|2016" while the model already reads "052016".
            QTest::keyClick(period, Qt::Key_Delete);
            QTest::keyClick(period, Qt::Key_Home);
            QTest::keyClicks(period, "5");
            QTest::keyClick(period, Qt::Key_Right);
            QTest::keyClicks(period, "2016");
            QCOMPARE(period->valore(), QStringLiteral("5_|2016"));
            QCOMPARE(form->modello().toRow().value("ST015001").toString(),
                     QStringLiteral("052016"));
            QTest::keyClick(period, Qt::Key_Home);
            // Typed over the whole period: a month of 13 is accepted while typing and only checked
            // on leaving.
            QTest::keyClicks(period, "132016");
            QCOMPARE(period->valore(), QStringLiteral("13|2016"));
            auto *amount = form->findChild<pages::InputBox *>("txtInputRegioniST15(2)");
            // Leaving the period box refuses 13|2016, says so and takes the user back to it.
            ui().expectMessage("La data inserita (13|2016) per il periodo di riferimento non è "
                               "valida.");
            // The click on the amount box triggers the check; the message comes, the box falls
            // back to the stored 01|2016 and the focus returns to it.
            QTest::mouseClick(amount, Qt::LeftButton, {}, amount->rect().center());
            QApplication::processEvents();
            QCOMPARE(period->valore(), QStringLiteral("01|2016"));
            QCOMPARE(QApplication::focusWidget(), period);
            entra(form, amount->objectName());
            // The amount stays as typed until the box is left; entering the region box formats it
            // as 1.234,50.
            QTest::keyClicks(amount, "1234.5");
            QCOMPARE(amount->text(), QStringLiteral("1234.5")); // read on leaving
            auto *region = form->findChild<pages::InputBox *>("txtInputRegioniST15(13)");
            entra(form, region->objectName());
            QCOMPARE(amount->text(), QStringLiteral("1.234,50"));
            // A code above the last region is refused with a word at the box.
            QTest::keyClicks(region, "25");
            QCOMPARE(region->text(), QStringLiteral("2"));
            QCOMPARE(testing::utente::detto(),
                     QStringLiteral("\"rigo ST15 colonna 13\": \"25\" non è un numero da 0 a 21. "
                                    "Il carattere \"5\" non è stato preso."));
            QTest::keyClick(region, Qt::Key_Backspace);
            QTest::keyClicks(region, "5");
            QTest::keyClick(region, Qt::Key_Return);
            QApplication::processEvents();
            QCOMPARE(region->text(), QStringLiteral("5")); // a code: never formatted
            QVERIFY(form->findChild<QWidget *>("dtpDataST15(14)")
                        ->isAncestorOf(QApplication::focusWidget()));
            // Declined at domanda1, the editor stays open with the typing; the close is then
            // declined too, so nothing is stored.
            ui().expectMessage(domanda1, platform::vbNo);
            ui().expectMessage("Memorizzazione annullata!");
            click(form, "SSC_Memorizza");
            QVERIFY(form->isVisible()); // declined: the typing stays
            ui().expectMessage("Sono state fatte modifiche ai dati della maschera.",
                               platform::vbNo);
        });
    }

    void theSvBoxesAsTyped()
    {
        const Prospetto p = prospetto("sv");
        apri(p, 0, [&](PageEditor *form) {
            // Header box 2, the exceptional events' code, takes digits only.
            auto *eventi = form->findChild<pages::InputBox *>("txtInputSV1(2)");
            entra(form,
                  eventi->objectName()); // the page opens on it: the click keeps the selection
            // Letters are refused outright, so the box keeps its "0".
            QTest::keyClicks(eventi, "ab");
            QCOMPARE(eventi->text(), QStringLiteral("0"));
            auto *scomputo = form->findChild<pages::InputBox *>("txtInputSV3(4)");
            entra(form, scomputo->objectName());
            // A sign is refused with a word at the box, and so is a letter.
            QTest::keyClicks(scomputo, "-");
            QCOMPARE(testing::utente::detto(),
                     QStringLiteral("\"rigo SV3 colonna 4\": importo negativo \"-\". "
                                    "Il carattere \"-\" non è stato preso."));
            // The trailing "x" is dropped and the rest kept unformatted until leaving.
            QTest::keyClicks(scomputo, "1234.5x");
            QCOMPARE(scomputo->text(), QStringLiteral("1234.5")); // read on leaving
            // Return formats the amount and moves to column 5 of the same line.
            QTest::keyClick(scomputo, Qt::Key_Return);
            QApplication::processEvents();
            QCOMPARE(scomputo->text(), QStringLiteral("1.234,50"));
            QVERIFY(form->findChild<QWidget *>("txtInputSV3(5)")->hasFocus());
            // The lower row runs past the Tesoreria box, which takes no tick, to the
            // ravvedimento box.
            auto *tributo = form->findChild<pages::InputBox *>("txtInputSV3(11)");
            // Tab from column 11 skips the Tesoreria box, column 12.
            entra(form, tributo->objectName());
            QTest::keyClick(tributo, Qt::Key_Tab);
            QVERIFY(form->findChild<QWidget *>("chkInputRavvedimentoSV3(9)")->hasFocus());
            ui().expectMessage(domanda1, platform::vbYes);
            ui().expectMessage(primaVolta, platform::vbYes);
            ui().expectMessage("Memorizzazione completata!");
            click(form, "SSC_Memorizza");
        });
        // January's line came first in the rebuild.
        QCOMPARE(cella(p, "SV002004", AlfaSecondoInvio, 1).toDouble(), 1234.5);
        // The letters typed into the event code never reached the table, which keeps 0.
        QCOMPARE(cella(p, "SV001002", AlfaSecondoInvio, 1).toInt(), 0);
    }

private:
    // The archive of the fixture folder; every SQL statement and editor here goes through it.
    core::Archivio &archivio() const { return m_archivio->folder().archivio(); }

    // One column of a table's row for a declaration and module; the tests read a row that does not
    // exist as an invalid QVariant.
    QVariant cella(const Prospetto &p, const QString &column, qint32 key, int modulo) const
    {
        return core::scalar(
            archivio(),
            QStringLiteral("SELECT [%1] FROM [%2] WHERE [Key770] = ? AND [Modulo] = ?")
                .arg(column, p.table),
            {key, modulo});
    }

    // The scripted UI of the fixture, where the tests queue messages and modal callbacks and read
    // what was shown.
    testing::ScriptedUi &ui() { return m_archivio->ui(); }

    // Loads module `index` of the declaration's two modules into an editor, shown in front
    // for the clerk to type into; its save is then called as the save button would.
    static void carica(PaymentLinesEditor &editor, int index)
    {
        // Tag, key and modules are set before caricadati, which loads the module at index of {1,
        // 2}.
        editor.setTag(QStringLiteral("Quadro"));
        editor.setChiave(AlfaSecondoInvio);
        editor.setModuliPagina({1, 2}, index);
        editor.caricadati();
        editor.show();
        // The editor must be the active window for QTest keys sent to the focus widget to reach
        // its boxes.
        QVERIFY(testing::utente::attiva(&editor));
    }

    // Opens the page as the program does, through apriPagina with a module list; user runs while
    // the modal form is shown, and must leave it closed or hidden for apriPagina to return.
    template <typename User> void apri(const Prospetto &p, int index, User user)
    {
        QComboBox moduli;
        testing::riempiListaModuli(moduli, {1, 2});
        moduli.setCurrentIndex(index);
        // Queued before apriPagina, which does not return while the modal form is up; the callback
        // gets the form as a PageEditor.
        ui().expectModal([user](QWidget *form) {
            QVERIFY(testing::utente::attiva(form));
            user(static_cast<PageEditor *>(form));
        });
        PaymentLinesEditor editor(archivio(), p.d);
        pages::apriPagina("ALFA COSTRUZIONI SRL", CodFiscAlfa, AlfaSecondoInvio, editor, "Quadro",
                          &moduli, moduli.count());
    }

    // Owns the archive and its scripted UI; replaced in init and reset in cleanup.
    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
    QStringList m_bloccati; // boxes during which another workstation could not save
};

TELVARO_TEST(TestEditoreRighe)
#include "tst_editorerighe.moc"
