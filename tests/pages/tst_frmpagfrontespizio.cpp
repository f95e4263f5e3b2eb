/*
 * Drives the front-page editor frmPagFrontespizio through a fresh test archive the way a clerk
 * would: each test opens the page on a key, types into numbered boxes or clicks buttons, then
 * checks the boxes, the stored 770Testa row and the scripted messages. The scripted UI holds the
 * expected messages, their answers and the modal handlers in order. A test queues them before the
 * call that shows them, and cleanup fails if any are left. Saves are judged by rereading the row
 * through leggiRiga. init also installs a probe that records any box during which another
 * workstation could not save, and cleanup requires that list to be empty.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "declaration/storage/archiviopagine.h"
#include "declaration/supply/elaborazionefornitura.h"
#include "declaration/supply/tracciati.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "declaration/storage/comunidati.h"
#include "pages/common/apripagina.h"
#include "pages/common/editori.h"
#include "pages/common/inputbox.h"
#include "pages/common/routinepagina.h"
#include "pages/frontespizio/frmpagfrontespizio.h"
#include "pages/frontespizio/mappafrontespizio.h"
#include "support/altrapostazione.h"
#include "support/archivioprova.h"
#include "support/paginaprova.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

using pages::frontespizio::casella;
using pages::frontespizio::frmPagFrontespizio;
using namespace testing::fixture;

namespace {

// Key of the person declaration (type "P") built in init, with birth date, sex, birthplace,
// province and a substitute type.
constexpr qint32 Persona = 20;
// Key of the company declaration (type "S"). Its Creaz starts as "A", so a save can be seen to
// change it.
constexpr qint32 Societa = 21;
// Inserted only by the processed-declaration test, so the other tests never see this row.
constexpr qint32 Elaborata = 22; // a person that a test processes into a supply

} // namespace

// Each private slot is one test. QtTest runs init before each test and cleanup after it, so every
// test starts with a new archive and no open form.
class tst_frmpagfrontespizio : public QObject
{
    Q_OBJECT

    testing::ScriptedUi &ui() { return m_archivio->ui(); }
    // Only valid between init and cleanup, while m_archivio is set.
    core::Archivio &archivio() const { return m_archivio->folder().archivio(); }

    QVariantMap riga(qint32 key) const
    {
        // The audit columns are read too, so a save's stamp (such as dataVariaz) takes part in
        // every comparison of rows.
        const std::optional<QVariantMap> r = declaration::pagine::leggiRiga(
            archivio(), core::columns::Testa, core::columns::testaRead() + core::columns::audit(),
            key, 0);
        // A key with no row compares as an empty map, which saveOnAMissingRowIsAnError relies on.
        return r.value_or(QVariantMap());
    }

    // Recreated in init. Cleanup destroys it only after the form, because the form is built on its
    // archive.
    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
    // Replaced by each apri, so a test that opens the page twice drops the first form.
    std::unique_ptr<frmPagFrontespizio> m_form;
    QStringList m_bloccati; // boxes during which another workstation could not save

    // Opens the page as apriPagina does, without showing it modally.
    void apri(qint32 key)
    {
        // Built on the test archive, so loads and saves go to the rows that init inserted.
        m_form = std::make_unique<frmPagFrontespizio>(archivio());
        const QString base = QStringLiteral("Frontespizio Ditta: NOME (CF)");
        // The base is what the caption stays at when the key has no row. A loaded row adds "
        // Frontespizio", as the first two tests check.
        m_form->setTag(base);
        m_form->setDidascalia(base);
        m_form->setChiave(key);
        // Loading comes before the tag check and before show, so the boxes hold the row when the
        // page is first shown and focused.
        m_form->caricadati();
        pages::confrontaTag(m_form.get(), true);
        m_form->show();
        m_form->activateWindow();
        // Waiting for activation makes later key clicks and focus checks land on this window. A
        // failure returns from apri and fails the test.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        // As the program opens a page: on its first box that takes typing.
        m_form->focusIniziale();
    }
    // Boxes are found by the object name that casella gives for their number.
    QLineEdit *box(int n) const { return m_form->findChild<QLineEdit *>(casella(n)); }
    // Clicks into box `n`, types over it and leaves it with Tab, as a clerk does.
    void scrivi(int n, const QString &text)
    {
        // Goes through the shared page helper, so the focus-leave handlers run; the partner-box
        // and save tests depend on them.
        testing::pagina::scrivi(m_form.get(), casella(n), text);
    }
    // Clicks into box `n`.
    void entra(int n) { testing::pagina::entra(m_form.get(), casella(n)); }
    // Queues Yes to the two questions in the order memorizzaDati asks them. Any warning the save
    // shows first must be queued before this.
    void siSi()
    {
        ui().expectMessage("Vuoi confermare la sua modifica?", platform::vbYes);
        ui().expectMessage("Vuoi continuare?", platform::vbYes);
    }
    // The whole row, audit columns included, is compared, so even a stamp with no data change
    // counts as a write.
    void nessunaScrittura(qint32 key, const QVariantMap &prima) { QCOMPARE(riga(key), prima); }

private slots:
    void init()
    {
        // A new archive for each test; the helper calls below write into it.
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        // Person row: codice fiscale, type "P", surname and first name.
        testing::inserisciDichiarazione(Persona, 0, "VRDLCU70C05H501X", "P", "", "VERDI", "LUCA");
        // Read as day, month, year: 5 March 1970, which loadFillsTheBoxesAndTheCaption expects in
        // the birth picker.
        testing::impostaTesta(Persona, "DataNasc", "05031970");
        testing::impostaTesta(Persona, "Sesso", "M");
        testing::impostaTesta(Persona, "ComuneNasc", "ROMA");
        testing::impostaTesta(Persona, "ProvNasc", "RM");
        // All zeros, which the page shows as no date at all.
        testing::impostaTesta(Persona, "dataimpegno", "00000000");
        testing::impostaTesta(Persona, "TipoSostituto", 1);
        // Company row with no birth data, so its birthplace box is disabled and its lookup button
        // is off.
        testing::inserisciDichiarazione(Societa, 0, "01234567890", "S", "BETA SRL");
        testing::impostaTesta(Societa, "Creaz", "A");
        // The layout choice is global, so every test starts normal and cleanup resets it after a
        // test that chose compact.
        core::setSchermoPiccolo(false);
        // While any box of the page waits for the user, another workstation saves at once.
        m_bloccati.clear();
        testing::sondaAltraPostazione(ui(), m_bloccati);
    }

    void cleanup()
    {
        // The form goes first, so whatever it does on destruction happens while the archive still
        // exists.
        m_form.reset();
        // Every queued message and modal must have been shown; the description names what is left.
        QVERIFY2(ui().allConsumed(), qPrintable(ui().pendingDescription()));
        // An entry here means some box blocked another workstation's save while it waited for the
        // user.
        QCOMPARE(m_bloccati, QStringList());
        m_archivio.reset();
        core::setSchermoPiccolo(false);
    }

    void loadFillsTheBoxesAndTheCaption()
    {
        apri(Persona);
        // The caption is the base plus " Frontespizio" because the row was found.
        QCOMPARE(m_form->windowTitle(),
                 QStringLiteral("Frontespizio Ditta: NOME (CF) Frontespizio"));
        // The info label mirrors the window title.
        QCOMPARE(m_form->findChild<QLabel *>("lbInfo")->text(), m_form->windowTitle());
        QCOMPARE(m_form->tipoDit(), QStringLiteral("P"));
        QCOMPARE(box(3)->text(), QStringLiteral("VERDI"));
        QCOMPARE(box(5)->text(), QStringLiteral("ROMA"));
        // Sesso "M" ticks box 7 and leaves its partner, box 8, empty.
        QCOMPARE(box(7)->text(), QStringLiteral("X"));
        QCOMPARE(box(8)->text(), QString());
        // Box 68 shows TipoSostituto 1.
        QCOMPARE(box(68)->text(), QStringLiteral("1"));
        auto *nascita = m_form->findChild<pages::DatePicker *>(pages::frontespizio::DataNascita);
        QCOMPARE(nascita->data(), std::optional<QDate>(QDate(1970, 3, 5)));
        // "00000000" and Null are no date; the picker does not keep today's date.
        QVERIFY(!m_form->findChild<pages::DatePicker *>(pages::frontespizio::DataImpegno)->data());
        QVERIFY(!m_form->findChild<pages::DatePicker *>(pages::frontespizio::DataCarica)->data());
    }

    void aKeyWithoutARowGivesAnEmptyPage()
    {
        // Key 999 has no row: the caption stays at the base, the boxes are empty, no message
        // appears and the birth picker falls back to today.
        apri(999);
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Frontespizio Ditta: NOME (CF)"));
        QCOMPARE(box(3)->text(), QString());
        QCOMPARE(m_form->findChild<pages::DatePicker *>(pages::frontespizio::DataNascita)->data(),
                 std::optional<QDate>(QDate::currentDate()));
        QVERIFY(ui().messages.isEmpty());
    }

    void saveWithoutChangesWritesNothing()
    {
        const QVariantMap prima = riga(Persona);
        apri(Persona);
        // Typing "3" and then clearing the box returns box 59 to its loaded state. The save sees
        // no change, so the out-of-range "3" is never checked.
        scrivi(59, "3"); // not even the check runs when nothing changed since loading
        scrivi(59, "");
        QCOMPARE(m_form->memorizzaDati(), pages::EsitoSalvataggio::NessunaModifica);
        QVERIFY(ui().messages.isEmpty());
        nessunaScrittura(Persona, prima);
    }

    // What an earlier version stored in another form than the boxes keep (an e-mail in lower
    // case, an activity code with a blank) shows as the boxes keep it; the page counts as changed
    // and its save stores what it shows.
    void anotherFormIsShownAndStored()
    {
        testing::impostaTesta(Societa, "Email", "info@gamma.it");
        testing::impostaTesta(Societa, "CodAttivita", "12 34");
        apri(Societa);
        // Box 12 shows the e-mail in capitals and box 10 drops the blank. The page no longer
        // equals the row, so the save asks and stores.
        QCOMPARE(box(12)->text(), QStringLiteral("INFO@GAMMA.IT"));
        QCOMPARE(box(10)->text(), QStringLiteral("1234"));
        siSi();
        ui().expectMessage("Memorizzazione completata!");
        QCOMPARE(m_form->memorizzaDati(), pages::EsitoSalvataggio::Salvato);
        QCOMPARE(riga(Societa).value("Email").toString(), QStringLiteral("INFO@GAMMA.IT"));
        QCOMPARE(riga(Societa).value("CodAttivita").toString(), QStringLiteral("1234"));
        // Reopened after the save, the row equals the page, so this save has nothing to store.
        apri(Societa);
        QCOMPARE(m_form->memorizzaDati(), pages::EsitoSalvataggio::NessunaModifica);
    }

    void saveWritesTheRowAndStampsIt()
    {
        apri(Societa);
        // The leading and trailing blanks are trimmed on save: "GAMMA SRL" is stored.
        scrivi(3, "  GAMMA SRL ");
        // Box 13 is stored in Stato as the number 1.
        scrivi(13, "1");
        scrivi(59, "2");
        // A ticked "X" in box 35 is stored as "1" in CertifLavDip.
        scrivi(35, "X");
        siSi();
        ui().expectMessage("Memorizzazione completata!");
        QCOMPARE(m_form->memorizzaDati(), pages::EsitoSalvataggio::Salvato);
        const QVariantMap dopo = riga(Societa);
        QCOMPARE(dopo.value("Denominazione").toString(), QStringLiteral("GAMMA SRL"));
        QCOMPARE(dopo.value("Stato").toInt(), 1);
        QCOMPARE(dopo.value("impegnotrasm").toString(), QStringLiteral("2"));
        QCOMPARE(dopo.value("CertifLavDip").toString(), QStringLiteral("1"));
        // A company's DataNasc stays null after the save.
        QVERIFY(dopo.value("DataNasc").isNull());
        // The save moves Creaz from "A" to "M" and gives dataVariaz a value.
        QCOMPARE(dopo.value("Creaz").toString(), QStringLiteral("M"));
        QVERIFY(!dopo.value("dataVariaz").isNull());
        QCOMPARE(ui().messages.last().style, 64);
    }

    void refusedAndDeclinedSavesWriteNothing_data()
    {
        QTest::addColumn<int>("casella");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("risposte"); // Yes answers given before the refusal
        QTest::addColumn<QStringList>("messaggi");
        QTest::addColumn<int>("esito");
        QTest::addColumn<bool>("caricato"); // wider than the box takes: only a load brings it
        // Rows with caricato true put the text straight into the box as a load would, since typing
        // could not get it past the box's limits.
        const int rifiutato = int(pages::EsitoSalvataggio::Rifiutato);
        // Box 59 takes 0 to 2, so "3" is refused before any question and no answer is queued.
        QTest::newRow("commitment 3")
            << 59 << "3" << 0
            << QStringList{"Casella 59 (impegnotrasm): \"3\" non è un numero da 0 a 2"} << rifiutato
            << true;
        // -1 declines the first question. -2 accepts the first and declines the second. Both end
        // as Annullato with the cancel message.
        QTest::newRow("first question declined")
            << 13 << "1" << -1 << QStringList{"Memorizzazione annullata!"}
            << int(pages::EsitoSalvataggio::Annullato) << false;
        QTest::newRow("second question declined")
            << 13 << "1" << -2 << QStringList{"Memorizzazione annullata!"}
            << int(pages::EsitoSalvataggio::Annullato) << false;
        // 99999 does not fit in 16 bits, and it is refused before the questions without reaching
        // the 0-to-9 range check of the next row.
        QTest::newRow("code beyond 16 bits, before the questions")
            << 13 << "99999" << 0 << QStringList{"Casella 13 (Stato): il valore \"99999\""}
            << rifiutato << true;
        // "12" fits in 16 bits but lies outside Stato's 0-to-9 range.
        QTest::newRow("a code beyond its range")
            << 13 << "12" << 0 << QStringList{"Casella 13 (Stato): \"12\" non è un numero da 0 a 9"}
            << rifiutato << true;
        // Twelve digits are too wide for CoFiEnteDich and are refused as a codice fiscale.
        QTest::newRow("text wider than its column")
            << 30 << "012345678901" << 0
            << QStringList{"Casella 30 (CoFiEnteDich): codice fiscale \"012345678901\" non "
                           "valido (11 cifre)"}
            << rifiutato << true;
        // Box 44 takes one character, so a full name is refused.
        QTest::newRow("a signature is one character")
            << 44 << "MARIO ROSSI" << 0 << QStringList{"Casella 44 (gruppo1Firma)"} << rifiutato
            << true;
    }
    void refusedAndDeclinedSavesWriteNothing()
    {
        QFETCH(int, casella);
        QFETCH(QString, testo);
        QFETCH(int, risposte);
        QFETCH(QStringList, messaggi);
        QFETCH(int, esito);
        QFETCH(bool, caricato);
        const QVariantMap prima = riga(Societa);
        apri(Societa);
        if (caricato)
            testing::pagina::setText(m_form.get(), pages::frontespizio::casella(casella), testo);
        else
            scrivi(casella, testo);
        // 0 queues no answer. A question asked by the save would then find nothing scripted, and
        // the test would fail.
        if (risposte == 2) {
            siSi();
        } else if (risposte == -1) {
            ui().expectMessage("Vuoi confermare la sua modifica?", platform::vbNo);
        } else if (risposte == -2) {
            ui().expectMessage("Vuoi confermare la sua modifica?", platform::vbYes);
            ui().expectMessage("Vuoi continuare?", platform::vbNo);
        }
        // Queued after any answers, because the refusal or cancellation message comes last.
        for (const QString &m : messaggi)
            ui().expectMessage(m);
        QCOMPARE(int(m_form->memorizzaDati()), esito);
        // Whatever the outcome, the row read before opening must be unchanged.
        nessunaScrittura(Societa, prima);
    }

    // A declaration processed into a supply keeps its front page open to saves; a change to a
    // box that the supply filed is told before the questions, naming the supply, and stored,
    // while the supply's file keeps what it filed. Any other change is stored without a word.
    void aProcessedDeclarationsChangeIsToldBeforeTheQuestions_data()
    {
        QTest::addColumn<QStringList>("typed"); // "box=text", in order
        QTest::addColumn<QString>("avviso");    // the warning after "fornitura n. 3 ..."; none
        QTest::addColumn<bool>("conferma");
        QTest::addColumn<QString>("attivita"); // CodAttivita stored after the save
        // Box 10 is filed by the supply, so changing it gives the singular warning.
        QTest::newRow("activity code")
            << QStringList{"10=123456"}
            << "la modifica di Casella 10 (CodAttivita). Per trasmetterla bisogna elaborare di "
               "nuovo la dichiarazione."
            << true << "123456";
        // Typed as box 11 and then box 10, yet the warning lists them in box order and in the
        // plural.
        QTest::newRow("two filed boxes")
            << QStringList{"11=0612345", "10=123456"}
            << "le modifiche di Casella 10 (CodAttivita), Casella 11 (Telefono). Per "
               "trasmetterle"
            << true << "123456";
        // Ticking box 8 empties box 7 on leaving, so the warning names box 7 and Sesso is stored
        // as "F".
        QTest::newRow("sex, from its second box")
            << QStringList{"8=X"} << "la modifica di Casella 7 (Sesso)" << true << "728387";
        // The warning is still shown; then the first question is declined, so CodAttivita keeps
        // 728387.
        QTest::newRow("declined") << QStringList{"10=123456"}
                                  << "la modifica di Casella 10 (CodAttivita)" << false << "728387";
        // A person's record carries no legal representative.
        QTest::newRow("a box the supply does not file")
            << QStringList{"19=ROSSI"} << QString() << true << "728387";
        // Box 10 is typed back to the filed 728387 before the save, so only box 19 differs and no
        // warning appears.
        QTest::newRow("typed back as filed")
            << QStringList{"10=123456", "10=728387", "19=ROSSI"} << QString() << true << "728387";
    }
    void aProcessedDeclarationsChangeIsToldBeforeTheQuestions()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, avviso);
        QFETCH(bool, conferma);
        QFETCH(QString, attivita);
        // Elaborata gets its own codice fiscale, and the supply below selects only this firm.
        testing::inserisciDichiarazione(Elaborata, 0, "VRDLCU70C05H501V", "P", "", "VERDI", "LUCA");
        testing::impostaTesta(Elaborata, "CodAttivita", "728387");
        testing::impostaTesta(Elaborata, "Sesso", "M");
        testing::impostaTesta(Elaborata, "impegnotrasm", "1");
        // The supply's intermediary row; its CodFiscIncaricato is the same value as
        // scelta.cfIntermediario below.
        core::exec(archivio(),
                   "INSERT INTO [770forn] ([IdeForn], [TipForn], [CodFiscIncaricato], "
                   "[FirmaIncaricato], [Numiscrizcaf]) VALUES (1, 'C', ?, 'CAF', '123')",
                   {QStringLiteral("CAFCAF60A01F205Z")});
        declaration::supply::SceltaFornitura scelta;
        scelta.ditte << declaration::supply::SceltaFornitura::Ditta{Elaborata, 0,
                                                                    "VRDLCU70C05H501V"};
        scelta.cfIntermediario = QStringLiteral("CAFCAF60A01F205Z");
        scelta.descrizione = QStringLiteral("INVIO GIUGNO");
        scelta.dataImpegno = QDate(2017, 6, 30);
        // The supply file is written into this folder, which must exist before processing.
        scelta.cartella = m_archivio->folder().file("770S17");
        QVERIFY(QDir().mkpath(scelta.cartella));
        declaration::supply::ElaborazioneFornitura elaborazione(archivio());
        elaborazione.domande = declaration::Domande{platform::chiedi};
        // The fixture's empty modules of four prospetti are purged on the way.
        for (int i = 0; i < 4; ++i)
            ui().expectMessage("sono stati trovati del record nulli!");
        ui().expectMessage("Elaborazione Terminata!");
        // Processing must end as Terminata after the four purge messages and the end message, all
        // queued above in order.
        QCOMPARE(elaborazione.elabora(scelta), declaration::supply::EsitoElaborazione::Terminata);
        QCOMPARE(elaborazione.keyTestata(), 3); // after the fixture's supplies 1 and 2
        // Rereads a stored column of Elaborata, so the checks after the save see the archive
        // rather than the page.
        const auto archiviato = [&](const QString &colonna) {
            return riga(Elaborata).value(colonna).toString();
        };
        // The file name is the supply's description with ".text" appended.
        const QString fileFornitura = QDir(scelta.cartella).filePath("INVIO GIUGNO.text");
        const auto filed = [&] {
            QFile file(fileFornitura);
            // A missing file gives an empty array, which fails the comparison with "728387".
            if (!file.open(QIODevice::ReadOnly))
                return QByteArray();
            // Skips the first record and takes the second, each LunghezzaRecord bytes long.
            // CodAttivita is cut at its 1-based position, so position p starts at byte p-1.
            const QByteArray b = file.readAll().mid(declaration::supply::LunghezzaRecord,
                                                    declaration::supply::LunghezzaRecord);
            const declaration::supply::Campo *campo = declaration::supply::campoDi(
                declaration::supply::TracciatoB(), QStringLiteral("CodAttivita"));
            return b.mid(campo->posizioneCampo - 1, campo->lunghezzaCampo).trimmed();
        };
        // Baseline: the supply has filed the activity code before the page is opened.
        QCOMPARE(filed(), QByteArray("728387"));

        apri(Elaborata);
        // Each entry splits at "=": "10=123456" types "123456" into box 10.
        for (const QString &t : typed)
            scrivi(t.section('=', 0, 0).toInt(), t.section('=', 1));
        // The warning comes before the questions, so it is queued ahead of them.
        if (!avviso.isEmpty())
            ui().expectMessage("Il 770 è già stato elaborato nella fornitura n. 3 \"INVIO "
                               "GIUGNO\": la fornitura non riporta " +
                               avviso);
        if (conferma) {
            siSi();
            ui().expectMessage("Memorizzazione completata!");
        } else {
            ui().expectMessage("Vuoi confermare la sua modifica?", platform::vbNo);
            ui().expectMessage("Memorizzazione annullata!");
        }
        // Index of the first message of this save; the warning's style is read from it when a
        // warning is expected.
        const qsizetype primo = ui().messages.size();
        // Clicks the save button rather than calling memorizzaDati, so the button's connection is
        // exercised too.
        testing::pagina::click(m_form.get(), "SSC_Memorizza");
        if (!avviso.isEmpty())
            QCOMPARE(ui().messages.at(primo).style, 48);
        QCOMPARE(archiviato("CodAttivita"), attivita);
        QCOMPARE(archiviato("rapLegaCogn").trimmed(),
                 typed.contains("19=ROSSI") ? QStringLiteral("ROSSI") : QString());
        // A ticked box 8 stores Sesso "F"; otherwise the "M" set above stays.
        QCOMPARE(archiviato("Sesso"), typed.contains("8=X") ? QStringLiteral("F") : "M");
        // The supply's file keeps what it filed.
        QCOMPARE(filed(), QByteArray("728387"));
    }

    void saveOnAMissingRowIsAnError()
    {
        apri(Societa);
        scrivi(13, "1");
        // The row is deleted after opening, so the page holds data for a key no longer in the
        // archive.
        core::exec(archivio(), "DELETE FROM [770Testa] WHERE [Key770] = ?", {Societa});
        ui().expectMessage("Impossibile memorizzare"); // before the questions
        // Refused before the questions, so nothing needs to answer them.
        QCOMPARE(m_form->memorizzaDati(), pages::EsitoSalvataggio::Rifiutato);
        QCOMPARE(ui().messages.last().style, 16);
        // riga gives an empty map, showing that the save did not insert the row again.
        QVERIFY(riga(Societa).isEmpty());
    }

    void keysFollowTheInputGroups()
    {
        apri(Societa);
        // A yes/no box turns any key into "X"; Enter also moves on; Delete removes the "X".
        for (Qt::Key key : {Qt::Key_A, Qt::Key_5, Qt::Key_Backspace}) {
            // Each round starts with box 0 empty.
            testing::pagina::digita(m_form.get(), casella(0), QString()); // emptied with Delete
            QCOMPARE(box(0)->text(), QString());
            // Even Backspace on an empty yes/no box writes the "X".
            QTest::keyClick(box(0), key);
            QCOMPARE(box(0)->text(), QStringLiteral("X"));
        }
        // Shift+Home selects the "X" so that Delete removes it.
        QTest::keyClick(box(0), Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(box(0), Qt::Key_Delete);
        QCOMPARE(box(0)->text(), QString());
        entra(31);
        // Return ticks box 31 and moves the focus away from it.
        QTest::keyClick(box(31), Qt::Key_Return);
        QCOMPARE(box(31)->text(), QStringLiteral("X"));
        QVERIFY(!box(31)->hasFocus());
        // A code of digits takes neither letters nor a decimal separator.
        entra(14);
        // Letters, dot and comma are dropped: "1a.,5" becomes "15".
        QTest::keyClicks(box(14), "1a.,5");
        QCOMPARE(box(14)->text(), QStringLiteral("15"));
        // A box the program fills takes no focus, not even by a click, and no typing.
        QTest::mouseClick(box(58), Qt::LeftButton, {}, box(58)->rect().center());
        QVERIFY(!box(58)->hasFocus());
        QTest::keyClicks(box(58), "123");
        // Box 58 keeps the "0" the program put there.
        QCOMPARE(box(58)->text(), QStringLiteral("0"));
        // A text box upper-cases.
        entra(19);
        QTest::keyClicks(box(19), "rossi");
        QCOMPARE(box(19)->text(), QStringLiteral("ROSSI"));
        // A company has no birthplace that the save would store: its box takes no typing.
        QVERIFY(!box(5)->isEnabled());
        QTest::keyClicks(box(5), "Roma");
        QCOMPARE(box(5)->text(), QString());
    }

    void tabOrderTakesInTheButtonAndThePickers()
    {
        apri(Persona);
        auto *ricerca = m_form->findChild<QPushButton *>("cmdRicCom");
        entra(4);
        QTest::keyClick(box(4), Qt::Key_Tab);
        // Tab from box 4 stops at the lookup button before reaching box 5.
        QCOMPARE(QApplication::focusWidget(), ricerca);
        QTest::keyClick(ricerca, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box(5));
        entra(6);
        // Return from box 6 moves into the birth-date picker. The check only asks that the focused
        // widget lie inside it.
        QTest::keyClick(box(6), Qt::Key_Return);
        auto *nascita = m_form->findChild<pages::DatePicker *>(pages::frontespizio::DataNascita);
        QVERIFY(nascita->isAncestorOf(QApplication::focusWidget()));
        // Boxes 66 to 68 come last, after box 65.
        entra(65);
        QTest::keyClick(box(65), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box(66));
    }

    void aPersonsMunicipalityIsNotTyped()
    {
        apri(Persona);
        entra(5);
        // Queued before the key: a key on a person's municipality box shows this warning and
        // leaves "ROMA" in place.
        ui().expectMessage("Campo non editabile! Clicca sul pulsante 'R'.");
        QTest::keyClick(box(5), Qt::Key_A);
        QCOMPARE(box(5)->text(), QStringLiteral("ROMA"));
        QCOMPARE(ui().messages.first().style, 48);
    }

    void leavingATickedBoxEmptiesItsPartner()
    {
        apri(Persona);
        // Box 7 holds the loaded "X"; passing through box 8 without typing leaves it.
        entra(8);
        // Passing through box 8 untouched keeps box 7 as loaded.
        entra(9);
        QCOMPARE(box(7)->text(), QStringLiteral("X"));
        entra(8);
        QTest::keyClick(box(8), Qt::Key_X);
        entra(9);
        // Box 8 ticked: leaving it empties its partner, box 7.
        QCOMPARE(box(7)->text(), QString());
        QCOMPARE(box(8)->text(), QStringLiteral("X"));
        // Leaving box 0 empty leaves box 1 alone.
        scrivi(1, "X");
        entra(0);
        entra(9);
        QCOMPARE(box(1)->text(), QStringLiteral("X"));
    }

    void lookupFillsMunicipalityAndProvince()
    {
        // Fills the municipality table from the fixture file, so the lookup has rows to list.
        declaration::caricaComuniDaJson(core::connection(archivio()),
                                        QStringLiteral(TELVARO_FIXTURES "/comuni.json"));
        apri(Persona);
        QStringList elencati;
        // Runs while the picker is shown modally: it records column 2 of each row and picks row 1,
        // the second one listed.
        ui().expectModal([&](QWidget *picker) {
            auto *grid = picker->findChild<QTableWidget *>("Grid1");
            for (int r = 0; r < grid->rowCount(); ++r)
                elencati << grid->item(r, 2)->text();
            testing::utente::clicca(grid, grid->model()->index(1, 2), true);
        });
        testing::pagina::click(m_form.get(), "cmdRicCom");
        // Starting from box 5's "ROMA", the picker lists both names that begin with it.
        QCOMPARE(elencati, QStringList({"ROMA", "ROMANO DI LOMBARDIA"}));
        QCOMPARE(box(5)->text(), QStringLiteral("ROMANO DI LOMBARDIA"));
        // The pick also fills the province box.
        QCOMPARE(box(6)->text(), QStringLiteral("BG"));
        // Closing the picker without a pick leaves both boxes as they were. A person's
        // municipality takes no typing: the emptied box is put as a load would.
        testing::pagina::setText(m_form.get(), casella(5), QString());
        ui().expectModal([&](QWidget *picker) {
            // With box 5 empty, the picker's search field starts at "A"; the handler picks
            // nothing.
            QCOMPARE(picker->findChild<QLineEdit *>("listanom")->text(), QStringLiteral("A"));
        });
        testing::pagina::click(m_form.get(), "cmdRicCom");
        // Nothing was picked, so box 5 stays empty and box 6 keeps "BG".
        QCOMPARE(box(5)->text(), QString());
        QCOMPARE(box(6)->text(), QStringLiteral("BG"));
    }

    // A birthplace filed in capitals (a supply imported again) finds the municipality stored in
    // mixed case, accent and all; Enter on the picker's list picks it.
    void lookupIgnoresCaseForEveryLetter()
    {
        // Stored in mixed case with apostrophes and an accented letter.
        core::exec(archivio(),
                   "INSERT INTO comuni (codcomu, descomu, codprov, codavpo, codcomx, "
                   "codista, codregi) VALUES ('0001', ?, 'BN', '82019', 'I197', '062070', "
                   "'15')",
                   {QStringLiteral("Sant'Agata de' Goti Città")});
        // The birthplace is filed in capitals with no province.
        testing::impostaTesta(Persona, "ComuneNasc", QStringLiteral("SANT'AGATA DE' GOTI CITTÀ"));
        testing::impostaTesta(Persona, "ProvNasc", "");
        apri(Persona);
        ui().expectModal([](QWidget *picker) {
            auto *grid = picker->findChild<QTableWidget *>("Grid1");
            // A single row matches despite the difference in case, the accented letter included.
            QCOMPARE(grid->rowCount(), 1);
            grid->setFocus();
            // Return on the grid picks the row and closes the picker.
            QTest::keyClick(grid, Qt::Key_Return);
            QVERIFY(!picker->isVisible());
        });
        testing::pagina::click(m_form.get(), "cmdRicCom");
        // Shown in capitals, as it is stored and filed.
        QCOMPARE(box(5)->text(), QStringLiteral("SANT'AGATA DE' GOTI CITTÀ"));
        QCOMPARE(box(6)->text(), QStringLiteral("BN"));
    }

    void lookupIsOnlyForAPerson()
    {
        // A company has no birthplace to look up.
        apri(Societa);
        auto *ricerca = m_form->findChild<QPushButton *>("cmdRicCom");
        QVERIFY(!ricerca->isEnabled());
        // A click on the disabled button shows nothing.
        QTest::mouseClick(ricerca, Qt::LeftButton);
        QCOMPARE(ui().messages.size(), 0);
    }

    void bothLayoutsAndTheScroll_data()
    {
        QTest::addColumn<bool>("piccolo");
        QTest::newRow("normal") << false;
        QTest::newRow("compact") << true;
    }
    void bothLayoutsAndTheScroll()
    {
        QFETCH(bool, piccolo);
        core::setSchermoPiccolo(piccolo);
        apri(Persona);
        // Normal: 16905 / 15 = 1127 pixels wide. Compact: 15525 / 15 = 1035.
        QCOMPARE(m_form->width(), (piccolo ? 15525 : 16905) / 15);
        QCOMPARE(m_form->findChild<QFrame *>("fraPiccolo")->isVisible(), piccolo);
        // The compact layout shows fraPiccolo and hides the normal layout's save button.
        QCOMPARE(m_form->findChild<QPushButton *>("SSC_Memorizza")->isVisible(), !piccolo);
        auto *bar = m_form->findChild<QScrollBar *>("VScroll1");
        auto *frame = m_form->findChild<QFrame *>("Frame1");
        QCOMPARE(frame->y(), 1);
        // At scroll value 6 the frame moves up to pages::pixels(-12885); going back to 1 puts it
        // at y = 1 again.
        bar->setValue(6);
        QCOMPARE(frame->y(), pages::pixels(-12885));
        bar->setValue(1);
        QCOMPARE(frame->y(), 1);
    }

    // On a window narrower than designed (a screen a little wider than 1024 pixels) the
    // right-hand buttons are pulled in over the page: at its top they cover no box.
    void aNarrowWindowsButtonsCoverNoBox()
    {
        apri(Persona);
        // Clears the minimum size so the window can be made narrower than designed.
        m_form->setMinimumSize(0, 0);
        m_form->resize(1016, 720);
        // The resize leaves the scroll at its start, so the buttons are checked against the top of
        // the page.
        QCOMPARE(m_form->findChild<QScrollBar *>("VScroll1")->value(), 1);
        for (const char *nome : {"SSC_Memorizza", "SSC_Exit"}) {
            const auto *pulsante = m_form->findChild<QPushButton *>(nome);
            QVERIFY(pulsante->isVisible());
            // Each button stays inside the window.
            QVERIFY2(m_form->rect().contains(pulsante->geometry()), nome);
            for (const QLineEdit *casella : m_form->findChildren<QLineEdit *>()) {
                if (!casella->isVisible())
                    continue;
                // Each box's rectangle is mapped into form coordinates, since boxes are nested
                // inside other widgets.
                const QRect dove(casella->mapTo(m_form.get(), QPoint(0, 0)), casella->size());
                QVERIFY2(
                    !dove.intersects(pulsante->geometry()),
                    qPrintable(QStringLiteral("%1 covers %2").arg(nome, casella->objectName())));
            }
        }
    }

    void registerButtonOpensTheFrontPage()
    {
        // The editor that is registered for the Frontespizio column must exist and be this page.
        auto editor = pages::creaEditore(archivio(), core::columns::Frontespizio);
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("frmPagFrontespizio"));
        // apriPagina shows the page modally, so the checks run inside this handler while it is
        // open.
        ui().expectModal([](QWidget *form) {
            QCOMPARE(form->windowTitle(),
                     QStringLiteral("Frontespizio Ditta: BETA SRL (01234567890) Frontespizio"));
            // Box 3 is loaded from the company row, so the page opened on key Societa.
            QCOMPARE(form->findChild<QLineEdit *>(casella(3))->text(), QStringLiteral("BETA SRL"));
        });
        // The caption is built from the name and codice fiscale, and the found row adds "
        // Frontespizio".
        pages::apriPagina("BETA SRL", "01234567890", Societa, *editor, "Frontespizio", nullptr, 0);
    }
};

// Hands the class to the test registry included above.
TELVARO_TEST(tst_frmpagfrontespizio)
#include "tst_frmpagfrontespizio.moc"
