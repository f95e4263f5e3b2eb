#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/archivio.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "lib/fixture_archive.h"
#include "lib/rapportiprova.h"
#include "pages/common/pageeditor.h"
#include "registry/frmscelta770.h"
#include "registry/registro.h"
#include "support/altrapostazione.h"
#include "support/archivioprova.h"
#include "support/paginaprova.h"
#include "support/registroprova.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWindow>

#include <memory>

using namespace testing::fixture;
using platform::vbNo;
using platform::vbYes;

namespace {

// The archive that the test's program folder opened.
core::Archivio *aperto = nullptr;
core::Archivio &archivio()
{
    return *aperto;
}

template <typename Widget> Widget *control(const QWidget *form, const QString &name)
{
    auto *widget = form->findChild<Widget *>(name);
    if (!widget)
        qFatal("control %s not found", qPrintable(name));
    return widget;
}

QVariant valore(const QString &sql, const QVariantList &params = {})
{
    return core::scalar(archivio(), sql, params);
}

} // namespace

// The register's commands on the fixture archive.
class TestComandi770 : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        aperto = &m_archivio->folder().archivio();
        m_ui = &m_archivio->ui();
        // While any box of the register waits for the user, another workstation saves at once.
        m_bloccati.clear();
        testing::sondaAltraPostazione(*m_ui, m_bloccati);
        QVERIFY(registry::mostraScelta770(archivio(), testing::rapporti()));
        m_form = registry::scelta770();
        QVERIFY(testing::utente::attiva(m_form));
    }

    void cleanup()
    {
        delete registry::scelta770();
        const bool consumed = m_ui->allConsumed();
        const QString pending = m_ui->pendingDescription();
        m_archivio.reset();
        QVERIFY2(consumed, qPrintable(pending));
        QCOMPARE(m_bloccati, QStringList());
    }

    // A command on the selection says that there is none, before any access code is asked.
    void nothingSelectedIsTold_data()
    {
        QTest::addColumn<QString>("bottone");
        for (const char *name :
             {"cmdInserisciSTErario", "cmdInserisciSX", "cmdInserisciSY", "SSC_Cancella770",
              "SSC_Duplica770", "SSC_Frontespizio", "SSC_ProspettoSV"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void nothingSelectedIsTold()
    {
        QFETCH(QString, bottone);
        m_ui->expectMessage("Nessun 770 selezionato: fare clic su una dichiarazione dell'elenco.");
        click(bottone);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages.first().style, 64);
        QVERIFY(m_form->isVisible());
        QVERIFY(!control<QWidget>(m_form, "fraAttendi")->isVisible());
        QCOMPARE(valore("SELECT COUNT(*) FROM [770Testa]").toInt(), 12);
    }

    // A page without modules says so, and how to add one; no editor opens.
    void aPageWithoutModulesIsTold()
    {
        seleziona(AlfaSecondoInvio);
        QCOMPARE(control<QComboBox>(m_form, "cbModuli_SV")->currentText(),
                 QStringLiteral("Nessun Modulo memorizzato!"));
        m_ui->expectMessage("Prospetto SV: nessun modulo memorizzato. Per inserirne uno usare "
                            "\"Ins.\".");
        click("SSC_ProspettoSV");
        QCOMPARE(m_ui->messages.size(), 1);
    }

    void aWrongCodeEndsBeforeTheSelection_data()
    {
        QTest::addColumn<QString>("bottone");
        QTest::newRow("Cancella 770") << "SSC_Cancella770";
        QTest::newRow("Duplica 770") << "SSC_Duplica770";
    }
    void aWrongCodeEndsBeforeTheSelection()
    {
        QFETCH(QString, bottone);
        seleziona(AlfaSecondoInvio); // deletable, but the code is wrong
        m_ui->expectInput("52790639");
        m_ui->expectMessage("Password non corretta! Impossibile procedere.");
        click(bottone);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(valore("SELECT COUNT(*) FROM [770Testa]").toInt(), 12);
    }

    void cancella770()
    {
        // Its supply was sent; processed into a supply not yet sent; the same, with a fiscal
        // code changed since: refused, and the supply keeps a firm that exists.
        for (const qint32 key : {AlfaPrimoInvio, Rossi, Gamma}) {
            seleziona(key);
            m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
            m_ui->expectMessage("Impossibile cancellare un 770 già elaborato!");
            click("SSC_Cancella770");
            QCOMPARE(m_ui->messages.last().style, 64);
            QVERIFY(valore("SELECT 1 FROM [770Testa] WHERE [Key770] = ?", {key}).isValid());
        }
        QVERIFY(valore("SELECT 1 FROM [770STregioni] WHERE [Key770] = ?", {Rossi}).isValid());

        // In no supply: deletable; the list no longer shows it.
        seleziona(AlfaSecondoInvio);
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        m_ui->expectMessage("Vuoi CANCELLARE il 770 selezionato? (ALFA COSTRUZIONI SRL)", vbYes);
        m_ui->expectMessage("Vuoi VERAMENTE CANCELLARE", vbYes);
        click("SSC_Cancella770");
        QVERIFY(
            !valore("SELECT 1 FROM [770Testa] WHERE [Key770] = ?", {AlfaSecondoInvio}).isValid());
        QCOMPARE(righeElenco(), 11);
        QCOMPARE(label("lbCont"), QStringLiteral("Trovate 11 dichiarazioni"));

        // A failure is shown, then the refusal; nothing is deleted.
        seleziona(Sconto100);
        core::exec(archivio(), "CREATE TRIGGER guasto BEFORE DELETE ON [770Testa] "
                               "BEGIN SELECT RAISE(ABORT, 'guasto simulato'); END");
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        m_ui->expectMessage("Vuoi CANCELLARE", vbYes);
        m_ui->expectMessage("Vuoi VERAMENTE CANCELLARE", vbYes);
        m_ui->expectMessage("Errore nr. ");
        m_ui->expectMessage("Cancellazione non effettuata!");
        click("SSC_Cancella770");
        QVERIFY(valore("SELECT 1 FROM [770Testa] WHERE [Key770] = ?", {Sconto100}).isValid());
    }

    // No to either question: the declaration stays selected and listed, and a second
    // "Cancella 770" asks again about it.
    void aDeclinedDeletionKeepsTheSelection_data()
    {
        QTest::addColumn<int>("prima");
        QTest::newRow("No to the first question") << int(vbNo);
        QTest::newRow("No to the second question") << int(vbYes);
    }
    void aDeclinedDeletionKeepsTheSelection()
    {
        QFETCH(int, prima);
        seleziona(AlfaSecondoInvio);
        const QString nome = label("lb770");
        for (int volta = 0; volta < 2; ++volta) {
            m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
            m_ui->expectMessage("Vuoi CANCELLARE il 770 selezionato? (ALFA COSTRUZIONI SRL)",
                                prima);
            if (prima == vbYes)
                m_ui->expectMessage("Vuoi VERAMENTE CANCELLARE", vbNo);
            click("SSC_Cancella770");
            QCOMPARE(control<QLineEdit>(m_form, "k770")->text(), QString::number(AlfaSecondoInvio));
            QCOMPARE(label("lb770"), nome);
            QCOMPARE(control<QComboBox>(m_form, "cbModuli_SX")->currentText(),
                     QStringLiteral("Modulo nr. 1 di 1"));
            QCOMPARE(righeElenco(), 12);
        }
        QVERIFY(
            valore("SELECT 1 FROM [770Testa] WHERE [Key770] = ?", {AlfaSecondoInvio}).isValid());
    }

    // While the first question waits, another workstation files the declaration into a supply
    // (or sends its supply): the command, which had allowed it, refuses as it writes.
    void aDeclarationFiledWhileTheQuestionWaitsIsKept_data()
    {
        QTest::addColumn<QString>("bottone");
        QTest::addColumn<QString>("domanda");
        QTest::addColumn<QString>("rifiuto");
        QTest::addColumn<qint32>("key");
        QTest::addColumn<QString>("prima"); // the archive as the command starts
        QTest::addColumn<QString>("altra"); // what the other workstation stores meanwhile
        const QString nonElaborata =
            "UPDATE [TelematicoTestata] SET [dataelaborazione] = NULL WHERE [keyTestata] = 2";
        const QString inviata =
            "UPDATE [TelematicoTestata] SET [dataInvio] = '2017-05-20' WHERE [keyTestata] = 2";
        QTest::newRow("Cancella 770: filed into a processed supply")
            << "SSC_Cancella770"
            << "Vuoi CANCELLARE"
            << "Impossibile cancellare un 770 già " << qint32(AlfaSecondoInvio) << QString()
            << "INSERT INTO [TelematicoDettaglio] ([keyTestata], [Key770], [DA000000]) "
               "VALUES (2, 2, '" +
                   CodFiscAlfa + "')";
        QTest::newRow("Cancella 770: its supply sent")
            << "SSC_Cancella770"
            << "Vuoi CANCELLARE"
            << "Impossibile cancellare un 770 già " << qint32(Rossi) << nonElaborata << inviata;
        QTest::newRow("Ins.: its supply sent")
            << "cmdInserisciSTErario"
            << "Vuoi veramente inserire"
            << "Impossibile inserire un nuovo modulo in un 770 già elaborato!" << qint32(Rossi)
            << QString() << inviata;
    }
    void aDeclarationFiledWhileTheQuestionWaitsIsKept()
    {
        QFETCH(QString, bottone);
        QFETCH(QString, domanda);
        QFETCH(QString, rifiuto);
        QFETCH(qint32, key);
        QFETCH(QString, prima);
        QFETCH(QString, altra);
        if (!prima.isEmpty())
            core::exec(archivio(), prima);
        const QString contenuto = righeDi(key);
        seleziona(key);
        testing::AltraPostazione postazione;
        m_ui->duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
            if (m.text.startsWith(domanda))
                postazione.esegui(altra);
        };
        const bool cancella = bottone == "SSC_Cancella770";
        if (cancella)
            m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        m_ui->expectMessage(domanda, vbYes);
        if (cancella)
            m_ui->expectMessage("Vuoi VERAMENTE CANCELLARE", vbYes);
        m_ui->expectMessage(rifiuto);
        click(bottone);
        m_ui->duranteMessaggio = {};
        QCOMPARE(m_ui->messages.last().style, 64);
        QCOMPARE(righeDi(key), contenuto);
        // The supply names a declaration that exists.
        QVERIFY(valore("SELECT 1 FROM [770Testa] WHERE [Key770] = ?", {key}).isValid());
    }

    // A guard that cannot be read (another workstation holds the archive) refuses, and says
    // why as a failed command does.
    void aGuardThatCannotBeReadRefuses()
    {
        seleziona(AlfaSecondoInvio);
        const int attesa = core::attesaArchivio();
        core::setAttesaArchivio(50);
        testing::AltraPostazione postazione;
        m_ui->duranteInput = [&](const platform::InputBoxOptions &) {
            postazione.esegui("BEGIN EXCLUSIVE");
        };
        m_ui->duranteMessaggio = [&](const testing::ScriptedUi::Message &) {
            postazione.esegui("ROLLBACK");
        };
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        m_ui->expectMessage("Errore nr. 3186");
        click("SSC_Cancella770");
        m_ui->duranteInput = {};
        m_ui->duranteMessaggio = {};
        core::setAttesaArchivio(attesa);
        QCOMPARE(valore("SELECT COUNT(*) FROM [770Testa]").toInt(), 12);
    }

    void duplica770Refusals_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<int>("stile");
        QTest::newRow("processed, not sent")
            << qint32(Rossi) << "Impossibile duplicare un 770 NON INVIATO!" << 64;
        QTest::newRow("the firm's newest sending is in no supply")
            << qint32(AlfaPrimoInvio) << "Impossibile duplicare un 770 NON elaborato!" << 64;
    }
    void duplica770Refusals()
    {
        QFETCH(qint32, key);
        QFETCH(QString, messaggio);
        QFETCH(int, stile);
        seleziona(key);
        // While "Attendere prego..." shows, every control stays where the user saw it: a click
        // during the wait lands where it was aimed. The register as the user sees it: laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QHash<QString, QRect> prima = posizioni();
        QHash<QString, QRect> durante;
        bool attesa = false;
        const auto sonda = m_ui->duranteMessaggio;
        m_ui->duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
            attesa = control<QWidget>(m_form, "fraAttendi")->isVisible();
            durante = posizioni();
            sonda(m);
        };
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        m_ui->expectMessage(messaggio);
        click("SSC_Duplica770");
        QCOMPARE(m_ui->messages.last().style, stile);
        QCOMPARE(valore("SELECT COUNT(*) FROM [770Testa]").toInt(), 12);
        QVERIFY(attesa);
        QCOMPARE(spostati(prima, durante), QStringList());
        QVERIFY(!control<QWidget>(m_form, "fraAttendi")->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(spostati(prima, posizioni()), QStringList());
    }

    void duplica770()
    {
        // The firm's newest sending enters a supply: the sent first sending can be copied.
        testing::inserisciDettaglio(FornituraElaborata, AlfaSecondoInvio, CodFiscAlfa);
        seleziona(AlfaPrimoInvio);
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        m_ui->expectMessage("Duplicazione completata!");
        click("SSC_Duplica770");
        const qint32 nuova = Caffe + 1;
        QCOMPARE(valore("SELECT [NumInvio] FROM [770Testa] WHERE [Key770] = ?", {nuova}).toInt(),
                 2);
        QCOMPARE(valore("SELECT COUNT(*) FROM [770SX] WHERE [Key770] = ?", {nuova}).toInt(), 3);
        // The list shows the firm's declarations, the copy among them.
        QCOMPARE(righeElenco(), 3);
        QVERIFY(!control<QWidget>(m_form, "fraAttendi")->isVisible());
    }

    void insOnABlockedDeclaration()
    {
        seleziona(AlfaPrimoInvio);
        m_ui->expectMessage("Impossibile inserire un nuovo modulo in un 770 già elaborato!");
        click("cmdInserisciSTErario");
        QCOMPARE(m_ui->messages.last().style, 64);
        QCOMPARE(valore("SELECT COUNT(*) FROM [770STerario]").toInt(), 2);
    }

    void insAddsAModuleAndOpensTheEditor_data()
    {
        QTest::addColumn<QString>("bottone");
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("titolo");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<QString>("primaVoce");
        QTest::newRow("SV, titled as its table")
            << "cmdInserisciSV"
            << "cbModuli_SV"
            << "Quadro SV Comuni" << int(vbYes) << "Nessun Modulo memorizzato!";
        QTest::newRow("No: the existing modules stay")
            << "cmdInserisciSTRegioni"
            << "cbModuli_STRegioni"
            << "Quadro ST Regioni" << int(vbNo) << "Modulo nr. 1 di 1";
        QTest::newRow("No on an empty prospetto")
            << "cmdInserisciSV"
            << "cbModuli_SV"
            << "Quadro SV Comuni" << int(vbNo) << "Nessun Modulo memorizzato!";
    }
    void insAddsAModuleAndOpensTheEditor()
    {
        QFETCH(QString, bottone);
        QFETCH(QString, lista);
        QFETCH(QString, titolo);
        QFETCH(int, risposta);
        QFETCH(QString, primaVoce);
        // Processed but not sent: only a sent supply blocks.
        seleziona(Rossi);
        m_ui->expectMessage("Vuoi veramente inserire un nuovo modulo per il 770 selezionato?",
                            risposta);
        const bool regioni = lista == QLatin1String("cbModuli_STRegioni");
        // Then the editor of the prospetto under the title of "Ins.", on its first module; an
        // empty list opens nothing.
        if (regioni)
            // A line in the module, so that leaving the editor purges nothing.
            core::exec(archivio(),
                       "UPDATE [770STregioni] SET [ST014001] = '012016' WHERE [Key770] = ?",
                       {Rossi});
        if (regioni || risposta == vbYes) {
            // Rossi is in a processed supply: the editor says so as it opens.
            m_ui->expectMessage("Impossibile modificare un 770 già elaborato!");
            m_ui->expectModal([&](QWidget *form) {
                QVERIFY(form->windowTitle().startsWith(titolo + " Ditta: "));
                // The module is stored: nothing holds the archive while the editor is open.
                QVERIFY(testing::altraPostazioneScrive(core::percorsoDatabase()));
                const auto caselle =
                    form->findChild<QWidget *>("Picture1")->findChildren<QLineEdit *>();
                QVERIFY(!caselle.isEmpty());
                for (const QLineEdit *casella : caselle)
                    QVERIFY(!casella->isEnabled());
                // The save button refuses again, then leaves.
                m_ui->expectMessage("Impossibile modificare un 770 già elaborato!");
                // The new SV module holds no period: leaving the editor purges it.
                if (!regioni)
                    m_ui->expectMessage("Per il quadro SV sono stati trovati del record nulli!");
                click(form, "SSC_Memorizza");
            });
        }
        click(bottone);
        QCOMPARE(m_ui->messages.first().style, 260);
        auto *combo = control<QComboBox>(m_form, lista);
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), primaVoce);
        QVERIFY(m_form->isVisible());
    }

    // The module is stored, but the Null repair after it fails: the command says so once and
    // opens no editor on the unrepaired row.
    void insWithAFailedNullRepairStops()
    {
        core::exec(archivio(), "CREATE TRIGGER [rifiuta] BEFORE UPDATE ON [770SVcomuni] "
                               "BEGIN SELECT RAISE(ABORT, 'archivio rifiutato'); END");
        seleziona(Rossi);
        m_ui->expectMessage("Vuoi veramente inserire un nuovo modulo per il 770 selezionato?",
                            vbYes);
        m_ui->expectMessage("Errore nr. ");
        click("cmdInserisciSV");
        QCOMPARE(m_ui->messages.size(), 2);
        QVERIFY(m_ui->messages.last().text.endsWith("archivio rifiutato"));
        QVERIFY(m_form->isVisible());
        QVERIFY(archivio().aperto());
    }

    void insOnSxAddsAModuleAndOpensTheSxEditor()
    {
        seleziona(Rossi);
        m_ui->expectMessage("Vuoi veramente inserire un nuovo modulo per il 770 selezionato?",
                            vbYes);
        m_ui->expectMessage("Impossibile modificare un 770 già elaborato!"); // Rossi: processed
        QString titolo;
        m_ui->expectModal([&](QWidget *editor) {
            QCOMPARE(editor->objectName(), QStringLiteral("frmPagSX"));
            titolo = editor->windowTitle();
            QVERIFY(testing::altraPostazioneScrive(core::percorsoDatabase()));
        });
        // The new module holds no amount: leaving the editor purges it.
        m_ui->expectMessage("sono stati trovati del record nulli!");
        click("cmdInserisciSX");
        QVERIFY(titolo.startsWith("Quadro SX Ditta: "));
        QVERIFY(titolo.endsWith(" Modulo 1 di 1"));
        auto *combo = control<QComboBox>(m_form, "cbModuli_SX");
        QCOMPARE(combo->itemText(0), QStringLiteral("Nessun Modulo memorizzato!"));
        QVERIFY(m_form->isVisible());
    }

    void frontPageRefreshesTheProspettoBoxes()
    {
        seleziona(Rossi); // ST Regioni only; the fixture marks all four
        // The fixture's name, stored with blanks the page drops, makes the page one to store.
        m_ui->expectMessage("Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?",
                            vbNo);
        QString prospetti;
        m_ui->expectModal([&](QWidget *pagina) {
            for (int box = 31; box <= 34; ++box)
                prospetti +=
                    control<QLineEdit>(pagina, QStringLiteral("txtInputFrontespizio(%1)").arg(box))
                        ->text() +
                    '|';
        });
        click("SSC_Frontespizio");
        QCOMPARE(prospetti, QStringLiteral("X||||"));
        QVERIFY(!control<QWidget>(m_form, "fraAttendi")->isVisible());
        QCOMPARE(valore("SELECT [CasellaProspettoST] || [CasellaProspettoSV] || "
                        "[CasellaProspettoSX] || [CasellaProspettoSY] FROM [770Testa] "
                        "WHERE [Key770] = ?",
                        {Rossi})
                     .toString(),
                 QStringLiteral("1000"));
    }

    // The keys select what the commands act on: a click on ALFA's first sending, Down to its
    // second, "Frontespizio" opens the second; an e-mail typed there is stored on it alone.
    void frontPageOpensTheRowTheKeysSelected()
    {
        seleziona(AlfaPrimoInvio);
        auto *grid = control<QTableView>(m_form, "grid770");
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(control<QLineEdit>(m_form, "k770")->text(), QString::number(AlfaSecondoInvio));
        QCOMPARE(label("lbBloccato"), QString()); // the second sending is in no supply
        m_ui->expectModal([this](QWidget *pagina) {
            auto *editore = static_cast<pages::PageEditor *>(pagina);
            QCOMPARE(editore->chiave(), qint32(AlfaSecondoInvio));
            testing::pagina::scrivi(editore, "txtInputFrontespizio(12)", "alfa@example.it");
            m_ui->expectMessage("Vuoi confermare la sua modifica?", vbYes);
            m_ui->expectMessage("Vuoi continuare?", vbYes);
            m_ui->expectMessage("Memorizzazione completata!");
            testing::pagina::click(editore, "SSC_Memorizza");
        });
        click("SSC_Frontespizio");
        QCOMPARE(valore("SELECT GROUP_CONCAT([Key770] || '=' || TRIM(IFNULL([Email], '')), ' ') "
                        "FROM (SELECT * FROM [770Testa] WHERE [Key770] IN (1, 2) "
                        "ORDER BY [Key770])")
                     .toString(),
                 QStringLiteral("1= 2=ALFA@EXAMPLE.IT"));
    }

    // A name from the archive is text wherever it is shown: in the register's label and its
    // tool tip, and in the caption of the page it opens.
    void namesFromTheArchiveAreShownAsText()
    {
        const QString nome =
            QStringLiteral("<h1 style=\"color:red\">FALSO</h1><img src=\"x.png\">");
        valore("UPDATE [770Testa] SET [Denominazione] = ? WHERE [Key770] = ?", {nome, Gamma});
        click("cmdTutti");
        seleziona(Gamma);
        auto *etichetta = control<QLabel>(m_form, "lb770");
        QCOMPARE(etichetta->textFormat(), Qt::PlainText);
        QCOMPARE(etichetta->text(), nome);
        // The tool tip that a pause over the label shows reads the name as it is.
        QHelpEvent pausa(QEvent::ToolTip, etichetta->rect().center(),
                         etichetta->mapToGlobal(etichetta->rect().center()));
        QApplication::sendEvent(etichetta, &pausa);
        QTextDocument mostrato;
        mostrato.setHtml(QToolTip::text());
        QCOMPARE(mostrato.toPlainText(), nome);
        QToolTip::hideText();
        // In lower case, the name is one the page keeps in capitals: the page is one to store.
        m_ui->expectMessage("Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?",
                            vbNo);
        m_ui->expectModal([&nome](QWidget *pagina) {
            auto *didascalia = control<QLabel>(pagina, "lbInfo");
            QCOMPARE(didascalia->textFormat(), Qt::PlainText);
            QVERIFY(didascalia->text().contains(nome));
        });
        click("SSC_Frontespizio");
    }

    // After the register was minimised and brought back, a command that hides it while its
    // dialog is open shows it again as it was before: on screen, not minimised.
    void registerComesBackAsItWas()
    {
        click("cmdUnder");
        QVERIFY(m_form->isMinimized());
        // The clerk brings it back from the task bar, which the platform may not tell.
        m_ui->expectModalShown({[](QWidget *dialogo) { click(dialogo, "SSC_ExitPiccolo"); }});
        click("SSC_InserisciNuovo770");
        QVERIFY(m_form->isVisible());
        QVERIFY(!m_form->isMinimized());
    }

    // A page editor minimised, by its own "-" or by the window manager, stays open and modal
    // with what was typed; activating the register, or the window manager, brings it back, and
    // its save stores the typing.
    void aMinimisedEditorComesBack_data()
    {
        QTest::addColumn<bool>("bottone");  // the editor's "-"; else the window manager
        QTest::addColumn<bool>("registro"); // back by activating the register; else the manager
        QTest::newRow("\"-\", the register activated") << true << true;
        QTest::newRow("window manager, the register activated") << false << true;
        QTest::newRow("\"-\", back from the window manager") << true << false;
    }
    void aMinimisedEditorComesBack()
    {
        QFETCH(bool, bottone);
        QFETCH(bool, registro);
        seleziona(AlfaSecondoInvio);
        const QString box = QStringLiteral("txtInputFrontespizio(10)");
        m_ui->expectModalShown({
            [&](QWidget *pagina) {
                auto *editore = static_cast<pages::PageEditor *>(pagina);
                QVERIFY(testing::utente::attiva(pagina));
                testing::pagina::digita(editore, box, "123456");
                if (bottone)
                    testing::pagina::click(editore, "cmdUnder(1)");
                else // as the title bar's button asks it, through the platform
                    pagina->windowHandle()->setWindowState(Qt::WindowMinimized);
                QApplication::processEvents();
            },
            [&](QWidget *pagina) {
                QVERIFY(pagina->isMinimized());
                QCOMPARE(QApplication::activeModalWidget(), pagina);
                if (registro)
                    m_form->activateWindow(); // a click on the register
                else
                    pagina->windowHandle()->setWindowState(Qt::WindowNoState);
            },
            [&](QWidget *pagina) {
                auto *editore = static_cast<pages::PageEditor *>(pagina);
                QTRY_VERIFY(!pagina->isMinimized());
                QVERIFY(pagina->isVisible());
                QTRY_COMPARE(QApplication::activeWindow(), pagina);
                QCOMPARE(control<QLineEdit>(pagina, box)->text(), QStringLiteral("123456"));
                m_ui->expectMessage("Vuoi confermare la sua modifica?", vbYes);
                m_ui->expectMessage("Vuoi continuare?", vbYes);
                m_ui->expectMessage("Memorizzazione completata!");
                testing::pagina::click(editore, "SSC_Memorizza");
            },
        });
        click("SSC_Frontespizio");
        QCOMPARE(
            valore("SELECT [CodAttivita] FROM [770Testa] WHERE [Key770] = ?", {AlfaSecondoInvio})
                .toString(),
            QStringLiteral("123456"));
        QVERIFY(m_form->isVisible());
    }

    void nuovo770_data()
    {
        QTest::addColumn<QString>("uscita"); // none: the window's close button
        QTest::newRow("Rientra") << "SSC_ExitPiccolo";
        QTest::newRow("the window's close button") << QString();
    }
    void nuovo770()
    {
        QFETCH(QString, uscita);
        // The dialog opens modally over the hidden register; a declaration is created, its
        // front page opens, and the dialog comes back empty for the next one. Leaving it brings
        // the register back with the new declaration listed.
        using Passo = std::function<void(QWidget *)>;
        const Passo inserisci = [this](QWidget *dialogo) {
            QVERIFY(!m_form->isVisible());
            QCOMPARE(dialogo->objectName(), QStringLiteral("frmNuovo770"));
            QVERIFY(testing::utente::attiva(dialogo));
            compila(dialogo, "VRDLCU80A01H501Z", "verdi", "luca");
            m_ui->expectMessage("Vuoi veramente inserire un nuovo 770 con i seguenti dati?\n"
                                "Codice fiscale = VRDLCU80A01H501Z\nCognome = VERDI\nNome = LUCA",
                                vbYes);
            m_ui->expectMessage("Memorizzazione nuovo 770 effettuata!");
            m_ui->expectMessage("Completa l'inserimento!");
            m_ui->expectModal([](QWidget *pagina) { // the front page of the new key
                QCOMPARE(pagina->objectName(), QStringLiteral("frmPagFrontespizio"));
                QCOMPARE(static_cast<pages::PageEditor *>(pagina)->chiave(), 13);
                QCOMPARE(control<QLineEdit>(pagina, "txtInputFrontespizio(3)")->text(),
                         QStringLiteral("VERDI"));
                // While the clerk completes it, another workstation saves at once.
                QVERIFY(testing::altraPostazioneScrive(core::percorsoDatabase()));
            });
            click(dialogo, "SSC_Inserisci");
            QVERIFY(dialogo->isVisible());
            QCOMPARE(control<QLineEdit>(dialogo, "txtCFiscale")->text(), QString());
            QCOMPARE(control<QLineEdit>(dialogo, "txtNome")->text(), QString());
        };
        const Passo esci = [uscita](QWidget *dialogo) {
            if (uscita.isEmpty())
                QVERIFY(dialogo->close()); // a real close event, as the window's button sends
            else
                click(dialogo, uscita);
        };
        m_ui->expectModalShown({inserisci, esci});
        click("SSC_InserisciNuovo770");
        QVERIFY(m_form->isVisible());
        QCOMPARE(righeElenco(), 13);
        QCOMPARE(valore("SELECT [Cognome] || '|' || [Nome] FROM [770Testa] WHERE [Key770] = 13")
                     .toString(),
                 QStringLiteral("VERDI|LUCA"));
    }

private:
    void click(const QString &name) { click(m_form, name); }
    static void click(QWidget *form, const QString &name)
    {
        QTest::mouseClick(control<QPushButton>(form, name), Qt::LeftButton);
    }

    QString label(const char *name) const { return control<QLabel>(m_form, name)->text(); }

    static void compila(QWidget *dialogo, const QString &codice, const QString &cognome,
                        const QString &nome)
    {
        testing::utente::scrivi(control<QLineEdit>(dialogo, "txtCFiscale"), codice);
        testing::utente::scrivi(control<QLineEdit>(dialogo, "txtCognomeDenominazione"), cognome);
        testing::utente::scrivi(control<QLineEdit>(dialogo, "txtNome"), nome);
    }

    // Where each named control of the register stands in its window, the wait frame aside.
    QHash<QString, QRect> posizioni() const
    {
        const QWidget *attesa = control<QWidget>(m_form, "fraAttendi");
        QHash<QString, QRect> dove;
        for (const QWidget *w : m_form->findChildren<QWidget *>())
            if (!w->objectName().isEmpty() && w->isVisible() && w != attesa &&
                !attesa->isAncestorOf(w))
                dove.insert(w->objectName(), QRect(w->mapTo(m_form, QPoint()), w->size()));
        return dove;
    }

    // The controls that stand elsewhere in `dopo` than in `prima`, as "name: before -> after".
    static QStringList spostati(const QHash<QString, QRect> &prima,
                                const QHash<QString, QRect> &dopo)
    {
        QStringList diversi;
        for (auto it = prima.cbegin(); it != prima.cend(); ++it)
            if (dopo.value(it.key()) != it.value())
                diversi << QStringLiteral("%1: %2,%3 %4x%5 -> %6,%7 %8x%9")
                               .arg(it.key())
                               .arg(it->x())
                               .arg(it->y())
                               .arg(it->width())
                               .arg(it->height())
                               .arg(dopo.value(it.key()).x())
                               .arg(dopo.value(it.key()).y())
                               .arg(dopo.value(it.key()).width())
                               .arg(dopo.value(it.key()).height());
        diversi.sort();
        return diversi;
    }

    int righeElenco() const
    {
        const QAbstractItemModel *elenco = control<QTableView>(m_form, "grid770")->model();
        int n = 0;
        for (int row = 0; row < elenco->rowCount(); ++row)
            n += !elenco->index(row, 1).data().toString().isEmpty();
        return n;
    }

    void seleziona(qint32 key) { testing::selezionaNelRegistro(m_form, key); }

    // Every row of the declaration in the six tables, as one text.
    static QString righeDi(qint32 key)
    {
        QStringList righe;
        for (const QString &tabella : core::columns::declarationTables()) {
            core::db::Reader q =
                core::exec(archivio(), "SELECT * FROM [" + tabella + "] WHERE [Key770] = ?", {key});
            while (q.next()) {
                QStringList campi;
                for (int i = 0; i < q.record().count(); ++i)
                    campi << q.value(i).toString();
                righe << tabella + ':' + campi.join('|');
            }
        }
        return righe.join('\n');
    }

    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
    testing::ScriptedUi *m_ui = nullptr;
    registry::frmScelta770 *m_form = nullptr;
    QStringList m_bloccati; // boxes during which another workstation could not save
};

TELVARO_TEST(TestComandi770)
#include "tst_comandi770.moc"
