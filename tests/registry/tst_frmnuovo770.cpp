/*
 * Operates the frmNuovo770 dialog as a user would, with clicks, keystrokes, pastes by each gesture
 * and Tab. It checks what the boxes show, which tooltips refuse input, which message boxes appear
 * and in what order, and what lands in 770Testa. Each test gets a fresh ArchivioDiProva holding 12
 * declarations, a ScriptedUi with the expected messages and answers, and a shown, activated
 * dialog; a new declaration is expected under key 13. While any message box waits, a probe makes
 * another workstation try to write, and cleanup fails if any attempt was blocked. The dialog must
 * therefore never hold the archive's lock while it waits for the user.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "lib/fixture_archive.h"
#include "masterdata/validatorecasella.h"
#include "registry/frmnuovo770.h"
#include "support/altrapostazione.h"
#include "support/archivioprova.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace testing::fixture;

// Lets the Incollo gesture enum be used as a QTest data column.
Q_DECLARE_METATYPE(testing::utente::Incollo)

class TestFrmNuovo770 : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        m_ui = &m_archivio->ui();
        // While any box of the dialog waits for the user, another workstation saves at once.
        m_bloccati.clear();
        testing::sondaAltraPostazione(*m_ui, m_bloccati);
        m_form = std::make_unique<registry::frmNuovo770>(archivio());
        m_form->show();
        // The dialog must be active, or the simulated keys would not reach its boxes.
        QVERIFY(testing::utente::attiva(m_form.get()));
    }

    void cleanup()
    {
        // The dialog goes first, because it holds a reference to the archive that m_archivio owns.
        m_form.reset();
        const bool consumed = m_ui->allConsumed();
        const QString pending = m_ui->pendingDescription();
        m_archivio.reset();
        QVERIFY2(consumed, qPrintable(pending));
        // Any message box during which another workstation was kept from saving fails the test.
        QCOMPARE(m_bloccati, QStringList());
    }

    void opensForAPerson()
    {
        QCOMPARE(m_form->windowTitle(),
                 QStringLiteral("Telvaro/2017 semplificato del 22/05/2017 --> Nuovo 770"));
        // A person is the first of the two types, and the labels follow that choice.
        QCOMPARE(combo()->count(), 2);
        QCOMPARE(combo()->itemText(0), QStringLiteral("Persona Fisica"));
        QCOMPARE(combo()->itemText(1), QStringLiteral("Ditta"));
        QCOMPARE(etichette(), QStringList({"Codice Fiscale", "Cognome", "Nome"}));
        QVERIFY(box("txtNome")->isVisible());
        // The validator on each name box carries the column length: 24 for a person's surname and
        // 20 for the first name.
        QCOMPARE(regola("txtCognomeDenominazione").lunghezza, 24);
        QCOMPARE(regola("txtNome").lunghezza, 20);
    }

    void switchingTheTypeEmptiesTheBoxes()
    {
        scrivi("RSSMRA80A01H501U", "ROSSI", "MARIO");
        // Choosing Ditta relabels the boxes, hides the first name with its label, and clears all
        // three boxes.
        scegliTipo(1);
        QCOMPARE(etichette().mid(0, 2), QStringList({"Partita IVA", "Denominazione"}));
        QVERIFY(!box("txtNome")->isVisible());
        QVERIFY(!m_form->findChild<QLabel *>("lbNome")->isVisible());
        for (const char *name : {"txtCFiscale", "txtCognomeDenominazione", "txtNome"})
            QCOMPARE(box(name)->text(), QString());
        scrivi("01234567890", "ALFA", "");
        // Switching back clears the code again and shows the first-name box.
        scegliTipo(0);
        QCOMPARE(box("txtCFiscale")->text(), QString());
        QVERIFY(box("txtNome")->isVisible());
    }

    // The names keep the front page's rule: every letter in capitals where the file's code page
    // has its capital, and a character it lacks refused at the box, named, the keys after it
    // going on; what the dialog shows is what the front page shows and the writer files.
    void namesKeepTheFrontPagesRule_data()
    {
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("mostrato");
        QTest::addColumn<QString>("detto"); // the tip of a refusal; empty: none
        // Accented letters that have a capital in the code page are raised, while the apostrophe,
        // backslash and underscore pass through unchanged.
        QTest::newRow("accents raised as on the front page") << "úñez d'amico\\_è"
                                                             << "ÚÑEZ D'AMICO\\_È"
                                                             << "";
        // The emoji is refused, named by its code point in the tip, and typing goes on, so " neri"
        // still lands.
        QTest::newRow("an emoji told, not dropped unseen")
            << "ugo😀 neri"
            << "UGO NERI"
            << "\"Cognome\": il carattere \"😀\" (U+1F600) non si può scrivere nel file "
               "telematico.";
        // The Greek letter is refused, so the text starts with a blank. What gets stored is the
        // shown text trimmed.
        QTest::newRow("a Greek letter") << "σ rossi"
                                        << " ROSSI"
                                        << "\"Cognome\": il carattere \"σ\" (U+03C3)";
    }
    void namesKeepTheFrontPagesRule()
    {
        QFETCH(QString, digitato);
        QFETCH(QString, mostrato);
        QFETCH(QString, detto);
        // Clearing any tip left from an earlier row makes the check read only this row's tip.
        QToolTip::hideText();
        QLineEdit *cognome = box("txtCognomeDenominazione");
        QTest::mouseClick(cognome, Qt::LeftButton);
        // Key by key, as a keyboard gives each character (an emoji as one event of two units).
        for (qsizetype i = 0; i < digitato.size(); ++i) {
            // A character outside the Basic Multilingual Plane takes two UTF-16 units. Sending
            // both in one event, and stepping i past the low half, matches how a keyboard delivers
            // it.
            const qsizetype n = digitato.at(i).isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, cognome, Qt::Key_unknown, digitato.mid(i, n),
                                Qt::NoModifier);
            i += n - 1;
        }
        QCOMPARE(cognome->text(), mostrato);
        // Refusals are told only in the tip, never in a message box.
        QVERIFY(m_ui->messages.isEmpty());
        if (!detto.isEmpty())
            QVERIFY2(QToolTip::text().startsWith(detto), qPrintable(QToolTip::text()));
        // A name that is only blanks is not saved, so the test stops here; the other rows go on to
        // insert.
        if (mostrato.trimmed().isEmpty())
            return;
        testing::utente::scrivi(box("txtCFiscale"), "VRDLCU80A01H501Z");
        m_ui->expectMessage("Vuoi veramente inserire un nuovo 770", platform::vbYes);
        m_ui->expectMessage("Memorizzazione nuovo 770 effettuata!");
        m_ui->expectMessage("Completa l'inserimento!");
        // After storing, the dialog opens a modal front page, which this empty handler takes
        // without acting on it.
        m_ui->expectModal([](QWidget *) {});
        QTest::mouseClick(m_form->findChild<QPushButton *>("SSC_Inserisci"), Qt::LeftButton);
        // Key 13 is where the first new declaration lands in this fixture. The stored surname is
        // the shown text without its leading blank.
        QCOMPARE(core::scalar(archivio(), "SELECT [Cognome] FROM [770Testa] WHERE [Key770] = 13")
                     .toString(),
                 mostrato.trimmed());
    }

    // Whatever is put in at once goes by the typing rule, blanks around it dropped, whole or
    // not at all; the save stores what the boxes show.
    void pastesGoByTheTypingRule_data()
    {
        using testing::utente::Incollo;
        QTest::addColumn<int>("tipo");
        QTest::addColumn<Incollo>("gesto");
        QTest::addColumn<QString>("incollato");
        QTest::addColumn<QString>("codice");  // what the box then shows and the save stores
        QTest::addColumn<QString>("rifiuto"); // the tip of a paste refused
        // Lower case is raised; blanks and line breaks around the code, and blanks inside it, are
        // dropped.
        QTest::newRow("person, Ctrl+V in lower case") << 0 << Incollo::CtrlV << "vrdlcu80a01h501z"
                                                      << "VRDLCU80A01H501Z"
                                                      << "";
        QTest::newRow("person, a drop with blanks and a line break around")
            << 0 << Incollo::Trascina << "  vrdlcu80a01h501z \n"
            << "VRDLCU80A01H501Z"
            << "";
        QTest::newRow("person, the context menu in lower case")
            << 0 << Incollo::Menu << "vrdgpp70b02f205x"
            << "VRDGPP70B02F205X"
            << "";
        QTest::newRow("company, Shift+Insert") << 1 << Incollo::ShiftInsert << " 12345678901"
                                               << "12345678901"
                                               << "";
        QTest::newRow("person, the blanks inside a code go")
            << 0 << Incollo::CtrlV << "VRDGPP 70A01 F205Y"
            << "VRDGPP70A01F205Y"
            << "";
        // A paste still too long after cleaning is refused whole: the box stays empty and the tip
        // names the cleaned text and the accepted forms.
        QTest::newRow("person, 17 characters are refused, not cut")
            << 0 << Incollo::CtrlV << "VRDGPP70A01F205YZ"
            << ""
            << "\"Codice Fiscale\": codice fiscale \"VRDGPP70A01F205YZ\" non valido (16 lettere "
               "maiuscole e cifre, o 11 cifre).";
        QTest::newRow("company, 12 digits are refused, not cut")
            << 1 << Incollo::ShiftInsert << " 012345678901"
            << ""
            << "\"Partita IVA\": codice fiscale \"012345678901\" non valido (11 cifre).";
        // The tip shows the letter raised, so the paste is upper-cased before it is judged.
        QTest::newRow("company, a letter is refused")
            << 1 << Incollo::Trascina << "0123456789a"
            << ""
            << "\"Partita IVA\": codice fiscale \"0123456789A\" non valido (11 cifre).";
    }
    void pastesGoByTheTypingRule()
    {
        using testing::utente::Incollo;
        QFETCH(int, tipo);
        QFETCH(Incollo, gesto);
        QFETCH(QString, incollato);
        QFETCH(QString, codice);
        QFETCH(QString, rifiuto);
        scegliTipo(tipo);
        QToolTip::hideText();
        // Performs the paste by the given gesture: Ctrl+V, Shift+Insert, the context menu or a
        // drop.
        testing::utente::incolla(box("txtCFiscale"), incollato, gesto);
        QCOMPARE(box("txtCFiscale")->text(), codice);
        // Told at the box, without a message box that would take the keys after it.
        QVERIFY(m_ui->messages.isEmpty());
        if (!rifiuto.isEmpty()) {
            QCOMPARE(QToolTip::text(), rifiuto);
            return;
        }
        // The name paste drops the blank in front and the tab after it.
        testing::utente::incolla(box("txtCognomeDenominazione"), " verdi\t", gesto);
        QCOMPARE(box("txtCognomeDenominazione")->text(), QStringLiteral("VERDI"));
        if (tipo == 0) {
            testing::utente::incolla(box("txtNome"), "luca", gesto);
            QCOMPARE(box("txtNome")->text(), QStringLiteral("LUCA"));
        }
        m_ui->expectMessage("Vuoi veramente inserire un nuovo 770", platform::vbYes);
        m_ui->expectMessage("Memorizzazione nuovo 770 effettuata!");
        m_ui->expectMessage("Completa l'inserimento!");
        m_ui->expectModal([](QWidget *) {});
        QTest::mouseClick(m_form->findChild<QPushButton *>("SSC_Inserisci"), Qt::LeftButton);
        // The columns that do not belong to the chosen type hold a single blank, as nuovo770
        // writes them.
        QCOMPARE(core::scalar(archivio(),
                              "SELECT [CodFiscDichiarante] || '|' || [Denominazione] || '|' || "
                              "[Cognome] || '|' || [Nome] FROM [770Testa] WHERE [Key770] = 13")
                     .toString(),
                 tipo == 0 ? codice + "| |VERDI|LUCA" : codice + "|VERDI| | ");
    }

    // The code typed as a clerk types it: a blank is no part of it, anywhere, and takes no
    // room from its last character; what the box shows is what is stored, or refused.
    void typedCodesKeepNoBlanks_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("mostrato");
        QTest::addColumn<QString>("detto");        // the tip of the last key refused
        QTest::addColumn<QStringList>("messaggi"); // at "Inserisci nuovo"
        const QString nonPossibile = QStringLiteral(
            "Non è possibile procedere alla memorizzazione! Controlla i dati immessi!");
        QTest::newRow("person, blanks around in lower case")
            << 0 << " vrdgpp70b02f205x "
            << "VRDGPP70B02F205X" << QString() << QStringList();
        // The blank inside is dropped without taking room, leaving 15 characters, which the save
        // then refuses.
        QTest::newRow("person, a blank inside: 15 characters")
            << 0 << "VRD GPP70B02F205"
            << "VRDGPP70B02F205" << QString() << QStringList{nonPossibile};
        // The 17th key is refused at the box, and the 16 before it stay.
        QTest::newRow("person, a 17th character")
            << 0 << "VRDGPP70B02F205XY"
            << "VRDGPP70B02F205X"
            << "\"Codice Fiscale\": codice fiscale \"VRDGPP70B02F205XY\" non valido"
            << QStringList();
        // The dash is refused as it is typed, with the tip naming the code up to it, and the keys
        // after it still land.
        QTest::newRow("person, a dash")
            << 0 << "VRD-GPP70B02F205X"
            << "VRDGPP70B02F205X"
            << "\"Codice Fiscale\": codice fiscale \"VRD-\" non valido" << QStringList();
        QTest::newRow("company, digits in groups") << 1 << "123 456 789 01"
                                                   << "12345678901" << QString() << QStringList();
        // The letter is refused, leaving 10 digits, so the save is refused too.
        QTest::newRow("company, a letter")
            << 1 << "0123456789a"
            << "0123456789"
            << "\"Partita IVA\": codice fiscale \"0123456789A\" non valido (11 cifre)."
            << QStringList{nonPossibile};
    }
    void typedCodesKeepNoBlanks()
    {
        QFETCH(int, tipo);
        QFETCH(QString, digitato);
        QFETCH(QString, mostrato);
        QFETCH(QString, detto);
        QFETCH(QStringList, messaggi);
        scegliTipo(tipo);
        QToolTip::hideText();
        // A row that lists the "not possible" message expects no insert, so no confirmation,
        // success or front page is scripted for it.
        const bool rifiutato = messaggi.contains(QStringLiteral(
            "Non è possibile procedere alla memorizzazione! Controlla i dati immessi!"));
        for (const QString &messaggio : messaggi)
            m_ui->expectMessage(messaggio);
        if (!rifiutato) {
            m_ui->expectMessage("Vuoi veramente inserire un nuovo 770", platform::vbYes);
            m_ui->expectMessage("Memorizzazione nuovo 770 effettuata!");
            m_ui->expectMessage("Completa l'inserimento!");
            m_ui->expectModal([](QWidget *) {});
        }
        // The expectations are set before typing, because the save click follows without further
        // scripting.
        scrivi(digitato, "verdi", "luca");
        QCOMPARE(box("txtCFiscale")->text(), mostrato);
        QVERIFY(m_ui->messages.isEmpty());
        if (!detto.isEmpty())
            QVERIFY2(QToolTip::text().startsWith(detto), qPrintable(QToolTip::text()));
        QTest::mouseClick(m_form->findChild<QPushButton *>("SSC_Inserisci"), Qt::LeftButton);
        // A refused save leaves no row 13, so the value read back is an empty string.
        QCOMPARE(core::scalar(archivio(),
                              "SELECT [CodFiscDichiarante] FROM [770Testa] WHERE [Key770] = 13")
                     .toString(),
                 rifiutato ? QString() : mostrato);
    }

    // A name takes no more than its column holds, typed or pasted: a longer one could never
    // be saved on its front page nor filed. A paste too long is refused at the box, naming it;
    // what fits is stored whole.
    void namesTakeWhatTheirColumnHolds_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("casella");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("incollato"); // else typed
        QTest::addColumn<QString>("mostrato");
        QTest::addColumn<QString>("rifiuto");
        // Raised, this is 28 characters, of which the first 24 fit the surname box.
        const QString cognome28 = QStringLiteral("dell'àncora-verdi mariottini");
        // Pasted too long, it is refused whole: the box stays empty and the tip names the raised
        // text.
        QTest::newRow("person, a surname of 28 pasted")
            << 0 << "txtCognomeDenominazione" << cognome28 << true << QString()
            << "\"Cognome\": \"DELL'ÀNCORA-VERDI MARIOTTINI\" supera i 24 caratteri della "
               "casella.";
        // Typed too long, the keys beyond the 24th are dropped and the first 24 kept.
        QTest::newRow("person, a surname of 28 typed")
            << 0 << "txtCognomeDenominazione"
            << "dell'ancora-verdi mariottini" << false << "DELL'ANCORA-VERDI MARIOT" << QString();
        QTest::newRow("person, a first name of 21 typed")
            << 0 << "txtNome"
            << "giovanni maria luigia" << false << "GIOVANNI MARIA LUIGI" << QString();
        // Only the end of this tip is checked, where it gives the paste's length of 81 against the
        // 60 allowed.
        QTest::newRow("company, a name of 81 pasted")
            << 1 << "txtCognomeDenominazione" << QString(81, u'a') << true << QString()
            << "(81 caratteri)\" supera i 60 caratteri della casella.";
        // Exactly 60 characters fit and are stored whole, raised.
        QTest::newRow("company, a name of 60 pasted")
            << 1 << "txtCognomeDenominazione" << QString(60, u'b') << true << QString(60, u'B')
            << QString();
    }
    void namesTakeWhatTheirColumnHolds()
    {
        QFETCH(int, tipo);
        QFETCH(QString, casella);
        QFETCH(QString, testo);
        QFETCH(bool, incollato);
        QFETCH(QString, mostrato);
        QFETCH(QString, rifiuto);
        scegliTipo(tipo);
        QToolTip::hideText();
        QLineEdit *scelta = box(qPrintable(casella));
        if (incollato) {
            testing::utente::incolla(scelta, testo, testing::utente::Incollo::CtrlV);
        } else {
            QTest::mouseClick(scelta, Qt::LeftButton);
            QTest::keyClicks(scelta, testo);
        }
        QCOMPARE(scelta->text(), mostrato);
        QVERIFY(m_ui->messages.isEmpty());
        if (!rifiuto.isEmpty())
            QVERIFY2(QToolTip::text().endsWith(rifiuto), qPrintable(QToolTip::text()));
        // A refused paste leaves nothing to save.
        if (mostrato.isEmpty())
            return;
        // A code valid for the type is typed so that the save can go through.
        testing::utente::scrivi(box("txtCFiscale"), tipo == 0 ? "VRDLCU80A01H501Z" : "12345678901");
        // When the first-name box is under test, the surname box still needs a name.
        if (casella != "txtCognomeDenominazione")
            testing::utente::scrivi(box("txtCognomeDenominazione"), "verdi");
        m_ui->expectMessage("Vuoi veramente inserire un nuovo 770", platform::vbYes);
        m_ui->expectMessage("Memorizzazione nuovo 770 effettuata!");
        m_ui->expectMessage("Completa l'inserimento!");
        m_ui->expectModal([](QWidget *) {});
        QTest::mouseClick(m_form->findChild<QPushButton *>("SSC_Inserisci"), Qt::LeftButton);
        // The column checked follows the box: Nome for the first name, otherwise the type's
        // surname or company-name column.
        const QString colonna = casella == "txtNome" ? "Nome"
                                : tipo == 0          ? "Cognome"
                                                     : "Denominazione";
        QCOMPARE(
            core::scalar(archivio(), "SELECT [" + colonna + "] FROM [770Testa] WHERE [Key770] = 13")
                .toString(),
            mostrato);
    }

    // A paste that does not fit beside what the box holds says what the box would have held,
    // and leaves it as it was.
    void aPasteBesideTheTextSaysWhatTheBoxHolds()
    {
        scegliTipo(0);
        QLineEdit *cognome = box("txtCognomeDenominazione");
        QTest::mouseClick(cognome, Qt::LeftButton);
        // Lets the focus change from the click settle before the keys are sent.
        QApplication::processEvents();
        QTest::keyClicks(cognome, "rossi bianchi verdi");
        QTest::keyClick(cognome, Qt::Key_End);
        QApplication::clipboard()->setText(" neri\n");
        // From the context menu, the blank and line break around " neri" are dropped, so the
        // 19-character text grows to 23, within the 24 allowed.
        QVERIFY(testing::utente::dalMenu(cognome, testing::utente::voceIncolla())); // fits
        QCOMPARE(cognome->text(), QStringLiteral("ROSSI BIANCHI VERDINERI"));
        QApplication::clipboard()->setText("mori");
        // "mori" would bring it to 27, so Ctrl+V changes nothing and the tip names the
        // 27-character text.
        QTest::keyClick(cognome, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(cognome->text(), QStringLiteral("ROSSI BIANCHI VERDINERI"));
        QCOMPARE(QToolTip::text(), QStringLiteral("\"Cognome\": \"ROSSI BIANCHI VERDINERIMORI\" "
                                                  "supera i 24 caratteri della casella."));
    }

    void theFocusedBoxIsGreenWithItsTextSelected()
    {
        scrivi("RSSMRA80A01H501U", "ROSSI", QString());
        const QColor verde(0, 255, 0), bianco(255, 255, 255);
        QLineEdit *codice = box("txtCFiscale");
        QLineEdit *cognome = box("txtCognomeDenominazione");
        // Back into the code with a click: the whole code is selected, to be typed over.
        QTest::mouseClick(codice, Qt::LeftButton);
        // The selection can come after the click event has been handled, so the comparison is
        // retried until it holds.
        QTRY_COMPARE(codice->selectedText(), QStringLiteral("RSSMRA80A01H501U"));
        QCOMPARE(codice->palette().color(QPalette::Base), verde);
        // Tab leaves it white; the surname is entered the same way.
        QTest::keyClick(codice, Qt::Key_Tab);
        QCOMPARE(codice->palette().color(QPalette::Base), bianco);
        QCOMPARE(QApplication::focusWidget(), cognome);
        QTRY_COMPARE(cognome->selectedText(), QStringLiteral("ROSSI"));
        QCOMPARE(cognome->palette().color(QPalette::Base), verde);
        QTest::keyClick(cognome, Qt::Key_Tab);
        QCOMPARE(cognome->palette().color(QPalette::Base), bianco);
        // Tab makes the first-name box green as it enters it, even though the box is empty.
        QCOMPARE(box("txtNome")->palette().color(QPalette::Base), verde);
    }

    // A clerk types the code, Tab, the surname, Tab, the first name, without looking: each
    // text lands in its box and none is lost on the way; the type is picked first, with the
    // mouse or by Shift+Tab from the code.
    void typingWithTabAlone()
    {
        QCOMPARE(QApplication::focusWidget(), box("txtCFiscale")); // as the dialog opens
        // Each step types into whichever widget has focus, so a lost focus would put text in the
        // wrong box.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("dllprt80a01h501k"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("della porta"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pietro"));
        QCOMPARE(combo()->currentIndex(), 0);
        QCOMPARE(box("txtCFiscale")->text(), QStringLiteral("DLLPRT80A01H501K"));
        QCOMPARE(box("txtCognomeDenominazione")->text(), QStringLiteral("DELLA PORTA"));
        QCOMPARE(box("txtNome")->text(), QStringLiteral("PIETRO"));
        // Tab from the first name reaches Inserisci nuovo.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_form->findChild<QPushButton *>("SSC_Inserisci"));
        QTest::mouseClick(box("txtCFiscale"), Qt::LeftButton);
        // Shift+Tab from the code reaches the type box, so the type can be picked from the
        // keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), combo());
    }

    void refusals_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("messaggi");
        const QString nonPossibile = QStringLiteral(
            "Non è possibile procedere alla memorizzazione! Controlla i dati immessi!");
        QTest::newRow("a 15-character personal code") << 0 << "RSSMRA80A01H501"
                                                      << "VERDI" << QStringList{nonPossibile};
        QTest::newRow("an 11-digit company code of zeros")
            << 1 << "00000000000"
            << "ZERO SRL" << QStringList{nonPossibile};
        // A company with no name is first warned, then refused with the general message.
        QTest::newRow("no name") << 1 << "12345678901"
                                 << ""
                                 << QStringList{"Immetti i dati significativi!", nonPossibile};
        // An existing code passes the confirmation question and is then refused by nuovo770.
        QTest::newRow("a fiscal code that exists")
            << 1 << CodFiscAlfa << "ALFA BIS SRL"
            << QStringList{"Vuoi veramente", "risulta già inserito un 770 in archivio."};
    }
    void refusals()
    {
        QFETCH(int, tipo);
        QFETCH(QString, codice);
        QFETCH(QString, nome);
        QFETCH(QStringList, messaggi);
        scegliTipo(tipo);
        scrivi(codice, nome, QString());
        for (const QString &messaggio : messaggi)
            m_ui->expectMessage(messaggio, platform::vbYes);
        QTest::mouseClick(m_form->findChild<QPushButton *>("SSC_Inserisci"), Qt::LeftButton);
        // Exactly the listed boxes appear, no more.
        QCOMPARE(m_ui->messages.size(), messaggi.size());
        QCOMPARE(core::scalar(archivio(), "SELECT COUNT(*) FROM [770Testa]").toInt(), 12);
        // The dialog keeps what was typed.
        QCOMPARE(box("txtCFiscale")->text(), codice);
    }

    void declinedQuestionWritesNothing()
    {
        scegliTipo(1);
        scrivi("12345678901", "NUOVA SRL", QString());
        // The question lists the data under the labels of the chosen type.
        m_ui->expectMessage("Vuoi veramente inserire un nuovo 770 con i seguenti dati?\n"
                            "Partita iva = 12345678901\nDenominazione = NUOVA SRL",
                            platform::vbNo);
        QTest::mouseClick(m_form->findChild<QPushButton *>("SSC_Inserisci"), Qt::LeftButton);
        // The confirmation is asked with style 260.
        QCOMPARE(m_ui->messages.last().style, 260);
        QCOMPARE(core::scalar(archivio(), "SELECT COUNT(*) FROM [770Testa]").toInt(), 12);
    }

    // The declaration is stored, but the Null repair after it fails: its error is said once, no
    // success is announced and no front page opens on the unrepaired row.
    void aFailedNullRepairIsSaidOnce()
    {
        // The insert itself succeeds, but any later UPDATE of 770Testa aborts, which is how the
        // Null repair fails here.
        core::exec(archivio(), "CREATE TRIGGER [rifiuta] BEFORE UPDATE ON [770Testa] "
                               "BEGIN SELECT RAISE(ABORT, 'archivio rifiutato'); END");
        scegliTipo(1);
        scrivi("12345678901", "NUOVA SRL", QString());
        m_ui->expectMessage("Vuoi veramente inserire un nuovo 770", platform::vbYes);
        m_ui->expectMessage("Codice Errore: ");
        QTest::mouseClick(m_form->findChild<QPushButton *>("SSC_Inserisci"), Qt::LeftButton);
        // Only two boxes appear, the question and the error, with no success message and no front
        // page.
        QCOMPARE(m_ui->messages.size(), 2);
        // The error text ends with the database's message after a CRLF.
        QVERIFY(m_ui->messages.last().text.endsWith("\r\narchivio rifiutato"));
        QVERIFY(m_form->isVisible());
        // The dialog and the archive both stay open after the failure.
        QVERIFY(archivio().aperto());
    }

    // Every way out of the dialog after typing a person: only a confirmed insert writes;
    // the dialog then waits empty for the next one, and a No keeps what was typed. Leaving
    // with typing not stored asks first, as the page editors do.
    void leavingAfterTyping_data()
    {
        QTest::addColumn<QString>("bottone"); // none: the window's close button
        QTest::addColumn<int>("uscita");      // the answer to the leaving question; 0: none
        QTest::addColumn<int>("risposta");    // to the confirmation
        QTest::addColumn<bool>("scritta");
        QTest::addColumn<bool>("aperta");
        QTest::newRow("Inserisci nuovo, Yes")
            << "SSC_Inserisci" << 0 << int(platform::vbYes) << true << true;
        QTest::newRow("Inserisci nuovo, No")
            << "SSC_Inserisci" << 0 << int(platform::vbNo) << false << true;
        // Rientra after typing asks whether to store, and No closes the dialog without writing.
        QTest::newRow("Rientra, No to storing")
            << "SSC_ExitPiccolo" << int(platform::vbNo) << 0 << false << false;
        // Annulla to the leaving question keeps the dialog open with its text.
        QTest::newRow("the window's close button, Annulla")
            << QString() << int(platform::vbCancel) << 0 << false << true;
        // Yes stores through the confirmation, and the dialog then closes.
        QTest::newRow("the window's close button, Yes to storing")
            << QString() << int(platform::vbYes) << int(platform::vbYes) << true << false;
        // A No to the confirmation cancels the leaving as well, so the dialog stays open.
        QTest::newRow("the window's close button, Yes, then No to the confirmation")
            << QString() << int(platform::vbYes) << int(platform::vbNo) << false << true;
    }
    void leavingAfterTyping()
    {
        QFETCH(QString, bottone);
        QFETCH(int, uscita);
        QFETCH(int, risposta);
        QFETCH(bool, scritta);
        QFETCH(bool, aperta);
        const QString codice = QStringLiteral("VRDLCU80A01H501Z");
        scrivi(codice, "verdi", "luca");
        if (uscita != 0)
            m_ui->expectMessage(
                "Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?", uscita);
        if (risposta != 0)
            m_ui->expectMessage("Vuoi veramente inserire un nuovo 770 con i seguenti dati?\n"
                                "Codice fiscale = VRDLCU80A01H501Z\nCognome = VERDI\nNome = LUCA",
                                risposta);
        if (scritta) {
            m_ui->expectMessage("Memorizzazione nuovo 770 effettuata!");
            m_ui->expectMessage("Completa l'inserimento!");
            m_ui->expectModal([](QWidget *pagina) {
                QCOMPARE(pagina->objectName(), QStringLiteral("frmPagFrontespizio"));
                // While the clerk completes the front page, another workstation saves at once.
                QVERIFY(testing::altraPostazioneScrive(core::percorsoDatabase()));
            });
        }
        if (bottone.isEmpty())
            m_form->close(); // a real close event, as the window's button sends
        else
            QTest::mouseClick(m_form->findChild<QPushButton *>(bottone), Qt::LeftButton);
        // Storing from the question runs once the close is over.
        QTRY_VERIFY(m_ui->allConsumed());
        // Lets the deferred close finish before the visibility is checked.
        QApplication::processEvents();
        QCOMPARE(m_form->isVisible(), aperta);
        QCOMPARE(core::scalar(archivio(),
                              "SELECT [Cognome] || '|' || [Nome] FROM [770Testa] "
                              "WHERE [CodFiscDichiarante] = ?",
                              {codice})
                     .toString(),
                 scritta ? QStringLiteral("VERDI|LUCA") : QString());
        QCOMPARE(core::scalar(archivio(), "SELECT COUNT(*) FROM [770Testa]").toInt(),
                 scritta ? 13 : 12);
        if (aperta)
            QCOMPARE(box("txtCFiscale")->text(), scritta ? QString() : codice);
        // Back from the front page, the next code is typed where the first was.
        if (scritta && aperta)
            QCOMPARE(m_form->focusWidget(), box("txtCFiscale"));
    }

private:
    // Widgets are found by object name; findChild returns null for a name the dialog lacks.
    QComboBox *combo() const { return m_form->findChild<QComboBox *>("cbTipo"); }
    QLineEdit *box(const char *name) const { return m_form->findChild<QLineEdit *>(name); }
    // The rule a box keeps.
    declaration::regole::Regola regola(const char *name) const
    {
        // A box without a ValidatoreCasella yields a default-constructed Regola.
        const auto *v = qobject_cast<const masterdata::ValidatoreCasella *>(box(name)->validator());
        return v ? v->regola() : declaration::regole::Regola{};
    }

    QStringList etichette() const
    {
        QStringList result;
        // The three labels' texts, in the order of the boxes they name.
        for (const char *name : {"lbCFPI", "lbCognomeDenominazione", "lbNome"})
            result << m_form->findChild<QLabel *>(name)->text();
        return result;
    }

    // Picks the type through the user helper, as a click would, so the dialog reacts to the change
    // as it does for a user.
    void scegliTipo(int indice) { testing::utente::scegli(combo(), indice); }

    // Types each shown box in turn; a company has no first name to reach.
    void scrivi(const QString &codice, const QString &nome, const QString &primoNome)
    {
        testing::utente::scrivi(box("txtCFiscale"), codice);
        testing::utente::scrivi(box("txtCognomeDenominazione"), nome);
        // The first-name box is hidden for a company, so it is skipped.
        if (box("txtNome")->isVisible())
            testing::utente::scrivi(box("txtNome"), primoNome);
    }

    // The test folder's archive, valid only while m_archivio lives.
    core::Archivio &archivio() const { return m_archivio->folder().archivio(); }

    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
    testing::ScriptedUi *m_ui = nullptr;
    // The dialog under test, destroyed in cleanup before the archive it refers to.
    std::unique_ptr<registry::frmNuovo770> m_form;
    QStringList m_bloccati; // boxes during which another workstation could not save
};

TELVARO_TEST(TestFrmNuovo770)
#include "tst_frmnuovo770.moc"
