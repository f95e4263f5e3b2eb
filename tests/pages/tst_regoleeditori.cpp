/*
 * Drives the editor forms to check that every input box applies its rule to the whole text each
 * way of entering it would leave: typing, Ctrl+V, Shift+Insert, the context menu, a middle click,
 * a drop, or typing followed by an undo. Each data row names an editor, a box and a way of
 * entering text. Steps queued on ScriptedUi run once the modal form is shown: they click and clear
 * the box, enter the text, leave with Tab, compare what the box shows, and save. The test then
 * reads the archived cell. Every message and question the form is expected to raise is queued
 * beforehand in the order it must arrive, and cleanup fails if any is left unconsumed.
 */
#include "core/archivio.h"
#include "core/globals.h"
#include "declaration/checks/regolecaselle.h"
#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "pages/common/apripagina.h"
#include "pages/common/inputbox.h"
#include "pages/common/paymentlineseditor.h"
#include "pages/frontespizio/frmpagfrontespizio.h"
#include "pages/frontespizio/mappafrontespizio.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/sv/frmpagsv.h"
#include "pages/sx/frmpagsx.h"
#include "pages/sy/frmpagsy.h"
#include "digitazionepagine.h"
#include "support/archivioprova.h"
#include "support/dichiarazionidadigitare.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLibraryInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace testing::digitazione;

namespace {

// Brings the box's tab to the front, so that a click reaches it.
void mostra(pages::InputBox *box)
{
    // Walks every ancestor, so nested tab widgets each switch to the page that holds the box.
    for (QWidget *w = box->parentWidget(); w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(box))
                    tabs->setCurrentIndex(i);
}

// Puts `testo` into the box by one door, over its whole text (entering it selects it).
void perLaPorta(pages::InputBox *box, const QString &porta, const QString &testo)
{
    // The way names match the porta column of the data table; an unknown name enters nothing.
    if (porta == "keys") {
        QTest::keyClicks(box, testo);
    } else if (porta == "ctrl-v" || porta == "shift-insert") {
        // The clipboard is filled before the key, so the paste reads testo.
        QApplication::clipboard()->setText(testo);
        QTest::keyClick(box, porta == "ctrl-v" ? Qt::Key_V : Qt::Key_Insert,
                        porta == "ctrl-v" ? Qt::ControlModifier : Qt::ShiftModifier);
    } else if (porta == "menu") {
        QApplication::clipboard()->setText(testo);
        QVERIFY(testing::utente::dalMenu(box, testing::utente::voceIncolla()));
    } else if (porta == "middle") {
        // A middle click pastes the selection clipboard; ogniPorta skips these rows where the
        // platform has none.
        QApplication::clipboard()->setText(testo, QClipboard::Selection);
        QTest::mouseClick(box, Qt::MiddleButton, {}, QPoint(box->width() - 3, box->height() / 2));
    } else if (porta == "drop") {
        QMimeData dati;
        dati.setText(testo);
        const QPoint punto(box->width() - 3, box->height() / 2);
        // A drag enter followed by a drop, sent directly, so the box receives the same pair of
        // events a real drag ends with.
        QDragEnterEvent entra(punto, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &entra);
        QDropEvent lascia(punto, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &lascia);
    } else if (porta == "undo") {
        // Typed, then undone: the box holds what it held.
        QTest::keyClicks(box, testo);
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    }
}

} // namespace

// Every box keeps its rule from the catalogue, judged on the whole text each door would leave:
// what a box shows after it is left is what the save stores, and a value the rule refuses never
// gets in, whichever way it comes.
class TestRegoleEditori : public QObject
{
    Q_OBJECT

private slots:
    // The Italian translator stays installed for the whole test case, because the expected
    // messages are compared in Italian; cleanupTestCase removes it.
    void initTestCase() { traduzioneItaliana(m_traduzione); }
    void cleanupTestCase() { QCoreApplication::removeTranslator(&m_traduzione); }
    void init()
    {
        // A fresh program folder and scripted interface for every test, so archived cells and
        // queued answers never carry over.
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        m_ui = std::make_unique<testing::ScriptedUi>();
        core::setSchermoPiccolo(false);
        // Prepares the declarations of both keys the rows use, then module 1 of "770SVcomuni" for
        // Persona with a few cells already set.
        testing::dichiarazioniDaDigitare(Ditta, Persona);
        testing::inserisciModuloRiparato(
            "770SVcomuni", Persona, 1,
            {{"SV002001", "052016"}, {"SV002007", 1.0}, {"SV002014", "16062016"}});
    }
    void cleanup()
    {
        // The outcome is read and everything is torn down before QVERIFY2, which returns on
        // failure and would otherwise leave the folder open.
        const bool consumed = m_ui->allConsumed();
        const QString pending = m_ui->pendingDescription();
        m_ui.reset();
        m_folder.reset();
        QVERIFY2(consumed, qPrintable(pending));
    }

    void ogniPorta_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("porta");
        QTest::addColumn<QString>("testo");
        // Compared after Tab has moved focus out of the box.
        QTest::addColumn<QString>("mostrato"); // after leaving the box; the archive holds it
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QVariant>("archiviato");
        QTest::addColumn<QString>("messaggio"); // a part of what the refusal's message says
        // Empty means nothing is checked.
        QTest::addColumn<QString>("detto");     // the end of what is said at the box, typed in on

        const QString f = "frontespizio";
        // Maps a box number of the cover page to its widget name.
        const auto fr = [](int n) { return pages::frontespizio::casella(n); };
        // clang-format off
        // Fiscal codes and codes: blanks are no part of them, capitals as filed.
        QTest::newRow("17 typed with blanks") << f << fr(17) << "keys" << " rss mra80a01h501u " << "RSSMRA80A01H501U" << "rapLegaCodFisc" << QVariant("RSSMRA80A01H501U") << "" << "";
        QTest::newRow("17 dropped with blanks") << f << fr(17) << "drop" << " rss mra80a01h501u " << "RSSMRA80A01H501U" << "rapLegaCodFisc" << QVariant("RSSMRA80A01H501U") << "" << "";
        // A paste that would break the rule is refused whole: the box stays empty, the refusal is
        // announced, and the cell keeps the single blank it held.
        QTest::newRow("17 pasted too long") << f << fr(17) << "ctrl-v" << "RSSMRA80A01H501UX" << "" << "rapLegaCodFisc" << QVariant(" ") << "Nulla è stato incollato" << "";
        QTest::newRow("17 typed, undone") << f << fr(17) << "undo" << "RSS" << "" << "rapLegaCodFisc" << QVariant(" ") << "" << "";
        QTest::newRow("24 typed p d") << f << fr(24) << "keys" << "p d" << "PD" << "rapLegaProvNasc" << QVariant("PD") << "" << "";
        QTest::newRow("10 typed with blanks") << f << fr(10) << "keys" << " 12a456 " << "12A456" << "CodAttivita" << QVariant("12A456") << "" << "";
        QTest::newRow("9 by Shift+Insert") << f << fr(9) << "shift-insert" << " vrdgpp70b02f205x " << "VRDGPP70B02F205X" << "CodFiscDichiarante" << QVariant("VRDGPP70B02F205X") << "" << "";
        // Whole numbers of a range: no sign, no decimals, no letters.
        QTest::newRow("18 typed -3") << f << fr(18) << "keys" << "-3" << "3" << "rapLegaCodCarica" << QVariant(3) << "" << "";
        QTest::newRow("18 pasted 12,5") << f << fr(18) << "menu" << "12,5" << "" << "rapLegaCodCarica" << QVariant(0) << "Nulla è stato incollato" << "";
        QTest::newRow("18 typed 16") << f << fr(18) << "keys" << "16" << "1" << "rapLegaCodCarica" << QVariant(1) << "" << "";
        QTest::newRow("25 pasted AB1.E+") << f << fr(25) << "ctrl-v" << "AB1.E+" << "" << "rapLegaStatoEstero" << QVariant(0) << "Nulla è stato incollato" << "";
        QTest::newRow("25 dropped 999") << f << fr(25) << "drop" << "999" << "999" << "rapLegaStatoEstero" << QVariant(999) << "" << "";
        // The case each box files.
        QTest::newRow("20 in capitals") << f << fr(20) << "keys" << "anna" << "ANNA" << "rapLegaNome" << QVariant("ANNA") << "" << "";
        QTest::newRow("SY surname in capitals") << "sy" << "txtInputSY16(1)" << "keys" << "lopez" << "LOPEZ" << "SY016001" << QVariant("LOPEZ") << "" << "";
        QTest::newRow("SY city keeps its blanks") << "sy" << "txtInputSY16(6)" << "menu" << "new york città" << "NEW YORK CITTÀ" << "SY016006" << QVariant("NEW YORK CITTÀ") << "" << "";
        QTest::newRow("SY causale") << "sy" << "txtInputSY16(9)" << "keys" << "a" << "A" << "SY016009" << QVariant("A") << "" << "";
        // A character the file's code page lacks never gets in; one it has does, in capitals.
        QTest::newRow("20 pasted with an emoji") << f << fr(20) << "ctrl-v" << "zoë 😀" << "" << "rapLegaNome" << QVariant("") << "" << "";
        QTest::newRow("20 dropped with a diaeresis") << f << fr(20) << "drop" << "zoë" << "ZOË" << "rapLegaNome" << QVariant("ZOË") << "" << "";
        QTest::newRow("SY surname pasted in Polish") << "sy" << "txtInputSY16(1)" << "menu" << "łódź" << "" << "SY016001" << QVariant("") << "" << "";
        QTest::newRow("SY city pasted in Greek") << "sy" << "txtInputSY16(6)" << "ctrl-v" << "αθήνα" << "" << "SY016006" << QVariant("") << "" << "";
        // SY section I: amounts and typology codes.
        QTest::newRow("SY amount typed with letters") << "sy" << "txtInputSY2(2)" << "keys" << "abc1e5" << "15,00" << "SY002002" << QVariant(15.0) << "" << "";
        QTest::newRow("SY amount pasted 1E5") << "sy" << "txtInputSY3(4)" << "ctrl-v" << "1E5" << "0,00" << "SY003004" << QVariant(0.0) << "" << "";
        QTest::newRow("SY amount middle-clicked") << "sy" << "txtInputSY2(6)" << "middle" << "1E50,00" << "0,00" << "SY002006" << QVariant(0.0) << "" << "";
        QTest::newRow("SY typology x then 2") << "sy" << "txtInputSY2(3)" << "keys" << "xq2" << "2" << "SY002003" << QVariant("2") << "" << "";
        // A sign typed into an amount is refused with a word at the box, and the digit typed
        // after it goes in; a pasted one is refused too.
        QTest::newRow("SV typed -5") << "sv" << "txtInputSV2(2)" << "keys" << "-5" << "5,00" << "SV002002" << QVariant(5.0) << "" << "importo negativo \"-\". Il carattere \"-\" non è stato preso.";
        QTest::newRow("SX pasted -5") << "sx" << "txtInputSX47(2)" << "menu" << "-5" << "0,00" << "SX047002" << QVariant(0.0) << "" << "";
        QTest::newRow("SX typed -5") << "sx" << "txtInputSX47(2)" << "keys" << "-5" << "5,00" << "SX047002" << QVariant(5.0) << "" << "importo negativo \"-\". Il carattere \"-\" non è stato preso.";
        // The limit of the supply, named as the save names the box.
        QTest::newRow("ST 16 digits pasted") << "erario" << "txtInputErarioST2(2)" << "menu" << "1234567890123456" << "0,00" << "ST002002" << QVariant(0.0) << "" << "";
        // The sixteenth typed digit is refused, leaving fifteen digits, 123456789012345, shown
        // grouped; the same digits pasted are refused whole.
        QTest::newRow("ST 16 digits typed") << "erario" << "txtInputErarioST2(2)" << "keys" << "1234567890123456" << "123.456.789.012.345,00" << "ST002002" << QVariant(123456789012345.0) << "" << "La cifra non è stata presa.";
        // The third decimal is refused, so "0,00" remains.
        QTest::newRow("ST decimals typed") << "erario" << "txtInputErarioST2(2)" << "keys" << "0,001" << "0,00" << "ST002002" << QVariant(0.0) << "" << "importo \"0,001\" con più di due decimali. Il carattere \"1\" non è stato preso.";
        // clang-format on
    }
    void ogniPorta()
    {
        QFETCH(QString, editor);
        QFETCH(QString, box);
        QFETCH(QString, porta);
        QFETCH(QString, testo);
        QFETCH(QString, mostrato);
        QFETCH(QString, colonna);
        QFETCH(QVariant, archiviato);
        QFETCH(QString, messaggio);
        QFETCH(QString, detto);
        if (porta == "middle" && !QApplication::clipboard()->supportsSelection())
            QSKIP("this platform has no selection clipboard");
        // The SX and SY editors belong to the Ditta declaration; every other editor belongs to
        // Persona.
        const qint32 chiave = editor == "sx" || editor == "sy" ? Ditta : Persona;
        const QString tabella = editor == "frontespizio" ? "770Testa"
                                : editor == "sx"         ? "770SX"
                                : editor == "sy"         ? "770SY"
                                : editor == "sv"         ? "770SVcomuni"
                                                         : "770STerario";
        // Cover-page cells have no module; the other tables use module 1.
        const int modulo = editor == "frontespizio" ? 0 : 1;
        // Only a save that changes the cell, or any save in the SX editor, asks the two questions
        // and reports completion, so those answers are queued only then.
        const bool cambia =
            testing::cella(tabella, colonna, chiave, modulo).toString() != archiviato.toString();
        // A refusal arises while the text is entered, before the save, so its message is queued
        // first.
        if (!messaggio.isEmpty())
            m_ui->expectMessage(messaggio);
        if (cambia || editor == "sx") {
            m_ui->expectMessage(domanda1, platform::vbYes);
            m_ui->expectMessage(domanda2, platform::vbYes);
            m_ui->expectMessage(completata);
        }
        // Queued before apri, because the form is modal and these steps run only once it is shown.
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            form->activateWindow();
            // Key events reach the box only while its window is active.
            QVERIFY(QTest::qWaitForWindowActive(form));
            auto *target = form->findChild<pages::InputBox *>(box);
            QVERIFY2(target, qPrintable(box));
            mostra(target);
            clic(target);
            QTest::keyClick(target, Qt::Key_Delete); // the whole text was selected
            perLaPorta(target, porta, testo);
            // Checked before Tab, against the end of what has been said at the box so far.
            QVERIFY2(detto.isEmpty() || testing::utente::detto().endsWith(detto),
                     qPrintable(testing::utente::detto()));
            QTest::keyClick(target, Qt::Key_Tab);
            // Lets the handling of the box's focus loss run before its text is compared.
            QApplication::processEvents();
            QCOMPARE(target->text(), mostrato);
            memorizza(form);
            // A successful save closes the form; a form still visible means the save was refused.
            QVERIFY(!form->isVisible());
        }});
        apri(editor, chiave);
        // Compared as text, so an expected QVariant(3) matches the cell's value whatever type it
        // comes back with.
        QCOMPARE(testing::cella(tabella, colonna, chiave, modulo).toString(),
                 archiviato.toString());
    }

    // A change in the middle of a text is judged on the text it makes: a piece that is an amount
    // by itself is refused where it would make none.
    void ilTestoInteroDecide()
    {
        // Example: "5" is shown as "5,00". A comma at the end would make "5,00," and the paste
        // "12,345" at the start would make "12,3455,00"; neither is an amount, so both are
        // refused. "12" at the start makes "125,00", which is accepted.
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            auto *target = form->findChild<pages::InputBox *>("txtInputErarioST2(2)");
            clic(target);
            QTest::keyClicks(target, "5");
            QTest::keyClick(target, Qt::Key_Tab);
            QCOMPARE(target->text(), QStringLiteral("5,00"));
            clic(target);
            QTest::keyClick(target, Qt::Key_End);
            QTest::keyClicks(target, ",");
            QCOMPARE(target->text(), QStringLiteral("5,00"));
            // The refusal names the box by its row and column.
            QVERIFY(testing::utente::detto().startsWith("\"rigo ST2 colonna 2\": importo"));
            QTest::keyClick(target, Qt::Key_Home);
            QApplication::clipboard()->setText("12,345");
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(target->text(), QStringLiteral("5,00"));
            QApplication::clipboard()->setText("12");
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(target->text(), QStringLiteral("125,00"));
            // Queued inside the steps, just before the save that asks them.
            m_ui->expectMessage(domanda1, platform::vbYes);
            m_ui->expectMessage(domanda2, platform::vbYes);
            m_ui->expectMessage(completata);
            memorizza(form);
        }});
        apri("erario", Persona);
        QCOMPARE(testing::cella("770STerario", "ST002002", Persona, 1).toDouble(), 125.0);
    }

    // A fiscal code half typed stands in its box while it is typed, and the save refuses it,
    // naming the box, rather than store what no supply could file.
    void unCodiceAMetaNonSiMemorizza()
    {
        // A partial code stays in the box while it is typed. The save refuses it, naming box 17,
        // and leaves the form open. Closing the form then asks whether to save, and the answer No
        // leaves the cell holding its single blank.
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            auto *target = form->findChild<pages::InputBox *>(pages::frontespizio::casella(17));
            clic(target);
            QTest::keyClicks(target, "rss mra");
            QTest::keyClick(target, Qt::Key_Tab);
            QCOMPARE(target->text(), QStringLiteral("RSSMRA"));
            m_ui->expectMessage("Casella 17 (rapLegaCodFisc): codice fiscale \"RSSMRA\"");
            memorizza(form);
            // Still visible because the refused save did not close the form.
            QVERIFY(form->isVisible());
            m_ui->expectMessage("Vuoi memorizzare?", platform::vbNo);
            form->close();
        }});
        apri("frontespizio", Persona);
        QCOMPARE(testing::cella("770Testa", "rapLegaCodFisc", Persona).toString(), " ");
    }

private:
    core::Archivio &archivio() const { return m_folder->archivio(); }
    void apri(const QString &editor, qint32 chiave)
    {
        // Opens the named editor for the key, in the archive of this test's folder.
        testing::digitazione::apri(archivio(), editor, chiave);
    }

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::ScriptedUi> m_ui;
    // A member, so the translator outlives its installation across all the tests of the case.
    QTranslator m_traduzione;
};

TELVARO_TEST(TestRegoleEditori)
#include "tst_regoleeditori.moc"
