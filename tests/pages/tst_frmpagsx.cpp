/*
 * Tests the SX page of the 770 two ways: through its check routine, controllaDati, on a model of
 * the boxes, and through the frmPagSX editor opened by apriPagina. Each test runs on a fresh
 * program folder that init seeds with one declaration and SX modules 1, 2 and 4. Before it acts, a
 * test queues on the ScriptedUi the message boxes it expects, with their answers. apri lists the
 * three modules in a combo, opens the form modally and hands it to a lambda; cella then reads back
 * what the archive holds. cleanup fails the test if a queued message was never shown, or if the
 * probe of another workstation found a box that held up its save.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "pages/common/apripagina.h"
#include "pages/common/twips.h"
#include "pages/sx/controllosx.h"
#include "pages/sx/frmpagsx.h"
#include "pages/sx/paginasx.h"
#include "support/altrapostazione.h"
#include "support/descrizionepagina.h"
#include "support/paginaprova.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace pages::sx;
using namespace testing::pagina;
using testing::inserisciModuloRiparato;

namespace {

// Key770 of the declaration that init inserts; the raw SQL checks below write it as the literal 1.
constexpr qint32 Alfa = 1;
// Only a piece of each save question is queued here. The full question text is longer, as the SY
// file's version of the first one shows.
const QString Conferma1 = QStringLiteral("Vuoi confermare la sua modifica?");
const QString Conferma2 = QStringLiteral("Vuoi continuare?");

} // namespace

// Each slot runs between init and cleanup, so every test gets its own folder, data and message
// script.
class TestFrmPagSX : public QObject
{
    Q_OBJECT

private slots:
    // Builds the fixture anew for each test. The editor tests read these amounts back; module 2,
    // for example, shows 1.234,50 in SX1 col 1.
    void init()
    {
        // The folder is opened before anything is inserted, since the inserts write into its
        // archive.
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::inserisciDichiarazione(Alfa, 0, "01234567890", "S", "ALFA SRL");
        // Module 1 holds only SX1 col 1 = 100. The save tests start from it, and the 100 is what
        // they expect wherever nothing was saved.
        inserisciModuloRiparato("770SX", Alfa, 1, {{"SX001001", 100.0}});
        // Module 2 is what loadsTheModuleOfTheList shows. It includes a negative amount in SX4 col
        // 4, to check how the sign is shown.
        inserisciModuloRiparato("770SX", Alfa, 2,
                                {{"SX001001", 1234.5}, {"SX004004", -5.0}, {"SX047005", 7.0}});
        // Module 4 comes last in the list. There is no module 3, so position and module number
        // differ: position 3 of 3 is module 4.
        inserisciModuloRiparato("770SX", Alfa, 4, {{"SX033002", 3.0}});
        m_ui = std::make_unique<testing::ScriptedUi>();
        // While any box of the editor waits for the user, another workstation saves at once.
        m_bloccati.clear();
        // The list is cleared first, so that the probe reports only the boxes of this test.
        testing::sondaAltraPostazione(*m_ui, m_bloccati);
    }
    // The UI state is read into locals and both objects are reset before the QVERIFY. A failing
    // QVERIFY returns from the slot, and the resets would otherwise be skipped.
    void cleanup()
    {
        // The small-screen flag is global. Clearing it here lets the next test open in the normal
        // layout.
        core::setSchermoPiccolo(false);
        const bool consumed = m_ui->allConsumed();
        const QString pending = m_ui->pendingDescription();
        m_ui.reset();
        m_folder.reset();
        QVERIFY2(consumed, qPrintable(pending));
        QCOMPARE(m_bloccati, QStringList());
    }

    // --- The page ------------------------------------------------------------------------------

    void descriptionIsSound()
    {
        // The static description of the SX page; the test checks it without building any widget.
        const pages::PageDescription &page = pages::sx::paginaSX();
        // problemiDescrizione returns one string per fault it finds, so an empty list means a
        // sound description.
        QCOMPARE(testing::problemiDescrizione({page}), QStringList());
        QStringList celle, nomi;
        for (const pages::PageBox &box : page.boxes) {
            celle << box.column;
            nomi << box.name();
            // Every box of SX is an amount, with no text, date or check boxes.
            QCOMPARE(box.kind, pages::BoxKind::Amount);
        }
        QCOMPARE(celle, core::columns::sxCells()); // tab order is the printed page's reading order
        // The names follow txtInputSX<line>(<column>). The ninth box is SX4 col 7 and the tenth
        // already opens SX32, so no box of the page lies on a line in between.
        QCOMPARE(nomi.at(8), QStringLiteral("txtInputSX4(7)"));
        QCOMPARE(nomi.at(9), QStringLiteral("txtInputSX32(1)"));
    }

    // --- The check on the page's texts ------------------------------------------------------

    void check_data()
    {
        // Boxes typed (SX1 col 1 and 3, SX4 col 2, 4, 6, 7), the excess paid on ST, the answers,
        // and what SX1 col 3, SX4 col 3, 6, 7 and SX32 col 2 then hold.
        QTest::addColumn<QStringList>("digitato");
        // The amount stored in ST002007 of ST module 1 before the check runs. When it matches SX1
        // col 3 (0 against 0,00 in the first row), no forcing question comes.
        QTest::addColumn<double>("versato");
        // Each entry is the expected question, then "=", then Y or N for the answer the script
        // gives.
        QTest::addColumn<QStringList>("risposte");
        QTest::addColumn<QStringList>("atteso");
        // Every row fits SX4 col 3 = SX1 col 1 + SX1 col 3 and SX4 col 6 = SX4 col 3 + SX4 col 2 −
        // SX4 col 4, floored at 0. Here that gives 100 + 0 = 100 and 100 + 50 − 30 = 120. SX32 col
        // 2 then repeats SX4 col 6 without the formatting: "120", not "120,00".
        QTest::newRow("nothing asked, compensation")
            << QStringList{"100,00", "0,00", "50,00", "30,00", "0,00", "0,00"} << 0.0
            << QStringList{} << QStringList{"0,00", "100,00", "120,00", "0,00", "120"};
        // With every box at 0 and 1234.5 paid, accepting the forcing writes 1234,5 into SX1 col 3.
        // That value carries to SX4 col 3 and col 6, and to SX32 col 2.
        QTest::newRow("forcing accepted: plain text in SX1 col 3")
            << QStringList{"0,00", "0,00", "0,00", "0,00", "0,00", "0,00"} << 1234.5
            << QStringList{"(1.234,50)?=Y"}
            << QStringList{"1234,5", "1.234,50", "1.234,50", "0,00", "1234,5"};
        // Refusing keeps the typed 5,00 in SX1 col 3, even though 10 was paid, and every total
        // follows the 5.
        QTest::newRow("forcing refused")
            << QStringList{"0,00", "5,00", "0,00", "0,00", "0,00", "0,00"} << 10.0
            << QStringList{"(10,00)?=N"} << QStringList{"5,00", "5,00", "5,00", "0,00", "5"};
        // The credit computed in SX4 col 6 (100) moves to SX4 col 7 as a refund, and SX4 col 6 and
        // SX32 col 2 both fall to 0,00. The 40 typed in col 6 is recomputed either way.
        QTest::newRow("refund asked for")
            << QStringList{"100,00", "0,00", "0,00", "0,00", "40,00", "0,00"} << 0.0
            << QStringList{"Trovato importo a credito in SX4 colonna 6.\r\nE' stato riportato in "
                           "compensazione. Vuoi invece chiederne il rimborso?=Y"}
            << QStringList{"0,00", "100,00", "0,00", "100,00", "0,00"};
        QTest::newRow("refund refused")
            << QStringList{"100,00", "0,00", "0,00", "0,00", "40,00", "0,00"} << 0.0
            << QStringList{"Trovato importo a credito=N"}
            << QStringList{"0,00", "100,00", "100,00", "0,00", "100"};
        // A refund already present in SX4 col 7 takes the whole credit without a question. SX4 col
        // 7 becomes the computed 100, not the stored 25.
        QTest::newRow("stored refund, nothing asked")
            << QStringList{"100,00", "0,00", "0,00", "0,00", "0,00", "25,00"} << 0.0
            << QStringList{} << QStringList{"0,00", "100,00", "0,00", "100,00", "0,00"};
        // 10 + 0 − 50 = −40 is floored to 0 in SX4 col 6, and the stored refund is cleared to 0
        // too.
        QTest::newRow("negative credit with a stored refund is 0")
            << QStringList{"10,00", "0,00", "0,00", "50,00", "0,00", "25,00"} << 0.0
            << QStringList{} << QStringList{"0,00", "10,00", "0,00", "0,00", "0,00"};
        QTest::newRow("negative credit in compensation is 0")
            << QStringList{"10,00", "0,00", "0,00", "50,00", "0,00", "0,00"} << 0.0 << QStringList{}
            << QStringList{"0,00", "10,00", "0,00", "0,00", "0"};
    }
    void check()
    {
        QFETCH(QStringList, digitato);
        QFETCH(double, versato);
        QFETCH(QStringList, risposte);
        QFETCH(QStringList, atteso);
        // Stores the paid amount that the check compares with SX1 col 3.
        inserisciModuloRiparato("770STerario", Alfa, 1, {{"ST002007", versato}});
        // A model built from the page's boxes only. The check works on it without a window.
        pages::PageModel page(pages::sx::paginaSX().boxes);
        // The (line, column) of the six boxes that digitato fills, in digitato's order.
        const QList<std::pair<int, int>> typed{{1, 1}, {1, 3}, {4, 2}, {4, 4}, {4, 6}, {4, 7}};
        for (int i = 0; i < typed.size(); ++i)
            page.setText(pages::sx::casellaSX(typed[i].first, typed[i].second), digitato.at(i));
        // section('=', 0, -2) keeps everything before the last "=". For example, "(1.234,50)?=Y"
        // queues "(1.234,50)?" with the answer Yes.
        for (const QString &risposta : risposte)
            m_ui->expectMessage(risposta.section('=', 0, -2),
                                risposta.endsWith("=Y") ? platform::vbYes : platform::vbNo);
        // The check returns true in every row, even where the user refuses the forcing or the
        // refund.
        QVERIFY(pages::sx::controllaDati(archivio(), page, Alfa));
        // Every question the check asks in these rows carries the same style.
        for (const testing::ScriptedUi::Message &message : std::as_const(m_ui->messages))
            QCOMPARE(message.style, 292);
        const QStringList letto{
            page.text(pages::sx::casellaSX(1, 3)), page.text(pages::sx::casellaSX(4, 3)),
            page.text(pages::sx::casellaSX(4, 6)), page.text(pages::sx::casellaSX(4, 7)),
            page.text(pages::sx::casellaSX(32, 2))};
        QCOMPARE(letto, atteso);
    }

    // No SX box is typed. The SV amount of 20 alone makes the difference, and the question names
    // the computed 20,00. Only the text is checked here, not the result.
    void forcingQuestionText()
    {
        inserisciModuloRiparato("770SVcomuni", Alfa, 1, {{"SV002007", 20.0}});
        pages::PageModel page(pages::sx::paginaSX().boxes);
        m_ui->expectMessage("E' stata trovata una differenza tra l'importi ritenuti e versati "
                            "(Quadri ST Erario/Regioni)!\r\nVuoi forzare il quadro SX con "
                            "l'importo calcolato (20,00)?",
                            platform::vbNo);
        pages::sx::controllaDati(archivio(), page, Alfa);
    }

    // --- The editor ---------------------------------------------------------------------------

    void loadsTheModuleOfTheList()
    {
        // Position 1 of the list is module 2. The title counts positions, so here it reads "Modulo
        // 2 di 3".
        apri(1, [this](frmPagSX &form) {
            QCOMPARE(form.windowTitle(),
                     QStringLiteral("Quadro SX Ditta: ALFA SRL (01234567890) Modulo 2 di 3"));
            QCOMPARE(form.findChild<QLabel *>("lbInfo")->text(), form.windowTitle());
            // The stored 1234.5 is shown with a thousands point and two decimals.
            QCOMPARE(testo(form, 1, 1), QStringLiteral("1.234,50"));
            QCOMPARE(testo(form, 4, 4), QStringLiteral("-5,00"));
            // A column left empty in the row shows as 0,00.
            QCOMPARE(testo(form, 1, 3), QStringLiteral("0,00"));
            QCOMPARE(testo(form, 47, 5), QStringLiteral("7,00"));
            // Both buttons read "Rientra" while nothing has changed. Ticking the delete box turns
            // them into "Cancella" or "Memorizza", as deleteBoxDeletesTheModule shows.
            QCOMPARE(pulsante(form, "SSC_Memorizza")->text(), QStringLiteral("Rientra"));
            QCOMPARE(pulsante(form, "SSC_Exit")->text(), QStringLiteral("Rientra"));
            QCOMPARE(form.maximumWidth(), pages::pixels(16905)); // narrower on a small screen
            QVERIFY(form.findChild<QFrame *>("fraPiccolo")->isHidden());
        });
    }

    void compactLayout()
    {
        // The flag is set before apri builds the form, because the layout is chosen when the form
        // is built. cleanup clears the flag again.
        core::setSchermoPiccolo(true);
        apri(0, [](frmPagSX &form) {
            QCOMPARE(form.maximumWidth(), pages::pixels(15525));
            QVERIFY(!form.findChild<QFrame *>("fraPiccolo")->isHidden());
            QVERIFY(pulsante(form, "SSC_Memorizza")->isHidden());
        });
    }

    void enterFollowsThePrintedPage()
    {
        // What was typed is left unsaved when the window closes.
        m_ui->expectMessage("Sono state fatte modifiche ai dati della maschera.", platform::vbNo);
        apri(0, [](frmPagSX &form) {
            // SX1 col 6 is followed in the page's order by SX4 col 2, and Return must move there.
            QLineEdit *sx1 = box(form, 1, 6);
            entra(&form, sx1->objectName());
            // A point typed as the decimal mark is read as a comma once the box is left: 1234.5
            // becomes 1.234,50.
            QTest::keyClicks(sx1, "1234.5");
            QCOMPARE(sx1->text(), QStringLiteral("1234.5")); // read on leaving
            QTest::keyClick(sx1, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), box(form, 4, 2));
            QCOMPARE(sx1->text(), QStringLiteral("1.234,50"));
            // The jump from SX33 to SX47 checks a second gap between the page's lines.
            entra(&form, casellaSX(33, 2));
            QTest::keyClick(box(form, 33, 2), Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), box(form, 47, 1));
        });
    }

    void saveRecomputesAndWritesWhatTheBoxesHold()
    {
        apri(0, [this](frmPagSX &form) {
            // Only SX1 col 1 is typed, with 200. The save then reruns the check on module 1 before
            // writing.
            scrivi(&form, casellaSX(1, 1), "200");
            m_ui->expectMessage(Conferma1, platform::vbYes);
            m_ui->expectMessage(Conferma2, platform::vbYes);
            // A message queued without an answer is simply acknowledged.
            m_ui->expectMessage("Memorizzazione completata!");
            click(&form, "SSC_Memorizza");
            // A completed save closes the editor, so apri returns.
            QVERIFY(!form.isVisible());
        });
        QCOMPARE(m_ui->messages.last().style, 64);
        // The three computed columns hold 200 as well. The check ran on the boxes before they were
        // written: 200 + 0 = 200, then 200 + 0 − 0 = 200.
        QCOMPARE(cella(1, "SX001001"), 200.0);
        QCOMPARE(cella(1, "SX004003"), 200.0);
        QCOMPARE(cella(1, "SX004006"), 200.0);
        QCOMPARE(cella(1, "SX032002"), 200.0);
        // A manual save marks the row with Creaz = "M".
        QCOMPARE(core::scalar(archivio(),
                              "SELECT [Creaz] FROM [770SX] WHERE [Key770] = 1 AND [Modulo] = 1")
                     .toString(),
                 QStringLiteral("M"));
    }

    // Typed, then left by each way the editor offers; the archive holds what was typed only
    // where the user saved it.
    void leavingAfterTyping_data()
    {
        QTest::addColumn<QString>("way");    // the button clicked, or "close"
        QTest::addColumn<int>("answer");     // to the question on leaving; 0: none asked
        QTest::addColumn<bool>("confirmed"); // the save's first question answered Yes
        QTest::addColumn<bool>("stays");
        QTest::addColumn<double>("stored");
        // With the save button no leaving question is asked, so answer is 0. stored is 200 when
        // the typing was saved, otherwise module 1's original 100.
        QTest::newRow("save button") << "SSC_Memorizza" << 0 << true << false << 200.0;
        QTest::newRow("save button, declined: stays")
            << "SSC_Memorizza" << 0 << false << true << 100.0;
        QTest::newRow("exit button, yes: saved")
            << "SSC_Exit" << int(platform::vbYes) << true << false << 200.0;
        // Answering No leaves without saving, so the archive keeps 100.
        QTest::newRow("exit button, no: left as before")
            << "SSC_Exit" << int(platform::vbNo) << false << false << 100.0;
        QTest::newRow("exit button, cancel: stays")
            << "SSC_Exit" << int(platform::vbCancel) << false << true << 100.0;
        QTest::newRow("close, yes: saved")
            << "close" << int(platform::vbYes) << true << false << 200.0;
        // Yes to leaving starts the save, but No to its first question refuses it and the window
        // stays open.
        QTest::newRow("close, yes, declined: stays")
            << "close" << int(platform::vbYes) << false << true << 100.0;
        QTest::newRow("close, no: left as before")
            << "close" << int(platform::vbNo) << false << false << 100.0;
    }
    void leavingAfterTyping()
    {
        QFETCH(QString, way);
        QFETCH(int, answer);
        QFETCH(bool, confirmed);
        QFETCH(bool, stays);
        QFETCH(double, stored);
        const QString modifiche = QStringLiteral("Sono state fatte modifiche ai dati della "
                                                 "maschera. Vuoi memorizzare?");
        apri(0, [&](frmPagSX &form) {
            digita(&form, casellaSX(1, 1), "200");
            // The leaving question comes before the save questions, so it is queued first.
            if (answer != 0)
                m_ui->expectMessage(modifiche, answer);
            // Queued before the click, because the questions are shown during click or close.
            if (confirmed) {
                m_ui->expectMessage(Conferma1, platform::vbYes);
                m_ui->expectMessage(Conferma2, platform::vbYes);
                m_ui->expectMessage("Memorizzazione completata!");
            } else if (answer == 0 || answer == platform::vbYes) {
                m_ui->expectMessage(Conferma1, platform::vbNo);
                m_ui->expectMessage("Memorizzazione annullata!");
            }
            if (way == "close")
                form.close();
            else
                click(&form, way);
            QCOMPARE(form.isVisible(), stays);
            if (stays) {
                // A window that stays keeps the typed 200, now shown formatted as 200,00.
                QCOMPARE(testo(form, 1, 1), QStringLiteral("200,00"));
                m_ui->expectMessage(modifiche, platform::vbNo); // the user leaves after all
                form.close();
            }
            QVERIFY(!form.isVisible());
        });
        // 200 only in the rows where the save ran to completion.
        QCOMPARE(cella(1, "SX001001"), stored);
    }

    void unchangedSaveStillChecksAndAsks()
    {
        core::setSchermoPiccolo(true); // the compact save button acts as the normal one
        apri(0, [this](frmPagSX &form) {
            // Even with nothing typed, the save runs the check and asks the first question.
            m_ui->expectMessage(Conferma1, platform::vbNo);
            m_ui->expectMessage("Memorizzazione annullata!");
            click(&form, "SSC_MemorizzaPiccolo");
            // Nothing written, but the boxes keep what the check computed; the editor stays.
            QVERIFY(form.isVisible());
            // SX4 col 6 shows the 100 computed from SX1 col 1, while the archive still holds 0
            // there. The form now differs from what was loaded.
            QCOMPARE(testo(form, 4, 6), QStringLiteral("100,00"));
            // Because of that computed difference, closing asks about unsaved changes.
            m_ui->expectMessage("Sono state fatte modifiche ai dati della maschera.",
                                platform::vbNo);
        });
        // The second message is "Memorizzazione annullata!".
        QCOMPARE(m_ui->messages.at(1).style, 48);
        QCOMPARE(cella(1, "SX004006"), 0.0);
    }

    void declarationInAProcessedSupplyIsNotSaved()
    {
        // A supply that carries a date, with Alfa linked to it by the detail row on the next line.
        // The editor then treats the declaration as already processed, as the queued message says.
        testing::inserisciFornitura(1, "FORNITURA", "2017-04-10 00:00:00", QVariant());
        testing::inserisciDettaglio(1, Alfa, "01234567890");
        m_ui->expectMessage("Impossibile modificare un 770 già elaborato!"); // as it opens
        apri(0, [this](frmPagSX &form) {
            // A disabled box takes neither the click nor the keys, so the typed 300 is never
            // stored.
            QVERIFY(!box(form, 1, 1)->isEnabled());
            mostra(&form, box(form, 1, 1));
            QTest::mouseClick(box(form, 1, 1), Qt::LeftButton);
            QTest::keyClicks(box(form, 1, 1), "300");
            // The save button repeats the refusal instead of writing.
            m_ui->expectMessage("Impossibile modificare un 770 già elaborato!");
            click(&form, "SSC_Memorizza");
        });
        // The style of the refusal shown as the editor opens.
        QCOMPARE(m_ui->messages.at(0).style, 48);
        QCOMPARE(cella(1, "SX001001"), 100.0);
    }

    void deleteBoxDeletesTheModule()
    {
        apri(1, [this](frmPagSX &form) {
            // The delete box is ticked, cleared and ticked again, to check that both buttons
            // follow each toggle.
            spunta(&form, "chkCancella");
            QCOMPARE(pulsante(form, "SSC_Memorizza")->text(), QStringLiteral("Cancella"));
            QCOMPARE(pulsante(form, "SSC_MemorizzaPiccolo")->text(), QStringLiteral("Cancella"));
            spunta(&form, "chkCancella");
            QCOMPARE(pulsante(form, "SSC_Memorizza")->text(), QStringLiteral("Memorizza"));
            spunta(&form, "chkCancella");
            // The question names module 2, the module number at position 1.
            m_ui->expectMessage("Vuoi veramente cancellare il modulo 2 del quadro SX?",
                                platform::vbYes);
            m_ui->expectMessage("Vuoi VERAMENTE proseguire con la cancellazione?", platform::vbYes);
            m_ui->expectMessage("Operazione completata");
            click(&form, "SSC_Memorizza");
            QVERIFY(!form.isVisible());
        });
        // core::scalar gives an invalid QVariant when no row matches, so the module is gone.
        QVERIFY(
            !core::scalar(archivio(), "SELECT 1 FROM [770SX] WHERE [Key770] = 1 AND [Modulo] = 2")
                 .isValid());
    }

    void movingAtTheEndsOfTheList()
    {
        // The 3 in the text is the count that apri passes to apriPagina.
        const QString limite =
            QStringLiteral("Raggiunto il limite massimo dei moduli memorizzati in archivio (3).");
        // At the last position, forward shows the limit and stays on module 4, "Modulo 3 di 3".
        apri(2, [&](frmPagSX &form) {
            m_ui->expectMessage(limite);
            click(&form, "cmdFdw");
            QCOMPARE(form.windowTitle().right(13), QStringLiteral("Modulo 3 di 3"));
        });
        // At the first position, back shows the same limit.
        apri(0, [&](frmPagSX &form) {
            m_ui->expectMessage(limite);
            click(&form, "cmdRwd");
        });
        QCOMPARE(m_ui->messages.last().style, 64);
    }

    void movingDropsChangesTheUserDoesNotSave()
    {
        apri(0, [this](frmPagSX &form) {
            // Module 1 now shows 999 in SX1 col 1, unsaved.
            scrivi(&form, casellaSX(1, 1), "999");
            m_ui->expectMessage("Sono state fatte modifiche ai dati della maschera. Vuoi "
                                "memorizzare?",
                                platform::vbNo);
            // Moving with a change asks whether to save; the answer No drops the change.
            click(&form, "cmdFdw");
            QCOMPARE(m_ui->messages.last().style, 36);
            QCOMPARE(form.windowTitle().right(13), QStringLiteral("Modulo 2 di 3"));
            QCOMPARE(testo(form, 1, 1), QStringLiteral("1.234,50"));
            click(&form, "cmdRwd");
            // Coming back reloads module 1 from the archive, so the 999 is gone and 100,00 shows.
            QCOMPARE(testo(form, 1, 1), QStringLiteral("100,00"));
        });
        QCOMPARE(cella(1, "SX001001"), 100.0);
    }

    void tickedDeleteBoxAndAvantiSavesNotDeletes()
    {
        apri(0, [this](frmPagSX &form) {
            auto *cancella = form.findChild<QCheckBox *>("chkCancella");
            // Ticking the delete box alone counts as a change. Moving then asks whether to save,
            // and Yes runs the normal save, not a deletion.
            spunta(&form, "chkCancella");
            m_ui->expectMessage("Vuoi memorizzare?", platform::vbYes);
            m_ui->expectMessage(Conferma1, platform::vbYes);
            m_ui->expectMessage(Conferma2, platform::vbYes);
            m_ui->expectMessage("Memorizzazione completata!");
            click(&form, "cmdFdw");
            QCOMPARE(form.windowTitle().right(13), QStringLiteral("Modulo 2 di 3"));
            // The move clears the delete box, and the button text returns to "Memorizza".
            QVERIFY(!cancella->isChecked());
            QCOMPARE(pulsante(form, "SSC_Memorizza")->text(), QStringLiteral("Memorizza"));
        });
        QCOMPARE(cella(1, "SX004006"), 100.0); // module 1 saved, with its check
    }

    void exitPurgesEmptyModules()
    {
        // Module 5 has no amounts at all. Module 6 has amounts that add up to 0.
        inserisciModuloRiparato("770SX", Alfa, 5);
        inserisciModuloRiparato("770SX", Alfa, 6, {{"SX001001", 5.0}, {"SX047002", -5.0}});
        apri(0, [this](frmPagSX &form) {
            // The exit reports the null rows it removes.
            m_ui->expectMessage("sono stati trovati del record nulli!");
            click(&form, "SSC_Exit");
            QVERIFY(!form.isVisible());
        });
        // Amounts that cancel out are no empty module: only module 5 goes.
        QCOMPARE(core::scalar(archivio(),
                              "SELECT GROUP_CONCAT([Modulo]) FROM "
                              "(SELECT [Modulo] FROM [770SX] WHERE [Key770] = 1 ORDER BY [Modulo])")
                     .toString(),
                 QStringLiteral("1,2,4,6"));
    }

private:
    core::Archivio &archivio() const { return m_folder->archivio(); }

    double cella(int modulo, const QString &nome) const
    {
        return core::scalar(archivio(),
                            "SELECT [" + nome +
                                "] FROM [770SX] WHERE [Key770] = ? AND [Modulo] = ?",
                            {Alfa, modulo})
            .toDouble();
    }

    // Opens the editor through the frame on the position `indice` of the list of modules 1, 2
    // and 4, and hands it to `user`.
    void apri(int indice, const std::function<void(pages::sx::frmPagSX &)> &user)
    {
        // Items carry the module numbers as data, with empty text, in the same order as init's
        // modules.
        QComboBox moduli;
        for (int modulo : {1, 2, 4})
            moduli.addItem(QString(), modulo);
        moduli.setCurrentIndex(indice);
        // The form lives on this stack frame only while apriPagina runs, so user must not keep it.
        pages::sx::frmPagSX form(archivio());
        // The hook is queued before apriPagina, which shows the form modally. user runs while the
        // form is up, and apriPagina returns once the form closes.
        m_ui->expectModal([&](QWidget *) {
            QVERIFY(testing::utente::attiva(&form));
            user(form);
        });
        // 3 is the module count that the title ("di 3") and the limit message show.
        pages::apriPagina("ALFA SRL", "01234567890", Alfa, form, "Quadro SX", &moduli, 3);
        // Checked here as well as in cleanup, so that a message left unused fails at the opening
        // that queued it.
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
    }
    static QLineEdit *box(frmPagSX &form, int linea, int colonna)
    {
        // findChild returns nullptr if no box has that name.
        return form.findChild<QLineEdit *>(pages::sx::casellaSX(linea, colonna));
    }
    static QString testo(frmPagSX &form, int linea, int colonna)
    {
        return box(form, linea, colonna)->text();
    }
    static QPushButton *pulsante(frmPagSX &form, const char *name)
    {
        return form.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::ScriptedUi> m_ui;
    QStringList m_bloccati; // boxes during which another workstation could not save
};

TELVARO_TEST(TestFrmPagSX)
#include "tst_frmpagsx.moc"
