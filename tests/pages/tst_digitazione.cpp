#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "lib/modulo_sy.h"
#include "pages/common/apripagina.h"
#include "pages/common/inputbox.h"
#include "pages/common/paymentlineseditor.h"
#include "pages/common/routinepagina.h"
#include "pages/frontespizio/frmpagfrontespizio.h"
#include "pages/frontespizio/mappafrontespizio.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/sy/frmpagsy.h"
#include "support/archivioprova.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QMouseEvent>
#include <QTest>

using namespace testing::fixture;
using pages::PageEditor;

namespace {

const QString domanda1 = QStringLiteral("Vuoi confermare la sua modifica?");
const QString domanda2 = QStringLiteral("Vuoi continuare?");
const QString uscita = QStringLiteral("Sono state fatte modifiche ai dati della maschera. "
                                      "Vuoi memorizzare?");
constexpr qint32 Persona = 20;

// The control that takes what is typed: a picker's date box, or the box itself.
QWidget *bersaglio(PageEditor *form, const QString &name)
{
    QWidget *control = form->controllo(name);
    if (auto *picker = qobject_cast<pages::DatePicker *>(control))
        return picker->campoData();
    return control;
}

void attiva(QWidget *form)
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// A click as a user makes it: somewhere inside the box, here near its right end.
void clic(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {},
                      QPoint(widget->width() - 3, widget->height() / 2));
    QApplication::processEvents();
}

// Enters a box by a click, or by Tab from the box before it, then types.
void digita(PageEditor *form, const QString &name, const QString &from, const QString &keys)
{
    QWidget *target = bersaglio(form, name);
    if (from.isEmpty()) {
        clic(target);
    } else {
        clic(bersaglio(form, from));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClicks(target, keys);
}

// Drives a box as a clerk does, gesture by gesture (blank between them): Home, End, Left,
// Right, S+Left, S+Right, S+End (with Shift), BS, Del; anything else is typed at the cursor.
void gesti(QWidget *box, const QString &sequenza)
{
    static const QHash<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>> tasti{
        {"Home", {Qt::Key_Home, {}}},
        {"End", {Qt::Key_End, {}}},
        {"Left", {Qt::Key_Left, {}}},
        {"Right", {Qt::Key_Right, {}}},
        {"S+Left", {Qt::Key_Left, Qt::ShiftModifier}},
        {"S+Right", {Qt::Key_Right, Qt::ShiftModifier}},
        {"S+End", {Qt::Key_End, Qt::ShiftModifier}},
        {"BS", {Qt::Key_Backspace, {}}},
        {"Del", {Qt::Key_Delete, {}}}};
    for (const QString &gesto : sequenza.split(u' ', Qt::SkipEmptyParts)) {
        if (const auto tasto = tasti.constFind(gesto); tasto != tasti.cend())
            QTest::keyClick(box, tasto->first, tasto->second);
        else
            QTest::keyClicks(box, gesto);
    }
}

} // namespace

using testing::cella;

// What the user types, entering a box by a click or by Tab, leaving it and saving, against
// what the archive then holds.
class TestDigitazione : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        core::setSchermoPiccolo(false);
        // One module of ST Erario, its lines in order of period, a code and a note of one blank
        // as the Null repair leaves them.
        testing::inserisciModulo("770STerario", AlfaSecondoInvio, 1,
                                 {{"ST002001", "012016"},
                                  {"ST002007", 50.0},
                                  {"ST002014", "16022016"},
                                  {"ST002010", " "},
                                  {"ST002011", " "},
                                  {"ST003001", "052016"},
                                  {"ST003007", 100.0},
                                  {"ST003014", "30042016"}});
        // The fixture's other modules get a line, so that leaving purges nothing.
        core::exec(archivio(),
                   QStringLiteral("UPDATE [770STerario] SET [ST002001] = '022016', [ST002007] = 1, "
                                  "[ST002014] = '16032016' WHERE [Key770] <> ?"),
                   {AlfaSecondoInvio});
        core::exec(archivio(), QStringLiteral("DELETE FROM [770SX] WHERE [Key770] = ?"),
                   {AlfaSecondoInvio});
        testing::inserisciDichiarazione(Persona, 0, "VRDLCU70C05H501X", "P", "", "VERDI", "LUCA");
        testing::impostaTesta(Persona, "DataNasc", "05031970");
        testing::impostaTesta(Persona, "DichiarIntegr", "1");
        testing::impostaTesta(Persona, "Sesso", "F");
        testing::impostaTesta(Persona, "dataimpegno", "00000000");
    }
    void cleanup()
    {
        QVERIFY2(ui().allConsumed(), qPrintable(ui().pendingDescription()));
        m_archivio.reset();
    }

    // ST Erario: each kind of box, entered, typed, left by the click on the save button.
    void typedOnAPaymentLine_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("from"); // the box Tab starts from; empty: a click
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>(
            "warning"); // shown on leaving ("|" between two); then nothing is saved

        const QString dataST2 = "dtpDataST2(14)", dataST3 = "dtpDataST3(14)";
        QTest::newRow("date before 2016 over 16/02/2016")
            << dataST2 << ""
            << "31122015"
            << "ST002014" << QVariant("16022016")
            << "La data inserita (31/12/2015) non è valida.\r\n(deve essere >= 01/01/2016)";
        QTest::newRow("date of a day that April lacks, eight digits")
            << dataST3 << ""
            << "31122016"
            << "ST003014" << QVariant("31122016") << "";
        QTest::newRow("date with slashes, by Tab") << dataST3 << "txtInputErarioST3(11)"
                                                   << "31/12/2016"
                                                   << "ST003014" << QVariant("31122016") << "";
        QTest::newRow("date 01/01/2016") << dataST3 << ""
                                         << "01/01/2016"
                                         << "ST003014" << QVariant("01012016") << "";
        // A date that is no day is said when whole, at the box, and again on leaving.
        QTest::newRow("no date: said, and the loaded one comes back")
            << dataST3 << ""
            << "31022016"
            << "ST003014" << QVariant("30042016") << "La data inserita (31/02/2016) non è valida.";
        QTest::newRow("half a date: said, and the loaded one comes back")
            << dataST3 << ""
            << "3112"
            << "ST003014" << QVariant("30042016") << "La data inserita (31/12/____) non è valida.";
        QTest::newRow("amount after a click into 0,00") << "txtInputErarioST2(6)"
                                                        << ""
                                                        << "1234"
                                                        << "ST002006" << QVariant(1234.0) << "";
        QTest::newRow("amount with a point") << "txtInputErarioST2(7)"
                                             << ""
                                             << "12.5"
                                             << "ST002007" << QVariant(12.5) << "";
        QTest::newRow("period after a click") << "mskInputErarioST2(1)"
                                              << ""
                                              << "032016"
                                              << "ST002001" << QVariant("032016") << "";
        QTest::newRow("period by Tab") << "mskInputErarioST2(1)"
                                       << "txtInputErarioST1(2)"
                                       << "022016"
                                       << "ST002001" << QVariant("022016") << "";
        QTest::newRow("code into a cell of one blank") << "txtInputErarioST2(11)"
                                                       << ""
                                                       << "3848"
                                                       << "ST002011" << QVariant("3848") << "";
        QTest::newRow("note into a cell of one blank") << "txtInputErarioST2(10)"
                                                       << ""
                                                       << "prova"
                                                       << "ST002010" << QVariant("PROVA") << "";
    }
    void typedOnAPaymentLine()
    {
        QFETCH(QString, box);
        QFETCH(QString, from);
        QFETCH(QString, keys);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, warning);
        if (!warning.isEmpty()) {
            for (const QString &detto : warning.split(u'|'))
                ui().expectMessage(detto);
        } else if (cella("770STerario", column, AlfaSecondoInvio, 1) != stored) {
            ui().expectMessage(domanda1, platform::vbYes);
            ui().expectMessage(domanda2, platform::vbYes);
            ui().expectMessage("Memorizzazione completata!");
        }
        apriST([&](PageEditor *form) {
            digita(form, box, from, keys);
            clic(form->findChild<QPushButton *>("SSC_Memorizza"));
        });
        QCOMPARE(cella("770STerario", column, AlfaSecondoInvio, 1), stored);
    }

    // A date corrected in the middle, over the loaded 16/02/2016: the slashes stay, a digit goes
    // over the selection or into the gap left, the cursor stays where it was put. Nothing is said
    // until the date is whole; leaving with a part of one, or a date its rule refuses, says so
    // and the loaded date comes back.
    void aDateIsCorrectedInPlace_data()
    {
        QTest::addColumn<QString>("gesti");
        QTest::addColumn<QString>("mostrata");
        QTest::addColumn<int>("cursore");
        QTest::addColumn<QString>("detto"); // at the box, before leaving it
        QTest::addColumn<QString>("archiviata");
        QTest::addColumn<QString>("avviso"); // on leaving; then nothing is saved
        // clang-format off
        QTest::newRow("the day selected, 20 typed") << "Home S+Right S+Right 20" << "20/02/2016" << 3 << "" << "20022016" << "";
        QTest::newRow("one digit selected and replaced") << "Home Right S+Right 7" << "17/02/2016" << 3 << "" << "17022016" << "";
        QTest::newRow("Backspace after the day, left so") << "Home Right Right BS" << "1_/02/2016" << 1 << "" << "16022016" << "La data inserita (1_/02/2016) non è valida.";
        QTest::newRow("Backspace, then the gap filled") << "Home Right Right BS 9" << "19/02/2016" << 3 << "" << "19022016" << "";
        QTest::newRow("Backspace after the month's 2, left so") << "End Left Left Left Left BS" << "16/0_/2016" << 4 << "" << "16022016" << "La data inserita (16/0_/2016) non è valida.";
        QTest::newRow("Delete over the day, a digit typed") << "Home Del 2" << "26/02/2016" << 1 << "" << "26022016" << "";
        QTest::newRow("a selection over a slash typed over") << "Home Right S+Right S+Right 4/0" << "14/02/2016" << 4 << "" << "14022016" << "";
        QTest::newRow("Backspace over a slash") << "Home Right Right Right BS BS" << "1_/_2/2016" << 1 << "" << "16022016" << "La data inserita (1_/_2/2016) non è valida.";
        QTest::newRow("a letter said, the next digit taken") << "Home S+Right S+Right x 2" << "2_/02/2016" << 1 << "La data si scrive con le sole cifre (gg/mm/aaaa): il carattere \"x\" non è stato preso." << "16022016" << "La data inserita (2_/02/2016) non è valida.";
        QTest::newRow("a day February lacks, said when whole") << "Home S+Right S+Right 30" << "30/02/2016" << 3 << "La data inserita (30/02/2016) non è valida: data \"30/02/2016\" inesistente." << "16022016" << "La data inserita (30/02/2016) non è valida.";
        QTest::newRow("a payment before 2016") << "Home S+End 31122015" << "31/12/2015" << 10 << "La data inserita (31/12/2015) non è valida: data di versamento \"31122015\" anteriore al 01/01/2016." << "16022016" << "La data inserita (31/12/2015) non è valida.\r\n(deve essere >= 01/01/2016)";
        // clang-format on
    }
    void aDateIsCorrectedInPlace()
    {
        QFETCH(QString, gesti);
        QFETCH(QString, mostrata);
        QFETCH(int, cursore);
        QFETCH(QString, detto);
        QFETCH(QString, archiviata);
        QFETCH(QString, avviso);
        if (!avviso.isEmpty()) {
            ui().expectMessage(avviso);
        } else {
            ui().expectMessage(domanda1, platform::vbYes);
            ui().expectMessage(domanda2, platform::vbYes);
            ui().expectMessage("Memorizzazione completata!");
        }
        apriST([&](PageEditor *form) {
            auto *campo = form->findChild<pages::DatePicker *>("dtpDataST2(14)")->campoData();
            clic(campo);
            ::gesti(campo, gesti);
            QCOMPARE(campo->testo(), mostrata);
            QCOMPARE(campo->cursorPosition(), cursore);
            QCOMPARE(testing::utente::detto(), detto);
            clic(form->findChild<QPushButton *>("SSC_Memorizza"));
            if (!avviso.isEmpty()) {
                // The loaded date is back, the box in front again.
                QCOMPARE(campo->testo(), QStringLiteral("16/02/2016"));
                QCOMPARE(form->focusWidget(), campo);
            }
        });
        QCOMPARE(cella("770STerario", "ST002014", AlfaSecondoInvio, 1).toString(), archiviata);
    }

    // A cell of blanks loads as an empty box; an empty picker shows an empty box and typing a
    // date into it ticks it.
    void emptyCellsShowEmptyBoxes()
    {
        apriST([&](PageEditor *form) {
            QCOMPARE(qobject_cast<QLineEdit *>(form->controllo("txtInputErarioST2(11)"))->text(),
                     QString());
            auto *picker = form->findChild<pages::DatePicker *>("dtpDataST4(14)");
            QVERIFY(!picker->data());
            QCOMPARE(picker->campoData()->testo(), QStringLiteral("__/__/____"));
            clic(picker->campoData());
            QTest::keyClicks(picker->campoData(), "15032016");
            QVERIFY(picker->spunta()->isChecked());
            QCOMPARE(picker->data(), std::optional<QDate>(QDate(2016, 3, 15)));
            QCOMPARE(picker->campoData()->text(), QStringLiteral("15/03/2016"));
            // Emptied and left: no date again.
            QTest::keyClick(picker->campoData(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(picker->campoData(), Qt::Key_Backspace);
            clic(bersaglio(form, "txtInputErarioST4(2)"));
            QVERIFY(!picker->data());
            QVERIFY(pages::confrontaTag(form, false));
            form->findChild<QPushButton *>("SSC_Memorizza")->click();
        });
    }

    // A date pasted is taken whole, as typed; one that is no day is refused with a word at the
    // box, by Ctrl+V as by Shift+Insert, and the box keeps its date.
    void aPastedDateIsTakenWhole()
    {
        apriST([&](PageEditor *form) {
            auto *picker = form->findChild<pages::DatePicker *>("dtpDataST2(14)");
            QLineEdit *campo = picker->campoData();
            clic(campo);
            QApplication::clipboard()->setText(QStringLiteral(" 29/02/2016\n"));
            QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(campo->text(), QStringLiteral("29/02/2016"));
            QCOMPARE(picker->data(), std::optional<QDate>(QDate(2016, 2, 29)));
            campo->selectAll();
            QApplication::clipboard()->setText(QStringLiteral("29/02/2017"));
            QTest::keyClick(campo, Qt::Key_Insert, Qt::ShiftModifier);
            QCOMPARE(campo->text(), QStringLiteral("29/02/2016"));
            QCOMPARE(testing::utente::detto(),
                     QStringLiteral("Nulla è stato incollato: data \"29/02/2017\" inesistente."));
            QCOMPARE(picker->data(), std::optional<QDate>(QDate(2016, 2, 29)));
            ui().expectMessage(domanda1, platform::vbYes);
            ui().expectMessage(domanda2, platform::vbYes);
            ui().expectMessage("Memorizzazione completata!");
            clic(form->findChild<QPushButton *>("SSC_Memorizza"));
        });
        QCOMPARE(cella("770STerario", "ST002014", AlfaSecondoInvio, 1).toString(),
                 QStringLiteral("29022016"));
    }

    // Enter moves along the tab order through amounts, text boxes, dates and check boxes.
    void enterWalksTheWholeLine()
    {
        apriST([&](PageEditor *form) {
            clic(bersaglio(form, "txtInputErarioST2(8)"));
            QStringList visited;
            for (int i = 0; i < 5; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QApplication::processEvents();
                QWidget *now = QApplication::focusWidget();
                visited << (qobject_cast<pages::DatePicker *>(now->parentWidget())
                                ? now->parentWidget()->objectName()
                                : now->objectName());
            }
            QCOMPARE(visited, (QStringList{"txtInputErarioST2(10)", "txtInputErarioST2(11)",
                                           "dtpDataST2(14)", "chkInputErarioRavvedimentoST2(9)",
                                           "mskInputErarioST3(1)"}));
            form->findChild<QPushButton *>("SSC_Memorizza")->click();
        });
    }

    // The editor opens with the focus on the first box of its tab order that takes typing,
    // not in a date, nor in a box that only shows a value (the ST1 header).
    void theFocusOnOpening_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("first");
        QTest::newRow("front page") << "frontespizio" << pages::frontespizio::casella(0);
        QTest::newRow("ST Erario") << "erario"
                                   << "mskInputErarioST2(1)";
    }
    void theFocusOnOpening()
    {
        QFETCH(QString, editor);
        QFETCH(QString, first);
        auto prova = [&](PageEditor *form) {
            attiva(form);
            QCOMPARE(QApplication::focusWidget(), form->controllo(first));
            form->findChild<QPushButton *>("SSC_Memorizza")->click();
        };
        if (editor == "frontespizio")
            apriFrontespizio(prova);
        else
            apriST(prova);
    }

    // The yes/no boxes of the front page: Enter sets "X" before it moves on, so that the pair
    // is exclusive; a typed date of birth is stored as typed.
    void theFrontPageAsTyped()
    {
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(domanda2, platform::vbYes);
        ui().expectMessage("Memorizzazione completata!");
        apriFrontespizio([&](PageEditor *form) {
            auto *corr = form->controllo(pages::frontespizio::casella(0));
            clic(corr);
            QTest::keyClick(corr, Qt::Key_Return);
            QApplication::processEvents();
            QCOMPARE(QApplication::focusWidget(), form->controllo(pages::frontespizio::casella(1)));
            auto *maschio = form->controllo(pages::frontespizio::casella(7));
            clic(maschio);
            QTest::keyClick(maschio, Qt::Key_Return);
            QApplication::processEvents();
            clic(bersaglio(form, pages::frontespizio::DataNascita));
            QTest::keyClicks(QApplication::focusWidget(), "31121969");
            // An empty picker takes a date typed after Tab from the box before it.
            auto *carica = form->findChild<pages::DatePicker *>(pages::frontespizio::DataCarica);
            QVERIFY(!carica->data());
            clic(bersaglio(form, pages::frontespizio::DataFallimento));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), carica->campoData());
            QTest::keyClicks(carica->campoData(), "29022016");
            clic(form->findChild<QPushButton *>("SSC_Memorizza"));
        });
        QCOMPARE(cella("770Testa", "DichiarCorrett", Persona).toString(), QStringLiteral("1"));
        QCOMPARE(cella("770Testa", "DichiarIntegr", Persona).toString(), QStringLiteral("0"));
        QCOMPARE(cella("770Testa", "Sesso", Persona).toString(), QStringLiteral("M"));
        QCOMPARE(cella("770Testa", "DataNasc", Persona).toString(), QStringLiteral("31121969"));
        QCOMPARE(cella("770Testa", "rapLegaDataCarica", Persona).toString(),
                 QStringLiteral("29022016"));
    }

    // Another workstation writing: the save waits a bounded time, then says so in words a clerk
    // understands; the page stays open with what was typed, the archive holds nothing of it, and
    // the same save goes through once the other workstation is done.
    void aBusyArchiveKeepsWhatWasTyped()
    {
        core::setAttesaArchivio(100);
        core::db::Connection altra;
        altra.open(core::percorsoDatabase(), {});
        core::db::exec(altra, "BEGIN IMMEDIATE");
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(domanda2, platform::vbYes);
        ui().expectMessage("L'archivio è in uso da un'altra postazione: riprovare tra poco.");
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(domanda2, platform::vbYes);
        ui().expectMessage("Memorizzazione completata!");
        apriFrontespizio([&](PageEditor *form) {
            QWidget *nascita = bersaglio(form, pages::frontespizio::DataNascita);
            clic(nascita);
            QTest::keyClicks(nascita, "31121969");
            clic(form->findChild<QPushButton *>("SSC_Memorizza"));
            QVERIFY(form->isVisible());
            QCOMPARE(qobject_cast<QLineEdit *>(nascita)->text().remove('/'),
                     QStringLiteral("31121969"));
            QCOMPARE(cella("770Testa", "DataNasc", Persona).toString(), QStringLiteral("05031970"));
            core::db::exec(altra, "ROLLBACK");
            clic(form->findChild<QPushButton *>("SSC_Memorizza"));
        });
        altra.close();
        core::setAttesaArchivio(5000);
        QCOMPARE(cella("770Testa", "DataNasc", Persona).toString(), QStringLiteral("31121969"));
    }

    // Every box turns white on leaving, also when a message took the focus away first.
    void theFocusColourGoesOnLeaving()
    {
        apriFrontespizio([&](PageEditor *form) {
            attiva(form);
            auto *comune =
                qobject_cast<QLineEdit *>(form->controllo(pages::frontespizio::casella(5)));
            clic(comune);
            QCOMPARE(comune->palette().color(comune->backgroundRole()), QColor(0, 255, 0));
            // The warning's window takes the focus; the window comes back to another box.
            QWidget avviso;
            avviso.show();
            avviso.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&avviso));
            form->controllo(pages::frontespizio::casella(6))->setFocus();
            avviso.close();
            attiva(form);
            QCOMPARE(comune->palette().color(comune->backgroundRole()), QColor(255, 255, 255));
            form->findChild<QPushButton *>("SSC_Exit")->click();
        });
    }

    // Leaving a changed page by the exit button or the window's close asks first.
    void leavingAChangedPageAsks_data()
    {
        QTest::addColumn<QString>("how"); // "exit" or "close"
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("confirmed"); // the save's confirmation answered Yes
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("stored");
        QTest::newRow("exit, yes: saved")
            << "exit" << int(platform::vbYes) << true << false << "PROVA";
        QTest::newRow("close, yes: saved")
            << "close" << int(platform::vbYes) << true << false << "PROVA";
        QTest::newRow("close, yes, declined: stays")
            << "close" << int(platform::vbYes) << false << true << "";
        QTest::newRow("close, no: leaves")
            << "close" << int(platform::vbNo) << false << false << "";
        QTest::newRow("exit, cancel: stays")
            << "exit" << int(platform::vbCancel) << false << true << "";
    }
    void leavingAChangedPageAsks()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        QFETCH(bool, confirmed);
        QFETCH(bool, stays);
        QFETCH(QString, stored);
        ui().expectMessage(uscita, answer);
        if (answer == platform::vbYes && confirmed) {
            ui().expectMessage(domanda1, platform::vbYes);
            ui().expectMessage(domanda2, platform::vbYes);
            ui().expectMessage("Memorizzazione completata!");
        } else if (answer == platform::vbYes) {
            ui().expectMessage(domanda1, platform::vbNo);
            ui().expectMessage("Memorizzazione annullata!");
        }
        apriFrontespizio([&](PageEditor *form) {
            attiva(form);
            digita(form, pages::frontespizio::casella(20), "", "prova");
            if (how == "exit")
                clic(form->findChild<QPushButton *>("SSC_Exit"));
            else
                form->close();
            QCOMPARE(form->isVisible(), stays);
            if (stays) { // the user leaves after all, without saving
                ui().expectMessage(uscita, platform::vbNo);
                form->close();
            }
            QVERIFY(!form->isVisible());
        });
        QCOMPARE(ui().messages.first().style, 35);
        QCOMPARE(cella("770Testa", "rapLegaNome", Persona).toString(), stored);
        // An unchanged page leaves without a question.
        apriFrontespizio([&](PageEditor *form) { form->close(); });
    }

    // SY applies no key rules, but a click selects the box all the same.
    void typedOnTheSyPage()
    {
        testing::inserisciModuloSY(AlfaSecondoInvio, 5, {{"SY002001", " "}, {"SY002002", 0.0}});
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage("Stai memorizzando", platform::vbYes);
        ui().expectMessage("Memorizzazione completata!");
        QComboBox moduli;
        testing::riempiListaModuli(moduli, {5});
        moduli.setCurrentIndex(0);
        ui().expectModal([&](QWidget *widget) {
            auto *form = static_cast<PageEditor *>(widget);
            attiva(form);
            digita(form, "txtInputSY2(1)", "", "RSSMRA80A01H501U");
            digita(form, "txtInputSY2(2)", "", "1234,5");
            clic(form->findChild<QPushButton *>("SSC_Memorizza"));
        });
        pages::frmPagSY editor(archivio());
        pages::apriPagina("ALFA COSTRUZIONI SRL", CodFiscAlfa, AlfaSecondoInvio, editor,
                          "Prospetto SY", &moduli, moduli.count());
        QCOMPARE(cella("770SY", "SY002001", AlfaSecondoInvio, 5).toString(),
                 QStringLiteral("RSSMRA80A01H501U"));
        QCOMPARE(cella("770SY", "SY002002", AlfaSecondoInvio, 5).toDouble(), 1234.5);
    }

    // The hand that enters a box with a click and moves a pixel before letting go still
    // selects the whole box: what is typed replaces it all.
    void aClickThatMovesSelectsTheWholeBox()
    {
        ui().expectMessage(uscita, platform::vbNo);
        testing::impostaTesta(Persona, "Email", "ROSSI@EXAMPLE.IT");
        apriFrontespizio([&](PageEditor *form) {
            auto *box =
                qobject_cast<QLineEdit *>(form->controllo(pages::frontespizio::casella(12)));
            const QPoint mezzo(8, box->height() / 2); // on the text's first letters
            QTest::mousePress(box, Qt::LeftButton, {}, mezzo);
            // QTest moves the pointer without the button held: the hand's move is sent as is.
            const QPoint dopo = mezzo + QPoint(1, 0);
            QMouseEvent trascina(QEvent::MouseMove, dopo, box->mapToGlobal(dopo), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &trascina);
            QTest::mouseRelease(box, Qt::LeftButton, {}, mezzo + QPoint(1, 0));
            QCOMPARE(box->selectedText(), box->text());
            QTest::keyClicks(box, "9");
            QCOMPARE(box->text(), QStringLiteral("9"));
            clic(form->findChild<QPushButton *>("SSC_Exit"));
        });
    }

    // A slip that gives a year before any date the pickers take is no date: said, and the
    // stored date stays.
    void aYearOfThreeDigitsIsNoDate()
    {
        ui().expectMessage("La data inserita (05/03/0197) non è valida.");
        apriFrontespizio([&](PageEditor *form) {
            clic(bersaglio(form, pages::frontespizio::DataNascita));
            QTest::keyClicks(QApplication::focusWidget(), "05030197");
            clic(bersaglio(form, pages::frontespizio::DataCarica));
            auto *nascita = form->findChild<pages::DatePicker *>(pages::frontespizio::DataNascita);
            QCOMPARE(nascita->data(), std::optional<QDate>(QDate(1970, 3, 5)));
            clic(form->findChild<QPushButton *>("SSC_Exit"));
        });
        QCOMPARE(cella("770Testa", "DataNasc", Persona).toString(), QStringLiteral("05031970"));
    }

    // A birth date on the front page keeps its column's rule, from 01/01/1900 to the reference
    // year's last day: a date outside is said at the box once whole, and again on leaving, and
    // the stored date stays.
    void aBirthDateKeepsItsYears_data()
    {
        QTest::addColumn<QString>("digitata");
        QTest::addColumn<QString>("archiviata"); // or the rule's words when it is refused
        const auto fuori = [](const char *ggmmaaaa) {
            return QStringLiteral("data di nascita \"%1\" fuori dal periodo 01/01/1900 - "
                                  "31/12/2016")
                .arg(QLatin1String(ggmmaaaa));
        };
        QTest::newRow("01/01/2017") << "01012017" << fuori("01012017");
        QTest::newRow("31/12/1899") << "31121899" << fuori("31121899");
        QTest::newRow("01/01/1900 is taken") << "01011900"
                                             << "01011900";
        QTest::newRow("31/12/2016 is taken") << "31122016"
                                             << "31122016";
    }
    void aBirthDateKeepsItsYears()
    {
        QFETCH(QString, digitata);
        QFETCH(QString, archiviata);
        const bool presa = archiviata.size() == 8;
        const QString mostrata =
            digitata.left(2) + u'/' + digitata.mid(2, 2) + u'/' + digitata.mid(4);
        if (presa) {
            ui().expectMessage(domanda1, platform::vbYes);
            ui().expectMessage(domanda2, platform::vbYes);
            ui().expectMessage("Memorizzazione completata!");
        } else {
            ui().expectMessage(QStringLiteral("La data inserita (%1) non è valida.\r\n(%2)")
                                   .arg(mostrata, archiviata));
        }
        apriFrontespizio([&](PageEditor *form) {
            QWidget *nascita = bersaglio(form, pages::frontespizio::DataNascita);
            clic(nascita);
            QTest::keyClicks(nascita, digitata);
            QCOMPARE(testing::utente::detto(),
                     presa ? QString()
                           : QStringLiteral("La data inserita (%1) non è valida: %2.")
                                 .arg(mostrata, archiviata));
            if (!presa) {
                clic(bersaglio(form, pages::frontespizio::DataCarica)); // leaving says it
                QCOMPARE(
                    form->findChild<pages::DatePicker *>(pages::frontespizio::DataNascita)->data(),
                    std::optional<QDate>(QDate(1970, 3, 5)));
            }
            clic(form->findChild<QPushButton *>(presa ? "SSC_Memorizza" : "SSC_Exit"));
        });
        QCOMPARE(cella("770Testa", "DataNasc", Persona).toString(),
                 presa ? archiviata : QStringLiteral("05031970"));
    }

    // Every editor fits the available screen, its scroll bar whole inside it, and opens
    // centred on it.
    void theEditorFitsTheScreen()
    {
        apriFrontespizio([&](PageEditor *form) {
            const QRect area = form->screen()->availableGeometry();
            QVERIFY(area.contains(form->frameGeometry()));
            QVERIFY(qAbs(form->frameGeometry().center().x() - area.center().x()) <= 1);
            QVERIFY(qAbs(form->frameGeometry().center().y() - area.center().y()) <= 1);
            auto *bar = form->findChild<QScrollBar *>("VScroll1");
            QVERIFY(form->rect().contains(QRect(bar->mapTo(form, QPoint()), bar->size())));
            auto *exit = form->findChild<QPushButton *>("SSC_Exit");
            QVERIFY(form->rect().contains(exit->geometry()));
            exit->click();
        });
    }

private:
    core::Archivio &archivio() const { return m_archivio->folder().archivio(); }
    template <typename User> void apriST(User user)
    {
        QComboBox moduli;
        testing::riempiListaModuli(moduli, {1});
        moduli.setCurrentIndex(0);
        ui().expectModal([user](QWidget *form) {
            attiva(form);
            user(static_cast<PageEditor *>(form));
        });
        pages::PaymentLinesEditor editor(archivio(), pages::descrizioneSTErario());
        pages::apriPagina("ALFA COSTRUZIONI SRL", CodFiscAlfa, AlfaSecondoInvio, editor,
                          "Quadro ST Erario", &moduli, moduli.count());
    }
    template <typename User> void apriFrontespizio(User user)
    {
        ui().expectModal([user](QWidget *form) {
            attiva(form);
            user(static_cast<PageEditor *>(form));
        });
        pages::frontespizio::frmPagFrontespizio editor(archivio());
        pages::apriPagina("VERDI LUCA", "VRDLCU70C05H501X", Persona, editor, "Frontespizio",
                          nullptr, 0);
    }
    testing::ScriptedUi &ui() { return m_archivio->ui(); }

    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
};

TELVARO_TEST(TestDigitazione)
#include "tst_digitazione.moc"
