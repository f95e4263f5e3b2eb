/*
 * Drives the page editor frame through pages::apriPagina and its helpers against a fixture archive
 * and a scripted user interface. Each test first queues on ui() the message boxes it expects, with
 * the answer to give. Then apri selects an entry of the module list, queues a callback for the
 * modal editor and calls apriPagina, which runs that callback while the editor is up. Afterwards
 * the test reads stored cells back through cella. init builds a fresh archive and fills the
 * modules every test relies on; cleanup requires every queued message to have been used and no
 * save by another workstation to have been blocked.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "core/values.h"
#include "declaration/storage/archiviopagine.h"
#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "masterdata/maiuscole.h"
#include "pages/common/apripagina.h"
#include "pages/common/editori.h"
#include "pages/common/moduleeditor.h"
#include "pages/common/inputbox.h"
#include "pages/common/routinepagina.h"
#include "pages/common/salvataggio.h"
#include "platform/placement.h"
#include "support/altrapostazione.h"
#include "support/archivioprova.h"
#include "support/discopieno.h"
#include "support/paginaprova.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace testing::pagina;
using namespace testing::fixture;
using pages::PageEditor;
using testing::EditoreProva;

namespace {

// The caption and tag given to every editor here; captions of module editors add " Modulo n di m"
// to it.
const QString titolo = QStringLiteral("Quadro di prova Ditta: ALFA COSTRUZIONI SRL (01234567890)");
// The first question of every save with changes; a No to it ends confermaModifica with no second
// question.
const QString domanda1 =
    QStringLiteral("Stai memorizzando un 770 importato automaticamente o "
                   "generato manualmente.\r\nVuoi confermare la sua modifica?");
// The second question when the module's row has neither Creaz nor dataVariaz; the other wordings
// are checked in theSecondQuestionTellsHowTheRowWasMade.
const QString primaVolta =
    QStringLiteral("Stai memorizzando su di un 770 calcolato automaticamente "
                   "per la prima volta in data non disponibile\r\n"
                   "Vuoi continuare?");

} // namespace

// The editor frame through apriPagina, on the test editor and the fixture archive.
class TestEditore : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and before each of its data rows, so no row sees another
    // row's writes.
    void init()
    {
        // Created first: ui() and archivio() both reach through it, so nothing below can run
        // before it.
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        // The fixture's ST Erario modules get data, so that leaving an editor purges nothing.
        testing::riempiModuloProva(AlfaPrimoInvio, 1);
        // AlfaPrimoInvio gets data in modules 1 and 3, which aProcessedDeclarationOpensReadOnly
        // points the list at.
        testing::riempiModuloProva(AlfaPrimoInvio, 3);
        // AlfaSecondoInvio gets modules 2 and 4, matching the list filled below, so list index 0
        // is module 2 and index 1 is module 4.
        testing::inserisciModuli(QStringLiteral("770STerario"), AlfaSecondoInvio, {2, 4});
        testing::riempiModuloProva(AlfaSecondoInvio, 2);
        testing::riempiModuloProva(AlfaSecondoInvio, 4);
        // Each test starts in the normal layout, whatever layout the previous one left behind.
        core::setSchermoPiccolo(false);
        m_moduli = std::make_unique<QComboBox>();
        // The combo box plays the register's module list: its item data are module numbers, and
        // apri hands it to apriPagina together with its count.
        testing::riempiListaModuli(*m_moduli, {2, 4});
        // While any box of the editor waits for the user, another workstation saves at once.
        m_bloccati.clear();
        // The probe records in m_bloccati each box during which the other workstation's save could
        // not go through; cleanup requires the list to be empty.
        testing::sondaAltraPostazione(ui(), m_bloccati);
    }
    void cleanup()
    {
        m_moduli.reset();
        // A message or modal that was queued but never shown fails here, and the failure names
        // what is still pending.
        QVERIFY2(ui().allConsumed(), qPrintable(ui().pendingDescription()));
        QCOMPARE(m_bloccati, QStringList());
        // Released last, because ui() on the lines above is reached through the archive.
        m_archivio.reset();
    }

    // Four ways of calling apriPagina that must show nothing: key 0, no current entry (-1), a list
    // whose only entry is the placeholder with data 0, and a count of 0.
    void apriPaginaOpensNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("nessunModulo");
        QTest::addColumn<int>("count");
        QTest::newRow("no declaration selected") << 0 << 0 << false << 2;
        QTest::newRow("no entry selected") << int(AlfaSecondoInvio) << -1 << false << 2;
        QTest::newRow("no module stored") << int(AlfaSecondoInvio) << 0 << true << 1;
        QTest::newRow("a count of 0") << int(AlfaSecondoInvio) << 0 << false << 0;
    }
    // Even when nothing opens, the editor comes back with its title, tag and key set, stays hidden
    // and never emits lasciato.
    void apriPaginaOpensNothing()
    {
        QFETCH(int, key);
        QFETCH(int, selected);
        QFETCH(bool, nessunModulo);
        QFETCH(int, count);
        // Swaps the list for the single placeholder entry, whose item data 0 names no module.
        if (nessunModulo) {
            m_moduli->clear();
            m_moduli->addItem(QStringLiteral("Nessun Modulo memorizzato!"), 0);
        }
        // An index of -1 leaves the combo box with no current entry, which is the "no entry
        // selected" row.
        m_moduli->setCurrentIndex(selected);
        EditoreProva editor(archivio()); // no modal form is expected: the stand-in fails on one
        QSignalSpy lasciato(&editor, &PageEditor::lasciato);
        pages::apriPagina("ALFA COSTRUZIONI SRL", CodFiscAlfa, key, editor, "Quadro di prova",
                          m_moduli.get(), count);
        QCOMPARE(lasciato.count(), 0);
        QCOMPARE(editor.windowTitle(), titolo);
        QCOMPARE(editor.tag(), titolo);
        QCOMPARE(editor.chiave(), key);
        QVERIFY(!editor.isVisible());
    }

    // Index 1 of the list {2, 4} loads module 4. The caption counts positions in the list ("Modulo
    // 2 di 2"), indexModuli is the 0-based index, contModulo the 1-based position, and
    // moduloCorrente the stored module number.
    void opensTheChosenModuleWithItsCaption()
    {
        apri(AlfaSecondoInvio, 1, [](EditoreProva *form) {
            QVERIFY(form->isVisible());
            const QString caption = titolo + QStringLiteral(" Modulo 2 di 2");
            QCOMPARE(form->windowTitle(), caption);
            QCOMPARE(form->findChild<QLabel *>("lbInfo")->text(), caption);
            QCOMPARE(form->tag(), titolo);
            QCOMPARE(form->chiave(), AlfaSecondoInvio);
            QCOMPARE(form->indexModuli(), 1);
            QCOMPARE(form->contModulo(), 2);
            QCOMPARE(form->cModMAX(), 2);
            QCOMPARE(form->moduliPagina(), QList<int>({2, 4}));
            QCOMPARE(form->moduloCorrente(), 4);
            // The values init stored for module 4: the period is shown as month|year, the amount
            // with Italian separators.
            QCOMPARE(text(form, "mskInputErarioST2(1)"), QStringLiteral("05|2016"));
            QCOMPARE(text(form, "txtInputErarioST2(2)"), QStringLiteral("1.234,50"));
            // With nothing typed, confrontaTag(form, false) is true; once a box differs from what
            // was loaded it turns false.
            QVERIFY(pages::confrontaTag(form, false));
        });
        QCOMPARE(m_moduli->currentIndex(), 1); // the register's selection is left as it was
    }

    // The first editor is opened with the list and left. A second editor is then opened without a
    // list and with a count of 0: it reports an index error, stays hidden and loads no module.
    void aModuleEditorWithoutAListOpensNothing()
    {
        // The list belongs to the editor it was handed to: a later editor opened without one
        // does not load a module from an earlier editor's list.
        apri(AlfaSecondoInvio, 1, [](EditoreProva *form) { click(form, "SSC_Exit"); });
        // Queued before the second apriPagina, because that call is the one that raises the
        // message.
        ui().expectMessage(QStringLiteral("9 - Indice non compreso nell'intervallo"));
        EditoreProva editor(archivio());
        pages::apriPagina("ALFA COSTRUZIONI SRL", CodFiscAlfa, AlfaSecondoInvio, editor,
                          "Quadro di prova", nullptr, 0);
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.moduloCorrente(), 0);
    }

    // A save with changes gets Yes to both questions, writes the typed value, stamps the row with
    // "M" and the current time, and closes the editor. Module 4 is left untouched.
    void aSaveAsksTwiceWritesStampsAndCloses()
    {
        // Moved back one second, so a stamp stored without fractions of a second still counts as
        // not earlier.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(primaVolta, platform::vbYes);
        ui().expectMessage(QStringLiteral("Memorizzazione completata!"));
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            scrivi(form, "txtInputErarioST2(6)", "10");
            QVERIFY(!pages::confrontaTag(form, false));
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
        });
        // The three queued messages were all used, in order; the two questions share one style and
        // the completion notice has another.
        QCOMPARE(ui().messages.size(), 3);
        QCOMPARE(ui().messages.at(0).style, 292);
        QCOMPARE(ui().messages.at(1).style, 292);
        QCOMPARE(ui().messages.at(2).style, 64);
        QCOMPARE(cella("ST002006", AlfaSecondoInvio, 2).toDouble(), 10.0);
        // "M" is what the next test's "saved by hand" row turns into the wording "modificato
        // manualmente".
        QCOMPARE(cella("Creaz", AlfaSecondoInvio, 2).toString(), QStringLiteral("M"));
        const auto stamp =
            core::values::dateTimeFromStored(cella("dataVariaz", AlfaSecondoInvio, 2));
        QVERIFY(stamp && *stamp >= before && *stamp <= QDateTime::currentDateTime());
        // Only the saved module's row gets a stamp; module 4's Creaz stays null.
        QVERIFY(cella("Creaz", AlfaSecondoInvio, 4).isNull()); // only the saved module
    }

    // Each row pairs a state of Creaz and dataVariaz with the second question it must produce.
    // Both null gives "data non disponibile". "M" with a stamp gives the manual wording with date
    // and time. A blank Creaz gives the automatic wording, and a midnight stamp shows only
    // 01/03/2017.
    void theSecondQuestionTellsHowTheRowWasMade_data()
    {
        QTest::addColumn<QVariant>("creaz");
        QTest::addColumn<QVariant>("dataVariaz");
        QTest::addColumn<QString>("domanda");
        QTest::newRow("added in the register, never saved")
            << QVariant() << QVariant() << primaVolta;
        QTest::newRow("saved by hand")
            << QVariant("M") << QVariant("2017-03-01 10:20:30")
            << "Stai memorizzando su di un 770 modificato manualmente in data 01/03/2017 "
               "10:20:30\r\nVuoi continuare?";
        QTest::newRow("blank Creaz counts as automatic, a midnight stamp shows no time")
            << QVariant(" ") << QVariant("2017-03-01 00:00:00")
            << "Stai memorizzando su di un 770 calcolato automaticamente in data 01/03/2017"
               "\r\nVuoi continuare?";
    }
    // Writes the row's Creaz and dataVariaz into module 2, answers Yes and then No, and expects
    // confermaModifica to return false. A second call is answered No at once.
    void theSecondQuestionTellsHowTheRowWasMade()
    {
        QFETCH(QVariant, creaz);
        QFETCH(QVariant, dataVariaz);
        QFETCH(QString, domanda);
        core::exec(archivio(),
                   "UPDATE [770STerario] SET [Creaz] = ?, [dataVariaz] = ? WHERE [Key770] = ? AND "
                   "[Modulo] = 2",
                   {creaz, dataVariaz, AlfaSecondoInvio});
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(domanda, platform::vbNo);
        // The table name is passed in upper case, while the UPDATE above uses mixed case.
        QVERIFY(!pages::confermaModifica(archivio(), AlfaSecondoInvio, 2, "770STERARIO"));
        // The second message shown is the row-specific question, compared in full.
        QCOMPARE(ui().messages.at(1).text, domanda);
        // No to the first question ends there.
        ui().expectMessage(domanda1, platform::vbNo);
        QVERIFY(!pages::confermaModifica(archivio(), AlfaSecondoInvio, 2, "770STERARIO"));
    }

    // segnaModifica throws AppError for 770SX with module 0. It returns quietly for a 770STerario
    // module that has no row, and it accepts module 0 on 770Testa.
    void theStampOfModuleZeroIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(
            core::errors::AppError,
            declaration::pagine::segnaModifica(archivio(), "770SX", AlfaSecondoInvio, 0));
        declaration::pagine::segnaModifica(archivio(), "770STerario", AlfaSecondoInvio,
                                           9); // no row
        declaration::pagine::segnaModifica(archivio(), "770Testa", AlfaSecondoInvio, 0);
        // No row of 770STerario carries an 'M' afterwards, so the call for module 9 wrote nothing.
        QCOMPARE(core::scalar(archivio(), "SELECT COUNT(*) FROM [770STerario] WHERE "
                                          "[Creaz] = 'M'")
                     .toInt(),
                 0);
        // The 770Testa row of the declaration holds a dataVariaz value after the call.
        QVERIFY(core::scalar(archivio(), "SELECT [dataVariaz] FROM [770Testa] WHERE [Key770] = ?",
                             {AlfaSecondoInvio})
                    .isValid());
    }

    // Declined, the save keeps the editor open with what was typed, as a refused one does.
    void aDeclinedConfirmationWritesNothingAndStaysOpen()
    {
        // A No to the first question makes the save show "Memorizzazione annullata!". The third
        // message comes when the editor goes with the typed value still unsaved, and its No leaves
        // without saving.
        ui().expectMessage(domanda1, platform::vbNo);
        ui().expectMessage(QStringLiteral("Memorizzazione annullata!"));
        ui().expectMessage("Sono state fatte modifiche ai dati della maschera.", platform::vbNo);
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            // digita types keystroke by keystroke; the box still shows "10,00" after the refused
            // save.
            digita(form, "txtInputErarioST2(6)", "10,00");
            click(form, "SSC_Memorizza");
            QVERIFY(form->isVisible());
            QCOMPARE(text(form, "txtInputErarioST2(6)"), "10,00");
        });
        QCOMPARE(ui().messages.at(1).style, 48);
        // The stored amount is still 0.
        QCOMPARE(cella("ST002006", AlfaSecondoInvio, 2).toDouble(), 0.0);
    }

    // Each row gives the box to type in, its value, an extra fault and the messages expected, in
    // order. With no fault, the data check alone refuses an ST3 amount that has no payment date.
    // "row" deletes the record while the editor is open. "stamp" makes the Creaz update abort.
    // "full" fills the disk under the archive.
    void aRefusedSaveWritesNothingAndStaysOpen_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fault"); // what else goes wrong
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("the data check fails")
            << "txtInputErarioST3(7)"
            << "100,00"
            << ""
            << QStringList{"Trovato un importo versato senza data di versamento nel rigo ST3!",
                           "Dati non coerenti!"};
        // Said before the questions: there is nothing to confirm.
        QTest::newRow("the row is gone")
            << "txtInputErarioST2(6)"
            << "10,00"
            << "row"
            << QStringList{"Impossibile memorizzare: i dati della "
                           "pagina non sono più presenti in archivio!"};
        // The write faults come only after both questions have been answered Yes; the error
        // message is expected by its start alone.
        QTest::newRow("the audit stamp fails")
            << "txtInputErarioST2(6)"
            << "10,00"
            << "stamp" << QStringList{domanda1, primaVolta, "Errore nr. "};
        QTest::newRow("the disk is full")
            << "txtInputErarioST2(6)"
            << "10,00"
            << "full"
            << QStringList{domanda1, primaVolta,
                           "Errore nr. 3043 Errore del disco o disco pieno. (il disco è pieno, "
                           "lavorando su "};
    }
    // Whatever the fault, the editor stays open with the typed text, and the amounts and Creaz
    // stay as init stored them.
    void aRefusedSaveWritesNothingAndStaysOpen()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, fault);
        QFETCH(QStringList, messages);
        // Built only for the "full" row; the optional keeps the filled file system alive until the
        // test ends.
        std::optional<testing::DiscoPieno> disco;
        if (fault == "full") {
            // The archive folder is closed while DiscoPieno is set up on its data folder and
            // opened again after, so the archive works on that file system.
            m_archivio->folder().close();
            disco.emplace(m_archivio->folder().dataFolder());
            if (!disco->montato())
                QSKIP("no small file system can be mounted here");
            m_archivio->folder().open();
            // Filled before the editor opens, so the save's write meets a full disk.
            disco->riempi();
            ui().duranteMessaggio = nullptr; // no workstation can write on a full disk
        }
        // The questions, which begin with "Stai", get Yes; every other message is simply
        // acknowledged.
        for (const QString &message : messages)
            ui().expectMessage(message,
                               message.startsWith("Stai") ? platform::vbYes : platform::vbOK);
        // The window closed with what was typed still unsaved asks; the user leaves.
        ui().expectMessage("Sono state fatte modifiche ai dati della maschera.", platform::vbNo);
        // The SQLite trigger aborts any update of Creaz on the table. It is created before the
        // editor opens, and the checks below show that the typed amount is not kept either.
        if (fault == "stamp")
            core::exec(archivio(),
                       "CREATE TRIGGER [bloccaTimbro] BEFORE UPDATE OF [Creaz] ON [770STerario] "
                       "BEGIN SELECT RAISE(ABORT, 'timbro rifiutato'); END");
        apri(AlfaSecondoInvio, 0, [&](PageEditor *form) {
            // Deleted inside the callback, after the editor has loaded the row, so the save finds
            // its record gone.
            if (fault == "row")
                core::exec(archivio(),
                           "DELETE FROM [770STerario] WHERE [Key770] = ? AND [Modulo] = 2",
                           {AlfaSecondoInvio});
            digita(form, box, typed);
            click(form, "SSC_Memorizza");
            QVERIFY(form->isVisible());
            QCOMPARE(text(form, box), typed);
        });
        // The refusal is an error message, a box that does not convert a warning; a failed write
        // shows its number ("Errore nr. ") in a plain box.
        const bool avviso = messages.last().startsWith("Importo");
        const bool scrittura = fault == "stamp" || fault == "full";
        QCOMPARE(ui().messages.at(messages.size() - 1).style, scrittura ? 0 : avviso ? 48 : 16);
        // With the row deleted, cella has nothing to read, so the stored values are only checked
        // for the other rows; a null Creaz shows that no stamp landed.
        if (fault != "row") {
            QCOMPARE(cella("ST002006", AlfaSecondoInvio, 2).toDouble(), 0.0);
            QCOMPARE(cella("ST003007", AlfaSecondoInvio, 2).toDouble(), 0.0);
            QVERIFY(cella("Creaz", AlfaSecondoInvio, 2).isNull());
        }
    }

    // A save with nothing changed shows no message and closes through the normal exit, which
    // usciteNormali counts once.
    void anUnchangedSaveIsSilentAndCloses()
    {
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
            QCOMPARE(static_cast<EditoreProva *>(form)->usciteNormali, 1);
        });
        QVERIFY(ui().messages.isEmpty());
    }

    // Said as the editor opens, before anything can be typed; no box takes typing; moving to
    // another module and leaving still work, and the save says it again.
    void aProcessedDeclarationOpensReadOnly()
    {
        // The item data now name modules 1 and 3 of AlfaPrimoInvio instead of the 2 and 4 from
        // init.
        m_moduli->setItemData(0, 1);
        m_moduli->setItemData(1, 3);
        const QString bloccato = QStringLiteral("Impossibile modificare un 770 già elaborato!");
        ui().expectMessage(bloccato);
        ui().expectMessage(bloccato);
        apri(AlfaPrimoInvio, 0, [&](PageEditor *form) {
            // By the time the callback runs, only the first notice has been shown: it comes as the
            // editor opens.
            QCOMPARE(ui().messages.size(), 1);
            QCOMPARE(ui().messages.at(0).style, 48);
            for (const char *name : {"txtInputErarioST2(6)", "mskInputErarioST2(1)"}) {
                auto *box = form->findChild<pages::InputBox *>(name);
                QVERIFY(!box->isEnabled());
                // Brings the box into view so that the click lands on it; the disabled box then
                // ignores both the click and the keys.
                mostra(form, box);
                QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
                QTest::keyClicks(box, "10");
            }
            QVERIFY(pages::confrontaTag(form, false));
            // Moving forward still works and reaches module 3, which is read-only as well.
            click(form, "cmdFdw");
            QCOMPARE(form->windowTitle(), titolo + QStringLiteral(" Modulo 2 di 2"));
            QVERIFY(!form->findChild<QWidget *>("txtInputErarioST2(6)")->isEnabled());
            // The save shows the second queued notice and closes without writing.
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
        });
        // Module 1 keeps an amount of 0 and a null Creaz.
        QCOMPARE(cella("ST002006", AlfaPrimoInvio, 1).toDouble(), 0.0);
        QVERIFY(cella("Creaz", AlfaPrimoInvio, 1).isNull());
    }

    // The period box has focus and holds an out-of-range value when the save is clicked. The frame
    // checks that box itself, shows the message, restores the loaded value and, finding nothing
    // changed, closes silently.
    void theBoxBeingLeftIsCheckedBeforeTheButtonActs()
    {
        ui().expectMessage(QStringLiteral("La data inserita (12|2015) per il periodo"));
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            auto *period = form->findChild<pages::PeriodBox *>("mskInputErarioST2(1)");
            period->setFocus(Qt::TabFocusReason);
            period->setValore("12|2015");
            // A click from the program takes no focus: the frame runs the check itself.
            form->findChild<QPushButton *>("SSC_Memorizza")->click();
            QCOMPARE(period->valore(), QStringLiteral("05|2016"));
            QVERIFY(!form->isVisible()); // back to the loaded value: nothing to save
        });
    }

    // The same walk with the arrow buttons of each layout.
    void movesBetweenModules_data()
    {
        QTest::addColumn<bool>("piccolo");
        QTest::addColumn<QString>("avanti");
        QTest::addColumn<QString>("indietro");
        QTest::newRow("normal") << false << "cmdFdw"
                                << "cmdRwd";
        QTest::newRow("compact") << true << "cmdFwdPiccolo"
                                 << "cmdRwdPiccolo";
    }
    // From the last entry, forward hits the limit. Back reaches "Modulo 1 di 2" (module 2), and
    // back again hits the limit a second time. A change followed by forward asks to save; the No
    // drops the change and module 4 loads with its own 0,00.
    void movesBetweenModules()
    {
        QFETCH(bool, piccolo);
        QFETCH(QString, avanti);
        QFETCH(QString, indietro);
        // Set before apri builds the editor; init resets it for the next test.
        core::setSchermoPiccolo(piccolo);
        const QString limite = QStringLiteral("Raggiunto il limite massimo dei moduli memorizzati "
                                              "in archivio (2).");
        ui().expectMessage(limite);
        ui().expectMessage(limite);
        ui().expectMessage(QStringLiteral("Sono state fatte modifiche ai dati della maschera. "
                                          "Vuoi memorizzare?"),
                           platform::vbNo);
        apri(AlfaSecondoInvio, 1, [&](EditoreProva *form) {
            click(form, avanti);
            QCOMPARE(form->indexModuli(), 1);
            click(form, indietro);
            QCOMPARE(form->windowTitle(), titolo + QStringLiteral(" Modulo 1 di 2"));
            QCOMPARE(form->findChild<QLabel *>("lbInfo")->text(), form->windowTitle());
            QCOMPARE(form->indexModuli(), 0);
            QCOMPARE(form->contModulo(), 1);
            QCOMPARE(form->moduloCorrente(), 2);
            click(form, indietro);
            scrivi(form, "txtInputErarioST2(6)", "10");
            click(form, avanti); // No: the change is dropped
            QCOMPARE(form->moduloCorrente(), 4);
            QCOMPARE(text(form, "txtInputErarioST2(6)"), QStringLiteral("0,00"));
            QVERIFY(pages::confrontaTag(form, false));
        });
        // The limit notice and the save question have different styles.
        QCOMPARE(ui().messages.at(0).style, 64);
        QCOMPARE(ui().messages.at(2).style, 36);
    }

    // A Yes to the save question on a move runs the data check, and the check refuses it: the
    // editor stays on module 2 with the typed 100,00.
    void aMoveWhoseSaveIsRefusedStays()
    {
        ui().expectMessage(QStringLiteral("Sono state fatte modifiche"), platform::vbYes);
        ui().expectMessage(QStringLiteral("Trovato un importo versato senza data"));
        ui().expectMessage(QStringLiteral("Dati non coerenti!"));
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            scrivi(form, "txtInputErarioST3(7)", "100");
            click(form, "cmdFdw");
            QCOMPARE(form->moduloCorrente(), 2);
            QCOMPARE(text(form, "txtInputErarioST3(7)"), QStringLiteral("100,00"));
            // Only three messages are queued, so going back to the loaded value keeps the exit
            // from asking again.
            scrivi(form, "txtInputErarioST3(7)", "0"); // back as loaded: nothing to save
        });
    }

    void theDeleteBoxDeletesTheModuleAndSaysSo()
    {
        // Built here rather than through apri, so the spies can watch it before apriPagina opens
        // it.
        EditoreProva editor(archivio());
        QSignalSpy cambiati(&editor, &PageEditor::moduliCambiati);
        QSignalSpy lasciato(&editor, &PageEditor::lasciato);
        ui().expectMessage(QStringLiteral("Vuoi veramente cancellare il modulo 2 del quadro ST "
                                          "Erario?"),
                           platform::vbYes);
        ui().expectMessage(QStringLiteral("Vuoi VERAMENTE proseguire con la cancellazione?"),
                           platform::vbYes);
        ui().expectMessage(QStringLiteral("Operazione completata"));
        ui().expectModal([&](QWidget *widget) {
            auto *form = static_cast<PageEditor *>(widget);
            QVERIFY(testing::utente::attiva(form));
            auto *memorizza = form->findChild<QPushButton *>("SSC_Memorizza");
            // With nothing touched, the button reads "Rientra"; once the box has been checked and
            // unchecked it reads "Memorizza".
            QCOMPARE(memorizza->text(), QStringLiteral("Rientra"));
            spunta(form, "chkCancella");
            QCOMPARE(memorizza->text(), QStringLiteral("Cancella"));
            QCOMPARE(form->findChild<QPushButton *>("SSC_MemorizzaPiccolo")->text(),
                     QStringLiteral("Cancella"));
            spunta(form, "chkCancella");
            QCOMPARE(memorizza->text(), QStringLiteral("Memorizza"));
            // Checked again, so the click below deletes: two confirmations answered Yes, then
            // "Operazione completata", and the editor closes.
            spunta(form, "chkCancella");
            click(form, "SSC_Memorizza");
            QVERIFY(!form->isVisible());
            // The change is told as it happens, the leaving only once the editor is gone.
            QCOMPARE(cambiati.count(), 1);
            // moduliCambiati carries the declaration key as qint32, then the prospect id as an
            // int.
            QCOMPARE(cambiati.at(0).at(0).value<qint32>(), AlfaSecondoInvio);
            QCOMPARE(cambiati.at(0).at(1).toInt(), int(core::columns::ProspettoSTErario));
            QCOMPARE(lasciato.count(), 0);
        });
        pages::apriPagina("ALFA COSTRUZIONI SRL", CodFiscAlfa, AlfaSecondoInvio, editor,
                          "Quadro di prova", m_moduli.get(), m_moduli->count());
        // The row of module 2 is gone.
        QVERIFY(cella("Modulo", AlfaSecondoInvio, 2).isNull());
        QCOMPARE(cambiati.count(), 1);
        // lasciato is emitted once, only after apriPagina has returned, and carries the key.
        QCOMPARE(lasciato.count(), 1);
        QCOMPARE(lasciato.at(0).at(0).value<qint32>(), AlfaSecondoInvio);
    }

    // An empty module 7 stored for Bianchi is reported and deleted when an editor opened on
    // AlfaSecondoInvio is left; the filled modules from init survive.
    void leavingPurgesEmptyModules()
    {
        testing::inserisciModuli(QStringLiteral("770STerario"), Bianchi, {7});
        ui().expectMessage(QStringLiteral("Per il quadro ST Erario sono stati trovati del record "
                                          "nulli! Probabilmente hai creato un nuovo modulo ma "
                                          "non hai immesso nessun dato significativo. Questi "
                                          "saranno eliminati."));
        core::setSchermoPiccolo(true); // the compact exit
        apri(AlfaSecondoInvio, 0, [](PageEditor *form) {
            click(form, "SSC_ExitPiccolo");
            QVERIFY(!form->isVisible());
            // The compact exit is counted in usciteCompatte, not as a normal exit.
            QCOMPARE(static_cast<EditoreProva *>(form)->usciteCompatte, 1);
        });
        // Bianchi's row is gone even though the editor was opened on another declaration.
        QVERIFY(cella("Modulo", Bianchi, 7).isNull());
    }

    void theLayoutFollowsTheScreen_data()
    {
        QTest::addColumn<bool>("piccolo");
        QTest::addColumn<int>("width");
        QTest::newRow("normal") << false << 16905 / 15;
        QTest::newRow("compact") << true << 15525 / 15;
    }
    // Sets the layout before building the editor and checks its width, which frame is shown, and
    // where the delete box sits.
    void theLayoutFollowsTheScreen()
    {
        QFETCH(bool, piccolo);
        QFETCH(int, width);
        core::setSchermoPiccolo(piccolo);
        EditoreProva editor(archivio());
        QCOMPARE(editor.width(), width);
        // isHidden rather than isVisible: the editor is never shown, so isVisible would be false
        // for every child.
        QCOMPARE(!editor.findChild<QWidget *>("fraPiccolo")->isHidden(), piccolo);
        QCOMPARE(!editor.findChild<QWidget *>("SSC_Memorizza")->isHidden(), !piccolo);
        // The delete box is at hand in both: in the compact layout it is one of the compact set.
        QVERIFY(!editor.findChild<QWidget *>("chkCancella")->isHidden());
        QCOMPARE(editor.findChild<QWidget *>("chkCancella")->parentWidget()->objectName(),
                 piccolo ? QStringLiteral("fraPiccolo") : QStringLiteral("frmPagProva"));
        // Put back for whatever runs next in this row.
        core::setSchermoPiccolo(false);
    }

    // Every editor in both layouts, on the screen of 1024 x 768: every button of the layout
    // stands whole in the window on every tab, and Tab walks round every control once, the page's
    // boxes in the page's order, each brought into view as it takes the focus.
    void everyControlIsInViewAndTabReachesIt_data()
    {
        // Per layout, two front pages (a person's and a firm's) plus the five module editors make
        // 7 rows, so 14 in all.
        QTest::addColumn<int>("prospetto");
        QTest::addColumn<qint32>("chiave");
        QTest::addColumn<bool>("piccolo");
        const std::pair<const char *, int> editori[] = {
            {"ST Erario", core::columns::ProspettoSTErario},
            {"ST Regioni", core::columns::ProspettoSTRegioni},
            {"SV", core::columns::ProspettoSV},
            {"SX", core::columns::ProspettoSX},
            {"SY", core::columns::ProspettoSY},
        };
        for (const bool piccolo : {true, false}) {
            const char *layout = piccolo ? "compact" : "normal";
            QTest::addRow("front page of a person, %s", layout)
                << int(core::columns::Frontespizio) << qint32(Bianchi) << piccolo;
            QTest::addRow("front page of a firm, %s", layout)
                << int(core::columns::Frontespizio) << qint32(AlfaSecondoInvio) << piccolo;
            for (const auto &[nome, prospetto] : editori)
                QTest::addRow("%s, %s", nome, layout)
                    << prospetto << qint32(AlfaSecondoInvio) << piccolo;
        }
    }
    // For each tab, checks that the layout's buttons sit wholly inside the window. It then presses
    // Tab at most once per expected control, requires each control reached to be new and in view,
    // and finally requires the walk to end where it began after visiting exactly the expected set.
    void everyControlIsInViewAndTabReachesIt()
    {
        QFETCH(int, prospetto);
        QFETCH(qint32, chiave);
        QFETCH(bool, piccolo);
        core::setSchermoPiccolo(piccolo);
        std::unique_ptr<PageEditor> editor = apriEditore(prospetto, chiave);
        QVERIFY(testing::utente::attiva(editor.get()));
        const QRect finestra = editor->rect();
        // True when the widget's rectangle, mapped into editor coordinates, lies wholly inside the
        // editor.
        auto dentro = [&](const QWidget *w) {
            return finestra.contains(QRect(w->mapTo(editor.get(), QPoint()), w->size()));
        };
        const QStringList pulsanti =
            piccolo ? QStringList{"SSC_MemorizzaPiccolo", "cmdRwdPiccolo", "cmdFwdPiccolo",
                                  "chkCancella"}
                    : QStringList{"SSC_Memorizza", "cmdFdw", "cmdRwd", "chkCancella"};
        auto *tabs = editor->findChild<QTabWidget *>("SSTab1");
        // An editor without SSTab1 is treated as a single page.
        for (int pagina = 0; pagina < (tabs ? tabs->count() : 1); ++pagina) {
            if (pagina > 0) {
                // The walk of the second page starts at its first box.
                tabs->setCurrentIndex(pagina);
                const pages::PageModel pagine = editor->modello();
                const pages::PageBox *primo = nullptr;
                // Picks the visible box with the lowest tab position, so the walk on a later tab
                // starts at its first box.
                for (const pages::PageBox &voce : pagine.boxes())
                    if (editor->controllo(voce.name())->isVisible() &&
                        (!primo || voce.tab < primo->tab))
                        primo = &voce;
                QVERIFY(primo);
                editor->controllo(primo->name())->setFocus(Qt::TabFocusReason);
            }
            for (const QString &nome : pulsanti) {
                const auto *pulsante = editor->findChild<QWidget *>(nome);
                // Missing buttons are tolerated only for an editor that is not a module editor.
                if (!pulsante && !editor->editoreModuli())
                    continue; // the front page has no module buttons
                QVERIFY2(pulsante && pulsante->isVisible() && dentro(pulsante), qPrintable(nome));
            }
            // The controls Tab should reach, and the position of each box on its page.
            QSet<QWidget *> attesi;
            // The controls Tab should reach: visible, enabled, accepting Tab focus and not
            // delegating focus to a proxy.
            for (QWidget *w : editor->findChildren<QWidget *>())
                if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                    !w->focusProxy())
                    attesi << w;
            QHash<QString, int> posizione;
            const pages::PageModel modello = editor->modello();
            for (const pages::PageBox &voce : modello.boxes())
                posizione.insert(voce.name(), voce.tab);
            // Maps a control to its box's tab position. A control inside a DatePicker counts as
            // the picker, and controls outside the model, such as buttons, give -1.
            auto casella = [&](const QWidget *w) {
                const QWidget *picker = qobject_cast<pages::DatePicker *>(w->parentWidget());
                return posizione.value((picker ? picker : w)->objectName(), -1);
            };
            QWidget *inizio = QApplication::focusWidget();
            QVERIFY(inizio && attesi.contains(inizio));
            QSet<QWidget *> visti{inizio};
            QList<int> caselle{casella(inizio)};
            // A cycle longer than the expected set would revisit a control and fail; the walk
            // breaks as soon as focus returns to the start.
            for (int passo = 0; passo < attesi.size(); ++passo) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QWidget *ora = QApplication::focusWidget();
                if (ora == inizio)
                    break;
                QVERIFY2(!visti.contains(ora), qPrintable("twice: " + ora->objectName()));
                visti << ora;
                // In view: whole in the window and, on the page, whole in the page's area.
                QVERIFY2(dentro(ora), qPrintable(ora->objectName()));
                // Only controls inside SSTab1, or inside areaPagina when there are no tabs, are
                // checked against that area.
                if (const QWidget *area = editor->findChild<QWidget *>(
                        tabs ? QStringLiteral("SSTab1") : QStringLiteral("areaPagina"));
                    area->isAncestorOf(ora))
                    QVERIFY2(area->rect().contains(QRect(ora->mapTo(area, QPoint()), ora->size())),
                             qPrintable(ora->objectName()));
                caselle << casella(ora);
            }
            // Round the page once: the boxes' positions rise all the way from the lowest.
            caselle.removeAll(-1);
            std::rotate(caselle.begin(), std::min_element(caselle.begin(), caselle.end()),
                        caselle.end());
            QVERIFY(std::is_sorted(caselle.cbegin(), caselle.cend()));
            // No box position is reached twice.
            QCOMPARE(QSet<int>(caselle.cbegin(), caselle.cend()).size(), caselle.size());
            QCOMPARE(QApplication::focusWidget(), inizio);
            QCOMPARE(visti, attesi);
        }
        // Hidden before it goes, as apriEditore requires of its callers.
        editor->hide();
        core::setSchermoPiccolo(false);
    }

    // A screen reader says for each control the words the screen shows for it: a box's printed
    // label, heading and line; messages go on naming a box as the save's checks do.
    void aScreenReaderSaysThePrintedWords_data()
    {
        QTest::addColumn<int>("prospetto");
        QTest::addColumn<qint32>("chiave");
        QTest::addColumn<QString>("controllo");
        QTest::addColumn<QString>("detto");
        QTest::addColumn<QString>("neiMessaggi"); // empty: not a box that messages name
        const int fronte = core::columns::Frontespizio;
        const int sv = core::columns::ProspettoSV;
        const qint32 ditta = AlfaSecondoInvio;
        QTest::newRow("SV amount") << sv << ditta << "txtInputSV2(2)"
                                   << "Ritenute operate, rigo SV2 colonna 2"
                                   << "rigo SV2 colonna 2";
        QTest::newRow("SV header")
            << sv << ditta << "txtInputSV1(1)"
            << "Codice fiscale del sostituto (operazioni straordinarie e successioni), rigo SV1 "
               "colonna 1"
            << "rigo SV1 colonna 1";
        QTest::newRow("SV payment date") << sv << ditta << "dtpDataSV13(14)"
                                         << "Data di versamento, rigo SV13 colonna 14"
                                         << "";
        QTest::newRow("ST mark") << int(core::columns::ProspettoSTErario) << ditta
                                 << "chkInputErarioRavvedimentoST5(9)"
                                 << "Ravv., rigo ST5 colonna 9"
                                 << "";
        QTest::newRow("SX computed total")
            << int(core::columns::ProspettoSX) << ditta << "txtInputSX4(3)"
            << "Totale crediti (SX1 col. 1, 2 e 3), rigo SX4 colonna 3"
            << "rigo SX4 colonna 3";
        QTest::newRow("SY sex") << int(core::columns::ProspettoSY) << ditta << "txtInputSY16M(3)"
                                << "Sesso M, rigo SY16 colonna 3"
                                << "";
        QTest::newRow("SY date of birth")
            << int(core::columns::ProspettoSY) << ditta << "dtpDataST20(4)"
            << "Data di nascita, rigo SY20 colonna 4"
            << "";
        QTest::newRow("a person's surname")
            << fronte << qint32(Bianchi) << "txtInputFrontespizio(3)"
            << "Cognome o denominazione o ragione sociale"
            << "Casella 3 (Cognome)";
        QTest::newRow("a firm's name") << fronte << ditta << "txtInputFrontespizio(3)"
                                       << "Cognome o denominazione o ragione sociale"
                                       << "Casella 3 (Denominazione)";
        QTest::newRow("corrective") << fronte << ditta << "txtInputFrontespizio(0)"
                                    << "Correttiva nei termini"
                                    << "Casella 0 (DichiarCorrett)";
        QTest::newRow("the representative's fiscal code")
            << fronte << ditta << "txtInputFrontespizio(17)"
            << "Codice fiscale (rappresentante firmatario)"
            << "Casella 17 (rapLegaCodFisc)";
        QTest::newRow("a row of the auditors")
            << fronte << ditta << "txtInputFrontespizio(46)"
            << "Codice fiscale del soggetto incaricato del controllo contabile, riga 2"
            << "Casella 46 (gruppo2codFisc)";
        QTest::newRow("the commitment date") << fronte << ditta << "dtpDataImpegnoFrontespizio"
                                             << "Data dell'impegno"
                                             << "";
        QTest::newRow("minimise") << fronte << ditta << "cmdUnder(1)"
                                  << "Riduci a icona"
                                  << "";
        QTest::newRow("compact arrow") << sv << ditta << "cmdFwdPiccolo"
                                       << "Avanti"
                                       << "";
    }
    // Compares each control's accessible name with the printed words. A date picker's date field
    // and its check box are checked separately, the check box with ": data presente" added.
    void aScreenReaderSaysThePrintedWords()
    {
        QFETCH(int, prospetto);
        QFETCH(qint32, chiave);
        QFETCH(QString, controllo);
        QFETCH(QString, detto);
        QFETCH(QString, neiMessaggi);
        std::unique_ptr<PageEditor> editor = apriEditore(prospetto, chiave);
        QWidget *control = editor->controllo(controllo);
        QVERIFY(control);
        auto nome = [](QWidget *w) {
            return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
        };
        if (auto *picker = qobject_cast<pages::DatePicker *>(control)) {
            QCOMPARE(nome(picker->campoData()), detto);
            QCOMPARE(nome(picker->spunta()), detto + QStringLiteral(": data presente"));
        } else {
            QCOMPARE(nome(control), detto);
        }
        // The name used in messages is checked only where the row gives one.
        if (!neiMessaggi.isEmpty())
            QCOMPARE(masterdata::nomeCasella(qobject_cast<QLineEdit *>(control)), neiMessaggi);
        editor->hide();
    }

private:
    // Valid only between init and cleanup, while m_archivio exists.
    core::Archivio &archivio() const { return m_archivio->folder().archivio(); }

    // An editor opened on a declaration (on its module 1, module 2 on ST Erario) as apriPagina
    // opens it, shown without waiting: the caller hides it before it goes.
    std::unique_ptr<PageEditor> apriEditore(int prospetto, qint32 chiave)
    {
        // Gives AlfaSecondoInvio a module 1 in these three tables, with no values passed, so the
        // editors that load from them find a row.
        for (const QString &tabella : {QStringLiteral("770STregioni"),
                                       QStringLiteral("770SVcomuni"), QStringLiteral("770SY")})
            testing::inserisciModuloRiparato(tabella, AlfaSecondoInvio, 1, {});
        std::unique_ptr<PageEditor> editor = pages::creaEditore(archivio(), prospetto);
        editor->setTag(titolo);
        editor->setDidascalia(titolo);
        editor->setChiave(chiave);
        // Module editors get a one-entry list: module 2 on ST Erario, where init stored modules 2
        // and 4, and module 1 everywhere else.
        if (auto *moduli = qobject_cast<pages::ModuleEditor *>(editor.get()))
            moduli->setModuliPagina({prospetto == core::columns::ProspettoSTErario ? 2 : 1}, 0);
        editor->caricadati();
        // Called with true right after loading, whereas the tests call it with false to ask
        // whether anything has changed.
        pages::confrontaTag(editor.get(), true);
        platform::fitToScreen(editor.get());
        // Shown without waiting, so the caller can work on it; focusIniziale sets the focus that
        // the Tab walk starts from.
        editor->show();
        editor->focusIniziale();
        return editor;
    }

    // Reads one column of the 770STerario row for a key and module; the column name is spliced
    // into the SQL, while key and module are bound. The tests check isNull where the row has been
    // deleted.
    QVariant cella(const QString &column, qint32 key, int modulo) const
    {
        return core::scalar(archivio(),
                            QStringLiteral("SELECT [%1] FROM [770STerario] WHERE [Key770] = ? AND "
                                           "[Modulo] = ?")
                                .arg(column),
                            {key, modulo});
    }

    // Selects the list entry, queues the modal callback and opens an editor on AlfaSecondoInvio's
    // caption through apriPagina with the full count. The callback runs inside apriPagina, so
    // callers may capture their locals by reference.
    template <typename User> void apri(qint32 key, int index, User user)
    {
        m_moduli->setCurrentIndex(index);
        // Queued before apriPagina, since the editor comes up modally inside that call; the
        // callback first requires the editor to be active.
        ui().expectModal([user](QWidget *form) {
            QVERIFY(testing::utente::attiva(form));
            user(static_cast<EditoreProva *>(form));
        });
        // Lives on the stack only until apriPagina returns.
        EditoreProva editor(archivio());
        pages::apriPagina("ALFA COSTRUZIONI SRL", CodFiscAlfa, key, editor, "Quadro di prova",
                          m_moduli.get(), m_moduli->count());
    }
    testing::ScriptedUi &ui() { return m_archivio->ui(); }

    // Owns the archive folder and the scripted interface that ui() returns.
    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
    // The module list handed to apriPagina, rebuilt by init for each test.
    std::unique_ptr<QComboBox> m_moduli;
    QStringList m_bloccati; // boxes during which another workstation could not save
};

TELVARO_TEST(TestEditore)
#include "tst_editore.moc"
