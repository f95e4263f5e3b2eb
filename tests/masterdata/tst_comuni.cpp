/*
 * Drives the municipalities form, masterdata::Comuni, by mouse and keyboard as a clerk would. It
 * tests searches by initials, province or place code, the insert and modify modes, the checks on
 * each box, and the form's use as a modal picker that hands a municipality back through
 * datiComune. The helpers in the anonymous namespace find widgets by object name, read grid
 * columns and stored rows, and send real input through QTest and testing::utente, so the form's
 * own event handling runs. Each test starts from a fresh folder holding the ten fixture
 * municipalities; inserts there get code 0011. A scripted UI must see exactly the messages and
 * modal openings the test queues, and a probe records any box during which another workstation
 * could not save.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "lib/programfolder.h"
#include "masterdata/comuni.h"
#include "declaration/storage/comunidati.h"
#include "support/altrapostazione.h"
#include "support/griglie.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

using testing::ScriptedUi;

namespace {

QTableWidget *grid(const QWidget &form)
{
    // Grid1 is the results list. The tests read column 0 as row numbers, 1 as the code, 2 as the
    // name and 4 as the postal code.
    return form.findChild<QTableWidget *>("Grid1");
}

// Column `column` of every row of the grid.
QStringList colonna(const QWidget &form, int column)
{
    QStringList valori;
    QTableWidget *g = grid(form);
    for (int row = 0; row < g->rowCount(); ++row)
        valori << (g->item(row, column) ? g->item(row, column)->text() : QString());
    return valori;
}

QString campo(const QWidget &form, const char *name)
{
    return form.findChild<QLineEdit *>(name)->text();
}

// Shows the form in front, where the clerk's clicks and keys reach it.
bool mostra(QWidget &form)
{
    form.show();
    // False when the form could not be brought to the front; callers wrap it in QVERIFY so that
    // later input never goes to another window.
    return testing::utente::attiva(&form);
}

// Clicks into the box, types over what it holds key by key (characters beyond ASCII, a
// typographic apostrophe among them; an empty text empties the box) and leaves it with Tab.
void digita(QLineEdit *box, const QString &testo)
{
    QTest::mouseClick(box, Qt::LeftButton);
    // Ctrl+A then Delete empty the box, so the text replaces what it held rather than adding to
    // it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    for (const QChar carattere : testo)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(carattere), Qt::NoModifier);
    // The closing Tab makes the form run whatever it does when a box is left.
    QTest::keyClick(box, Qt::Key_Tab);
}

void scrivi(const QWidget &form, const char *name, const QString &text)
{
    digita(form.findChild<QLineEdit *>(name), text);
}

void premi(const QWidget &form, const char *name)
{
    QTest::mouseClick(form.findChild<QPushButton *>(name), Qt::LeftButton);
}

void spunta(const QWidget &form, const char *name)
{
    testing::utente::spunta(form.findChild<QRadioButton *>(name));
}

// Clicks (or double-clicks) a cell of the grid, by default on the municipality's code.
void clicca(const QWidget &form, int row, int column = 1, bool doppio = false)
{
    QTableWidget *g = grid(form);
    // The click goes through the model index, so the view's own click handling loads the row
    // rather than a direct selection.
    testing::utente::clicca(g, g->model()->index(row, column), doppio);
}

// What the front-page editor does before it shows the picker: "Iniziali", the text, the search.
void comeIlChiamante(masterdata::Comuni &form, const QString &testo)
{
    // Sets the option and the text directly, with no user events, and fills the list. The form
    // need not be shown yet: showModal opens it afterwards.
    form.inmod(1)->setChecked(true);
    form.listanom()->setText(testo);
    form.ric_Click();
}

// A search as the clerk makes it: the option, the text typed, "Ricerca".
void cerca(masterdata::Comuni &form, int opzione, const QString &testo)
{
    testing::utente::spunta(form.inmod(opzione));
    // A failed QVERIFY here marks the test failed and returns only from this helper.
    QVERIFY(form.inmod(opzione)->isChecked());
    digita(form.listanom(), testo);
    premi(form, "ric");
}

QString riga(const core::Archivio &archivio, const QString &codcomu)
{
    // Reads the seven stored columns of one code, bound as a parameter.
    core::db::Reader q =
        core::exec(archivio,
                   "SELECT codcomu, descomu, codprov, codavpo, codcomx, codista, codregi "
                   "FROM comuni WHERE codcomu = ?",
                   {codcomu});
    if (!q.next())
        return QString();
    QStringList campi;
    for (int i = 0; i < 7; ++i)
        campi << q.value(i).toString();
    // Joined with | so that a whole row compares as one string.
    return campi.join('|');
}

} // namespace

class tst_comuni : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<ScriptedUi> m_ui;
    QStringList m_bloccati; // boxes during which another workstation could not save

private slots:
    void init()
    {
        // A fresh folder per test keeps inserts, deletes and the dropped table away from the next
        // test.
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        declaration::caricaComuniDaJson(core::connection(m_folder->archivio()),
                                        QStringLiteral(TELVARO_FIXTURES "/comuni.json"));
        m_ui.reset(); // one that a failed cleanup left goes first
        m_ui = std::make_unique<ScriptedUi>();
        // While any box of the form waits for the clerk, another workstation saves at once.
        m_bloccati.clear();
        testing::sondaAltraPostazione(*m_ui, m_bloccati);
    }
    void cleanup()
    {
        // Fails if a queued message or modal was never shown, or if any box held up another
        // workstation's save.
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        QCOMPARE(m_bloccati, QStringList());
        m_ui.reset();
        m_folder.reset();
    }

    void opensInTheDesignedState()
    {
        masterdata::Comuni form(m_folder->archivio());
        QCOMPARE(form.windowTitle(), QStringLiteral("Inserimento Modifica comuni"));
        // Search option 2 (province) and dinom(2), the modify mode, are the defaults; the other
        // tests use dinom(1) for insert.
        QVERIFY(form.inmod(2)->isChecked());
        QVERIFY(form.findChild<QRadioButton *>("dinom(2)")->isChecked());
        // Before any search the list holds one blank row.
        QCOMPARE(grid(form)->rowCount(), 1);
        QCOMPARE(grid(form)->horizontalHeaderItem(5)->text(), QStringLiteral("Cod fis."));
        QCOMPARE(campo(form, "cap"), QStringLiteral("00000"));
        QCOMPARE(campo(form, "codista"), QStringLiteral("000000"));
        QCOMPARE(campo(form, "Codcomux"), QStringLiteral("0000"));
        // Nothing has been picked yet, so datiComune is empty.
        QVERIFY(form.datiComune().isEmpty());
    }

    void searches_data()
    {
        // opzione is 1 for initials, 2 for province and 3 for place code. An empty messaggio means
        // no message box; nomi is column 2 after the search.
        QTest::addColumn<int>("opzione");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QStringList>("nomi");
        QTest::newRow("initials list every name that begins so")
            << 1 << "rom"
            << "" << QStringList{"ROMA", "ROMANO DI LOMBARDIA"};
        // An empty initials search becomes a search for A, and the box is then set to A; searches
        // checks this.
        QTest::newRow("empty initials search A") << 1 << ""
                                                 << "" << QStringList{"ABANO TERME", "AVEZZANO"};
        QTest::newRow("an apostrophe is only text") << 1 << "L'A"
                                                    << "" << QStringList{"L'AQUILA"};
        // The fixture writes a final accent as the bare letter plus an apostrophe, so FORLÌ typed
        // finds FORLI'.
        QTest::newRow("a final accent as the list writes it, an apostrophe")
            << 1 << QStringLiteral("FORLÌ") << "" << QStringList{"FORLI'"};
        QTest::newRow("a final accent typed in lower case")
            << 1 << QStringLiteral("forlì") << "" << QStringList{"FORLI'"};
        // No match shows a message and leaves only the blank row.
        QTest::newRow("initials that begin no name")
            << 1 << "XYZ"
            << "Non esistono comuni con questa iniziale" << QStringList{""};
        QTest::newRow("province") << 2 << "AQ"
                                  << "" << QStringList{"AVEZZANO", "L'AQUILA"};
        QTest::newRow("province in lower case")
            << 2 << "bg"
            << "" << QStringList{"CASTRO", "ROMANO DI LOMBARDIA"};
        QTest::newRow("province without municipalities")
            << 2 << "ZZ"
            << "Non esistono comuni con i criteri dati" << QStringList{""};
        QTest::newRow("place code") << 3 << "H501"
                                    << "" << QStringList{"ROMA"};
        // The quote is searched as text: it finds no row and gives the not-found message, not a
        // database error.
        QTest::newRow("place code with a quote")
            << 3 << "H5\"1"
            << "Non esistono comuni con i criteri dati" << QStringList{""};
    }
    void searches()
    {
        QFETCH(int, opzione);
        QFETCH(QString, testo);
        QFETCH(QString, messaggio);
        QFETCH(QStringList, nomi);
        ScriptedUi &ui = *m_ui;
        if (!messaggio.isEmpty())
            ui.expectMessage(messaggio);
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        cerca(form, opzione, testo);
        QCOMPARE(colonna(form, 2), nomi);
        // With results, column 0 numbers the rows 1 to n. The blank row of an empty result is not
        // checked.
        if (!nomi.first().isEmpty()) {
            QStringList numeri;
            for (int i = 1; i <= nomi.size(); ++i)
                numeri << QString::number(i);
            QCOMPARE(colonna(form, 0), numeri);
        }
        if (opzione == 1 && testo.isEmpty())
            QCOMPARE(form.listanom()->text(), QStringLiteral("A"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // A name typed in mixed case is found by its capitals and listed in order of name.
    void mixedCaseNameInOrderOfName()
    {
        // Adds a mixed-case name that sorts between ROMA and ROMANO DI LOMBARDIA. The result shows
        // that case is ignored in the ordering as well as in the match.
        core::exec(m_folder->archivio(),
                   "INSERT INTO comuni (codcomu, descomu, codprov, codavpo, codcomx, codista, "
                   "codregi) VALUES ('0011', 'Romagnano Sesia', 'NO', '28078', 'H502', '003130', "
                   "'01')");
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        cerca(form, 1, "ROMA");
        QCOMPARE(colonna(form, 2), QStringList({"ROMA", "Romagnano Sesia", "ROMANO DI LOMBARDIA"}));
    }

    // Case is ignored for every letter, accented ones too: a name filed in capitals finds the
    // one stored in mixed case, and the other way round.
    void everyLetterIgnoresCase_data()
    {
        // memorizzato is the name as stored; cercato is the text typed to find it.
        QTest::addColumn<QString>("memorizzato");
        QTest::addColumn<QString>("cercato");
        QTest::newRow("capitals find a final accent in lower case")
            << QStringLiteral("Sant'Agata de' Goti Città")
            << QStringLiteral("SANT'AGATA DE' GOTI CITTÀ");
        QTest::newRow("lower case typed finds it too")
            << QStringLiteral("Sant'Agata de' Goti Città")
            << QStringLiteral("sant'agata de' goti città");
    }
    void everyLetterIgnoresCase()
    {
        QFETCH(QString, memorizzato);
        QFETCH(QString, cercato);
        // The name goes in as a bound parameter, so its apostrophes need no escaping.
        core::exec(m_folder->archivio(),
                   "INSERT INTO comuni (codcomu, descomu, codprov, codavpo, codcomx, codista, "
                   "codregi) VALUES ('0011', ?, 'BN', '82019', 'I197', '062070', '15')",
                   {memorizzato});
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        cerca(form, 1, cercato);
        // The search text is the whole name, so exactly the one row must come back.
        QCOMPARE(colonna(form, 2), QStringList{memorizzato});
    }

    void wrongLengthChangesNothing_data()
    {
        // One too-short text for option 2 and one for option 3, each with the message it gives.
        QTest::addColumn<int>("opzione");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("province of one letter")
            << 2 << "A"
            << "La sigla della provincia è composta da due lettere";
        QTest::newRow("place code of three characters")
            << 3 << "H50"
            << "Il codice per il C.F. è composto da quattro lettere";
    }
    void wrongLengthChangesNothing()
    {
        QFETCH(int, opzione);
        QFETCH(QString, testo);
        QFETCH(QString, messaggio);
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        // A valid search and a loaded row come first, so the list and the code box have something
        // to keep.
        cerca(form, opzione, opzione == 2 ? "AQ" : "H501");
        clicca(form, 0);
        const QStringList prima = colonna(form, 2);
        const QString codice = campo(form, "codi");
        // Queued only now, so the message must come from the short search.
        ui.expectMessage(messaggio);
        digita(form.listanom(), testo);
        premi(form, "ric");
        QCOMPARE(colonna(form, 2), prima);
        QCOMPARE(campo(form, "codi"), codice);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void choosingAnOptionEmptiesTheForm()
    {
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        cerca(form, 2, "AQ");
        // Row 1 of the AQ list is L'AQUILA, after AVEZZANO.
        clicca(form, 1);
        QCOMPARE(campo(form, "Comune"), QStringLiteral("L'AQUILA"));
        // Ticking another option clears the search text and the loaded boxes, sets the postal code
        // back to its default and returns the list to one blank row.
        spunta(form, "inmod(3)");
        QCOMPARE(form.listanom()->text(), QString());
        QCOMPARE(campo(form, "Comune"), QString());
        QCOMPARE(campo(form, "cap"), QStringLiteral("00000"));
        QCOMPARE(colonna(form, 1), QStringList{""});
    }

    void pickerHandsBackThePick()
    {
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        // Prepared as the front page does it, before showModal opens the form.
        comeIlChiamante(form, "ROMA");
        // The callback runs while the form is shown modally. The double-click on ROMA's name picks
        // it and must hide the form, which lets showModal return.
        ui.expectModal([](QWidget *shown) {
            clicca(*shown, 0, 2, true);
            QVERIFY(!shown->isVisible());
        });
        platform::showModal(&form);
        // A pick is six values: code, name, province, postal code, place code and codista. The
        // region is not among them.
        QCOMPARE(form.datiComune(), QStringList({"0009", "ROMA", "RM", "00100", "H501", "058091"}));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // Leaving without a pick, even after a pick in an earlier opening, or after a double-click
    // on an empty row, hands nothing back.
    void leavingWithoutAPickHandsNothingBack()
    {
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        comeIlChiamante(form, "ROMA");
        ui.expectModal([](QWidget *shown) { clicca(*shown, 0, 2, true); });
        platform::showModal(&form);
        // The first opening picks ROMA, so there is an earlier pick for the second opening to
        // clear.
        QCOMPARE(form.datiComune().value(1), QStringLiteral("ROMA"));

        // XYZ matches nothing, so the list holds only its blank row when the picker shows again.
        ui.expectMessage("Non esistono comuni con questa iniziale");
        comeIlChiamante(form, "XYZ");
        ui.expectModal([](QWidget *shown) {
            clicca(*shown, 0, 2, true);
            QVERIFY(shown->isVisible()); // an empty row is no pick
            // SSCommand2 closes the picker without a pick.
            premi(*shown, "SSCommand2");
            QVERIFY(!shown->isVisible());
        });
        platform::showModal(&form);
        // The earlier pick is not kept across openings.
        QVERIFY(form.datiComune().isEmpty());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // The picker by keyboard alone: Enter in the search box searches, the arrows move along the
    // list, Enter picks the row they reached.
    void pickerByKeyboard()
    {
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        // Only the option is set; the search itself is typed inside the modal.
        form.inmod(1)->setChecked(true);
        ui.expectModal([](QWidget *shown) {
            QVERIFY(testing::utente::attiva(shown));
            auto *testo = shown->findChild<QLineEdit *>("listanom");
            QTest::mouseClick(testo, Qt::LeftButton);
            QTest::keyClicks(testo, "romano");
            // Return here, and the keypad Enter below, each run the search.
            QTest::keyClick(testo, Qt::Key_Return);
            QCOMPARE(colonna(*shown, 2), QStringList{"ROMANO DI LOMBARDIA"});
            QTest::keyClick(testo, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(testo, "rom");
            QTest::keyClick(testo, Qt::Key_Enter);
            QCOMPARE(colonna(*shown, 2), QStringList({"ROMA", "ROMANO DI LOMBARDIA"}));
            // Back to the list by the keyboard too.
            QTableWidget *g = grid(*shown);
            // At most four Backtabs until the list has focus. The bound ends the loop even if
            // focus never gets there, and the check after it reports that.
            for (int i = 0; i < 4 && QApplication::focusWidget() != g; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), g);
            // Down moves from row 0, ROMA, to row 1, so Return picks ROMANO DI LOMBARDIA.
            QTest::keyClick(g, Qt::Key_Down);
            QTest::keyClick(g, Qt::Key_Return);
            QVERIFY(!shown->isVisible());
        });
        platform::showModal(&form);
        QCOMPARE(form.datiComune().value(1), QStringLiteral("ROMANO DI LOMBARDIA"));
        QCOMPARE(form.datiComune().value(2), QStringLiteral("BG"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // Every Tab key leaves the list for another control of the form; Space loads the current row
    // into the fields as a click does.
    void theKeyboardLeavesTheList_data() { testing::tastiCheLascianoLaLista(); }
    void theKeyboardLeavesTheList()
    {
        // tasto and modificatori come from the rows testing::tastiCheLascianoLaLista adds.
        QFETCH(int, tasto);
        QFETCH(int, modificatori);
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        // Province BG lists CASTRO, then ROMANO DI LOMBARDIA.
        cerca(form, 2, "bg");
        QTest::mouseClick(form.listanom(), Qt::LeftButton);
        QVERIFY(testing::tabFinoA(grid(form)));
        QTest::keyClick(grid(form), Qt::Key_Down);
        // Space on row 1 loads it into the boxes as a click would, without picking it.
        QTest::keyClick(grid(form), Qt::Key_Space);
        QCOMPARE(campo(form, "Comune"), QStringLiteral("ROMANO DI LOMBARDIA"));
        QTest::keyClick(grid(form), Qt::Key(tasto), Qt::KeyboardModifiers(modificatori));
        // Focus must leave the list but stay inside the form, and the key must not count as a
        // pick.
        QVERIFY(QApplication::focusWidget() != grid(form));
        QVERIFY(form.isAncestorOf(QApplication::focusWidget()));
        QVERIFY(form.datiComune().isEmpty());
    }

    // What is searched is what the user meant: blanks around the text are no part of it, and the
    // typographic apostrophe is the one the names are written with.
    void searchTextAsMeant_data()
    {
        QTest::addColumn<int>("opzione");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QStringList>("nomi");
        QTest::newRow("leading blanks")
            << 1 << "  roma" << QStringList{"ROMA", "ROMANO DI LOMBARDIA"};
        QTest::newRow("trailing blanks") << 1 << "l'aquila  " << QStringList{"L'AQUILA"};
        // U+2019 matches the ASCII apostrophe the fixture stores.
        QTest::newRow("a typographic apostrophe")
            << 1 << QStringLiteral("l\u2019a") << QStringList{"L'AQUILA"};
        QTest::newRow("a province with a blank")
            << 2 << " aq" << QStringList{"AVEZZANO", "L'AQUILA"};
        // Six characters pass even though three are refused in wrongLengthChangesNothing, so the
        // blanks are dropped before the four-character check.
        QTest::newRow("a place code with blanks") << 3 << " h501 " << QStringList{"ROMA"};
    }
    void searchTextAsMeant()
    {
        QFETCH(int, opzione);
        QFETCH(QString, testo);
        QFETCH(QStringList, nomi);
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        cerca(form, opzione, testo);
        QCOMPARE(colonna(form, 2), nomi);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void clickLoadsTheRowOnlyInModify()
    {
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        cerca(form, 3, "A345");
        // In dinom(1), the insert mode, a click on the list only warns and loads nothing.
        spunta(form, "dinom(1)");
        ui.expectMessage("Sei in inserimento");
        clicca(form, 0);
        QCOMPARE(campo(form, "codi"), QString());
        // Back in modify mode, the same click fills every box from row 0, L'AQUILA, code 0007.
        spunta(form, "dinom(2)");
        clicca(form, 0);
        QCOMPARE(campo(form, "codi"), QStringLiteral("0007"));
        QCOMPARE(campo(form, "Comune"), QStringLiteral("L'AQUILA"));
        QCOMPARE(campo(form, "prv"), QStringLiteral("AQ"));
        QCOMPARE(campo(form, "cap"), QStringLiteral("67100"));
        QCOMPARE(campo(form, "Codcomux"), QStringLiteral("A345"));
        QCOMPARE(campo(form, "codista"), QStringLiteral("066049"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void insertModeHidesTheSearch()
    {
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        // Typed in lower case, the text is kept in capitals and survives the trip through insert
        // mode, which hides the search box, its frame and ric.
        digita(form.listanom(), "ro");
        spunta(form, "dinom(1)");
        QVERIFY(!form.listanom()->isVisible());
        QVERIFY(!form.findChild<QGroupBox *>("Frame2")->isVisible());
        QVERIFY(!form.findChild<QPushButton *>("ric")->isVisible());
        spunta(form, "dinom(2)");
        QVERIFY(form.listanom()->isVisible());
        QCOMPARE(form.listanom()->text(), QStringLiteral("RO"));
    }

    void wholeColumnsAndControlsThatStayPut()
    {
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        // testiTagliati must give an empty list both before and after a search fills the grid.
        QCOMPARE(testing::testiTagliati(grid(form)), QStringList());
        cerca(form, 2, "BG");
        QCOMPARE(testing::testiTagliati(grid(form)), QStringList());
        // The form must fit within 1024 pixels of width.
        QVERIFY(form.width() <= 1024);

        QList<QRect> prima;
        // These controls must keep their geometry when insert mode hides the search controls.
        const char *fissi[] = {"modifi", "SSCommand2", "Comune", "Codcomux", "SSCommand1"};
        for (const char *name : fissi)
            prima << form.findChild<QWidget *>(name)->geometry();
        spunta(form, "dinom(1)");
        QApplication::processEvents(); // the layout follows the hidden controls
        QList<QRect> dopo;
        for (const char *name : fissi)
            dopo << form.findChild<QWidget *>(name)->geometry();
        QCOMPARE(dopo, prima);
    }

    void insertThenModifyTheSameRow()
    {
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        spunta(form, "dinom(1)");
        // The blanks around the name are dropped before it is stored.
        scrivi(form, "Comune", "  SANT'ANNA D'AQUILA ");
        scrivi(form, "prv", "AQ");
        scrivi(form, "cap", "67010");
        scrivi(form, "Codcomux", "Z001");
        scrivi(form, "codista", "066999");
        ui.expectMessage("Inserito nuovo comune");
        // modifi inserts in dinom(1) and updates in dinom(2).
        premi(form, "modifi");
        // The stored code, so that the modify below finds the row.
        QCOMPARE(campo(form, "codi"), QStringLiteral("0011"));
        // The new row takes code 0011. Its region, 13, comes with province AQ and is typed in no
        // box.
        QCOMPARE(riga(m_folder->archivio(), "0011"),
                 QStringLiteral("0011|SANT'ANNA D'AQUILA|AQ|67010|Z001|066999|13"));

        spunta(form, "dinom(2)");
        // Typed as zz, the province is stored as ZZ.
        scrivi(form, "prv", "zz");
        ui.expectMessage("Eseguita modifica comuni");
        premi(form, "modifi");
        // Moved to a province without municipalities: region "00".
        QCOMPARE(riga(m_folder->archivio(), "0011"),
                 QStringLiteral("0011|SANT'ANNA D'AQUILA|ZZ|67010|Z001|066999|00"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // Every message shown, the insert's and the update's, must have style 0.
        for (const auto &m : std::as_const(ui.messages))
            QCOMPARE(m.style, 0);
    }

    // In "Inserimento" a paste or a drop goes by each box's rule (capitals in the name, the
    // province and the place code), blanks around it dropped, and whole: a text longer than the
    // box is refused with a word at the box, not cut. The insert stores what the boxes show.
    void pastesGoByTheTypingRule()
    {
        using testing::utente::incolla;
        using testing::utente::Incollo;
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        spunta(form, "dinom(1)");
        auto box = [&form](const char *name) { return form.findChild<QLineEdit *>(name); };
        // On paste, the name loses its surrounding blanks and turns to capitals.
        incolla(box("Comune"), "  nuova novella ", Incollo::CtrlV);
        // TRENTO is longer than two characters, so the paste is refused whole: the box stays empty
        // and the tooltip names the box and the text.
        incolla(box("prv"), "trento", Incollo::CtrlV);
        QCOMPARE(campo(form, "prv"), QString());
        QCOMPARE(QToolTip::text(), QStringLiteral("\"Provincia\": codice \"TRENTO\" più lungo di 2 "
                                                  "caratteri."));
        // Shift+Insert and a drag follow the same rule as Ctrl+V: the leading blank goes and tn
        // becomes TN.
        incolla(box("prv"), " tn", Incollo::ShiftInsert);
        incolla(box("Codcomux"), "m430", Incollo::Trascina);
        incolla(box("cap"), "38021 ", Incollo::CtrlV);
        QCOMPARE(campo(form, "prv"), QStringLiteral("TN"));
        QCOMPARE(campo(form, "Codcomux"), QStringLiteral("M430"));
        ui.expectMessage("Inserito nuovo comune");
        premi(form, "modifi");
        // codista was never touched, so its default 000000 is stored; TN brings region 04.
        QCOMPARE(riga(m_folder->archivio(), campo(form, "codi")),
                 QStringLiteral("0011|NUOVA NOVELLA|TN|38021|M430|000000|04"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // The municipality's boxes keep the rules of their columns in the catalogue, as the front
    // page's boxes do: a refused key is told at the box, naming the box, and changes nothing;
    // the name is kept in capitals. The program's code takes no focus from Tab.
    void boxesKeepTheCataloguesRules()
    {
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        spunta(form, "dinom(1)");
        // Hides any earlier tooltip, so the text read below is the one this typing shows.
        QToolTip::hideText();
        // Each key is checked on its own. The a is refused and the other digits kept, so 30a27
        // becomes 3027.
        scrivi(form, "cap", "30a27");
        QCOMPARE(campo(form, "cap"), QStringLiteral("3027"));
        QVERIFY2(QToolTip::text().startsWith("\"C.A.P.\": \"30a\" non è un numero"),
                 qPrintable(QToolTip::text()));
        // The x is refused the same way, leaving 00000.
        scrivi(form, "codista", "0x0000");
        QCOMPARE(campo(form, "codista"), QStringLiteral("00000"));
        scrivi(form, "Comune", "mira òrbita");
        // The blank in v e is refused, leaving VE.
        scrivi(form, "prv", "v e");
        scrivi(form, "cap", "30034");
        scrivi(form, "codista", "027024");
        scrivi(form, "Codcomux", "f229");
        // Refused keys are told only by tooltip; no message box is shown.
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(campo(form, "Comune"), QStringLiteral("MIRA ÒRBITA"));
        QCOMPARE(campo(form, "prv"), QStringLiteral("VE"));
        ui.expectMessage("Inserito nuovo comune");
        premi(form, "modifi");
        // section(1, 5) drops the code and the region, which this test does not type.
        QCOMPARE(riga(m_folder->archivio(), campo(form, "codi")).section(u'|', 1, 5),
                 QStringLiteral("MIRA ÒRBITA|VE|30034|F229|027024"));
        // The code box stays out of the Tab chain.
        QVERIFY(!(form.findChild<QLineEdit *>("codi")->focusPolicy() & Qt::TabFocus));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void insertIntoAnEmptyTableStoresTheFirstCode()
    {
        core::exec(m_folder->archivio(), "DELETE FROM comuni");
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        spunta(form, "dinom(1)");
        scrivi(form, "Comune", "ROMA");
        scrivi(form, "prv", "RM");
        ui.expectMessage("Inserito nuovo comune");
        premi(form, "modifi");
        // With no rows, the first code is 0001. Untouched boxes store their defaults, and with no
        // other municipality in RM the region is 00.
        QCOMPARE(campo(form, "codi"), QStringLiteral("0001"));
        QCOMPARE(riga(m_folder->archivio(), "0001"),
                 QStringLiteral("0001|ROMA|RM|00000|0000|000000|00"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void insertBeyond9999IsRefused()
    {
        // Moving the fixture's 0010 to 9999 leaves no four-digit code above the highest.
        core::exec(m_folder->archivio(),
                   "UPDATE comuni SET codcomu = '9999' WHERE codcomu = '0010'");
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        spunta(form, "dinom(1)");
        scrivi(form, "Comune", "NUOVO");
        scrivi(form, "prv", "MI");
        // The refused insert shows this numbered error. The count stays at the fixture's ten, and
        // no code is shown.
        ui.expectMessage("Errore nr. 6 ");
        premi(form, "modifi");
        QCOMPARE(core::scalar(m_folder->archivio(), "SELECT COUNT(*) FROM comuni").toInt(), 10);
        QCOMPARE(campo(form, "codi"), QString());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void modifyFindsNothing_data()
    {
        // caricato is whether a row is loaded, and then deleted, before modifi is pressed.
        QTest::addColumn<bool>("caricato");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("no code in the box") << false << "Manca comune da modificare";
        QTest::newRow("row deleted meanwhile") << true << "Non esiste il comune da modificare";
    }
    void modifyFindsNothing()
    {
        QFETCH(bool, caricato);
        QFETCH(QString, messaggio);
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        if (caricato) {
            cerca(form, 3, "H501");
            clicca(form, 0);
            // Deletes the loaded ROMA, code 0009, while the form still holds it.
            core::exec(m_folder->archivio(), "DELETE FROM comuni WHERE codcomu = '0009'");
        }
        ui.expectMessage(messaggio);
        premi(form, "modifi");
        // Only the missing-row message carries the title Ricerca per codice; the missing-code
        // message has none.
        QCOMPARE(ui.messages.last().title,
                 caricato ? QStringLiteral("Ricerca per codice") : QString());
        QCOMPARE(core::scalar(m_folder->archivio(), "SELECT COUNT(*) FROM comuni").toInt(),
                 caricato ? 9 : 10);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // Another workstation changes the loaded municipality before this one saves its change:
    // nothing is written, the clerk is told, the typing stays and the list shows what is
    // stored; loaded again, the change goes through.
    void aChangeMadeElsewhereSinceTheLoadIsRefused()
    {
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        cerca(form, 3, "H501");
        clicca(form, 0);
        const QString codice = campo(form, "codi");
        QCOMPARE(campo(form, "cap"), QStringLiteral("00100"));
        // Changes the loaded row's postal code through another connection, after the form read the
        // row.
        testing::AltraPostazione().esegui("UPDATE comuni SET codavpo = '00118' WHERE codcomu = ?",
                                          {codice});
        scrivi(form, "codista", "058092");
        ui.expectMessage("Il comune è stato modificato da un'altra postazione dopo che è stato "
                         "aperto: nessun dato memorizzato. Sceglilo di nuovo nell'elenco per "
                         "vedere i dati attuali.");
        premi(form, "modifi");
        // The stored row keeps the other workstation's postal code and not the typed codista.
        QCOMPARE(riga(m_folder->archivio(), codice),
                 codice + QStringLiteral("|ROMA|RM|00118|H501|058091|12"));
        // The typing stays in its box after the refusal.
        QCOMPARE(campo(form, "codista"), QStringLiteral("058092"));
        // The list is read again from storage and shows 00118 in column 4.
        QCOMPARE(colonna(form, 4), QStringList{"00118"});

        // Loading the row again takes the current data, so the same change now stores on top of
        // 00118.
        clicca(form, 0);
        scrivi(form, "codista", "058092");
        ui.expectMessage("Eseguita modifica comuni");
        premi(form, "modifi");
        QCOMPARE(riga(m_folder->archivio(), codice),
                 codice + QStringLiteral("|ROMA|RM|00118|H501|058092|12"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // A province and a postal code that a front page could not file are refused, naming the
    // box, which takes the focus; nothing is written, in either mode.
    void provinceAndPostalCodeAreChecked_data()
    {
        QTest::addColumn<bool>("inserimento");
        // casella is the box that gets the bad text, testo is that text, and messaggio is the
        // refusal.
        QTest::addColumn<QString>("casella");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("messaggio");
        const QString provincia = "Provincia non valida: servono due lettere.";
        const QString cap = "C.A.P. non valido: servono cinque cifre.";
        QTest::newRow("insert: one letter") << true << "prv"
                                            << "M" << provincia;
        QTest::newRow("insert: no province") << true << "prv"
                                             << "" << provincia;
        // Digits are not province letters.
        QTest::newRow("modify: digits") << false << "prv"
                                        << "12" << provincia;
        QTest::newRow("insert: letter in the postal code") << true << "cap"
                                                           << "2a12" << cap;
        QTest::newRow("modify: four digits") << false << "cap"
                                             << "0010" << cap;
        // A blank inside the postal code fails the five-digit rule.
        QTest::newRow("modify: blanks") << false << "cap"
                                        << "001 8" << cap;
    }
    void provinceAndPostalCodeAreChecked()
    {
        QFETCH(bool, inserimento);
        QFETCH(QString, casella);
        QFETCH(QString, testo);
        QFETCH(QString, messaggio);
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        // Insert starts from a valid name and province, modify from the loaded ROMA; only casella
        // is then overwritten.
        if (inserimento) {
            spunta(form, "dinom(1)");
            scrivi(form, "Comune", "NUOVO");
            scrivi(form, "prv", "MI");
        } else {
            cerca(form, 3, "H501");
            clicca(form, 0);
        }
        // In insert mode no code is shown, so prima is empty and is compared only in modify mode.
        const QString prima = riga(m_folder->archivio(), campo(form, "codi"));
        scrivi(form, casella.toLatin1().constData(), testo);
        ui.expectMessage(messaggio);
        premi(form, "modifi");
        // The refused box takes the focus.
        QCOMPARE(QApplication::focusWidget(), form.findChild<QLineEdit *>(casella));
        QCOMPARE(core::scalar(m_folder->archivio(), "SELECT COUNT(*) FROM comuni").toInt(), 10);
        if (!inserimento)
            QCOMPARE(riga(m_folder->archivio(), campo(form, "codi")), prima);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // What the clerk typed over a loaded municipality is never lost without a word: "Rientro",
    // the window's close and a pick by Enter ask first. "Sì" stores it and leaves, "No" leaves
    // the row as it was, "Annulla" (or a store that is refused) stays with the typing and hands
    // back no pick. A pick by double-click loads its row first, so nothing typed is left to ask.
    void leavingAfterTyping_data()
    {
        // via is how the form is left: Memorizza presses modifi, Rientro presses SSCommand2, close
        // closes the window, Enter presses Return on the list, and pick double-clicks it.
        QTest::addColumn<QString>("via");
        QTest::addColumn<int>("risposta"); // to the question; 0: none is asked
        QTest::addColumn<QString>("cap");  // typed
        // memorizzato is whether row 0007 ends up with the typing; aperto is whether the form is
        // still shown afterwards.
        QTest::addColumn<bool>("memorizzato");
        QTest::addColumn<bool>("aperto");
        const int si = platform::vbYes, no = platform::vbNo, annulla = platform::vbCancel;
        QTest::newRow("Memorizza") << "Memorizza" << 0 << "67199" << true << true;
        QTest::newRow("Rientro, Si") << "Rientro" << si << "67199" << true << false;
        QTest::newRow("Rientro, No") << "Rientro" << no << "67199" << false << false;
        QTest::newRow("Rientro, Annulla") << "Rientro" << annulla << "67199" << false << true;
        // A four-digit postal code makes the store after Sì fail, so the form stays open with the
        // typing.
        QTest::newRow("Rientro, Si refused") << "Rientro" << si << "6719" << false << true;
        QTest::newRow("close, No") << "close" << no << "67199" << false << false;
        QTest::newRow("close, Annulla") << "close" << annulla << "67199" << false << true;
        QTest::newRow("Enter on the list, Annulla")
            << "Enter" << annulla << "67199" << false << true;
        QTest::newRow("Enter on the list, No") << "Enter" << no << "67199" << false << false;
        // A double-click loads the row over the typing first, so nothing is asked and nothing
        // typed is stored.
        QTest::newRow("a pick") << "pick" << 0 << "67199" << false << false;
    }
    void leavingAfterTyping()
    {
        QFETCH(QString, via);
        QFETCH(int, risposta);
        QFETCH(QString, cap);
        QFETCH(bool, memorizzato);
        QFETCH(bool, aperto);
        // prima is row 0007 before the test; cambiata is what a store of the typed name and 67199
        // would leave.
        const QString prima = riga(m_folder->archivio(), "0007");
        QStringList cambiata = prima.split('|');
        cambiata[1] = "L'AQUILA CENTRO";
        cambiata[3] = "67199";
        auto &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        cerca(form, 3, "a345");
        clicca(form, 0);
        QCOMPARE(campo(form, "codi"), QStringLiteral("0007"));
        scrivi(form, "Comune", "L'AQUILA CENTRO");
        scrivi(form, "cap", cap);
        // The question is expected first, answered with risposta; the store's outcome, if there is
        // one, follows it.
        if (risposta != 0)
            ui.expectMessage("Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?",
                             risposta);
        if (memorizzato)
            ui.expectMessage("Eseguita modifica comuni");
        else if (risposta == platform::vbYes)
            ui.expectMessage("C.A.P. non valido: servono cinque cifre.");
        if (via == "Memorizza") {
            premi(form, "modifi");
        } else if (via == "Rientro") {
            premi(form, "SSCommand2");
        } else if (via == "close") {
            // close() returns true only when the form really closed, so it must equal !aperto.
            QCOMPARE(form.close(), !aperto);
        } else if (via == "Enter") {
            // To the list by the keyboard: a click on it would load its row over the typing.
            QTableWidget *g = grid(form);
            // At most 20 Tabs keep the loop finite; the check after it reports if the list never
            // got the focus.
            for (int i = 0; i < 20 && QApplication::focusWidget() != g; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), g);
            QTest::keyClick(g, Qt::Key_Return);
        } else {
            clicca(form, 0, 2, true);
            QCOMPARE(form.datiComune().value(1), QStringLiteral("L'AQUILA"));
        }
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(form.isVisible(), aperto);
        // Staying open, except after a plain store, keeps the typing and hands back nothing.
        if (aperto && via != "Memorizza") {
            QCOMPARE(campo(form, "Comune"), QStringLiteral("L'AQUILA CENTRO"));
            QVERIFY(form.datiComune().isEmpty());
        }
        // Leaving by Enter with No hands back the row as stored, not as typed.
        if (via == "Enter" && !aperto)
            QCOMPARE(form.datiComune().value(1), QStringLiteral("L'AQUILA"));
        QCOMPARE(riga(m_folder->archivio(), "0007"), memorizzato ? cambiata.join('|') : prima);
    }

    // A change stored in the picker is what its list then shows and what a pick hands back to
    // the front page, not the municipality as it was before the change.
    void aPickAfterAChangeHandsBackTheChange()
    {
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        cerca(form, 2, "aq");
        clicca(form, 1);
        QCOMPARE(campo(form, "Comune"), QStringLiteral("L'AQUILA"));
        // The blanks around the new name are dropped before it is stored.
        scrivi(form, "Comune", " L'AQUILA CENTRO ");
        scrivi(form, "cap", "67199");
        m_ui->expectMessage("Eseguita modifica comuni");
        premi(form, "modifi");
        // The list shows the stored change in place of the old name.
        QCOMPARE(colonna(form, 2), QStringList({"AVEZZANO", "L'AQUILA CENTRO"}));
        clicca(form, 1, 2, true);
        // The pick hands back the stored row with its change, not the row as first loaded.
        QCOMPARE(form.datiComune(),
                 QStringList({"0007", "L'AQUILA CENTRO", "AQ", "67199", "A345", "066049"}));
    }

    void databaseErrorIsShownNotFatal()
    {
        ScriptedUi &ui = *m_ui;
        masterdata::Comuni form(m_folder->archivio());
        QVERIFY(mostra(form));
        // With the table gone, every later query of the form fails.
        core::exec(m_folder->archivio(), "DROP TABLE comuni");
        // Each failing action shows this numbered error and the form keeps running, so the insert
        // after the search can still be tried.
        ui.expectMessage("Errore nr. 3078 ");
        cerca(form, 2, "RM");
        ui.expectMessage("Errore nr. 3078 ");
        spunta(form, "dinom(1)");
        scrivi(form, "prv", "MI");
        premi(form, "modifi");
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }
};

TELVARO_TEST(tst_comuni)
#include "tst_comuni.moc"
