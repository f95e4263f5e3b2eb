/*
 * Tests the SY editor, a PageEditor whose boxes lie on two tabbed pages, opened through apriPagina
 * on a fixture archive. init seeds the archive with SY modules 2, 5 and 7 of one declaration and
 * lists them, in that order, in m_moduli. Before acting, a test queues on the archive's ScriptedUi
 * the messages it expects, with their answers. apri sets the list position, queues a modal hook
 * that activates the editor and passes it to the test's lambda, then runs apriPagina, which
 * returns once the editor closes. Afterwards cella reads one column of a 770SY row. cleanup fails
 * the test if a queued message was never shown, or if the other-workstation probe recorded a box
 * that held up its save.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "core/values.h"
#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "lib/modulo_sy.h"
#include "lib/programfolder.h"
#include "pages/common/apripagina.h"
#include "pages/common/inputbox.h"
#include "pages/common/routinepagina.h"
#include "pages/common/twips.h"
#include "pages/sy/frmpagsy.h"
#include "support/altrapostazione.h"
#include "support/archivioprova.h"
#include "support/paginaprova.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

using namespace testing::pagina;
using namespace testing::fixture;
using pages::frmPagSY;
using pages::PageEditor;

namespace {

// Every caption starts with this text, and the editor appends " Modulo <position> di 3".
const QString titolo = QStringLiteral("Prospetto SY Ditta: ALFA COSTRUZIONI SRL (01234567890)");
// The first save question. Only Yes leads on to domanda2; No ends with "Memorizzazione
// annullata!".
const QString domanda1 =
    QStringLiteral("Stai memorizzando un 770 importato automaticamente o "
                   "generato manualmente.\r\nVuoi confermare la sua modifica?");
const QString domanda2 = QStringLiteral("Stai memorizzando su di un 770 calcolato automaticamente");
// Asked when the window closes, or a move happens, while the boxes differ from what was loaded.
const QString modifiche = QStringLiteral("Sono state fatte modifiche ai dati della maschera. "
                                         "Vuoi memorizzare?");

} // namespace

// The SY editor through apriPagina on the fixture archive: load, save gates, moves, deletion,
// exit, typing.
class TestFrmPagSY : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        // Module 2 is the filled module; the opening test reads its values back.
        testing::inserisciModuloSY(AlfaSecondoInvio, 2, testing::moduloSYCompilato());
        testing::inserisciModuloSY(AlfaSecondoInvio, 5, {{"SY001001", CodFiscAlfa}});
        // Module 7 holds 9 in SY2 col 2. leavingAfterTyping edits that box and expects 12.5 or 9
        // back.
        testing::inserisciModuloSY(AlfaSecondoInvio, 7, {{"SY002002", 9.0}});
        // The layout flag is global and is cleared here, since a test that sets it may have failed
        // before clearing it.
        core::setSchermoPiccolo(false);
        m_moduli = std::make_unique<QComboBox>();
        // Positions 0, 1 and 2 of the list are modules 2, 5 and 7.
        testing::riempiListaModuli(*m_moduli, {2, 5, 7});
        // While any box of the editor waits for the user, another workstation saves at once.
        m_bloccati.clear();
        // Cleared first, so that only this test's boxes are reported.
        testing::sondaAltraPostazione(ui(), m_bloccati);
    }
    void cleanup()
    {
        m_moduli.reset();
        // Checked before the archive goes, because ui() reaches the ScriptedUi through it.
        QVERIFY2(ui().allConsumed(), qPrintable(ui().pendingDescription()));
        QCOMPARE(m_bloccati, QStringList());
        m_archivio.reset();
    }

    void opensOnTheFirstTabWithTheModuleOnBothPages()
    {
        // Position 0 is module 2, yet the caption reads "Modulo 1 di 3": the caption counts
        // positions, not module numbers.
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            const QString caption = titolo + QStringLiteral(" Modulo 1 di 3");
            QCOMPARE(form->windowTitle(), caption);
            // Each of the two pages has its own label, and both repeat the caption.
            QCOMPARE(form->findChild<QLabel *>("lbInfoP1")->text(), caption);
            QCOMPARE(form->findChild<QLabel *>("lbInfoP2")->text(), caption);
            auto *tabs = form->findChild<QTabWidget *>("SSTab1");
            QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("P1"));
            QCOMPARE(text(form, "txtInputSY2(1)"), QStringLiteral("RSSMRA80A01H501U"));
            // Amounts show with a thousands point and two decimals, and absent ones show as 0,00.
            QCOMPARE(text(form, "txtInputSY2(2)"), QStringLiteral("1.500,00"));
            QCOMPARE(text(form, "txtInputSY13(2)"), QStringLiteral("0,00"));
            QCOMPARE(text(form, "txtInputSY16(8)"), QStringLiteral("94"));
            // Sex boxes show an "X" in the box of the stored letter.
            QCOMPARE(text(form, "txtInputSY16M(3)"), QStringLiteral("X"));
            QCOMPARE(text(form, "txtInputSY17F(3)"), QStringLiteral("X"));
            QCOMPARE(text(form, "dtpDataST17(4)"), QStringLiteral("21/11/1982"));
            QCOMPARE(text(form, "dtpDataST18(4)"), QStringLiteral("0")); // no date
            // The SY16 boxes stand on the second tab, although the first one is shown.
            QVERIFY(form->findChild<QWidget *>("txtInputSY16(1)")->isVisibleTo(tabs->widget(1)));
            // true means the boxes still match what was loaded, so the editor counts as unchanged.
            QVERIFY(pages::confrontaTag(form, false));
            // The SY editor hides its exit button; "Rientra" on the save button is the way out.
            QVERIFY(!form->findChild<QWidget *>("SSC_Exit")->isVisible());
            QCOMPARE(form->findChild<QPushButton *>("SSC_Memorizza")->text(),
                     QStringLiteral("Rientra"));
        });
    }

    // Values an earlier version stored in another form than the page keeps (a name in lower
    // case, a code with blanks) show as the page keeps them: the page counts as changed, and
    // "Rientra" stores what it shows.
    void anotherFormCountsAsChangedAndIsStoredAsShown()
    {
        // A name in lower case and a code in lower case with blanks: forms the page would reshape
        // on loading.
        core::exec(archivio(),
                   "UPDATE [770SY] SET [SY016002] = 'rossi', [SY002001] = ' rssmra80a01h501u ' "
                   "WHERE [Key770] = ? AND [Modulo] = 2",
                   {AlfaSecondoInvio});
        // Queued before apri, because the questions come during the click inside it.
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(domanda2, platform::vbYes);
        ui().expectMessage(QStringLiteral("Memorizzazione completata!"));
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            QCOMPARE(text(form, "txtInputSY16(2)"), QStringLiteral("ROSSI"));
            QCOMPARE(text(form, "txtInputSY2(1)"), QStringLiteral("RSSMRA80A01H501U"));
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
        });
        // The stored values now match what the page showed.
        QCOMPARE(cella("SY016002", AlfaSecondoInvio, 2).toString(), QStringLiteral("ROSSI"));
        QCOMPARE(cella("SY002001", AlfaSecondoInvio, 2).toString(),
                 QStringLiteral("RSSMRA80A01H501U"));
        // Stored as shown, the page opens unchanged: "Rientra" has nothing to store.
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
        });
        // Still the three messages of the first opening; the second added none.
        QCOMPARE(ui().messages.size(), 3);
    }

    void aSaveAsksTwiceWritesBothPagesStampsAndCloses()
    {
        // One second of slack below the start, so the stamp check can't fail at a second's
        // boundary.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(domanda2, platform::vbYes);
        ui().expectMessage(QStringLiteral("Memorizzazione completata!"));
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            // One box of each kind, spread over both pages: amounts, a sex box, a date and a
            // number.
            scrivi(form, "txtInputSY3(4)", "1234,56");
            scrivi(form, "txtInputSY20(15)", "7,5");
            scrivi(form, "txtInputSY19F(3)", "X");
            scrivi(form, "dtpDataST19(4)", "05032016");
            scrivi(form, "txtInputSY18(8)", "3,5");
            click(form, "SSC_Memorizza"); // straight from the box, without Tab
            QVERIFY(!form->isVisible());
        });
        QCOMPARE(ui().messages.at(2).style, 64);
        QCOMPARE(cella("SY003004", AlfaSecondoInvio, 2).toDouble(), 1234.56);
        QCOMPARE(cella("SY020015", AlfaSecondoInvio, 2).toDouble(), 7.5);
        // The "X" typed in the F box of SY19 is stored as the letter "F" in its one column.
        QCOMPARE(cella("SY019003", AlfaSecondoInvio, 2).toString(), QStringLiteral("F"));
        // The date typed as eight digits is stored as those digits.
        QCOMPARE(cella("SY019004", AlfaSecondoInvio, 2).toString(), QStringLiteral("05032016"));
        QCOMPARE(cella("SY018008", AlfaSecondoInvio, 2).toInt(), 35); // digits only: "3,5" is 35
        // A date that was not typed keeps its loaded value through the save.
        QCOMPARE(cella("SY016004", AlfaSecondoInvio, 2).toString(), QStringLiteral("05031970"));
        QCOMPARE(cella("Creaz", AlfaSecondoInvio, 2).toString(), QStringLiteral("M"));
        // dateTimeFromStored returns an optional; an unreadable stamp fails the QVERIFY below.
        const auto stamp =
            core::values::dateTimeFromStored(cella("dataVariaz", AlfaSecondoInvio, 2));
        QVERIFY(stamp && *stamp >= before && *stamp <= QDateTime::currentDateTime());
        // Module 5 was not touched, so it gets no Creaz mark.
        QVERIFY(cella("Creaz", AlfaSecondoInvio, 5).isNull());
    }

    // Each gate with its exact messages; whether the editor closes; nothing is written.
    void theSaveGates_data()
    {
        // A key that the test slot turns into a setup and an action.
        QTest::addColumn<QString>("fault");
        // Every message expected, in order; the closing question of a window that stays open is
        // added separately.
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QList<int>>("styles");
        QTest::addColumn<bool>("closes");
        // "Rientra" with nothing changed closes without a word.
        QTest::newRow("nothing changed") << "unchanged" << QStringList{} << QList<int>{} << true;
        // Said as the editor opens, and again by the save.
        QTest::newRow("declaration in a processed supply")
            << "processed"
            << QStringList{"Impossibile modificare un 770 già elaborato!",
                           "Impossibile modificare un 770 già elaborato!"}
            << QList<int>{48, 48} << true;
        // The declined question closes nothing, and the typing stays in the boxes.
        QTest::newRow("first question declined")
            << "no1" << QStringList{domanda1, "Memorizzazione annullata!"} << QList<int>{292, 48}
            << false;
        QTest::newRow("second question declined")
            << "no2" << QStringList{domanda1, domanda2, "Memorizzazione annullata!"}
            << QList<int>{292, 292, 48} << false;
        QTest::newRow("an amount that is no number")
            << "amount" << QStringList{"Importo non valido nel rigo SY14 colonna 3!"}
            << QList<int>{48} << false;
        // Removed by another workstation: said before the questions; the typing stays.
        QTest::newRow("the row is gone")
            << "row" << QStringList{"Modulo non trovato in archivio: nessun dato memorizzato!"}
            << QList<int>{48} << false;
    }
    void theSaveGates()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, messages);
        QFETCH(QList<int>, styles);
        QFETCH(bool, closes);
        qint32 key = AlfaSecondoInvio;
        if (fault == "processed") {
            key = AlfaPrimoInvio; // in a supply with a processing date
            // Gives that declaration a module 2, so that position 0 opens it.
            testing::inserisciModuloSY(key, 2);
        }
        // Questions starting with "Stai" take Yes, except the one the fault declines (index 0 for
        // "no1", 1 for "no2"); the rest just take OK.
        for (int i = 0; i < messages.size(); ++i) {
            const bool no = (fault == "no1" && i == 0) || (fault == "no2" && i == 1);
            ui().expectMessage(messages.at(i), messages.at(i).startsWith("Stai")
                                                   ? (no ? platform::vbNo : platform::vbYes)
                                                   : platform::vbOK);
        }
        // A window that stays open with what was typed asks when it closes; the user leaves.
        if (!closes)
            ui().expectMessage("Sono state fatte modifiche ai dati della maschera.",
                               platform::vbNo);
        core::setSchermoPiccolo(true); // the compact button does the same
        apri(key, 0, [&](PageEditor *form) {
            // The row is removed while the editor has it loaded, which stands in for the other
            // workstation.
            if (fault == "row")
                core::exec(archivio(),
                           "DELETE FROM [770SY] WHERE [Key770] = ? AND "
                           "[Modulo] = 2",
                           {key});
            // A processed declaration's boxes take no typing.
            if (fault != "unchanged" && fault != "processed")
                scrivi(form, "txtInputSY14(2)", "5,00");
            // An amount from before the boxes refused letters: the save names it.
            if (fault == "amount")
                testing::pagina::setText(form, "txtInputSY14(3)", "12a");
            click(form, "SSC_MemorizzaPiccolo");
            // The editor has closed exactly when the row expects it to.
            QCOMPARE(!form->isVisible(), closes);
            if (!closes)
                QCOMPARE(text(form, "txtInputSY14(2)"), QStringLiteral("5,00"));
        });
        // A window that stayed adds one message: the closing question.
        QCOMPARE(ui().messages.size(), messages.size() + (closes ? 0 : 1));
        for (int i = 0; i < styles.size(); ++i)
            QCOMPARE(ui().messages.at(i).style, styles.at(i));
        // With the row deleted there is nothing left to read back.
        if (fault != "row") {
            // SY14 col 2 is still 0 and Creaz is unset, so nothing was written.
            QCOMPARE(cella("SY014002", key, 2).toDouble(), 0.0);
            QVERIFY(cella("Creaz", key, 2).isNull());
        }
    }

    // Typed, then left by each way the editor offers; the archive holds what was typed only
    // where the user saved it.
    void leavingAfterTyping_data()
    {
        QTest::addColumn<QString>("way");    // "save" or "close"
        QTest::addColumn<int>("answer");     // to the question on closing
        QTest::addColumn<bool>("confirmed"); // the save's first question answered Yes
        QTest::addColumn<bool>("stays");
        QTest::addColumn<double>("stored");
        // stored is 12.5 when the typing was saved, otherwise module 7's seeded 9.
        QTest::newRow("save button") << "save" << 0 << true << false << 12.5;
        QTest::newRow("save button, declined: stays") << "save" << 0 << false << true << 9.0;
        QTest::newRow("close, yes: saved")
            << "close" << int(platform::vbYes) << true << false << 12.5;
        QTest::newRow("close, yes, declined: stays")
            << "close" << int(platform::vbYes) << false << true << 9.0;
        QTest::newRow("close, no: left as before")
            << "close" << int(platform::vbNo) << false << false << 9.0;
        QTest::newRow("close, cancel: stays")
            << "close" << int(platform::vbCancel) << false << true << 9.0;
    }
    void leavingAfterTyping()
    {
        QFETCH(QString, way);
        QFETCH(int, answer);
        QFETCH(bool, confirmed);
        QFETCH(bool, stays);
        QFETCH(double, stored);
        // The closing question is shown before any save question, so it is queued first.
        if (way == "close")
            ui().expectMessage(modifiche, answer);
        if (confirmed) {
            ui().expectMessage(domanda1, platform::vbYes);
            ui().expectMessage(domanda2, platform::vbYes);
            ui().expectMessage(QStringLiteral("Memorizzazione completata!"));
        } else if (way == "save" || answer == platform::vbYes) {
            ui().expectMessage(domanda1, platform::vbNo);
            ui().expectMessage(QStringLiteral("Memorizzazione annullata!"));
        }
        // Position 2 is module 7.
        apri(AlfaSecondoInvio, 2, [&](PageEditor *form) {
            digita(form, "txtInputSY2(2)", "12,5");
            if (way == "save")
                click(form, "SSC_Memorizza");
            else
                form->close();
            QCOMPARE(form->isVisible(), stays);
            if (stays) {
                // A window that stays keeps the typed amount, shown as 12,50.
                QCOMPARE(text(form, "txtInputSY2(2)"), QStringLiteral("12,50"));
                ui().expectMessage(modifiche, platform::vbNo); // the user leaves after all
                form->close();
            }
            QVERIFY(!form->isVisible());
        });
        // Module 7's SY2 col 2 holds 12.5 only in the rows where the save completed.
        QCOMPARE(cella("SY002002", AlfaSecondoInvio, 7).toDouble(), stored);
    }

    void movesBetweenModules()
    {
        // The messages in the order they come: the limit going back from the first module, the
        // question and then the limit at the last module, and the closing question.
        ui().expectMessage(QStringLiteral("Raggiunto il limite massimo dei moduli memorizzati in "
                                          "archivio (3)."));
        ui().expectMessage(modifiche, platform::vbNo);
        ui().expectMessage(QStringLiteral("Raggiunto il limite massimo dei moduli memorizzati in "
                                          "archivio (3)."));
        ui().expectMessage(modifiche, platform::vbNo); // the window closes with the change
        apri(AlfaSecondoInvio, 0, [](frmPagSY *form) {
            auto *tabs = form->findChild<QTabWidget *>("SSTab1");
            // Switches to the second tab, to check that moves keep the page being shown.
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                              tabs->tabBar()->tabRect(1).center());
            // Back from position 0 only shows the limit.
            click(form, "cmdRwd"); // the first module: the limit
            click(form, "cmdFdw");
            const QString caption = titolo + QStringLiteral(" Modulo 2 di 3");
            QCOMPARE(form->windowTitle(), caption);
            QCOMPARE(form->findChild<QLabel *>("lbInfoP1")->text(), caption);
            QCOMPARE(form->findChild<QLabel *>("lbInfoP2")->text(), caption);
            QCOMPARE(tabs->currentIndex(), 1); // the page shown stays
            // moduloCorrente gives the module number (5), while the caption shows position 2.
            QCOMPARE(form->moduloCorrente(), 5);
            QCOMPARE(text(form, "txtInputSY1(1)"), QString()); // the declarant's code
            QCOMPARE(text(form, "txtInputSY16M(3)"), QString());
            QCOMPARE(text(form, "dtpDataST16(4)"), QStringLiteral("0"));
            click(form, "cmdFdw");
            // contModulo gives the position in the list, 3 for module 7.
            QCOMPARE(form->contModulo(), 3);
            QCOMPARE(text(form, "txtInputSY2(2)"), QStringLiteral("9,00"));
            // On the last module with a change: the question, then the limit.
            scrivi(form, "txtInputSY2(2)", "1,00");
            spunta(form, "chkCancella");
            click(form, "cmdFdw");
            // indexModuli is the zero-based position; declining keeps the editor on the last one.
            QCOMPARE(form->indexModuli(), 2);
        });
        // The first message is the limit, the second the question.
        QCOMPARE(ui().messages.at(0).style, 64);
        QCOMPARE(ui().messages.at(1).style, 36);
    }

    void aMoveAfterTheDeleteBoxClearsIt()
    {
        // Only one question is queued for the whole session. It is answered No, so nothing is
        // saved or deleted.
        ui().expectMessage(modifiche, platform::vbNo);
        // Position 1 is module 5.
        apri(AlfaSecondoInvio, 1, [](PageEditor *form) {
            spunta(form, "chkCancella");
            click(form, "cmdRwd");
            // Back from module 5 lands on module 2.
            QCOMPARE(form->moduloCorrente(), 2);
            // The move clears the delete box, and both buttons return to "Memorizza".
            QVERIFY(!form->findChild<QCheckBox *>("chkCancella")->isChecked());
            QCOMPARE(form->findChild<QPushButton *>("SSC_Memorizza")->text(),
                     QStringLiteral("Memorizza"));
            QCOMPARE(form->findChild<QPushButton *>("SSC_MemorizzaPiccolo")->text(),
                     QStringLiteral("Memorizza"));
        });
    }

    void aModuleThatFailsToLoadOnAMoveIsShownAndTheEditorLeaves()
    {
        // A NULL in SY008002 makes module 5 fail as it loads.
        core::exec(archivio(),
                   "UPDATE [770SY] SET [SY008002] = NULL WHERE [Key770] = ? AND [Modulo] = 5",
                   {AlfaSecondoInvio});
        // The message names the column the load failed on.
        ui().expectMessage(QStringLiteral("94 - Uso non valido di Null (campo SY008002)"));
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            // Forward from module 2 hits the broken module 5, and the editor closes instead of
            // showing it.
            click(form, "cmdFdw");
            QVERIFY(!form->isVisible());
        });
        QCOMPARE(ui().messages.at(0).style, 0);
        // On the opening road apriPagina shows it, and the editor is not shown.
        ui().expectMessage(QStringLiteral("94 - Uso non valido di Null (campo SY008002)"));
        // Opening straight at module 5 fails before the editor is shown.
        m_moduli->setCurrentIndex(1);
        frmPagSY editor(archivio());
        // No modal hook is queued, because the editor is never shown. A queued hook would be left
        // unused and fail cleanup.
        pages::apriPagina("ALFA COSTRUZIONI SRL", CodFiscAlfa, AlfaSecondoInvio, editor,
                          "Prospetto SY", m_moduli.get(), 3);
    }

    void theDeleteBoxDeletesAndTheEditorLeaves_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("confirmed") << int(platform::vbYes);
        QTest::newRow("declined") << int(platform::vbNo);
    }
    void theDeleteBoxDeletesAndTheEditorLeaves()
    {
        QFETCH(int, answer);
        // Position 1 is module 5, the module the question names.
        m_moduli->setCurrentIndex(1);
        ui().expectMessage(QStringLiteral("Vuoi veramente cancellare il modulo 5 del quadro SY?"),
                           platform::vbYes);
        // The second answer alone decides whether the row goes.
        ui().expectMessage(QStringLiteral("Vuoi VERAMENTE proseguire con la cancellazione?"),
                           answer);
        if (answer == platform::vbYes)
            ui().expectMessage(QStringLiteral("Operazione completata"));
        // The hook is written out here instead of through apri, because the spy must be attached
        // to the editor before apriPagina runs.
        ui().expectModal([](QWidget *widget) {
            auto *form = static_cast<PageEditor *>(widget);
            QVERIFY(testing::utente::attiva(form));
            spunta(form, "chkCancella");
            QCOMPARE(form->findChild<QPushButton *>("SSC_Memorizza")->text(),
                     QStringLiteral("Cancella"));
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
        });
        frmPagSY editor(archivio());
        // Counts the moduliCambiati signals that the editor emits while it is open.
        QSignalSpy cambiati(&editor, &PageEditor::moduliCambiati);
        pages::apriPagina("ALFA COSTRUZIONI SRL", CodFiscAlfa, AlfaSecondoInvio, editor,
                          "Prospetto SY", m_moduli.get(), m_moduli->count());
        // A NULL read means the row is gone, and it is gone only when both questions were answered
        // Yes.
        QCOMPARE(cella("Modulo", AlfaSecondoInvio, 5).isNull(), answer == platform::vbYes);
        // Declined or not, the register is told to read the list again.
        QCOMPARE(cambiati.count(), 1);
        // The second argument of the signal names the page that changed.
        QCOMPARE(cambiati.at(0).at(1).toInt(), int(core::columns::ProspettoSY));
    }

    void anEmptyModuleStaysAfterTheExit()
    {
        // A module 4 added for the declaration Rossi.
        testing::inserisciModuli("770SY", Rossi, {4}); // added in the register, never saved
        // Position 2 is module 7; "Rientra" with nothing changed closes without a word.
        apri(AlfaSecondoInvio, 2, [](PageEditor *form) {
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
        });
        QVERIFY(ui().messages.isEmpty());
        // The exit left Rossi's empty module 4 in place.
        QCOMPARE(cella("Modulo", Rossi, 4).toInt(), 4);
    }

    // What typing does: each box keeps its rule (capitals, an amount's digits); every box selects
    // its text on entry and shows an amount to the cent once left; the focus colour on SY1 to SY10
    // only.
    void typing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        // A box left empty or holding only refused keys shows 0,00 once left.
        QTest::addColumn<QString>("left"); // the text after Tab
        QTest::addColumn<bool>("green");   // while focused
        // "1234,5" is filled out to two decimals, with a thousands point.
        QTest::newRow("an amount of SY2 is formatted") << "txtInputSY2(2)"
                                                       << "1234,5"
                                                       << "1.234,50" << true;
        QTest::newRow("an emptied amount of SY10 shows 0,00") << "txtInputSY10(3)"
                                                              << ""
                                                              << "0,00" << true;
        // Every letter is refused, so the box is left empty and shows 0,00.
        QTest::newRow("letters in an amount are refused") << "txtInputSY4(8)"
                                                          << "abc"
                                                          << "0,00" << true;
        QTest::newRow("a typed point is a comma") << "txtInputSY6(10)"
                                                  << "12.5"
                                                  << "12,50" << true;
        // The blanks are dropped and the letters raised: " rss mra" becomes "RSSMRA".
        QTest::newRow("a fiscal code is typed in capitals, without blanks") << "txtInputSY2(1)"
                                                                            << " rss mra"
                                                                            << "RSSMRA" << true;
        // The leading blank doesn't use up one of the 16 places, so the whole code fits.
        QTest::newRow("the 16 characters of a code all go to the code")
            << "txtInputSY12(1)"
            << " vrdgpp70a01f205y"
            << "VRDGPP70A01F205Y" << false;
        QTest::newRow("a name is shown in capitals, as it is filed") << "txtInputSY16(1)"
                                                                     << "Dupont"
                                                                     << "DUPONT" << false;
        QTest::newRow("an amount of SY11 is shown as stored") << "txtInputSY11(3)"
                                                              << "1234,56"
                                                              << "1.234,56" << false;
        QTest::newRow("an amount of SY16 is shown as stored") << "txtInputSY16(10)"
                                                              << "7"
                                                              << "7,00" << false;
    }
    void typing()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QFETCH(bool, green);
        apri(AlfaSecondoInvio, 2, [&](PageEditor *form) {
            // pages::InputBox is the class of the editor's text boxes; a null here would mean the
            // row names a wrong box.
            auto *input = form->findChild<pages::InputBox *>(box);
            entra(form, box);
            QCOMPARE(input->selectedText(), input->text()); // whole text selected
            // The exact green marks focus on SY1 to SY10 only.
            QCOMPARE(input->palette().color(QPalette::Base) == QColor(0, 255, 0), green);
            QTest::keyClick(input, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), input); // Enter does not move on
            // Select all, then Delete, so that the box holds only what the row types.
            QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(input, Qt::Key_Delete);
            QTest::keyClicks(input, typed);
            QTest::keyClick(input, Qt::Key_Tab);
            // Tab moves the focus on, which runs the box's formatting.
            QVERIFY(QApplication::focusWidget() != input);
            QCOMPARE(input->text(), left);
            // Once left, every box goes back to white.
            QCOMPARE(input->palette().color(QPalette::Base), QColor(255, 255, 255));
            // The window's close: a change is offered for saving, and the user leaves.
            if (!pages::confrontaTag(form, false))
                ui().expectMessage(modifiche, platform::vbNo);
        });
    }

    // What a box of SY shows is what the save stores and the supply files: a sex box turns any
    // key into "X", the foreign state code takes whole numbers only, and a click into an amount
    // of lines SY11 to SY20 selects it, so that what is typed replaces it, shown to the cent; a
    // third decimal is refused with a word.
    void whatTheBoxShowsIsStored()
    {
        apri(AlfaSecondoInvio, 0, [this](PageEditor *form) {
            // A lower-case "x" in a sex box shows as "X". The save stores the letter of its box,
            // "M".
            scrivi(form, "txtInputSY18M(3)", "x");
            QCOMPARE(text(form, "txtInputSY18M(3)"), QStringLiteral("X"));
            // The foreign state code keeps only digits: "2,5" shows as 25 and is stored as 25.
            scrivi(form, "txtInputSY18(8)", "2,5");
            QCOMPARE(text(form, "txtInputSY18(8)"), QStringLiteral("25"));
            // One amount of SY12 and one of SY17, both inside the range where a click selects.
            for (const char *nome : {"txtInputSY12(2)", "txtInputSY17(13)"}) {
                entra(form, nome); // the click selects what the box holds
                // Typed into whatever has focus, which entra has made the box.
                QTest::keyClicks(QApplication::focusWidget(), "1234,567");
                // Said at the box, which keeps the focus.
                QVERIFY(testing::utente::detto().endsWith(
                    QStringLiteral("con più di due decimali. Il carattere \"7\" non è stato "
                                   "preso.")));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // The refused 7 leaves 1234,56, shown to the cent.
                QCOMPARE(text(form, nome), QStringLiteral("1.234,56"));
            }
            // Queued inside the lambda, which is enough because the questions come only at the
            // click below.
            ui().expectMessage(domanda1, platform::vbYes);
            ui().expectMessage(domanda2, platform::vbYes);
            ui().expectMessage(QStringLiteral("Memorizzazione completata!"));
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
        });
        QCOMPARE(cella("SY018003", AlfaSecondoInvio, 2).toString(), QStringLiteral("M"));
        QCOMPARE(cella("SY018008", AlfaSecondoInvio, 2).toInt(), 25);
        QCOMPARE(cella("SY012002", AlfaSecondoInvio, 2).toDouble(), 1234.56);
        QCOMPARE(cella("SY017013", AlfaSecondoInvio, 2).toDouble(), 1234.56);
    }

    // A fiscal code pasted or dropped goes in as typing would put it; one longer than the box is
    // refused with a word, and the box keeps what it held.
    void pastedFiscalCodes_data()
    {
        // The gesture is kept as an int in the table and cast back to Incollo in the test.
        QTest::addColumn<int>("gesto");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("held"); // empty: refused
        // Blanks, the line end and lower case go, as if the code had been typed.
        QTest::newRow("Ctrl+V in lower case, blanks inside and around")
            << int(testing::utente::Incollo::CtrlV) << " vrdgpp 70a01 f205y\n"
            << "VRDGPP70A01F205Y";
        QTest::newRow("a drop of 16 characters")
            << int(testing::utente::Incollo::Trascina) << "RSSMRA80A01H501U"
            << "RSSMRA80A01H501U";
        // Twenty characters are more than the 16 the box takes. The paste is refused whole and the
        // box stays empty.
        QTest::newRow("Shift+Insert of 20 characters is refused, not cut")
            << int(testing::utente::Incollo::ShiftInsert) << "VRDGPP70A01F205YXXXX"
            << "";
    }
    void pastedFiscalCodes()
    {
        QFETCH(int, gesto);
        QFETCH(QString, pasted);
        QFETCH(QString, held);
        // Only the refused row expects the warning, which names the box by line and column.
        if (held.isEmpty())
            ui().expectMessage(
                QStringLiteral("\"rigo SY2 colonna 1\": il testo incollato (20 caratteri) non "
                               "entra nella casella, che ne contiene al massimo 16."));
        apri(AlfaSecondoInvio, 2, [&](PageEditor *form) {
            auto *input = form->findChild<pages::InputBox *>("txtInputSY2(1)");
            // The box must be shown before it can take a paste or a drop.
            mostra(form, input);
            testing::utente::incolla(input, pasted, testing::utente::Incollo(gesto));
            QCOMPARE(input->text(), held);
            // A paste that changed the box makes closing ask, and the user answers No.
            if (!pages::confrontaTag(form, false))
                ui().expectMessage(modifiche, platform::vbNo);
        });
    }

    // Typed as a clerk types them, stored as the supply files them.
    void fiscalCodesAndAmountsAreStoredAsFiled()
    {
        // Position 2 is module 7, whose fiscal codes start empty.
        apri(AlfaSecondoInvio, 2, [this](PageEditor *form) {
            scrivi(form, "txtInputSY1(1)", "bnclcu70a01f205x");
            scrivi(form, "txtInputSY7(1)", "rssmra80a01h501u");
            scrivi(form, "txtInputSY2(1)", " vrdgpp70a01f205y");
            // A third decimal is refused with a word, never rounded away; a point before three
            // digits is a thousands point.
            scrivi(form, "txtInputSY3(2)", "1,005");
            // The 5 is refused, so the box keeps 1,00 and stores 1.0.
            QCOMPARE(text(form, "txtInputSY3(2)"), QStringLiteral("1,00"));
            // Before three digits the point is a thousands point: "1.005" is 1005.
            scrivi(form, "txtInputSY4(2)", "1.005");
            QCOMPARE(text(form, "txtInputSY4(2)"), QStringLiteral("1.005,00"));
            scrivi(form, "txtInputSY12(3)", "200,45");
            // The 5 is refused again, so 0,12 is stored, not a rounded 0,13.
            scrivi(form, "txtInputSY17(10)", "0,125");
            ui().expectMessage(domanda1, platform::vbYes);
            ui().expectMessage(domanda2, platform::vbYes);
            ui().expectMessage(QStringLiteral("Memorizzazione completata!"));
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
        });
        // Each lower-case code is stored in capitals and without the blank.
        QCOMPARE(cella("SY001001", AlfaSecondoInvio, 7).toString(),
                 QStringLiteral("BNCLCU70A01F205X"));
        QCOMPARE(cella("SY007001", AlfaSecondoInvio, 7).toString(),
                 QStringLiteral("RSSMRA80A01H501U"));
        QCOMPARE(cella("SY002001", AlfaSecondoInvio, 7).toString(),
                 QStringLiteral("VRDGPP70A01F205Y"));
        QCOMPARE(cella("SY003002", AlfaSecondoInvio, 7).toDouble(), 1.0);
        QCOMPARE(cella("SY004002", AlfaSecondoInvio, 7).toDouble(), 1005.0);
        QCOMPARE(cella("SY012003", AlfaSecondoInvio, 7).toDouble(), 200.45);
        QCOMPARE(cella("SY017010", AlfaSecondoInvio, 7).toDouble(), 0.12);
    }

    // What the supply would drop without a word is refused at the save, line and column named;
    // the editor stays open on what was typed and nothing is written.
    void whatCannotBeFiledIsRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        // A prefix of the refusal. The rest of the message follows the colon.
        QTest::addColumn<QString>("message");
        // The keys refuse what no box could hold (an amount's third decimal among them); what
        // is left half typed is refused here.
        QTest::newRow("a fiscal code left short") << "txtInputSY2(1)"
                                                  << "VRDGPP70A01F205"
                                                  << "Valore non valido nel rigo SY2 colonna 1: ";
    }
    void whatCannotBeFiledIsRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // The refusal comes first, then the closing question when the user leaves.
        ui().expectMessage(message);
        ui().expectMessage(modifiche, platform::vbNo); // the user then leaves
        apri(AlfaSecondoInvio, 2, [&](PageEditor *form) {
            scrivi(form, box, typed);
            click(form, "SSC_Memorizza");
            // A refused save keeps the editor open.
            QVERIFY(form->isVisible());
            // The box still starts with what was typed; the refusal didn't clear it.
            QVERIFY(text(form, box).startsWith(typed));
        });
        QCOMPARE(ui().messages.at(0).style, 48);
        // Other columns of module 7 are still empty, zero or NULL, and Creaz is unset, so no part
        // of the save was written.
        QCOMPARE(cella("SY002006", AlfaSecondoInvio, 7).toDouble(), 0.0);
        QCOMPARE(cella("SY002003", AlfaSecondoInvio, 7).toString(), QString());
        QCOMPARE(cella("SY016008", AlfaSecondoInvio, 7).toInt(), 0);
        QVERIFY(cella("Creaz", AlfaSecondoInvio, 7).isNull());
    }

    // A processed declaration says so as it opens; its boxes take no typing; leaving works.
    void aProcessedDeclarationOpensReadOnly()
    {
        // Module 2 of the first sending, whose supply carries a processing date.
        testing::inserisciModuloSY(AlfaPrimoInvio, 2, {{"SY002002", 9.0}});
        const QString bloccato = QStringLiteral("Impossibile modificare un 770 già elaborato!");
        ui().expectMessage(bloccato);
        ui().expectMessage(bloccato); // "Rientra": the save says it again
        apri(AlfaPrimoInvio, 0, [&](PageEditor *form) {
            QCOMPARE(ui().messages.size(), 1); // before the user could type
            QCOMPARE(ui().messages.at(0).style, 48);
            // Refusal is checked on an amount, a code and a sex box.
            for (const char *name : {"txtInputSY2(2)", "txtInputSY2(1)", "txtInputSY16M(3)"}) {
                auto *box = form->findChild<pages::InputBox *>(name);
                QVERIFY(!box->isEnabled());
                mostra(form, box);
                // The click and the keys go to a disabled box and change nothing.
                QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
                QTest::keyClicks(box, "999");
            }
            // The date box is disabled as well.
            QVERIFY(!form->findChild<QWidget *>("dtpDataST16(4)")->isEnabled());
            QCOMPARE(text(form, "txtInputSY2(2)"), QStringLiteral("9,00"));
            // Nothing was taken, so the editor still counts as unchanged.
            QVERIFY(pages::confrontaTag(form, false));
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
        });
        // The stored 9 is untouched and Creaz is unset.
        QCOMPARE(cella("SY002002", AlfaPrimoInvio, 2).toDouble(), 9.0);
        QVERIFY(cella("Creaz", AlfaPrimoInvio, 2).isNull());
    }

    void theLayoutAndTheScrolling_data()
    {
        QTest::addColumn<bool>("piccolo");
        QTest::newRow("normal") << false;
        QTest::newRow("compact") << true;
    }
    void theLayoutAndTheScrolling()
    {
        QFETCH(bool, piccolo);
        core::setSchermoPiccolo(piccolo);
        // Built without apriPagina and never shown, so width and visibility come from the
        // constructor alone.
        frmPagSY editor(archivio());
        // The twip widths divided by 15: 17370 / 15 = 1158 normal and 15525 / 15 = 1035 compact.
        QCOMPARE(editor.width(), (piccolo ? 15525 : 17370) / 15);
        QCOMPARE(!editor.findChild<QWidget *>("fraPiccolo")->isHidden(), piccolo);
        QCOMPARE(!editor.findChild<QWidget *>("SSC_Memorizza")->isHidden(), !piccolo);
        // The compact exit stays hidden in both layouts.
        QVERIFY(editor.findChild<QWidget *>("SSC_ExitPiccolo")->isHidden());
        // The compact set stands over both pages, not on the first one.
        QCOMPARE(editor.findChild<QWidget *>("fraPiccolo")->parentWidget(), &editor);
        for (const char *page : {"Pag1", "Pag2"}) {
            // The digit "1" or "2" that ends the names of the page's bar and frame.
            const QString n = QString(page).right(1);
            auto *bar = editor.findChild<QScrollBar *>("VScrollPag" + n);
            auto *frame = editor.findChild<QFrame *>("FramePag" + n);
            // The frame's top at bar values 1 to 6: 15 at value 1, then 4300 higher at value 2,
            // then 2150 higher at each further step.
            const int tops[] = {15, -4285, -6435, -8585, -10735, -12885};
            for (int v = 1; v <= 6; ++v) {
                bar->setValue(v);
                // pages::pixels converts each figure as the editor places the frame.
                QCOMPARE(frame->y(), pages::pixels(tops[v - 1]));
            }
        }
        core::setSchermoPiccolo(false);
    }

    // On the screen of 1024 x 768, in either layout, the editor fits the screen and each page's
    // scroll bar stands whole inside the window.
    void theScrollBarsStandInsideTheWindow_data() { theLayoutAndTheScrolling_data(); }
    void theScrollBarsStandInsideTheWindow()
    {
        QFETCH(bool, piccolo);
        core::setSchermoPiccolo(piccolo);
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            // The frame geometry includes the title bar, so the whole window has to fit the
            // screen's free area.
            QVERIFY(form->screen()->availableGeometry().contains(form->frameGeometry()));
            auto *tabs = form->findChild<QTabWidget *>("SSTab1");
            // The second tab first, then the first, so each bar is checked while its own page is
            // shown.
            for (int i : {1, 0}) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                  tabs->tabBar()->tabRect(i).center());
                auto *bar =
                    form->findChild<QScrollBar *>(QStringLiteral("VScrollPag%1").arg(i + 1));
                QVERIFY(bar->isVisible());
                // The bar's rectangle is mapped into window coordinates before the containment
                // test.
                QVERIFY2(form->rect().contains(QRect(bar->mapTo(form, QPoint()), bar->size())),
                         qPrintable(bar->objectName()));
            }
            form->close(); // nothing changed: no question
        });
        core::setSchermoPiccolo(false);
    }

private:
    // The archive of the fixture's program folder.
    core::Archivio &archivio() const { return m_archivio->folder().archivio(); }

    // Returns the raw QVariant, so that tests can tell NULL from an empty string or 0.
    QVariant cella(const QString &column, qint32 key, int modulo) const
    {
        return core::scalar(
            archivio(),
            QStringLiteral("SELECT [%1] FROM [770SY] WHERE [Key770] = ? AND [Modulo] = ?")
                .arg(column),
            {key, modulo});
    }

    // User may take a PageEditor* or a frmPagSY*; the frmPagSY* passed in fits either.
    template <typename User> void apri(qint32 key, int index, User user)
    {
        // Choosing the list position decides which module apriPagina opens.
        m_moduli->setCurrentIndex(index);
        ui().expectModal([user](QWidget *form) {
            QVERIFY(testing::utente::attiva(form));
            // The widget the modal hook receives is the editor built below.
            user(static_cast<frmPagSY *>(form));
        });
        // The editor lives on this frame only while apriPagina runs.
        frmPagSY editor(archivio());
        // The count passed from the combo is the "di 3" of the caption and the limit message.
        pages::apriPagina("ALFA COSTRUZIONI SRL", CodFiscAlfa, key, editor, "Prospetto SY",
                          m_moduli.get(), m_moduli->count());
    }

    // The message script belongs to the fixture archive, which is created anew in each init.
    testing::ScriptedUi &ui() { return m_archivio->ui(); }

    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
    std::unique_ptr<QComboBox> m_moduli;
    QStringList m_bloccati; // boxes during which another workstation could not save
};

TELVARO_TEST(TestFrmPagSY)
#include "tst_frmpagsy.moc"
