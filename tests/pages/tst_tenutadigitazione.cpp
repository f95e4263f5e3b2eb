#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "core/values.h"
#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "masterdata/maiuscole.h"
#include "pages/common/apripagina.h"
#include "pages/common/inputbox.h"
#include "pages/common/paymentlineseditor.h"
#include "pages/frontespizio/frmpagfrontespizio.h"
#include "pages/frontespizio/mappafrontespizio.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/st_regioni/frmpagstregioni.h"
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
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QWindow>

#include <memory>

using pages::PageEditor;
using namespace testing::digitazione;

namespace {

const QString annullata = QStringLiteral("Memorizzazione annullata!");
const QString uscita =
    QStringLiteral("Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?");

void attiva(QWidget *form)
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// Clicks into a box and types, as a person does.
void digita(QWidget *form, const QString &nome, const QString &testo)
{
    QWidget *box = casella(form, nome);
    QVERIFY2(box, qPrintable(nome));
    clic(box);
    QCOMPARE(QApplication::focusWidget(), box);
    QTest::keyClicks(box, testo);
}

void tab()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
}

// The window manager's close button: a close request through the window.
bool chiudiFinestra(QWidget *form)
{
    const bool chiusa = form->windowHandle()->close();
    QApplication::processEvents();
    return chiusa;
}

// The box has the focus, on its tab, with its whole text selected.
bool inPrimoPiano(QWidget *form, const QString &nome)
{
    pages::InputBox *box = casella(form, nome);
    return box && box->isVisible() && QApplication::focusWidget() == box &&
           box->selectedText() == box->text();
}

} // namespace

// What is typed stays until it is stored or the user lets it go: a leaving or a save that
// is refused, declined or fails keeps the editor open with every value; and whatever way a
// text gets into a box, it holds only what typing could give it.
class TestTenutaDigitazione : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { traduzioneItaliana(m_traduzione); }
    void cleanupTestCase() { QCoreApplication::removeTranslator(&m_traduzione); }
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        m_ui = std::make_unique<testing::ScriptedUi>();
        core::setSchermoPiccolo(false);
        testing::dichiarazioniDaDigitare(Ditta, Persona);
        testing::inserisciModuloRiparato("770STregioni", Persona, 1,
                                         {{"ST014001", "052016"},
                                          {"ST014007", 100.0},
                                          {"ST014010", "VECCHIA"},
                                          {"ST014014", "16062016"}});
    }
    void cleanup()
    {
        const bool consumed = m_ui->allConsumed();
        const QString pending = m_ui->pendingDescription();
        m_ui.reset();
        m_folder.reset();
        core::setSchermoPiccolo(false);
        QVERIFY2(consumed, qPrintable(pending));
    }

    // The window's close button on a changed page, through the program's own modal show: every
    // way the editor refuses to leave keeps it open and modal with the typing, and the program
    // takes input; "No" then leaves without storing.
    void aRefusedCloseKeepsTheEditor_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("way"); // how the editor refuses to leave
        QTest::addColumn<QString>("column");
        const QString nome = pages::frontespizio::casella(20);
        QTest::newRow("front page, Annulla") << "frontespizio" << nome << "prova"
                                             << "PROVA"
                                             << "annulla"
                                             << "rapLegaNome";
        QTest::newRow("front page, Sì, then No to the confirmation")
            << "frontespizio" << nome << "prova"
            << "PROVA"
            << "no"
            << "rapLegaNome";
        QTest::newRow("front page, Sì, then No to the second question")
            << "frontespizio" << nome << "prova"
            << "PROVA"
            << "si-no"
            << "rapLegaNome";
        QTest::newRow("front page, Sì, refused by a check")
            << "frontespizio" << pages::frontespizio::casella(17) << "rss"
            << "RSS"
            << "check"
            << "rapLegaCodFisc";
        QTest::newRow("ST Regioni note, Annulla") << "regioni"
                                                  << "txtInputRegioniST14(10)"
                                                  << "nota"
                                                  << "NOTA"
                                                  << "annulla"
                                                  << "ST014010";
    }
    void aRefusedCloseKeepsTheEditor()
    {
        QFETCH(QString, editor);
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QString, way);
        QFETCH(QString, column);
        const qint32 chiave = Persona;
        const bool modulo = editor == "regioni";
        const QString tabella = modulo ? "770STregioni" : "770Testa";
        const QVariant prima = testing::cella(tabella, column, chiave, modulo ? 1 : 0);
        m_ui->expectModalShown(Passi{
            [&](QWidget *form) {
                attiva(form);
                digita(form, box, keys);
                tab();
                m_ui->expectMessage(uscita,
                                    way == "annulla" ? platform::vbCancel : platform::vbYes);
                if (way == "no") {
                    m_ui->expectMessage(domanda1, platform::vbNo);
                    m_ui->expectMessage(annullata);
                } else if (way == "si-no") {
                    m_ui->expectMessage(domanda1, platform::vbYes);
                    m_ui->expectMessage(domanda2, platform::vbNo);
                    m_ui->expectMessage(annullata);
                } else if (way == "check") {
                    m_ui->expectMessage("Casella 17 (rapLegaCodFisc)");
                }
                QVERIFY(!chiudiFinestra(form));
            },
            [&](QWidget *form) {
                // Still open, still modal, with what was typed; the keyboard still reaches it.
                QVERIFY(form->isVisible());
                QCOMPARE(QApplication::activeModalWidget(), form);
                QCOMPARE(casella(form, box)->text(), shown);
                clic(casella(form, box));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
                QTest::keyClicks(QApplication::focusWidget(), "7");
                QCOMPARE(casella(form, box)->text(), shown + "7");
                m_ui->expectMessage(uscita, platform::vbNo);
                QVERIFY(chiudiFinestra(form));
            },
        });
        apri(editor, chiave);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(testing::cella(tabella, column, chiave, modulo ? 1 : 0), prima);
    }

    // The save button on the compact layout, where it is the only way out: a save declined at
    // either question or refused by a check keeps the editor open with both payments typed,
    // and the next save stores them.
    void aSaveNotDoneKeepsTheTyping_data()
    {
        QTest::addColumn<int>("answer1");
        QTest::addColumn<int>("answer2");      // 0: not asked
        QTest::addColumn<QString>("interest"); // typed first
        QTest::newRow("No to the first question") << int(platform::vbNo) << 0 << "3";
        QTest::newRow("No to the second question")
            << int(platform::vbYes) << int(platform::vbNo) << "3";
        QTest::newRow("refused by a check") << 0 << 0 << "5";
    }
    void aSaveNotDoneKeepsTheTyping()
    {
        QFETCH(int, answer1);
        QFETCH(int, answer2);
        QFETCH(QString, interest);
        core::setSchermoPiccolo(true);
        m_ui->expectModalShown(Passi{
            [&](QWidget *form) {
                attiva(form);
                digita(form, "txtInputErarioST2(2)", "75");
                // Refused by a check: an interest on a line without its period.
                digita(form, answer1 == 0 ? "txtInputErarioST3(8)" : "txtInputErarioST2(8)",
                       interest);
                tab();
                if (answer1 == 0) {
                    m_ui->expectMessage("Manca il periodo di riferimento nel rigo ST3!");
                    m_ui->expectMessage("Dati non coerenti!");
                } else {
                    m_ui->expectMessage(domanda1, answer1);
                    if (answer2)
                        m_ui->expectMessage(domanda2, answer2);
                    m_ui->expectMessage(annullata);
                }
                memorizza(form);
            },
            [&](QWidget *form) {
                QVERIFY(form->isVisible());
                QCOMPARE(casella(form, "txtInputErarioST2(2)")->text(), "75,00");
                if (answer1 == 0) {
                    QCOMPARE(casella(form, "txtInputErarioST3(8)")->text(), "5,00");
                    digita(form, "txtInputErarioST3(8)", "0");
                    digita(form, "txtInputErarioST2(8)", "3");
                    tab();
                }
                QCOMPARE(casella(form, "txtInputErarioST2(8)")->text(), "3,00");
                m_ui->expectMessage(domanda1, platform::vbYes);
                m_ui->expectMessage(domanda2, platform::vbYes);
                m_ui->expectMessage(completata);
                memorizza(form);
            },
        });
        apri("erario", Persona);
        QCOMPARE(testing::cella("770STerario", "ST002002", Persona, 1).toDouble(), 75.0);
        QCOMPARE(testing::cella("770STerario", "ST002008", Persona, 1).toDouble(), 3.0);
    }

    // However a text gets into a box (keys, Ctrl+V, Shift+Insert, the context menu's "Incolla",
    // a drop, an input method), it holds only what typing could give: a sign or a letter
    // refuses the whole text of an amount, a point is a comma, a text box upper-cases, a code
    // loses the blanks around it, a period is read as month and year; an amount the supply
    // cannot file is refused with a word. What the box shows is what the save stores.
    void whatIsPutInIsWhatTypingGives_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // after leaving the box
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("message"); // said as the paste is refused
        const QString versate = "txtInputErarioST2(2)";
        QTest::newRow("menu: a sign") << "erario" << versate << "menu"
                                      << "-5"
                                      << "0,00"
                                      << "ST002002" << QVariant(0.0) << "";
        QTest::newRow("menu: an exponent") << "erario" << versate << "menu"
                                           << "1E5"
                                           << "0,00"
                                           << "ST002002" << QVariant(0.0) << "";
        QTest::newRow("menu: nine digits") << "erario" << versate << "menu"
                                           << "123456789"
                                           << "123.456.789,00"
                                           << "ST002002" << QVariant(123456789.0) << "";
        QTest::newRow("menu: eleven digits as shown")
            << "erario" << versate << "menu"
            << "12.345.678.901,00"
            << "12.345.678.901,00"
            << "ST002002" << QVariant(12345678901.0) << "";
        // Refused, said at the box (no message box takes the keys after it).
        QTest::newRow("menu: sixteen digits are refused") << "erario" << versate << "menu"
                                                          << "1234567890123456"
                                                          << "0,00"
                                                          << "ST002002" << QVariant(0.0) << "";
        QTest::newRow("Shift+Insert: fifteen digits")
            << "erario" << versate << "shift-insert"
            << "999999999999999"
            << "999.999.999.999.999,00"
            << "ST002002" << QVariant(999999999999999.0) << "";
        QTest::newRow("menu: a note in lower case") << "regioni"
                                                    << "txtInputRegioniST14(10)"
                                                    << "menu"
                                                    << "nota 4"
                                                    << "NOTA 4"
                                                    << "ST014010" << QVariant("NOTA 4") << "";
        QTest::newRow("menu: a region code between blanks") << "regioni"
                                                            << "txtInputRegioniST14(13)"
                                                            << "menu"
                                                            << " 12 "
                                                            << "12"
                                                            << "ST014013" << QVariant(12) << "";
        QTest::newRow("menu: a period of one digit of month")
            << "regioni"
            << "mskInputRegioniST14(1)"
            << "menu"
            << "7/2016"
            << "07|2016"
            << "ST014001" << QVariant("072016") << "";
        QTest::newRow("Ctrl+V: a period of six digits") << "regioni"
                                                        << "mskInputRegioniST14(1)"
                                                        << "ctrl-v"
                                                        << " 082016"
                                                        << "08|2016"
                                                        << "ST014001" << QVariant("082016") << "";
        QTest::newRow("menu: a sign on SY") << "sy"
                                            << "txtInputSY2(4)"
                                            << "menu"
                                            << "-5"
                                            << "0,00"
                                            << "SY002004" << QVariant(0.0) << "";
        QTest::newRow("menu: a fiscal code on SY")
            << "sy"
            << "txtInputSY2(1)"
            << "menu"
            << " rss mra80a01h501u "
            << "RSSMRA80A01H501U"
            << "SY002001" << QVariant("RSSMRA80A01H501U") << "";
        const QString interessi = "txtInputRegioniST14(8)";
        QTest::newRow("Shift+Insert of a sign") << "regioni" << interessi << "shift-insert"
                                                << "-50,00"
                                                << "0,00"
                                                << "ST014008" << QVariant(0.0) << "";
        QTest::newRow("Shift+Insert of an amount") << "regioni" << interessi << "shift-insert"
                                                   << " 50,5 "
                                                   << "50,50"
                                                   << "ST014008" << QVariant(50.5) << "";
        QTest::newRow("input method, a sign") << "regioni" << interessi << "input method"
                                              << "-5"
                                              << "0,00"
                                              << "ST014008" << QVariant(0.0) << "";
        QTest::newRow("drop of a sign") << "sx"
                                        << "txtInputSX47(2)"
                                        << "drop"
                                        << "-1.500,00"
                                        << "0,00"
                                        << "SX047002" << QVariant(0.0) << "";
        QTest::newRow("drop of a shown amount") << "sx"
                                                << "txtInputSX47(2)"
                                                << "drop"
                                                << "1.500,00"
                                                << "1.500,00"
                                                << "SX047002" << QVariant(1500.0) << "";
        QTest::newRow("Ctrl+V in a text box") << "regioni"
                                              << "txtInputRegioniST14(10)"
                                              << "ctrl-v"
                                              << "nota"
                                              << "NOTA"
                                              << "ST014010" << QVariant("NOTA") << "";
    }
    void whatIsPutInIsWhatTypingGives()
    {
        QFETCH(QString, editor);
        QFETCH(QString, box);
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, message);
        const qint32 chiave = editor == "sx" || editor == "sy" ? Ditta : Persona;
        const QString tabella = editor == "sx"       ? "770SX"
                                : editor == "sy"     ? "770SY"
                                : editor == "erario" ? "770STerario"
                                                     : "770STregioni";
        const bool cambia = testing::cella(tabella, column, chiave, 1) != stored;
        if (cambia || editor == "sx") { // SX saves also when nothing changed
            m_ui->expectMessage(domanda1, platform::vbYes);
            m_ui->expectMessage(domanda2, platform::vbYes);
            m_ui->expectMessage(completata);
        }
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            pages::InputBox *target = casella(form, box);
            clic(target);
            QTest::keyClick(target, Qt::Key_Delete); // the whole text was selected
            const QString prima = target->text();
            if (!message.isEmpty())
                m_ui->expectMessage(message);
            if (how == "menu") {
                QApplication::clipboard()->setText(text);
                QVERIFY(testing::utente::dalMenu(target, testing::utente::voceIncolla()));
            } else if (how == "shift-insert" || how == "ctrl-v") {
                QApplication::clipboard()->setText(text);
                QTest::keyClick(target, how == "ctrl-v" ? Qt::Key_V : Qt::Key_Insert,
                                how == "ctrl-v" ? Qt::ControlModifier : Qt::ShiftModifier);
            } else if (how == "drop") {
                QMimeData dati;
                dati.setText(text);
                const QPoint punto(target->width() - 3, target->height() / 2);
                QDragEnterEvent entra(punto, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &entra);
                QVERIFY(entra.isAccepted());
                QDropEvent drop(punto, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &drop);
            } else {
                QInputMethodEvent composto;
                composto.setCommitString(text);
                QApplication::sendEvent(target, &composto);
            }
            // A refused paste leaves what was there.
            if (!message.isEmpty())
                QCOMPARE(target->text(), prima);
            tab();
            QCOMPARE(target->text(), shown);
            memorizza(form);
            QVERIFY(!form->isVisible());
        }});
        apri(editor, chiave);
        QCOMPARE(testing::cella(tabella, column, chiave, 1), stored);
    }

    // A signed amount that is already in the archive (from before the boxes refused it) is
    // named by the save, which writes nothing, and the user is taken to it.
    void aSignedAmountIsRefusedAtSave()
    {
        core::exec(archivio(), "UPDATE [770STregioni] SET [ST014008] = -50 WHERE [Key770] = ?",
                   {Persona});
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            digita(form, "txtInputRegioniST14(2)", "12");
            tab();
            m_ui->expectMessage("Importo non valido nel rigo ST14 colonna 8!");
            memorizza(form);
            QVERIFY(form->isVisible());
            QVERIFY(inPrimoPiano(form, "txtInputRegioniST14(8)"));
            m_ui->expectMessage(uscita, platform::vbNo);
            QVERIFY(chiudiFinestra(form));
        }});
        apri("regioni", Persona);
        QCOMPARE(testing::cella("770STregioni", "ST014008", Persona, 1).toDouble(), -50.0);
        QCOMPARE(testing::cella("770STregioni", "ST014002", Persona, 1).toDouble(), 0.0);
    }

    // The front page's small number boxes take a whole number of their range, as typed: a key
    // that would leave anything else (a sign, a letter, a decimal, a number beyond the range) is
    // refused, and what the box shows is stored.
    void frontPageCodes_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("refusal"); // empty: stored
        QTest::addColumn<int>("stored");
        QTest::newRow("Stato 12a") << 13 << "12a"
                                   << "Stato"
                                   << "" << 1;
        QTest::newRow("Stato with blanks") << 13 << " 7 "
                                           << "Stato"
                                           << "" << 7;
        QTest::newRow("Natura giuridica 1.5") << 14 << "1.5"
                                              << "NaturaGiuridica"
                                              << "" << 15;
        QTest::newRow("Codice carica 1.5") << 18 << "1.5"
                                           << "rapLegaCodCarica"
                                           << "" << 15;
        QTest::newRow("Stato estero 12a") << 25 << "12a"
                                          << "rapLegaStatoEstero"
                                          << "" << 12;
        QTest::newRow("Stato estero -5") << 25 << "-5"
                                         << "rapLegaStatoEstero"
                                         << "" << 5;
        QTest::newRow("Codice carica 99999") << 18 << "99999"
                                             << "rapLegaCodCarica"
                                             << "" << 9;
    }
    void frontPageCodes()
    {
        QFETCH(int, box);
        QFETCH(QString, keys);
        QFETCH(QString, column);
        QFETCH(QString, refusal);
        QFETCH(int, stored);
        const QString nome = pages::frontespizio::casella(box);
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            digita(form, nome, keys);
            tab();
            if (refusal.isEmpty()) {
                m_ui->expectMessage(domanda1, platform::vbYes);
                m_ui->expectMessage(domanda2, platform::vbYes);
                m_ui->expectMessage(completata);
                memorizza(form);
                return;
            }
            m_ui->expectMessage(refusal);
            memorizza(form);
            QVERIFY(inPrimoPiano(form, nome));
            m_ui->expectMessage(uscita, platform::vbNo);
            QVERIFY(chiudiFinestra(form));
        }});
        apri("frontespizio", Persona);
        QCOMPARE(testing::cella("770Testa", column, Persona).toInt(), stored);
    }

    // No box takes more characters than its column holds (a person's surname 24, a company's
    // name 60); a shorter limit of the page stays. Typing stops at the limit; a longer paste is
    // refused whole, naming the box's cell, and one that fits goes in without the blanks around
    // it.
    void boxesHoldWhatTheirColumnsHold_data()
    {
        QTest::addColumn<qint32>("chiave");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("held");
        QTest::newRow("surname") << Persona << 3 << 33 << 24;
        QTest::newRow("company name") << Ditta << 3 << 70 << 60;
        QTest::newRow("email") << Persona << 12 << 111 << 100;
        QTest::newRow("province") << Persona << 6 << 7 << 2;
        QTest::newRow("telephone") << Persona << 11 << 16 << 12;
        QTest::newRow("fiscal code: the page's limit") << Persona << 9 << 20 << 16;
    }
    void boxesHoldWhatTheirColumnsHold()
    {
        QFETCH(qint32, chiave);
        QFETCH(int, box);
        QFETCH(int, typed);
        QFETCH(int, held);
        const QString nome = pages::frontespizio::casella(box);
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            clic(casella(form, nome));
            QTest::keyClicks(casella(form, nome), QString(typed, 'a'));
            QCOMPARE(casella(form, nome)->text().size(), held);
            QTest::keyClick(casella(form, nome), Qt::Key_A, Qt::ControlModifier);
            QApplication::clipboard()->setText(QString(typed, 'b'));
            m_ui->expectMessage(QStringLiteral("non entra nella casella, che ne contiene al "
                                               "massimo %1. Nulla è stato incollato.")
                                    .arg(held));
            QTest::keyClick(casella(form, nome), Qt::Key_V, Qt::ControlModifier);
            QVERIFY2(m_ui->messages.last().text.startsWith(
                         '"' + masterdata::nomeCasella(casella(form, nome)) + '"'),
                     qPrintable(m_ui->messages.last().text));
            QCOMPARE(casella(form, nome)->text(), QString(held, 'A'));
            QTest::keyClick(casella(form, nome), Qt::Key_A, Qt::ControlModifier);
            QApplication::clipboard()->setText(QStringLiteral(" ") + QString(held, 'b') +
                                               QStringLiteral("\n"));
            QTest::keyClick(casella(form, nome), Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(casella(form, nome)->text(), QString(held, 'B'));
            m_ui->expectMessage(uscita, platform::vbNo);
            QVERIFY(chiudiFinestra(form));
        }});
        apri("frontespizio", chiave);
    }

    // Texts too long for their columns already in the archive: the save names the first box on
    // the page and takes the user there.
    void theFirstLongBoxOnThePageIsNamed()
    {
        testing::impostaTesta(Persona, "Telefono", QString(16, '1'));
        testing::impostaTesta(Persona, "Email", QString(111, 'E'));
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            digita(form, pages::frontespizio::casella(20), "anna");
            tab();
            m_ui->expectMessage("Casella 11 (Telefono)");
            memorizza(form);
            QVERIFY(inPrimoPiano(form, pages::frontespizio::casella(11)));
            m_ui->expectMessage(uscita, platform::vbNo);
            QVERIFY(chiudiFinestra(form));
        }});
        apri("frontespizio", Persona);
        QCOMPARE(testing::cella("770Testa", "rapLegaNome", Persona).toString(), QString());
    }

    // A click into a box that Tab entered keeps its whole text selected: what is typed replaces
    // it, as after a click that enters the box.
    void aClickAfterTabKeepsTheSelection_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("stored");
        QTest::newRow("amount") << "txtInputRegioniST14(2)"
                                << "txtInputRegioniST14(6)"
                                << "1234.5"
                                << "ST014006" << 1234.5;
        QTest::newRow("region code") << "txtInputRegioniST14(11)"
                                     << "txtInputRegioniST14(13)"
                                     << "21"
                                     << "ST014013" << 21.0;
    }
    void aClickAfterTabKeepsTheSelection()
    {
        QFETCH(QString, from);
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(QString, column);
        QFETCH(double, stored);
        m_ui->expectMessage(domanda1, platform::vbYes);
        m_ui->expectMessage(domanda2, platform::vbYes);
        m_ui->expectMessage(completata);
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            clic(casella(form, from));
            tab();
            pages::InputBox *target = casella(form, box);
            QCOMPARE(QApplication::focusWidget(), target);
            QVERIFY(!target->text().isEmpty());
            QCOMPARE(target->selectedText(), target->text());
            clic(target);
            QCOMPARE(target->selectedText(), target->text());
            QTest::keyClicks(target, keys);
            QCOMPARE(target->text(), keys); // a point is read on leaving
            tab();
            memorizza(form);
        }});
        apri("regioni", Persona);
        QCOMPARE(testing::cella("770STregioni", column, Persona, 1).toDouble(), stored);
    }

    // After a refusal the refused box has the focus, on its tab, its text selected: what is
    // typed next goes into it, not one box along.
    void afterARefusalTheBoxHasTheFocus()
    {
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            auto *tabs = form->findChild<QTabWidget *>("SSTab1");
            tabs->setCurrentIndex(1);
            digita(form, "txtInputSY16(12)", "12");
            tab();
            // An amount from before the boxes refused such a text.
            casella(form, "txtInputSY16(12)")->setText("12.5");
            tabs->setCurrentIndex(0);
            clic(casella(form, "txtInputSY2(2)"));
            m_ui->expectMessage("Importo non valido nel rigo SY16 colonna 12!");
            memorizza(form);
            QCOMPARE(tabs->currentIndex(), 1);
            QVERIFY(inPrimoPiano(form, "txtInputSY16(12)"));
            m_ui->expectMessage(uscita, platform::vbNo);
            QVERIFY(chiudiFinestra(form));
        }});
        apri("sy", Ditta);

        m_ui->expectMessage("La data inserita (31/02/2016) non è valida."); // on leaving
        m_ui->expectMessage(domanda1, platform::vbYes);
        m_ui->expectMessage(domanda2, platform::vbYes);
        m_ui->expectMessage(completata);
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            auto *data = form->findChild<pages::DatePicker *>("dtpDataST2(14)");
            clic(data->campoData());
            QTest::keyClicks(data->campoData(), "31022016");
            tab();
            QCOMPARE(QApplication::focusWidget(), data->campoData());
            QCOMPARE(data->campoData()->selectedText(), data->campoData()->text());
            QTest::keyClicks(QApplication::focusWidget(), "15032016");
            tab();
            memorizza(form);
        }});
        apri("erario", Persona);
        QCOMPARE(testing::cella("770STerario", "ST002014", Persona, 1).toString(), "15032016");
    }

    // A box whose value the program sets, keeps or computes shows that value and takes no
    // typing, paste or drop: the ST Erario header (the declarant's code that the save writes,
    // the stored code of events), SV's header code, which no supply carries, and SX32 column 2,
    // which the check computes. The page is left unchanged; a save keeps what the boxes show.
    void boxesTheProgramSetsTakeNoTyping_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");                       // after a save of another change
        const QString codice = QStringLiteral("VRDLCU70C05H501X"); // the person's own
        QTest::newRow("ST1 fiscal code")
            << "erario"
            << "txtInputErarioST1(1)" << codice << "ST001001" << codice;
        QTest::newRow("ST1 events") << "erario"
                                    << "txtInputErarioST1(2)"
                                    << "3"
                                    << "ST001002"
                                    << "3";
        QTest::newRow("SV1 fiscal code") << "sv"
                                         << "txtInputSV1(1)"
                                         << "RSSMRA80A01H501U"
                                         << "SV001001"
                                         << "RSSMRA80A01H501U";
        QTest::newRow("SX32 column 2") << "sx"
                                       << "txtInputSX32(2)"
                                       << "0,00"
                                       << "SX032002"
                                       << "0";
    }
    void boxesTheProgramSetsTakeNoTyping()
    {
        QFETCH(QString, editor);
        QFETCH(QString, box);
        QFETCH(QString, shown);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        const qint32 chiave = editor == "sx" ? Ditta : Persona;
        const QString tabella = editor == "sx"   ? "770SX"
                                : editor == "sv" ? "770SVcomuni"
                                                 : "770STerario";
        // A code pasted in some other way before, and the stored code of events.
        core::exec(archivio(), "UPDATE [770STerario] SET [ST001001] = 'ALTRO', [ST001002] = 3");
        if (editor == "sv")
            testing::inserisciModuloRiparato("770SVcomuni", Persona, 1,
                                             {{"SV001001", "RSSMRA80A01H501U"},
                                              {"SV002001", "052016"},
                                              {"SV002007", 10.0},
                                              {"SV002014", "16062016"}});
        const QString altra = editor == "sx"   ? "txtInputSX47(2)"
                              : editor == "sv" ? "txtInputSV2(4)"
                                               : "txtInputErarioST2(6)";
        m_ui->expectMessage(domanda1, platform::vbYes);
        m_ui->expectMessage(domanda2, platform::vbYes);
        m_ui->expectMessage(completata);
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            pages::InputBox *target = casella(form, box);
            QCOMPARE(target->text(), shown);
            clic(target);
            QTest::keyClicks(target, "1234,56");
            QApplication::clipboard()->setText("RSSMRA80A01H501U");
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
            QMimeData dati;
            dati.setText("777");
            QDropEvent drop(QPointF(3, 3), Qt::CopyAction, &dati, Qt::LeftButton, {});
            QApplication::sendEvent(target, &drop);
            // Its menu offers no paste, and no undo changes it.
            QVERIFY(!testing::utente::dalMenu(target, testing::utente::voceIncolla()));
            QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(target->text(), shown);
            digita(form, altra, "5");
            tab();
            memorizza(form);
        }});
        apri(editor, chiave);
        QCOMPARE(testing::cella(tabella, column, chiave, 1).toString(), stored);
    }

    // A date ticked or typed on an empty line of ST Erario, the page then left without saving:
    // by the window's close button, "No" to the question, or after the save that "Sì" asked for
    // was refused by the check. Nothing is stored, and leaving says no more (no error of the
    // rebuild of the lines that leaving runs).
    void aDateTickedOnAnEmptyLineLeftUnsaved_data()
    {
        QTest::addColumn<bool>("triedSave");
        QTest::addColumn<QString>("typed"); // typed into the date box; empty: the tick clicked
        QTest::newRow("close, No") << false << "";
        QTest::newRow("close, Sì refused, close, No") << true << "";
        QTest::newRow("typed, close, No") << false << "15032016";
    }
    void aDateTickedOnAnEmptyLineLeftUnsaved()
    {
        QFETCH(bool, triedSave);
        QFETCH(QString, typed);
        const QVariant prima = testing::cella("770STerario", "ST003014", Persona, 1);
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            auto *data = form->findChild<pages::DatePicker *>("dtpDataST3(14)");
            QVERIFY(!data->spunta()->isChecked());
            if (typed.isEmpty()) {
                clic(data->spunta());
            } else {
                clic(data->campoData());
                QTest::keyClicks(data->campoData(), typed);
                tab();
            }
            QVERIFY(data->spunta()->isChecked());
            if (triedSave) {
                m_ui->expectMessage(uscita, platform::vbYes);
                m_ui->expectMessage("Manca il periodo di riferimento nel rigo ST3!");
                m_ui->expectMessage("Dati non coerenti!");
                QVERIFY(!chiudiFinestra(form));
            }
            m_ui->expectMessage(uscita, platform::vbNo);
            QVERIFY(chiudiFinestra(form));
        }});
        apri("erario", Persona);
        QCOMPARE(testing::cella("770STerario", "ST003014", Persona, 1), prima);
        QCOMPARE(testing::cella("770STerario", "ST002001", Persona, 1).toString(), "052016");
    }

    // A company's front page has no first name, sex or birth to store: those boxes take no
    // typing there, as they do on a person's.
    void aCompanyHasNoBirth()
    {
        const QList<QString> nomi{
            pages::frontespizio::casella(4), pages::frontespizio::casella(5),
            pages::frontespizio::casella(6), pages::frontespizio::casella(7),
            pages::frontespizio::casella(8), pages::frontespizio::DataNascita};
        for (const qint32 chiave : {Ditta, Persona}) {
            m_ui->expectModalShown(Passi{[&](QWidget *form) {
                attiva(form);
                for (const QString &nome : nomi) {
                    QWidget *control = form->findChild<QWidget *>(nome);
                    QVERIFY2(control, qPrintable(nome));
                    QCOMPARE(control->isEnabled(), chiave == Persona);
                }
                if (chiave == Ditta) {
                    pages::InputBox *nome = casella(form, pages::frontespizio::casella(4));
                    clic(nome);
                    QTest::keyClicks(nome, "mario");
                    QCOMPARE(nome->text(), QString());
                }
                QVERIFY(chiudiFinestra(form)); // nothing changed: no question
            }});
            apri("frontespizio", chiave);
        }
    }

    // A region box takes what a number box of a code takes, digits only ("-3" is typed as 3,
    // "12,5" as 125); the save names every region code above 21 at once, takes the user to the
    // first, and stores nothing.
    void regionCodesAreDigitsAndEveryWrongOneIsNamed()
    {
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            digita(form, "txtInputRegioniST14(13)", "-3");
            tab();
            QCOMPARE(casella(form, "txtInputRegioniST14(13)")->text(), QStringLiteral("3"));
            digita(form, "txtInputRegioniST15(13)", "12,5");
            tab();
            QCOMPARE(casella(form, "txtInputRegioniST15(13)")->text(), QStringLiteral("12"));
            digita(form, "txtInputRegioniST17(13)", "40000");
            tab();
            QCOMPARE(casella(form, "txtInputRegioniST17(13)")->text(), QStringLiteral("4"));
            // Codes from before the boxes refused them: the save names every one.
            casella(form, "txtInputRegioniST15(13)")->setText("125");
            casella(form, "txtInputRegioniST17(13)")->setText("40000");
            m_ui->expectMessage("Valore non valido nel rigo ST15 colonna 13: deve essere un numero "
                                "intero da 0 a 21!\nValore non valido nel rigo ST17 colonna 13: "
                                "deve essere un numero intero da 0 a 21!");
            memorizza(form);
            QVERIFY(form->isVisible());
            QVERIFY(inPrimoPiano(form, "txtInputRegioniST15(13)"));
            m_ui->expectMessage(uscita, platform::vbNo);
            QVERIFY(chiudiFinestra(form));
        }});
        apri("regioni", Persona);
        QCOMPARE(testing::cella("770STregioni", "ST014013", Persona, 1).toInt(), 0);
    }

    // An amount box takes every amount the supply can file, up to 15 digits, and shows it whole
    // in a smaller type; the digit beyond is refused with a word. Typed and saved, the archive
    // holds what the box shows; an amount stored wider than the box is shown whole too.
    void anAmountTakesWhatTheSupplyFilesAndShowsItWhole()
    {
        core::exec(archivio(), "UPDATE [770STerario] SET [ST002006] = 12345678901234");
        const auto intero = [](const pages::InputBox *box) {
            return QFontMetrics(box->font()).horizontalAdvance(box->text()) <=
                   box->contentsRect().width() - 4;
        };
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            pages::InputBox *caricato = casella(form, "txtInputErarioST2(6)");
            QCOMPARE(caricato->text(), QStringLiteral("12.345.678.901.234,00"));
            QVERIFY(intero(caricato));
            digita(form, "txtInputErarioST2(2)", "1234567890123456");
            pages::InputBox *target = casella(form, "txtInputErarioST2(2)");
            QCOMPARE(target->text(), QStringLiteral("123456789012345"));
            QCOMPARE(testing::utente::detto(),
                     QStringLiteral("\"rigo ST2 colonna 2\": l'importo supera quanto la fornitura "
                                    "telematica può riportare (al più 15 cifre, di cui al più due "
                                    "decimali, in 16 caratteri con la virgola e il segno meno). "
                                    "La cifra non è stata presa."));
            QCOMPARE(QApplication::focusWidget(), target); // the word leaves the focus there
            tab();
            QCOMPARE(target->text(), QStringLiteral("123.456.789.012.345,00"));
            QVERIFY2(intero(target), qPrintable(target->text()));
            // Fourteen whole digits take one decimal, not two.
            digita(form, "txtInputErarioST2(7)", "98765432109876,55");
            QCOMPARE(casella(form, "txtInputErarioST2(7)")->text(),
                     QStringLiteral("98765432109876,5"));
            QVERIFY(testing::utente::detto().endsWith("La cifra non è stata presa."));
            tab();
            QCOMPARE(casella(form, "txtInputErarioST2(7)")->text(),
                     QStringLiteral("98.765.432.109.876,50"));
            m_ui->expectMessage(domanda1, platform::vbYes);
            m_ui->expectMessage(domanda2, platform::vbYes);
            m_ui->expectMessage(completata);
            memorizza(form);
        }});
        apri("erario", Persona);
        QCOMPARE(testing::cella("770STerario", "ST002002", Persona, 1).toDouble(),
                 123456789012345.0);
        QCOMPARE(testing::cella("770STerario", "ST002007", Persona, 1).toDouble(),
                 98765432109876.5);
        QCOMPARE(testing::cella("770STerario", "ST002006", Persona, 1).toDouble(),
                 12345678901234.0);
    }

    // Every amount box of every editor shows the widest amount the supply files whole.
    void everyAmountBoxShowsTheWidestAmountWhole()
    {
        for (const QString editor : {"erario", "regioni", "sx", "sy"}) {
            m_ui->expectModalShown(Passi{[&](QWidget *form) {
                for (auto *box : form->findChildren<pages::AmountBox *>()) {
                    const QString prima = box->text();
                    box->setText(QStringLiteral("999.999.999.999.999,00"));
                    QVERIFY2(QFontMetrics(box->font()).horizontalAdvance(box->text()) <=
                                 box->contentsRect().width() - 4,
                             qPrintable(editor + ' ' + box->objectName()));
                    box->setText(prima);
                }
                QVERIFY(chiudiFinestra(form));
            }});
            apri(editor, editor == "sx" || editor == "sy" ? Ditta : Persona);
        }
    }

    // SY's amounts take no sign as they are typed, as on the other pages: said at the box, and
    // the digit typed after it goes in; a save names every box it refuses at once, and takes
    // the user to the first.
    void syRefusesASignAndNamesEveryWrongBox()
    {
        m_ui->expectModalShown(Passi{[&](QWidget *form) {
            attiva(form);
            digita(form, "txtInputSY2(2)", "-5");
            QVERIFY(testing::utente::detto().endsWith(
                QStringLiteral("importo negativo \"-\". Il carattere \"-\" non è stato preso.")));
            tab();
            QCOMPARE(casella(form, "txtInputSY2(2)")->text(), QStringLiteral("5,00"));
            // Left half typed: the save names each box with its rule.
            const QStringList nomi{"txtInputSY1(1)", "txtInputSY2(1)", "txtInputSY7(1)"};
            for (const QString &nome : nomi) {
                digita(form, nome, "VRDGPP70A01F205");
                tab();
            }
            m_ui->expectMessage("Valore non valido nel rigo SY1 colonna 1: ");
            memorizza(form);
            const QString detto = m_ui->messages.last().text;
            for (const char *casella : {"SY1 colonna 1", "SY2 colonna 1", "SY7 colonna 1"})
                QVERIFY2(detto.contains(QLatin1String(casella)), qPrintable(detto));
            QVERIFY(inPrimoPiano(form, "txtInputSY1(1)"));
            m_ui->expectMessage(uscita, platform::vbNo);
            QVERIFY(chiudiFinestra(form));
        }});
        apri("sy", Ditta);
        QCOMPARE(testing::cella("770SY", "SY002002", Ditta, 1).toDouble(), 0.0);
    }

private:
    core::Archivio &archivio() const { return m_folder->archivio(); }
    void apri(const QString &editor, qint32 chiave)
    {
        testing::digitazione::apri(archivio(), editor, chiave);
    }

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::ScriptedUi> m_ui;
    QTranslator m_traduzione;
};

TELVARO_TEST(TestTenutaDigitazione)
#include "tst_tenutadigitazione.moc"
