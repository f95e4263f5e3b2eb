#include "lib/fixture_archive.h"
#include "pages/common/apripagina.h"
#include "pages/common/caselle.h"
#include "pages/common/editorerighe.h"
#include "pages/common/routinepagina.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/st_regioni/frmpagstregioni.h"
#include "platform/scripted_ui.h"
#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/database.h"
#include "shell/globals.h"
#include "shell/riparazione.h"
#include "support/archivioprova.h"
#include "support/testregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace testing::fixture;
using pagine::PageEditor;
using pagine::PaymentLinesDescription;
using pagine::PaymentLinesEditor;

namespace {

const QString domanda1 = QStringLiteral("Stai memorizzando un 770 importato automaticamente o "
                                        "generato manualmente.\r\nVuoi confermare la sua modifica?");
const QString primaVolta = QStringLiteral("Stai memorizzando su di un 770 calcolato automaticamente "
                                          "per la prima volta in data non disponibile\r\n"
                                          "Vuoi continuare?");

// One prospetto of the editor, as the rows of the tests name it.
struct Prospetto
{
    PaymentLinesDescription d;
    QString table;   // "770STerario"
    QString txt;     // the line's text array, "%1" the line
    QString msk;
    QString chk;
    int first = 0;   // its first line
};

Prospetto prospetto(const QString &name)
{
    if (name == QLatin1String("erario"))
        return {pagine::descrizioneSTErario(), "770STerario", "txtInputErarioST%1",
                "mskInputErarioST%1", "chkInputErarioRavvedimentoST%1", 2};
    return {pagine::descrizioneSTRegioni(), "770STregioni", "txtInputRegioniST%1",
            "mskInputRegioniST%1", "chkInputRegioniRavvedimentoST%1", 14};
}

QString cell(int line, int column)
{
    return columns::cell(QStringLiteral("ST"), line, column);
}

QVariant cella(const Prospetto &p, const QString &column, qint32 key, int modulo)
{
    return db::scalar(shell::cnArchivio(),
                      QStringLiteral("SELECT [%1] FROM [%2] WHERE [Key770] = ? AND [Modulo] = ?")
                          .arg(column, p.table),
                      {key, modulo});
}

// Two lines of a module: a period, an amount paid and its date.
QVariantMap linea(int line, const QString &periodo, double versato, const QString &data)
{
    return {{cell(line, 1), periodo}, {cell(line, 7), versato}, {cell(line, 14), data}};
}

QString text(PageEditor *form, const QString &name)
{
    return pagine::valoreControllo(form->controllo(name)).value_or(QString());
}

void setText(PageEditor *form, const QString &name, const QString &value)
{
    pagine::impostaValoreControllo(form->controllo(name), value);
}

void click(PageEditor *form, const QString &name)
{
    form->findChild<QPushButton *>(name)->click();
}

} // namespace

// The payment-line editor on its two descriptions, ST Erario and ST Regioni, over the fixture.
class TestEditoreRighe : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        shell::setSchermoPiccolo(false);
        for (const char *name : {"erario", "regioni"}) {
            const Prospetto p = prospetto(name);
            QVariantMap primo = linea(p.first, "052016", 100, "16062016");
            primo.insert(linea(p.first + 1, "012016", 50, "16022016"));
            testing::inserisciModulo(p.table, AlfaSecondoInvio, 1, primo);
            testing::inserisciModulo(p.table, AlfaSecondoInvio, 2,
                                     linea(p.first, "032016", 10, "18042016"));
            // The fixture's other modules get a line, so that leaving purges nothing.
            db::exec(shell::cnArchivio(),
                     QStringLiteral("UPDATE [%1] SET [%2] = '022016', [%3] = 1, [%4] = '16032016' "
                                    "WHERE [Key770] <> ?")
                         .arg(p.table, cell(p.first, 1), cell(p.first, 7), cell(p.first, 14)),
                     {AlfaSecondoInvio});
        }
        // The cells left Null become what the program keeps there, as after every rebuild.
        shell::ripristinaDatabase(false);
        // Without SX a save asks nothing more; the SX recomputation has a test of its own.
        db::exec(shell::cnArchivio(), QStringLiteral("DELETE FROM [770SX] WHERE [Key770] = ?"),
                 {AlfaSecondoInvio});
    }
    void cleanup()
    {
        QVERIFY2(ui().allConsumed(), qPrintable(ui().pendingDescription()));
        m_archivio.reset();
    }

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
    }
    void theDescriptionsAreSound()
    {
        QFETCH(QString, name);
        QFETCH(int, boxes);
        QFETCH(int, oddLine);
        QFETCH(QList<int>, order);
        const pagine::PageDescription page = pagine::paginaRighe(prospetto(name).d);
        QCOMPARE(pagine::problemiDescrizione({page}), QStringList());
        QCOMPARE(page.boxes.size(), boxes);
        QList<pagine::PageBox> line;
        for (const pagine::PageBox &box : page.boxes)
            if (box.column.startsWith(cell(oddLine, 0).left(5)))
                line << box;
        std::sort(line.begin(), line.end(), [](auto &a, auto &b) { return a.tab < b.tab; });
        QList<int> columns;
        for (const pagine::PageBox &box : line)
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
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("saved");
        for (const char *name : {"erario", "regioni"}) {
            auto row = [&](const char *what) {
                return &(QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, what)))
                          << QString(name));
            };
            *row("period of five digits") << 1 << QVariant("52016") << "05|2016" << "07|2016"
                                          << QVariant("072016");
            *row("period partly typed") << 1 << QVariant("052016") << "05|2016" << "5_|2016"
                                        << QVariant("052016");
            *row("amount") << 2 << QVariant(1234.5) << "1.234,50" << "12,5" << QVariant(12.5);
            *row("mark") << 9 << QVariant(" S ") << "1" << "0" << QVariant("");
            *row("note keeps its blanks") << 10 << QVariant(" NOTA") << " NOTA" << "ACCONTO "
                                          << QVariant("ACCONTO ");
            *row("tax code") << 11 << QVariant("1001") << "1001" << "1012" << QVariant("1012");
            *row("date") << 14 << QVariant(" 16062016 ") << "16/06/2016" << "01/07/2016"
                         << QVariant("01072016");
        }
        QTest::newRow("regioni: region code") << "regioni" << 13 << QVariant(5) << "5" << "012"
                                              << QVariant(12);
        QTest::newRow("regioni: region code cleared") << "regioni" << 13 << QVariant(0) << "0"
                                                      << "" << QVariant(0);
    }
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
        db::exec(shell::cnArchivio(),
                 QStringLiteral("UPDATE [%1] SET [%2] = ?, [%3] = 'VECCHIO', [%4] = 'E', "
                                "[%5] = 7 WHERE [Key770] = ? AND [Modulo] = 1")
                     .arg(p.table, cell(line, column), cell(1, 1), cell(1, 2), cell(line, 3)),
                 {stored, AlfaSecondoInvio});
        PaymentLinesEditor editor(p.d);
        carica(editor, 0);
        const QString box = column == 1    ? p.msk.arg(line) + "(1)"
                            : column == 9  ? p.chk.arg(line) + "(9)"
                            : column == 14 ? QStringLiteral("dtpDataST%1(14)").arg(line)
                                           : p.txt.arg(line) + QStringLiteral("(%1)").arg(column);
        QCOMPARE(text(&editor, box), shown);
        QVERIFY(pagine::confrontaTag(&editor, false));
        if (name == QLatin1String("erario")) {
            QCOMPARE(text(&editor, "txtInputErarioST1(1)"), QString());
            QCOMPARE(text(&editor, "txtInputErarioST1(2)"), QStringLiteral("0"));
            setText(&editor, "txtInputErarioST1(1)", "NON SALVATO");
        }
        setText(&editor, box, typed);
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(primaVolta, platform::vbYes);
        ui().expectMessage("Memorizzazione completata!");
        QCOMPARE(editor.memorizzaDati(), pagine::EsitoSalvataggio::Salvato);
        QCOMPARE(cella(p, cell(line, column), AlfaSecondoInvio, 1).toString(), saved.toString());
        QCOMPARE(cella(p, cell(1, 1), AlfaSecondoInvio, 1).toString(), CodFiscAlfa);
        QCOMPARE(cella(p, cell(1, 2), AlfaSecondoInvio, 1).toString(), QStringLiteral("E"));
        QCOMPARE(cella(p, cell(line, 3), AlfaSecondoInvio, 1).toDouble(), 7.0);
        QCOMPARE(cella(p, "Creaz", AlfaSecondoInvio, 1).toString(), QStringLiteral("M"));
    }

    void aSaveRecomputesSxWhenTheDeclarationHasIt()
    {
        const Prospetto p = prospetto("erario");
        testing::inserisciModulo(QStringLiteral("770SX"), AlfaSecondoInvio, 1, {});
        shell::ripristinaDatabase(false);
        PaymentLinesEditor editor(p.d);
        carica(editor, 0);
        setText(&editor, p.txt.arg(p.first) + QStringLiteral("(10)"), QStringLiteral("ACCONTO"));
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(primaVolta, platform::vbYes);
        // The paid amounts exceed the withheld ones: SX asks whether to force its total.
        ui().expectMessage("è stata trovata una differenza", platform::vbNo);
        ui().expectMessage("Memorizzazione completata!");
        QCOMPARE(editor.memorizzaDati(), pagine::EsitoSalvataggio::Salvato);
    }

    void aStoredDateThatIsNoDateStopsTheLoad()
    {
        const Prospetto p = prospetto("regioni");
        db::exec(shell::cnArchivio(),
                 QStringLiteral("UPDATE [770STregioni] SET [ST025014] = '31022016' WHERE "
                                "[Key770] = ? AND [Modulo] = 2"),
                 {AlfaSecondoInvio});
        PaymentLinesEditor editor(p.d);
        carica(editor, 0);
        // Moving to it fails with the cell named, and the page stays on the module it showed.
        ui().expectMessage("Data non valida nel campo ST025014: \"31022016\"");
        click(&editor, "cmdFdw");
        QCOMPARE(editor.campo("indexModuli"), QStringLiteral("0"));
        QCOMPARE(editor.moduloCorrente(), 1);
        QCOMPARE(text(&editor, "mskInputRegioniST14(1)"), QStringLiteral("05|2016"));
        QVERIFY(pagine::confrontaTag(&editor, false));
        QCOMPARE(cella(p, "ST025014", AlfaSecondoInvio, 2).toString(), QStringLiteral("31022016"));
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
        const int refused = int(pagine::EsitoSalvataggio::Rifiutato);
        for (const char *name : {"erario", "regioni"}) {
            const Prospetto p = prospetto(name);
            const QString prossimo = QStringLiteral("ST%1").arg(p.first + 2);
            auto row = [&](const char *what) {
                return &(QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, what)))
                          << QString(name));
            };
            *row("declaration in a supply") << "" << "" << "supply"
                                            << QStringList{"Impossibile modificare un 770 già "
                                                           "elaborato!"}
                                            << int(pagine::EsitoSalvataggio::Bloccato);
            *row("nothing changed") << "" << "" << "" << QStringList{}
                                    << int(pagine::EsitoSalvataggio::NessunaModifica);
            *row("amount paid without a date")
                << p.txt.arg(p.first + 2) + "(7)" << "5,00" << ""
                << QStringList{"Trovato un importo versato senza data di versamento nel rigo "
                                   + prossimo + "!",
                               "Dati non coerenti!"}
                << refused;
            *row("an amount without a period")
                << p.txt.arg(p.first + 2) + "(8)" << "1,00" << ""
                << QStringList{"Manca il periodo di riferimento nel rigo " + prossimo + "!",
                               "Dati non coerenti!"}
                << refused;
            *row("a mark without a period")
                << p.chk.arg(p.first + 2) + "(9)" << "1" << ""
                << QStringList{"Manca il periodo di riferimento nel rigo " + prossimo + "!",
                               "Dati non coerenti!"}
                << refused;
            *row("confirmation declined") << p.txt.arg(p.first) + "(2)" << "9,00" << "declined"
                                          << QStringList{domanda1, "Memorizzazione annullata!"}
                                          << int(pagine::EsitoSalvataggio::Annullato);
            *row("the row is gone")
                << p.txt.arg(p.first) + "(2)" << "9,00" << "row"
                << QStringList{domanda1, primaVolta,
                               "Impossibile memorizzare: i dati della pagina non sono più "
                               "presenti in archivio!"}
                << refused;
        }
        for (const char *code : {"AB", "12,5", "-3", "40000", "1 2"})
            QTest::newRow(qPrintable(QStringLiteral("regioni: region code %1").arg(code)))
                << "regioni" << "txtInputRegioniST15(13)" << code << ""
                << QStringList{"Codice regione non valido nel rigo ST15: deve essere un numero "
                               "intero da 0 a 32767!",
                               "Dati non coerenti!"}
                << refused;
    }
    void theSaveGates()
    {
        QFETCH(QString, name);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, fault);
        QFETCH(QStringList, messages);
        QFETCH(int, esito);
        const Prospetto p = prospetto(name);
        if (fault == "supply")
            testing::inserisciDettaglio(FornituraElaborata, AlfaSecondoInvio, CodFiscAlfa);
        PaymentLinesEditor editor(p.d);
        carica(editor, 0);
        if (!box.isEmpty())
            setText(&editor, box, typed);
        if (fault == "row")
            db::exec(shell::cnArchivio(),
                     QStringLiteral("DELETE FROM [%1] WHERE [Key770] = ? AND [Modulo] = 1")
                         .arg(p.table),
                     {AlfaSecondoInvio});
        for (const QString &message : messages)
            ui().expectMessage(message, message == primaVolta || (message == domanda1
                                                                  && fault != "declined")
                                            ? platform::vbYes
                                            : platform::vbNo);
        QCOMPARE(int(editor.memorizzaDati()), esito);
        QCOMPARE(ui().messages.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i)
            QCOMPARE(ui().messages.at(i).text, messages.at(i));
        if (fault != "row")
            QVERIFY(cella(p, "Creaz", AlfaSecondoInvio, 1).toString() != QLatin1String("M"));
    }

    void navigationStopsAtBothEnds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("avanti");
        QTest::newRow("erario") << "erario" << "Raggiunta";
        QTest::newRow("regioni") << "regioni" << "Raggiunto";
    }
    void navigationStopsAtBothEnds()
    {
        QFETCH(QString, name);
        QFETCH(QString, avanti);
        const Prospetto p = prospetto(name);
        const QString limite = QStringLiteral(" il limite massimo dei moduli memorizzati in "
                                              "archivio (2).");
        ui().expectMessage("Raggiunto" + limite);
        ui().expectMessage(avanti + limite);
        apri(p, 0, [&](PageEditor *form) {
            click(form, "cmdRwd");
            QCOMPARE(form->moduloCorrente(), 1);
            click(form, "cmdFdw");
            QCOMPARE(form->moduloCorrente(), 2);
            QVERIFY(form->windowTitle().endsWith(" Modulo 2 di 2"));
            QCOMPARE(text(form, p.msk.arg(p.first) + "(1)"), QStringLiteral("03|2016"));
            QCOMPARE(text(form, p.msk.arg(p.first + 1) + "(1)"), QStringLiteral("00|0000"));
            click(form, "cmdFdw");
            QCOMPARE(form->moduloCorrente(), 2);
            click(form, "SSC_Memorizza"); // nothing changed: leaves silently
        });
        QCOMPARE(ui().messages.at(0).style, 64);
    }

    void aMoveWhoseSaveIsDeclinedStaysWithWhatWasTyped()
    {
        const Prospetto p = prospetto("erario");
        ui().expectMessage("Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?",
                           platform::vbYes);
        ui().expectMessage(domanda1, platform::vbNo);
        ui().expectMessage("Memorizzazione annullata!");
        apri(p, 0, [&](PageEditor *form) {
            setText(form, "txtInputErarioST2(2)", "9,00");
            click(form, "cmdFdw");
            QCOMPARE(form->moduloCorrente(), 1);
            QCOMPARE(text(form, "txtInputErarioST2(2)"), QStringLiteral("9,00"));
            // Leaving now asks again; declined, the lines are rebuilt as they are stored.
            ui().expectMessage(domanda1, platform::vbNo);
            ui().expectMessage("Memorizzazione annullata!");
            click(form, "SSC_Memorizza");
        });
        QCOMPARE(cella(p, "ST002002", AlfaSecondoInvio, 1).toDouble(), 0.0);
    }

    void deletingAModule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quadro");
        QTest::newRow("erario") << "erario" << "ST Erario";
        QTest::newRow("regioni") << "regioni" << "ST Regioni";
    }
    void deletingAModule()
    {
        QFETCH(QString, name);
        QFETCH(QString, quadro);
        const Prospetto p = prospetto(name);
        ui().expectMessage("Vuoi veramente cancellare il modulo 2 del quadro " + quadro + "?",
                           platform::vbYes);
        ui().expectMessage("Vuoi VERAMENTE proseguire con la cancellazione?", platform::vbYes);
        ui().expectMessage("Operazione completata");
        apri(p, 1, [&](PageEditor *form) {
            form->findChild<QCheckBox *>("chkCancella")->setChecked(true);
            QCOMPARE(form->findChild<QPushButton *>("SSC_Memorizza")->text(),
                     QStringLiteral("Cancella"));
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
        });
        // Module 2 is gone; the rebuild put module 1's two lines in order of period.
        QVERIFY(!cella(p, "Modulo", AlfaSecondoInvio, 2).isValid());
        QCOMPARE(cella(p, cell(p.first, 1), AlfaSecondoInvio, 1).toString(),
                 QStringLiteral("012016"));
        QCOMPARE(cella(p, cell(p.first + 1, 1), AlfaSecondoInvio, 1).toString(),
                 QStringLiteral("052016"));
    }

    // Leaving: the purge of empty modules, the payment-date warning, and the rebuild of the
    // declaration's lines when the module on screen changed, never for one in a supply.
    void theExit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("inSupply");
        QTest::addColumn<QString>("firstPeriod"); // of module 1 after the exit
        for (const char *name : {"erario", "regioni"}) {
            auto row = [&](const char *what) {
                return &(QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, what)))
                          << QString(name));
            };
            *row("unchanged: no rebuild") << false << false << "052016";
            *row("changed: rebuilt") << true << false << "012016";
            *row("changed, in a supply: no rebuild") << true << true << "052016";
        }
    }
    void theExit()
    {
        QFETCH(QString, name);
        QFETCH(bool, changed);
        QFETCH(bool, inSupply);
        QFETCH(QString, firstPeriod);
        const Prospetto p = prospetto(name);
        const QString quadro = name == "erario" ? "ST Erario" : "ST Regioni";
        // An empty module of another declaration, and a date with a zero amount in a third.
        testing::inserisciModulo(p.table, Bianchi, 1, {});
        testing::inserisciModulo(p.table, Alba, 1, linea(p.first, "022016", 0, "16032016"));
        if (inSupply)
            testing::inserisciDettaglio(FornituraElaborata, AlfaSecondoInvio, CodFiscAlfa);
        if (changed)
            ui().expectMessage(inSupply ? "Impossibile modificare un 770 già elaborato!"
                                        : domanda1,
                               platform::vbNo);
        if (changed && !inSupply)
            ui().expectMessage("Memorizzazione annullata!");
        ui().expectMessage("Per il quadro " + quadro + " sono stati trovati del record nulli!");
        ui().expectMessage("Nel quadro " + quadro.toUpper() + ", per il 770 del sostituto "
                                                              "d'imposta ");
        apri(p, 0, [&](PageEditor *form) {
            if (changed)
                setText(form, p.txt.arg(p.first) + "(2)", "9,00");
            click(form, "SSC_Memorizza");
        });
        QVERIFY(!cella(p, "Modulo", Bianchi, 1).isValid());
        QCOMPARE(cella(p, cell(p.first, 1), AlfaSecondoInvio, 1).toString(), firstPeriod);
    }

    // The input rules as typed.
    void theBoxesAsTyped()
    {
        const Prospetto p = prospetto("regioni");
        apri(p, 0, [&](PageEditor *form) {
            auto *period = form->findChild<pagine::PeriodBox *>("mskInputRegioniST15(1)");
            entra(period);
            QTest::keyClick(period, Qt::Key_Delete);
            QTest::keyClick(period, Qt::Key_Home);
            QTest::keyClicks(period, "5");
            QTest::keyClick(period, Qt::Key_Right);
            QTest::keyClicks(period, "2016");
            QCOMPARE(period->valore(), QStringLiteral("5_|2016"));
            QCOMPARE(form->modello().toRow().value("ST015001").toString(),
                     QStringLiteral("052016"));
            QTest::keyClick(period, Qt::Key_Home);
            QTest::keyClicks(period, "132016");
            QCOMPARE(period->valore(), QStringLiteral("13|2016"));
            auto *amount = form->findChild<pagine::InputBox *>("txtInputRegioniST15(2)");
            entra(amount); // leaving the period box refuses 13|2016 silently
            QCOMPARE(period->valore(), QStringLiteral("01|2016"));
            QTest::keyClicks(amount, "1234.5");
            QCOMPARE(amount->text(), QStringLiteral("1234,5"));
            auto *region = form->findChild<pagine::InputBox *>("txtInputRegioniST15(13)");
            entra(region);
            QCOMPARE(amount->text(), QStringLiteral("1.234,50"));
            QTest::keyClicks(region, "5");
            QTest::keyClick(region, Qt::Key_Return);
            QApplication::processEvents();
            QCOMPARE(region->text(), QStringLiteral("5")); // a text box: never formatted
            QVERIFY(form->findChild<QWidget *>("dtpDataST15(14)")->isAncestorOf(
                QApplication::focusWidget()));
            ui().expectMessage(domanda1, platform::vbNo);
            ui().expectMessage("Memorizzazione annullata!");
            click(form, "SSC_Memorizza");
        });
    }

private:
    static void entra(QWidget *widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    platform::ScriptedUi &ui() { return m_archivio->ui(); }

    // Loads module `index` of the declaration's two modules into an editor that is not shown.
    static void carica(PaymentLinesEditor &editor, int index)
    {
        pagine::setModuliPagina({1, 2});
        editor.setTag(QStringLiteral("Quadro"));
        editor.setCampo("c770", QString::number(AlfaSecondoInvio));
        editor.setCampo("indexModuli", QString::number(index));
        editor.setCampo("contModulo", QString::number(index + 1));
        editor.setCampo("cModMAX", "2");
        editor.caricadati();
    }

    template <typename User> void apri(const Prospetto &p, int index, User user)
    {
        QComboBox moduli;
        moduli.addItem(QStringLiteral("Modulo nr. 1 di 2"), 1);
        moduli.addItem(QStringLiteral("Modulo nr. 2 di 2"), 2);
        moduli.setCurrentIndex(index);
        ui().expectModal([user](QWidget *form) { user(static_cast<PageEditor *>(form)); });
        PaymentLinesEditor editor(p.d);
        pagine::apriPagina("ALFA COSTRUZIONI SRL", CodFiscAlfa, AlfaSecondoInvio, editor,
                           "Quadro", &moduli, moduli.count());
    }

    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
};

TELVARO_TEST(TestEditoreRighe)
#include "tst_editorerighe.moc"
