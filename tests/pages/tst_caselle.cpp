/*
 * Drives the page input boxes with mouse clicks and key events in one shown window, checking what
 * each box holds while typed, what it becomes once the focus leaves, and what it tells the clerk.
 * init makes an amount, a text, a period and a date box through creaCasella, plus a plain line
 * edit that leave clicks to take the focus away. The boxes run their checks when they lose the
 * focus, so each test ends its typing with leave. Messages and beeps go through FocusStealingUi,
 * and every message a test expects must be shown by cleanup. confrontaTag takes the snapshot that
 * the period and date boxes go back to when a value is refused.
 */
#include "pages/common/inputbox.h"
#include "pages/common/routinepagina.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTest>

using namespace pages;

namespace {

// A stand-in whose message box moves the focus while it is up (into the box being checked and
// out again); the box must not run its check a second time.
class FocusStealingUi : public testing::ScriptedUi
{
public:
    // When set, the widget that takes the focus while a message is up; null leaves the message as
    // it is.
    QWidget *thief = nullptr;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        if (thief) {
            // Where the focus was, so it can be put back after the detour.
            QWidget *back = QApplication::focusWidget();
            thief->activateWindow();
            thief->setFocus(Qt::ActiveWindowFocusReason);
            // Processing events after each move lets the boxes see their focus-in and focus-out
            // while the message is still pending.
            QApplication::processEvents();
            if (back) {
                back->activateWindow();
                back->setFocus(Qt::ActiveWindowFocusReason);
            }
            QApplication::processEvents();
        }
        // The message is still recorded and answered by the scripted base.
        return ScriptedUi::msgBox(text, style, title);
    }
};

} // namespace

// The input boxes driven by typed keys, under the offscreen platform.
class TestCaselle : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh UI and window for each test, so beeps, messages and expectations never carry
        // over.
        m_ui = std::make_unique<FocusStealingUi>();
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 200);
        m_amount = box<AmountBox>(
            {.array = "txtImporto", .rect = {0, 0, 1500, 315}, .kind = BoxKind::Amount, .tab = 1});
        m_text = box<TextBox>(
            {.array = "txtTesto", .rect = {0, 400, 1500, 315}, .kind = BoxKind::Text, .tab = 2});
        m_period = box<PeriodBox>({.array = "mskPeriodo",
                                   .index = 1,
                                   .rect = {0, 800, 810, 315},
                                   .kind = BoxKind::Period,
                                   .tab = 3});
        // The date box checks a payment date, which is what refuses a date before 2016 in
        // datePickerRefusesAPaymentBefore2016.
        m_date = box<DatePicker>({.array = "dtpData",
                                  .index = 14,
                                  .rect = {0, 1200, 1605, 300},
                                  .kind = BoxKind::Date,
                                  .tab = 4,
                                  .checkPaymentDate = true});
        // A plain line edit, none of the page's kinds, so clicking it runs no check of its own.
        m_other = new QLineEdit(m_window.get());
        m_other->setObjectName("altro");
        m_other->move(200, 0);
        m_window->show();
        m_window->activateWindow();
        // Clicks move the focus only in an active window, so no box is entered before activation.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Leaving runs the check of the box focused at opening, which shows 0,00 in an empty
        // amount; clear empties it again for the tests.
        leave();
        m_amount->clear(); // the first box had the focus when the window opened
    }
    void cleanup()
    {
        m_window.reset();
        // A message expected but never shown fails the test with its description.
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        m_ui.reset();
    }

    void amountBox_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("detto"); // the end of what the last key refused says at the box
        // %1 is the character refused.
        const QString nonPreso = QStringLiteral(". Il carattere \"%1\" non è stato preso.");
        // clang-format off
        QTest::newRow("a last point before one or two digits is the decimal one") << "12.5" << "12.5" << "12,50" << "";
        QTest::newRow("a point before three digits groups thousands") << "1.234" << "1.234" << "1.234,00" << "";
        QTest::newRow("thousands and decimals typed with the point key") << "1.234.56" << "1.234.56" << "1.234,56" << "";
        // 1234.0567,5 regroups to 12.340.567,50: the typed points are dropped and the comma kept.
        QTest::newRow("points out of place are laid out anew") << "1234.0567,5" << "1234.0567,5" << "12.340.567,50" << "";
        QTest::newRow("digits are grouped on leaving") << "1234567" << "1234567" << "1.234.567,00" << "";
        QTest::newRow("letters and blanks are refused with a word") << "a1 2b" << "12" << "12,00" << nonPreso.arg("b");
        // The minus is refused and the 1 taken; the plus is refused with the reason quoting 1+,
        // and only that last refusal is checked.
        QTest::newRow("a sign is refused with a word, the digit after it taken") << "-1+2" << "12" << "12,00" << "\"1+\" non è un importo (cifre, punti delle migliaia, una virgola)" + nonPreso.arg("+");
        QTest::newRow("nothing typed shows zero") << "" << "" << "0,00" << "";
        // The third decimal is dropped, so the box holds 1,23 both typed and left.
        QTest::newRow("a third decimal is refused with a word") << "1,236" << "1,23" << "1,23" << "importo \"1,236\" con più di due decimali" + nonPreso.arg("6");
        QTest::newRow("a third decimal after a zero is refused with a word") << "0,001" << "0,00" << "0,00" << "importo \"0,001\" con più di due decimali" + nonPreso.arg("1");
        // The second comma is refused and the 3 after it still taken, giving 1,23.
        QTest::newRow("a second comma is refused with a word") << "1,2,3" << "1,23" << "1,23" << "importo \"1,2,\" con più di una virgola" + nonPreso.arg(",");
        // clang-format on
    }
    void amountBox()
    {
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QFETCH(QString, detto);
        // Every row starts from the empty box left by init.
        enter(m_amount);
        QVERIFY(m_amount->hasFocus());
        // Beeps are counted from here, so any beep is laid to the keys of this row.
        const int beeps = m_ui->beeps;
        QTest::keyClicks(m_amount, keys);
        QCOMPARE(m_amount->text(), typed);
        // Said at the box, which keeps the focus: no message box takes the keys after it.
        QVERIFY2(detto.isEmpty() || testing::utente::detto().endsWith(detto),
                 qPrintable(testing::utente::detto()));
        QVERIFY(m_amount->hasFocus());
        // A beep happens exactly when the row expects something said.
        QCOMPARE(m_ui->beeps > beeps, !detto.isEmpty());
        leave();
        QCOMPARE(m_amount->text(), left);
    }

    // An amount box takes every amount the supply files, typed or pasted, and no digit beyond
    // (said with a word, and what the box held stays); what it holds is shown whole, in a
    // smaller type where the box is narrow.
    void amountBoxTakesWhatTheSupplyFiles()
    {
        enter(m_amount);
        // Sixteen digits: the sixteenth is refused, leaving the fifteen an amount can hold.
        QTest::keyClicks(m_amount, "1234567890123456");
        QCOMPARE(m_amount->text(), QStringLiteral("123456789012345"));
        QVERIFY(testing::utente::detto().endsWith("La cifra non è stata presa."));
        leave();
        QCOMPARE(m_amount->text(), QStringLiteral("123.456.789.012.345,00"));
        // The grouped text must fit in the contents rect with 4 pixels to spare.
        QVERIFY2(QFontMetrics(m_amount->font()).horizontalAdvance(m_amount->text()) <=
                     m_amount->contentsRect().width() - 4,
                 qPrintable(m_amount->text()));
        enter(m_amount);
        const QString prima = m_amount->text();
        QApplication::clipboard()->setText("1.234.567.890.123.456");
        // Shift+Insert pastes; a 16-digit amount is refused whole and the text stays as it was.
        QTest::keyClick(m_amount, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(m_amount->text(), prima);
        QVERIFY(testing::utente::detto().endsWith("Nulla è stato incollato."));
        // Thirteen integer digits and two decimals fit and are kept as pasted.
        QApplication::clipboard()->setText("9.999.999.999.999,99");
        QTest::keyClick(m_amount, Qt::Key_Insert, Qt::ShiftModifier);
        leave();
        QCOMPARE(m_amount->text(), QStringLiteral("9.999.999.999.999,99"));
    }
    // Ctrl+V and undo work as in every line edit, through the amount's rule: a paste that would
    // leave no amount changes nothing, one in the middle is judged with the text around it.
    void amountBoxPastesAreJudgedWhole()
    {
        m_amount->setText("5");
        enter(m_amount);
        // End puts the cursor after the 5, since the click selected the whole text.
        QTest::keyClick(m_amount, Qt::Key_End);
        QApplication::clipboard()->setText("abc");
        const int beeps = m_ui->beeps;
        // Letters pasted are refused with one beep and the text stays 5.
        QTest::keyClick(m_amount, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_amount->text(), QStringLiteral("5"));
        QCOMPARE(m_ui->beeps, beeps + 1);
        QApplication::clipboard()->setText("0,5");
        QTest::keyClick(m_amount, Qt::Key_V, Qt::ControlModifier);
        // 0,5 pasted after the 5 is judged as 50,5, which is an amount, so it is taken.
        QCOMPARE(m_amount->text(), QStringLiteral("50,5"));
        QTest::keyClick(m_amount, Qt::Key_Z, Qt::ControlModifier);
        // Undo takes back the whole paste at once.
        QCOMPARE(m_amount->text(), QStringLiteral("5"));
        // A lone point of a pasted amount is its decimal comma.
        QApplication::clipboard()->setText("0.5");
        QTest::keyClick(m_amount, Qt::Key_V, Qt::ControlModifier);
        leave();
        // 0.5 after the 5 is taken as 50,5 and shown with two decimals on leave.
        QCOMPARE(m_amount->text(), QStringLiteral("50,50"));
        enter(m_amount);
        QTest::keyClicks(m_amount, "1500"); // over the whole text, selected by the click
        leave();
        QCOMPARE(m_amount->text(), QStringLiteral("1.500,00"));
    }

    void textBoxUpperCases()
    {
        enter(m_text);
        QTest::keyClicks(m_text, QStringLiteral("abc "));
        // à is sent with no key code, only its text, which the box still upper-cases.
        QTest::sendKeyEvent(QTest::Click, m_text, Qt::Key_unknown, QStringLiteral("à"),
                            Qt::NoModifier);
        QTest::keyClicks(m_text, QStringLiteral("1-x"));
        QCOMPARE(m_text->text(), QStringLiteral("ABC À1-X"));
        leave();
        // Leaving keeps a text box's value as typed.
        QCOMPARE(m_text->text(), QStringLiteral("ABC À1-X"));
    }

    void theFrontPageKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("keys"); // "B" Backspace, "H" Home, "D" Delete
        QTest::addColumn<QString>("typed");
        QTest::newRow("digits: a point becomes a comma, letters are refused")
            << int(BoxKind::Number) << "1.5a"
            << "1,5";
        QTest::newRow("cross: any key is an X") << int(BoxKind::Cross) << "a"
                                                << "X";
        QTest::newRow("cross: Backspace too") << int(BoxKind::Cross) << "aB"
                                              << "X";
        QTest::newRow("cross: Delete removes it") << int(BoxKind::Cross) << "aHD"
                                                  << "";
    }
    void theFrontPageKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        // Made by creaCasella with the row's kind; a child added after its window is shown stays
        // hidden until shown by hand.
        auto *box = qobject_cast<InputBox *>(creaCasella({.array = "txtInputFrontespizio",
                                                          .index = 0,
                                                          .rect = {0, 1600, 600, 315},
                                                          .kind = BoxKind(kind),
                                                          .tab = 5},
                                                         m_window.get()));
        box->show();
        enter(box);
        for (QChar c : keys) {
            if (c == u'B')
                QTest::keyClick(box, Qt::Key_Backspace);
            else if (c == u'H')
                QTest::keyClick(box, Qt::Key_Home);
            else if (c == u'D')
                QTest::keyClick(box, Qt::Key_Delete);
            else
                QTest::keyClicks(box, QString(c));
        }
        QCOMPARE(box->text(), typed);
        // Return moves the focus on, which runs the leave check.
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!box->hasFocus());
        // On leave a cross box shows X even when Delete emptied it; the other kinds keep what was
        // typed.
        QCOMPARE(box->text(), kind == int(BoxKind::Cross) ? QStringLiteral("X") : typed);
    }

    void focusIsGreenAndSelectsTheText()
    {
        m_amount->setText("1.234,50");
        enter(m_amount);
        // The focus paints the base green; leaving paints it white again.
        QCOMPARE(m_amount->palette().color(QPalette::Base), QColor(0, 255, 0));
        QCOMPARE(m_amount->selectedText(), QStringLiteral("1.234,50"));
        leave();
        QCOMPARE(m_amount->palette().color(QPalette::Base), QColor(255, 255, 255));
        QCOMPARE(m_amount->text(), QStringLiteral("1.234,50")); // untouched, so unchanged
    }

    void enterMovesOn()
    {
        // Amount and text boxes move on with Return.
        for (QWidget *from : {static_cast<QWidget *>(m_amount), static_cast<QWidget *>(m_text)}) {
            enter(from);
            QTest::keyClick(from, Qt::Key_Return);
            QVERIFY(!from->hasFocus());
        }
        enter(m_period);
        // The period box is left with the keypad Enter key instead.
        QTest::keyClick(m_period, Qt::Key_Enter);
        QVERIFY(!m_period->hasFocus());
        QCOMPARE(m_period->valore(), QStringLiteral("00|0000")); // its leave check ran
    }

    void periodBox_data()
    {
        QTest::addColumn<QString>("keys"); // typed over the whole text; "R" is the Right key
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("warning");
        QTest::newRow("nothing typed") << ""
                                       << "__|____"
                                       << "00|0000"
                                       << "";
        QTest::newRow("a month of 2016") << "052016"
                                         << "05|2016"
                                         << "05|2016"
                                         << "";
        QTest::newRow("December 2016") << "122016"
                                       << "12|2016"
                                       << "12|2016"
                                       << "";
        const QString periodo = QStringLiteral("La data inserita (%1) per il periodo di "
                                               "riferimento non è valida.\r\n(01/01/2016 - "
                                               "31/12/2016)");
        // R skips the second month digit, leaving 1_|2016.
        QTest::newRow("one digit of month") << "1R2016"
                                            << "1_|2016"
                                            << "03|2016" << periodo.arg("1_|2016");
        QTest::newRow("month 13") << "132016"
                                  << "13|2016"
                                  << "03|2016" << periodo.arg("13|2016");
        QTest::newRow("month 00") << "002016"
                                  << "00|2016"
                                  << "03|2016" << periodo.arg("00|2016");
        // The slash is not a digit and the mask takes 5, 2, 0, 1, 6 in order, giving 52|016_.
        QTest::newRow("5/2016, as a clerk may type it") << "5/2016"
                                                        << "52|016_"
                                                        << "03|2016" << periodo.arg("52|016_");
        QTest::newRow("letters are no digits") << "ab052016"
                                               << "05|2016"
                                               << "05|2016"
                                               << "";
        QTest::newRow("outside 2016") << "122015"
                                      << "12|2015"
                                      << "03|2016"
                                      << "La data inserita (12|2015) per il periodo di riferimento "
                                         "non è valida.\r\n(01/01/2016 - 31/12/2016)";
    }
    void periodBox()
    {
        QFETCH(QString, keys);
        QFETCH(QString, typed);
        QFETCH(QString, left);
        QFETCH(QString, warning);
        // Each row starts from 03|2016, the value a refused period goes back to.
        m_period->setValore("03|2016");
        // The snapshot taken here is what a refused value is reset to, which is why every refused
        // row leaves 03|2016.
        confrontaTag(m_window.get(), true); // the value of the last load
        enter(m_period);
        // Delete clears the selected text and Home puts the cursor at the start of the mask.
        QTest::keyClick(m_period, Qt::Key_Delete);
        QTest::keyClick(m_period, Qt::Key_Home);
        for (QChar c : keys) {
            if (c == u'R')
                QTest::keyClick(m_period, Qt::Key_Right);
            else
                QTest::keyClicks(m_period, QString(c));
        }
        QCOMPARE(m_period->valore(), typed);
        // A refusal must show this exact warning, while the UI moves the focus into the period box
        // and back.
        if (!warning.isEmpty()) {
            m_ui->expectMessage(warning);
            m_ui->thief = m_period;
        }
        leave();
        QCOMPARE(m_period->valore(), left);
        // The warning was shown once, though the focus left and came back while it was up.
        QCOMPARE(m_ui->messages.size(), warning.isEmpty() ? 0 : 1);
    }

    void aLoadedValueOutside2016WarnsAtEveryVisit()
    {
        // A value outside 2016 that is in the snapshot warns at every leave but is kept, since it
        // is the value it would go back to.
        m_period->setValore("12|2015");
        confrontaTag(m_window.get(), true);
        for (int visit = 0; visit < 2; ++visit) {
            m_ui->expectMessage("La data inserita (12|2015)");
            enter(m_period);
            leave();
            QCOMPARE(m_period->valore(), QStringLiteral("12|2015"));
        }
    }

    void datePickerHoldsNoDate()
    {
        // No date is valued 0 both by the picker and by valoreControllo.
        m_date->setData(std::nullopt);
        QVERIFY(!m_date->data());
        QCOMPARE(m_date->valore(), QStringLiteral("0"));
        QCOMPARE(valoreControllo(m_date), QStringLiteral("0"));
        m_date->setValore("15/03/2016");
        QCOMPARE(m_date->data(), QDate(2016, 3, 15));
        QCOMPARE(m_date->valore(), QStringLiteral("15/03/2016"));
        // Unticking the picker's check box clears its date.
        testing::utente::spunta(m_date->spunta());
        QVERIFY(!m_date->data());
        // A picker cleared and left is no date to check.
        enter(m_date->campoData());
        leave();
        QVERIFY(!m_date->data());
    }

    void datePickerRefusesAPaymentBefore2016()
    {
        m_date->setValore("15/03/2016");
        confrontaTag(m_window.get(), true);
        enter(m_date->campoData());
        QTest::keyClicks(m_date->campoData(), "20052016"); // accepted, not copied into the Tag
        leave();
        // 20/05/2016 is taken, but the snapshot still holds 15/03/2016.
        QCOMPARE(m_date->data(), QDate(2016, 5, 20));
        m_ui->expectMessage(
            "La data inserita (10/10/2015) non è valida.\r\n(deve essere >= 01/01/2016)");
        enter(m_date->campoData());
        // 10/10/2015 is before the payment limit: it warns and goes back to the snapshot's
        // 15/03/2016, not to the 20/05/2016 taken after the load.
        QTest::keyClicks(m_date->campoData(), "10102015");
        leave();
        QCOMPARE(m_date->data(), QDate(2016, 3, 15));
        // A picker that held no date at the last load goes back to no date.
        m_date->setData(std::nullopt);
        confrontaTag(m_window.get(), true);
        m_ui->expectMessage("La data inserita (31/12/2015)");
        enter(m_date->campoData());
        QTest::keyClicks(m_date->campoData(), "31122015"); // typing into no date ticks it
        leave();
        QVERIFY(!m_date->data());
    }

    void theSnapshotSeesEveryChange()
    {
        // A plain check box is compared too, as a child of the window.
        auto *check = new QCheckBox(m_window.get());
        m_amount->setText("1.234,50");
        m_date->setData(std::nullopt);
        // With true the snapshot is taken; with false the boxes are compared with it, and true
        // means nothing changed.
        QVERIFY(confrontaTag(m_window.get(), true));
        QVERIFY(confrontaTag(m_window.get(), false));
        QCOMPARE(tagControllo(m_date), QStringLiteral("0"));
        check->setChecked(true);
        QVERIFY(!confrontaTag(m_window.get(), false));
        // Going back to the snapshot's value counts as unchanged.
        check->setChecked(false);
        QVERIFY(confrontaTag(m_window.get(), false));
        m_amount->setText("1234,5"); // the same amount in another form counts as changed
        QVERIFY(!confrontaTag(m_window.get(), false));
        m_amount->setText("1.234,50");
        // The amount is back, but a date where the snapshot held none still differs.
        m_date->setData(QDate(2016, 1, 1));
        QVERIFY(!confrontaTag(m_window.get(), false));
    }

private:
    template <typename Box> Box *box(const PageBox &voce)
    {
        // creaCasella returns a plain widget; the cast checks that the kind yields the class asked
        // for.
        auto *created = qobject_cast<Box *>(creaCasella(voce, m_window.get()));
        Q_ASSERT(created);
        return created;
    }
    // Into a box and out of it as a clerk goes: a click on it, then a click on another box.
    static void enter(QWidget *widget)
    {
        // A click at the centre both focuses the box and selects its whole text.
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QApplication::processEvents();
        // A failure here returns only from enter; the calling test goes on with the failure
        // already recorded.
        QCOMPARE(QApplication::focusWidget(), widget);
    }
    // A refused value brings the focus back to its box.
    void leave()
    {
        // Processing events lets the box's leave check, and any message it shows, run before the
        // caller reads the box.
        QTest::mouseClick(m_other, Qt::LeftButton, {}, m_other->rect().center());
        QApplication::processEvents();
    }

    std::unique_ptr<FocusStealingUi> m_ui;
    std::unique_ptr<QWidget> m_window;
    // The boxes are children of the window and are deleted with it when it is reset.
    AmountBox *m_amount = nullptr;
    TextBox *m_text = nullptr;
    PeriodBox *m_period = nullptr;
    DatePicker *m_date = nullptr;
    QLineEdit *m_other = nullptr;
};

TELVARO_TEST(TestCaselle)
#include "tst_caselle.moc"
