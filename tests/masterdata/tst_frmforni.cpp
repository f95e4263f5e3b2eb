#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "lib/programfolder.h"
#include "masterdata/anagrafiche.h"
#include "masterdata/frmforni.h"
#include "support/altrapostazione.h"
#include "support/griglie.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

using testing::ScriptedUi;

namespace {

template <typename T> T *control(const char *name)
{
    T *found = masterdata::frmforniAperto()->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QLineEdit *box(const char *name)
{
    return control<QLineEdit>(name);
}

void premi(const char *name)
{
    QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
}

QTableWidget *lista()
{
    return control<QTableWidget>("gridFornitori");
}

// Clicks (or double-clicks) a row of the list on its number, as the clerk does.
void clicca(int riga, bool doppio = false)
{
    testing::utente::clicca(lista(), lista()->model()->index(riga, 0), doppio);
}

// Types `testo` over a box and leaves it with Tab; an empty text is the box emptied by hand.
void scrivi(const char *name, const QString &testo)
{
    testing::utente::scrivi(box(name), testo);
}

void spunta(const char *name)
{
    testing::utente::spunta(control<QRadioButton>(name));
}

// Shows the form in front of the others, where the clerk's keys reach it.
bool apri(core::Archivio &archivio)
{
    return masterdata::mostraFrmforni(archivio) &&
           testing::utente::attiva(masterdata::frmforniAperto());
}

// Every row of 770forn in key order: "IdeForn|TipForn|Firma|CF|Numiscr|cfresp|cfcaf|firmaresp".
QStringList righe(const core::Archivio &archivio)
{
    core::db::Reader q =
        core::exec(archivio, "SELECT IdeForn, TipForn, FirmaIncaricato, CodFiscIncaricato, "
                             "Numiscrizcaf, codfiscrespcaf, codicefiscalecaf, firmaresponsabilecaf "
                             "FROM [770forn] ORDER BY IdeForn");
    QStringList tutte;
    while (q.next()) {
        QStringList campi;
        for (int i = 0; i < 8; ++i)
            campi << q.value(i).toString();
        tutte << campi.join('|');
    }
    return tutte;
}

void aggiungi(const core::Archivio &archivio, int ide, const QString &tipo, const QString &firma,
              const QString &cf)
{
    core::exec(archivio,
               "INSERT INTO [770forn] (IdeForn, TipForn, FirmaIncaricato, CodFiscIncaricato, "
               "Numiscrizcaf, codfiscrespcaf, codicefiscalecaf, firmaresponsabilecaf) "
               "VALUES (?, ?, ?, ?, '0000', '', '', '')",
               {ide, tipo, firma, cf});
}

} // namespace

class tst_frmforni : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<ScriptedUi> m_ui;
    QStringList m_bloccati; // boxes during which another workstation could not save

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        m_ui.reset(); // one that a failed cleanup left goes first
        m_ui = std::make_unique<ScriptedUi>();
        // While any box of the form waits for the clerk, another workstation saves at once.
        m_bloccati.clear();
        testing::sondaAltraPostazione(*m_ui, m_bloccati);
    }

    void cleanup()
    {
        if (masterdata::frmforniAperto())
            delete masterdata::frmforniAperto();
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        QCOMPARE(m_bloccati, QStringList());
        m_ui.reset();
        m_folder.reset();
    }

    void insertIntoAnEmptyTable()
    {
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        QCOMPARE(lista()->rowCount(), 0);
        QVERIFY(control<QRadioButton>("inmod(1)")->isChecked());
        QCOMPARE(control<QComboBox>("Tipforn")->currentText(), QStringLiteral("Caaf"));
        QCOMPARE(box("Numiscrizcaf")->text(), QStringLiteral("0000"));

        // Typed in lower case: the fiscal code and both signatures turn into capitals, as the
        // front page files them.
        scrivi("codfiscincaricato", "rssmra80a01h501u");
        scrivi("Firmaincaricato", " D'Angelo Maria ");
        scrivi("firmaresponsabilecaf", "verdi ");
        ui.expectMessage("Inserito fornitore ");
        premi("modifi");
        QCOMPARE(righe(m_folder->archivio()),
                 QStringList{"1|C|D'ANGELO MARIA|RSSMRA80A01H501U|0000|||VERDI "});
        QCOMPARE(box("codfiscincaricato")->text(), QString());
        QCOMPARE(box("Keyforni")->text(), QStringLiteral("0"));
        QCOMPARE(lista()->rowCount(), 1);
        QCOMPARE(lista()->item(0, 3)->text(), QStringLiteral("D'ANGELO MARIA"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // A code that another workstation took after the clerk's screen checked it, or the number
    // the screen saw: the write reads both again under its lock, takes the next number, and
    // refuses the code, naming who holds it; a change to a taken code is refused the same way.
    void whatAnotherWorkstationTookMeanwhileIsReadByTheWrite()
    {
        namespace fornitori = declaration::tabellaFornitori;
        core::Archivio &archivio = m_folder->archivio();
        aggiungi(archivio, 1, "C", "PRIMA", "BNCLRA80A01H501X");
        declaration::Fornitore nuovo;
        nuovo.TipForn = "P";
        nuovo.FirmaIncaricato = "NOSTRA";
        nuovo.CodFiscIncaricato = "RSSMRA80A01H501U";
        nuovo.Numiscrizcaf = "0000";
        const qint32 visto = fornitori::nuovoIdeForn(archivio);
        QVERIFY(!fornitori::altroConCodice(archivio, nuovo.CodFiscIncaricato, visto));
        testing::AltraPostazione().esegui(
            "INSERT INTO [770forn] (IdeForn, TipForn, FirmaIncaricato, CodFiscIncaricato) "
            "VALUES (?, 'P', 'ALTRUI', ' rssmra80a01h501u')",
            {visto});
        const fornitori::Scrittura doppia = fornitori::inserisci(archivio, nuovo);
        QVERIFY(!doppia.scritta);
        QCOMPARE(doppia.altro->FirmaIncaricato, QStringLiteral("ALTRUI"));

        nuovo.CodFiscIncaricato = "VRDGNN80A01H501Z";
        QVERIFY(fornitori::inserisci(archivio, nuovo).scritta);
        QCOMPARE(fornitori::leggi(archivio, visto + 1)->FirmaIncaricato, QStringLiteral("NOSTRA"));

        const declaration::Fornitore caricata = *fornitori::leggi(archivio, 1);
        declaration::Fornitore prima = caricata;
        prima.CodFiscIncaricato = "VRDGNN80A01H501Z";
        const fornitori::Scrittura cambiata = fornitori::modifica(archivio, prima, caricata);
        QVERIFY(!cambiata.scritta);
        QCOMPARE(cambiata.altro->IdeForn, visto + 1);
        QCOMPARE(righe(archivio).size(), 3);
        QCOMPARE(fornitori::leggi(archivio, 1)->CodFiscIncaricato,
                 QStringLiteral("BNCLRA80A01H501X"));
    }

    // A code pasted rather than typed goes by the capitals of the keys, without the blanks
    // around it: it shows and is stored as the supply wants it.
    void pastedCodeIsStoredAsTheSupplyWantsIt_data()
    {
        QTest::addColumn<QString>("incollato");
        QTest::addColumn<QString>("memorizzato");
        QTest::newRow("in lower case") << "vrdnna70a41f205x"
                                       << "VRDNNA70A41F205X";
        QTest::newRow("11 digits and a blank") << "01234567890 "
                                               << "01234567890";
    }
    void pastedCodeIsStoredAsTheSupplyWantsIt()
    {
        QFETCH(QString, incollato);
        QFETCH(QString, memorizzato);
        QVERIFY(apri(m_folder->archivio()));
        QApplication::clipboard()->setText(incollato);
        QTest::mouseClick(box("codfiscincaricato"), Qt::LeftButton);
        QTest::keyClick(box("codfiscincaricato"), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box("codfiscincaricato")->text(), memorizzato);
        scrivi("Firmaincaricato", "VERDI ANNA");
        m_ui->expectMessage("Inserito fornitore ");
        premi("modifi");
        QCOMPARE(righe(m_folder->archivio()),
                 QStringList{"1|C|VERDI ANNA|" + memorizzato + "|0000|||"});
    }

    // Every box takes a paste or a drop by its typing rule (capitals where typing gives them),
    // blanks around it dropped, and whole: a text longer than the box is refused with a word.
    void pastesGoByTheTypingRule()
    {
        using testing::utente::incolla;
        using testing::utente::Incollo;
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        incolla(box("codfiscincaricato"), "vrdnna70a41f205x ", Incollo::CtrlV);
        incolla(box("Firmaincaricato"), " Verdi Anna\n", Incollo::Trascina);
        incolla(box("Numiscrizcaf"), " 12345 ", Incollo::ShiftInsert);
        incolla(box("codfiscrespcaf"), "rssmra80a01h501u", Incollo::Trascina);
        // Refused whole, not cut, and told at the box.
        incolla(box("codicefiscalecaf"), QString(12, u'1'), Incollo::CtrlV);
        QCOMPARE(box("codicefiscalecaf")->text(), QString());
        QVERIFY(QToolTip::text().startsWith("\"Cod. fiscale Caaf\": codice fiscale"));
        incolla(box("firmaresponsabilecaf"), "  rossi mario ", Incollo::ShiftInsert);
        ui.expectMessage("Inserito fornitore ");
        premi("modifi");
        QCOMPARE(righe(m_folder->archivio()),
                 QStringList{"1|C|VERDI ANNA|VRDNNA70A41F205X|12345|RSSMRA80A01H501U||"
                             "ROSSI MARIO"});
    }

    // Each box keeps the rule of its column in the catalogue, as the front page's boxes do: typed
    // as a clerk types (corrections in the middle included), pasted, dropped. A character the
    // rule refuses is told at the box, naming it, and the keys after it go on to the box.
    void boxesKeepTheCataloguesRules_data()
    {
        QTest::addColumn<QString>("casella");
        QTest::addColumn<int>("gesto"); // -1 typed, else a testing::utente::Incollo
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("mostrato");
        QTest::addColumn<QString>("detto"); // the tip of a refusal; empty: none
        const int digitato = -1;
        const int ctrlV = int(testing::utente::Incollo::CtrlV);
        const int trascinato = int(testing::utente::Incollo::Trascina);
        // clang-format off
        QTest::newRow("intermediary's code typed with a blank") << "codfiscincaricato" << digitato << "bnc mra80a01h501z" << "BNCMRA80A01H501Z" << "";
        QTest::newRow("intermediary's code, a 17th character") << "codfiscincaricato" << digitato << "bncmra80a01h501zq" << "BNCMRA80A01H501Z" << "\"Cod. fiscale Incaricato\": codice fiscale \"BNCMRA80A01H501ZQ\" non valido";
        QTest::newRow("person responsible, a paste with a blank") << "codfiscrespcaf" << ctrlV << "RSS MRA80A01H501U" << "RSSMRA80A01H501U" << "";
        QTest::newRow("CAF's code, a 12th digit") << "codicefiscalecaf" << digitato << "123456789012" << "12345678901" << "\"Cod. fiscale Caaf\": codice fiscale \"123456789012\" non valido (11 cifre).";
        QTest::newRow("CAF's code, letters dropped in") << "codicefiscalecaf" << trascinato << "12345678ABCDE9012" << "" << "\"Cod. fiscale Caaf\": codice fiscale \"12345678ABCDE9012\" non valido (11 cifre).";
        QTest::newRow("registration number, a letter") << "Numiscrizcaf" << digitato << "0a00" << "000" << "\"Numero Iscriz. Caaf\": \"0a\" non è un numero intero senza segno.";
        QTest::newRow("registration number, a sixth digit") << "Numiscrizcaf" << digitato << "123456" << "12345" << "\"Numero Iscriz. Caaf\": \"123456\" non è un numero da 0 a 99999.";
        QTest::newRow("signature in capitals") << "Firmaincaricato" << digitato << "núñez ana" << "NÚÑEZ ANA" << "";
        QTest::newRow("other signature in capitals too") << "firmaresponsabilecaf" << ctrlV << " rossi mario " << "ROSSI MARIO" << "";
        QTest::newRow("signature, a Polish letter") << "Firmaincaricato" << digitato << "łukasz" << "UKASZ" << "\"Firma incaricato Max 50 car.\": il carattere \"ł\" (U+0142) non si può scrivere nel file telematico.";
        QTest::newRow("signature, an emoji pasted") << "firmaresponsabilecaf" << ctrlV << "ok 😀" << "" << "(U+1F600)";
        // clang-format on
    }
    void boxesKeepTheCataloguesRules()
    {
        QFETCH(QString, casella);
        QFETCH(int, gesto);
        QFETCH(QString, testo);
        QFETCH(QString, mostrato);
        QFETCH(QString, detto);
        QVERIFY(apri(m_folder->archivio()));
        QToolTip::hideText();
        QLineEdit *scelta = box(qPrintable(casella));
        const int suoni = m_ui->beeps;
        if (gesto < 0) {
            QTest::mouseClick(scelta, Qt::LeftButton);
            QTest::keyClick(scelta, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(scelta, Qt::Key_Delete);
            for (const QChar carattere : testo)
                QTest::sendKeyEvent(QTest::Click, scelta, Qt::Key_unknown, QString(carattere),
                                    Qt::NoModifier);
        } else {
            testing::utente::incolla(scelta, testo, testing::utente::Incollo(gesto));
        }
        QCOMPARE(scelta->text(), mostrato);
        // Told without a message box, which would take the keys typed after it.
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(m_ui->beeps > suoni, !detto.isEmpty());
        if (!detto.isEmpty())
            QVERIFY2(QToolTip::text().contains(detto), qPrintable(QToolTip::text()));
    }

    // What the boxes show is what is stored: a typed correction in the middle included.
    void whatTheBoxesShowIsStored()
    {
        QVERIFY(apri(m_folder->archivio()));
        scrivi("codfiscincaricato", "bnc mra80a01h501z");
        QLineEdit *firma = box("Firmaincaricato");
        QTest::mouseClick(firma, Qt::LeftButton);
        QTest::keyClicks(firma, "bianchi ugo");
        // "bianchi ugo" -> "bianchi ello ugo": the cursor put back after "BIANCHI ".
        QTest::keyClick(firma, Qt::Key_Home);
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(firma, Qt::Key_Right);
        QTest::keyClicks(firma, "ello ");
        QCOMPARE(firma->text(), QStringLiteral("BIANCHI ELLO UGO"));
        scrivi("Numiscrizcaf", "01234");
        scrivi("codicefiscalecaf", "01234567890");
        scrivi("firmaresponsabilecaf", "verdi anna");
        m_ui->expectMessage("Inserito fornitore ");
        premi("modifi");
        QCOMPARE(righe(m_folder->archivio()),
                 QStringList{"1|C|BIANCHI ELLO UGO|BNCMRA80A01H501Z|01234||01234567890|"
                             "VERDI ANNA"});
    }

    // The registration number of a CAF is filed in a field of five digits: the box takes no
    // sixth, and says so; what it shows is stored.
    void cafNumberLongerThanItsFieldIsRefused_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("tenuto");
        QTest::newRow("seven digits") << "1234567"
                                      << "12345";
        QTest::newRow("six digits") << "123456"
                                    << "12345";
        QTest::newRow("five digits after two zeros") << "0012345"
                                                     << "00123";
        QTest::newRow("five digits") << "99999"
                                     << "99999";
    }
    void cafNumberLongerThanItsFieldIsRefused()
    {
        QFETCH(QString, numero);
        QFETCH(QString, tenuto);
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        scrivi("codfiscincaricato", "VRDNNA70A41F205X");
        scrivi("Firmaincaricato", "VERDI ANNA");
        QToolTip::hideText();
        scrivi("Numiscrizcaf", numero);
        QCOMPARE(box("Numiscrizcaf")->text(), tenuto);
        if (numero != tenuto)
            QVERIFY2(QToolTip::text().startsWith("\"Numero Iscriz. Caaf\": \"" + tenuto) &&
                         QToolTip::text().endsWith("\" non è un numero da 0 a 99999."),
                     qPrintable(QToolTip::text()));
        ui.expectMessage(QStringLiteral("Inserito fornitore "));
        premi("modifi");
        QCOMPARE(righe(m_folder->archivio()),
                 QStringList{"1|C|VERDI ANNA|VRDNNA70A41F205X|" + tenuto + "|||"});
    }

    void mandatoryFieldsAreTestedTrimmed_data()
    {
        QTest::addColumn<QString>("cf");
        QTest::addColumn<QString>("firma");
        QTest::newRow("signature of blanks") << "RSSMRA80A01H501U"
                                             << "   ";
        QTest::newRow("fiscal code of blanks") << "  "
                                               << "ROSSI MARIO";
        QTest::newRow("empty fiscal code") << ""
                                           << "ROSSI MARIO";
    }
    void mandatoryFieldsAreTestedTrimmed()
    {
        QFETCH(QString, cf);
        QFETCH(QString, firma);
        aggiungi(m_folder->archivio(), 5, "P", "BIANCHI", "BNCLGU70A01F205X");
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        for (bool modifica : {false, true}) {
            if (modifica) {
                ui.expectMessage("Passo a modifica");
                clicca(0);
            }
            scrivi("codfiscincaricato", cf);
            scrivi("Firmaincaricato", firma);
            ui.expectMessage("Obbligatori : Cod.fiscale e firma");
            premi("modifi");
            QCOMPARE(box("Firmaincaricato")->text(), firma); // the boxes keep their contents
        }
        QCOMPARE(righe(m_folder->archivio()), QStringList{"5|P|BIANCHI|BNCLGU70A01F205X|0000|||"});
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void clickLoadsAndModifies()
    {
        aggiungi(m_folder->archivio(), 3, "X", "ZETA", "ZTEZTE70A01F205X");
        aggiungi(m_folder->archivio(), 7, "C", "ALFA", "LFAFLA70A01F205X");
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        QCOMPARE(lista()->item(0, 3)->text(), QStringLiteral("ALFA")); // by signature
        QCOMPARE(lista()->item(1, 4)->text(), QStringLiteral("3"));

        ui.expectMessage("Passo a modifica");
        clicca(1);
        QVERIFY(control<QRadioButton>("inmod(2)")->isChecked());
        QCOMPARE(box("Keyforni")->text(), QStringLiteral("3"));
        QCOMPARE(box("Firmaincaricato")->text(), QStringLiteral("ZETA"));
        // A type that is neither C nor P loads as "Persona" and is stored as "P".
        QCOMPARE(control<QComboBox>("Tipforn")->currentText(), QStringLiteral("Persona"));
        scrivi("Firmaincaricato", "ZETA SRL");
        ui.expectMessage("Eseguita modifica fornitore ");
        premi("modifi");
        QCOMPARE(righe(m_folder->archivio()), QStringList({"3|P|ZETA SRL|ZTEZTE70A01F205X|0000|||",
                                                           "7|C|ALFA|LFAFLA70A01F205X|0000|||"}));
        QVERIFY(control<QRadioButton>("inmod(2)")->isChecked());

        // After emptying the boxes no row is loaded.
        premi("Pulio");
        scrivi("codfiscincaricato", "BNCLGU70A01F205X");
        scrivi("Firmaincaricato", "Y");
        ui.expectMessage("Non esiste il fornitore da modificare");
        premi("modifi");
        QCOMPARE(righe(m_folder->archivio()).size(), 2);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // The list as the keyboard reaches it: Tab goes in, every Tab key leaves it for another
    // control of the form, and Enter or Space loads the current row as a click does.
    void theKeyboardLeavesTheList_data() { testing::tastiCheLascianoLaLista(); }
    void theKeyboardLeavesTheList()
    {
        QFETCH(int, tasto);
        QFETCH(int, modificatori);
        aggiungi(m_folder->archivio(), 3, "P", "ZETA", "ZTEZTE70A01F205X");
        QVERIFY(apri(m_folder->archivio()));
        QTest::mouseClick(box("Firmaincaricato"), Qt::LeftButton);
        QVERIFY(testing::tabFinoA(lista()));
        QTest::keyClick(lista(), Qt::Key(tasto), Qt::KeyboardModifiers(modificatori));
        QVERIFY(QApplication::focusWidget() != lista());
        QVERIFY(masterdata::frmforniAperto()->isAncestorOf(QApplication::focusWidget()));
    }

    void theKeyboardLoadsARow_data()
    {
        QTest::addColumn<int>("tasto");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void theKeyboardLoadsARow()
    {
        QFETCH(int, tasto);
        aggiungi(m_folder->archivio(), 3, "X", "ZETA", "ZTEZTE70A01F205X");
        aggiungi(m_folder->archivio(), 7, "C", "ALFA", "LFAFLA70A01F205X");
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        QTest::mouseClick(box("Firmaincaricato"), Qt::LeftButton);
        QVERIFY(testing::tabFinoA(lista()));
        QTest::keyClick(lista(), Qt::Key_Down); // from ALFA, the first, to ZETA
        QCOMPARE(lista()->currentRow(), 1);
        ui.expectMessage("Passo a modifica");
        QTest::keyClick(lista(), Qt::Key(tasto));
        QVERIFY(control<QRadioButton>("inmod(2)")->isChecked());
        QCOMPARE(box("Keyforni")->text(), QStringLiteral("3"));
        QCOMPARE(box("Firmaincaricato")->text(), QStringLiteral("ZETA"));
        // In "Modifica" the next row loads at once, and nothing is deleted.
        QTest::keyClick(lista(), Qt::Key_Up);
        QTest::keyClick(lista(), Qt::Key(tasto));
        QCOMPARE(box("Keyforni")->text(), QStringLiteral("7"));
        QCOMPARE(righe(m_folder->archivio()).size(), 2);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // Another workstation changes or deletes the loaded intermediary before this one saves its
    // change: nothing is written, the clerk is told, the typing stays and the list shows what
    // is stored; loaded again, the change goes through.
    void aChangeMadeElsewhereSinceTheLoadIsRefused_data()
    {
        QTest::addColumn<QString>("altrove");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QStringList>("dopo");
        QTest::newRow("changed") << "UPDATE [770forn] SET FirmaIncaricato = 'CAF UNO'"
                                 << "Il fornitore è stato modificato da un'altra postazione dopo "
                                    "che è stato aperto: nessun dato memorizzato. Sceglilo di "
                                    "nuovo nell'elenco per vedere i dati attuali."
                                 << QStringList{"1|C|CAF UNO|RSSMRA80A01H501U|0000|||"};
        QTest::newRow("deleted") << "DELETE FROM [770forn]"
                                 << "Non esiste il fornitore da modificare" << QStringList();
    }
    void aChangeMadeElsewhereSinceTheLoadIsRefused()
    {
        QFETCH(QString, altrove);
        QFETCH(QString, messaggio);
        QFETCH(QStringList, dopo);
        aggiungi(m_folder->archivio(), 1, "C", "CAF PROVA", "RSSMRA80A01H501U");
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        spunta("inmod(2)");
        clicca(0);
        QCOMPARE(box("Firmaincaricato")->text(), QStringLiteral("CAF PROVA"));
        testing::AltraPostazione().esegui(altrove);
        scrivi("Numiscrizcaf", "456");
        ui.expectMessage(messaggio);
        premi("modifi");
        QCOMPARE(righe(m_folder->archivio()), dopo);
        QCOMPARE(box("Numiscrizcaf")->text(), QStringLiteral("456"));
        QCOMPARE(lista()->rowCount(), dopo.size());
        if (dopo.isEmpty())
            return;
        QCOMPARE(lista()->item(0, 3)->text(), QStringLiteral("CAF UNO"));
        clicca(0);
        scrivi("Numiscrizcaf", "456");
        ui.expectMessage("Eseguita modifica fornitore ");
        premi("modifi");
        QCOMPARE(righe(m_folder->archivio()), QStringList{"1|C|CAF UNO|RSSMRA80A01H501U|456|||"});
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // Another workstation changes or deletes the intermediary while the question waits: the
    // deletion reads it again under its lock, deletes nothing and says why.
    void aDeletionFindsWhatChangedWhileItAsked_data()
    {
        QTest::addColumn<QString>("altrove");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<int>("restano");
        QTest::newRow("changed") << "UPDATE [770forn] SET Numiscrizcaf = '456'"
                                 << "Il fornitore è stato modificato da un'altra postazione dopo "
                                    "che è stato aperto: non è stato cancellato."
                                 << 1;
        QTest::newRow("deleted") << "DELETE FROM [770forn]"
                                 << "Non esiste il fornitore da cancellare" << 0;
    }
    void aDeletionFindsWhatChangedWhileItAsked()
    {
        QFETCH(QString, altrove);
        QFETCH(QString, messaggio);
        QFETCH(int, restano);
        aggiungi(m_folder->archivio(), 1, "C", "CAF PROVA", "RSSMRA80A01H501U");
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        spunta("inmod(2)");
        clicca(0);
        ui.expectMessage("Sei sicuro di voler cancellare ?", platform::vbYes);
        ui.expectMessage(messaggio);
        const auto sonda = ui.duranteMessaggio;
        ui.duranteMessaggio = [&](const ScriptedUi::Message &m) {
            if (m.text.startsWith("Sei sicuro"))
                testing::AltraPostazione().esegui(altrove);
            sonda(m);
        };
        clicca(0, true);
        ui.duranteMessaggio = sonda;
        QCOMPARE(righe(m_folder->archivio()).size(), restano);
        QCOMPARE(lista()->rowCount(), restano);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // What "Elabora" would refuse later is refused by the save, with the box named and given
    // the focus; nothing is written, in either mode.
    void whatTheSupplyWouldRefuseIsRefused_data()
    {
        QTest::addColumn<QString>("cf");
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("casella");
        // In the catalogue's words, as every screen says them.
        const auto codice = [](const char *tenuto) {
            return QStringLiteral("\"Cod. fiscale Incaricato\": codice fiscale \"%1\" non valido "
                                  "(16 lettere maiuscole e cifre, o 11 cifre).")
                .arg(QLatin1String(tenuto));
        };
        QTest::newRow("a code with a sign, the sign refused as typed")
            << "abc!"
            << "0000" << codice("ABC") << "codfiscincaricato";
        QTest::newRow("a code of 15 characters")
            << "vrdgpp70a01f205"
            << "0000" << codice("VRDGPP70A01F205") << "codfiscincaricato";
        QTest::newRow("11 characters, not all digits")
            << "0123456789a"
            << "0000" << codice("0123456789A") << "codfiscincaricato";
        QTest::newRow("the code of another intermediary")
            << "rssmra80a01h501u"
            << "0000"
            << "Cod. fiscale Incaricato già presente: è del fornitore ROSSI MARIO."
            << "codfiscincaricato";
    }
    void whatTheSupplyWouldRefuseIsRefused()
    {
        QFETCH(QString, cf);
        QFETCH(QString, numero);
        QFETCH(QString, messaggio);
        QFETCH(QString, casella);
        aggiungi(m_folder->archivio(), 1, "P", "ROSSI MARIO", "RSSMRA80A01H501U");
        aggiungi(m_folder->archivio(), 2, "C", "BIANCHI", "01234567890");
        const QStringList prima = righe(m_folder->archivio());
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        for (bool modifica : {false, true}) {
            if (modifica) {
                ui.expectMessage("Passo a modifica");
                clicca(0); // BIANCHI
            }
            scrivi("codfiscincaricato", cf);
            scrivi("Firmaincaricato", "VERDI");
            scrivi("Numiscrizcaf", numero);
            ui.expectMessage(messaggio);
            premi("modifi");
            QCOMPARE(ui.messages.last().text, messaggio);
            QCOMPARE(QApplication::focusWidget(), box(qPrintable(casella)));
            QCOMPARE(righe(m_folder->archivio()), prima);
        }
        // The intermediary's own code is no other's: a change that keeps it is stored.
        scrivi("codfiscincaricato", "01234567890");
        scrivi("Numiscrizcaf", "123");
        ui.expectMessage("Eseguita modifica fornitore ");
        premi("modifi");
        QCOMPARE(righe(m_folder->archivio()).at(1), QStringLiteral("2|C|VERDI|01234567890|123|||"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void listIsInOrderOfSignatureWhateverTheCase()
    {
        aggiungi(m_folder->archivio(), 1, "P", "ROSSI MARIO", "RSSMRA80A01H501U");
        aggiungi(m_folder->archivio(), 2, "P", "de Luca Anna", "DLCNNA70A41F205X");
        aggiungi(m_folder->archivio(), 3, "C", "BIANCHI", "BNCLGU70A01F205X");
        QVERIFY(apri(m_folder->archivio()));
        QCOMPARE(lista()->rowCount(), 3);
        QCOMPARE(lista()->item(0, 3)->text(), QStringLiteral("BIANCHI"));
        QCOMPARE(lista()->item(1, 3)->text(), QStringLiteral("de Luca Anna"));
        QCOMPARE(lista()->item(2, 3)->text(), QStringLiteral("ROSSI MARIO"));
    }

    void listShowsWholeColumnsOnASmallScreen()
    {
        aggiungi(m_folder->archivio(), 1, "P", "ROSSI MARIO DI PROVA CON UN NOME LUNGO",
                 "RSSMRA80A01H501U");
        aggiungi(m_folder->archivio(), 2, "C", "CAAF", "MMMWWW80A01H501W");
        QVERIFY(apri(m_folder->archivio()));
        QCOMPARE(testing::testiTagliati(lista()), QStringList());
        QVERIFY(masterdata::frmforniAperto()->width() <= 1024);
    }

    void deleteAsksFirst()
    {
        aggiungi(m_folder->archivio(), 1, "P", "ROSSI", "RSSMRA80A01H501U");
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        spunta("inmod(2)");
        clicca(0);
        ui.expectMessage("Sei sicuro di voler cancellare ?", platform::vbNo);
        clicca(0, true);
        QCOMPARE(ui.messages.last().style, 260);
        QCOMPARE(ui.messages.last().title, QStringLiteral("Ketrel"));
        QCOMPARE(righe(m_folder->archivio()).size(), 1);

        ui.expectMessage("Sei sicuro di voler cancellare ?", platform::vbYes);
        ui.expectMessage("Cancellato fornitore");
        clicca(0, true);
        QVERIFY(righe(m_folder->archivio()).isEmpty());
        QCOMPARE(lista()->rowCount(), 0);
        QCOMPARE(box("Keyforni")->text(), QStringLiteral("0"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void listGrowsWithTheTable()
    {
        for (int i = 1; i <= 60; ++i)
            aggiungi(m_folder->archivio(), i, "P",
                     QStringLiteral("FIRMA %1").arg(i, 2, 10, QLatin1Char('0')), "X");
        QVERIFY(apri(m_folder->archivio()));
        QCOMPARE(lista()->rowCount(), 60);
        QCOMPARE(lista()->item(59, 0)->text(), QStringLiteral("60"));
        QCOMPARE(lista()->item(59, 3)->text(), QStringLiteral("FIRMA 60"));
    }

    // An intermediary committed elsewhere in the program (the import of last year's) shows in
    // the open list once it has committed; a commit on another table reads nothing again.
    void listShowsACommitMadeElsewhere()
    {
        aggiungi(m_folder->archivio(), 1, "P", "ROSSI", "RSSMRA80A01H501U");
        QVERIFY(apri(m_folder->archivio()));
        core::Archivio &archivio = m_folder->archivio();
        lista()->item(0, 3)->setText(QStringLiteral("segno"));
        {
            core::UnitaDiLavoro unita(archivio, {core::columns::Comuni});
            unita.commit();
        }
        QCoreApplication::processEvents();
        QCOMPARE(lista()->item(0, 3)->text(), QStringLiteral("segno"));
        {
            core::UnitaDiLavoro unita(archivio, {core::columns::Forn});
            aggiungi(m_folder->archivio(), 2, "C", "BIANCHI", "BNCLRA70A41F205X");
            unita.commit();
        }
        QCOMPARE(lista()->rowCount(), 1); // after the commit, not inside it
        QTRY_COMPARE(lista()->rowCount(), 2);
        QCOMPARE(lista()->item(0, 3)->text(), QStringLiteral("BIANCHI"));
        QCOMPARE(lista()->item(1, 3)->text(), QStringLiteral("ROSSI"));
    }

    // A failing insert shows one message and stops; the list is still rebuilt.
    void failingInsertShowsOneMessage()
    {
        aggiungi(m_folder->archivio(), 1, "P", "ROSSI", "RSSMRA80A01H501U");
        core::exec(m_folder->archivio(), "CREATE TRIGGER no_insert BEFORE INSERT ON [770forn] "
                                         "BEGIN SELECT RAISE(ABORT, 'rifiutato'); END");
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        scrivi("codfiscincaricato", "BNCLGU70A01F205X");
        scrivi("Firmaincaricato", "BIANCHI");
        ui.expectMessage("Errore nr. ");
        premi("modifi");
        QCOMPARE(ui.messages.size(), 1);
        QVERIFY(ui.messages.first().text.contains("rifiutato"));
        QCOMPARE(lista()->rowCount(), 1);
        QCOMPARE(box("Firmaincaricato")->text(), QStringLiteral("BIANCHI"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void lockedByAnotherUser()
    {
        ScriptedUi &ui = *m_ui;
        QVERIFY(apri(m_folder->archivio()));
        scrivi("codfiscincaricato", "BNCLGU70A01F205X");
        scrivi("Firmaincaricato", "BIANCHI");
        {
            // Another user holds the write lock of the archive.
            core::db::Connection altro;
            altro.open(m_folder->databasePath(), {});
            altro.setBusyTimeout(0);
            core::db::exec(altro, "BEGIN IMMEDIATE");
            ui.expectMessage("Data base occupato da altro utente: operazione non eseguibile. "
                             "errore n. 3186");
            // The other user lets the lock go while the message is on screen: by then the
            // form must hold nothing of the archive either.
            const auto sonda = ui.duranteMessaggio;
            ui.duranteMessaggio = [&](const ScriptedUi::Message &m) {
                core::db::exec(altro, "ROLLBACK");
                sonda(m);
            };
            premi("modifi");
            ui.duranteMessaggio = sonda;
        }
        QVERIFY(righe(m_folder->archivio()).isEmpty());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // What the clerk typed is stored by "Memorizza", or by "Sì" to the question that leaving
    // with typing not stored asks, as the page editors do; "No" leaves the archive as it was,
    // "Annulla" keeps the form open with the typing, and a declined deletion asks nothing.
    void leavingAfterTyping_data()
    {
        QTest::addColumn<bool>("modifica");
        QTest::addColumn<QString>("via");
        QTest::addColumn<int>("risposta"); // to the leaving question; 0: not asked
        QTest::addColumn<QStringList>("dopo");
        const QString rossi = "1|P|ROSSI|RSSMRA80A01H501U|0000|||";
        const QString verdi = "VERDI ANNA|VRDNNA70A41F205X|0000|||";
        const int no = platform::vbNo;
        QTest::newRow("new, Memorizza")
            << false << "Memorizza" << 0 << QStringList{rossi, "2|P|" + verdi};
        QTest::newRow("new, Rientra, No") << false << "Rientra" << no << QStringList{rossi};
        QTest::newRow("new, the window's close, No")
            << false << "close" << no << QStringList{rossi};
        QTest::newRow("new, the window's close, Annulla")
            << false << "close" << int(platform::vbCancel) << QStringList{rossi};
        QTest::newRow("new, the window's close, Sì")
            << false << "close" << int(platform::vbYes) << QStringList{rossi, "2|P|" + verdi};
        QTest::newRow("change, Memorizza")
            << true << "Memorizza" << 0 << QStringList{"1|P|" + verdi};
        QTest::newRow("change, Rientra, No") << true << "Rientra" << no << QStringList{rossi};
        QTest::newRow("change, the window's close, No")
            << true << "close" << no << QStringList{rossi};
        QTest::newRow("change, the window's close, Sì")
            << true << "close" << int(platform::vbYes) << QStringList{"1|P|" + verdi};
        QTest::newRow("change, deletion declined") << true << "No" << 0 << QStringList{rossi};
    }
    void leavingAfterTyping()
    {
        QFETCH(bool, modifica);
        QFETCH(QString, via);
        QFETCH(int, risposta);
        QFETCH(QStringList, dopo);
        aggiungi(m_folder->archivio(), 1, "P", "ROSSI", "RSSMRA80A01H501U");
        QVERIFY(apri(m_folder->archivio()));
        if (modifica) {
            m_ui->expectMessage("Passo a modifica");
            clicca(0);
        } else {
            testing::utente::scegli(control<QComboBox>("Tipforn"), 1); // "Persona"
        }
        scrivi("codfiscincaricato", "vrdnna70a41f205x");
        scrivi("Firmaincaricato", "VERDI ANNA");
        QPointer<masterdata::Frmforni> form = masterdata::frmforniAperto();
        QSignalSpy chiuso(form.get(), &masterdata::Frmforni::chiuso);
        if (risposta != 0)
            m_ui->expectMessage(
                "Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?", risposta);
        if (via == "Memorizza" || risposta == platform::vbYes)
            m_ui->expectMessage(modifica ? "Eseguita modifica fornitore " : "Inserito fornitore ");
        if (via == "Memorizza") {
            premi("modifi");
        } else if (via == "Rientra") {
            premi("SSC_Rientra");
        } else if (via == "close") {
            form->close(); // a real close event, as the window's button sends
        } else {
            m_ui->expectMessage("Sei sicuro di voler cancellare ?", platform::vbNo);
            clicca(0, true);
        }
        QCOMPARE(righe(m_folder->archivio()), dopo);
        const bool uscito = (via == "Rientra" || via == "close") && risposta != platform::vbCancel;
        if (risposta == platform::vbCancel)
            QCOMPARE(control<QLineEdit>("Firmaincaricato")->text(), QStringLiteral("VERDI ANNA"));
        QCOMPARE(chiuso.count(), int(uscito));
        QTRY_COMPARE(form.isNull(), uscito);
    }

    void rientraSaysSoAndUnloads()
    {
        ScriptedUi &ui = *m_ui;
        QPointer<masterdata::Frmforni> form = masterdata::mostraFrmforni(m_folder->archivio());
        QSignalSpy chiuso(form.get(), &masterdata::Frmforni::chiuso);
        premi("SSC_Rientra");
        QCOMPARE(chiuso.count(), 1);
        QVERIFY(!form->isVisible());
        QTRY_VERIFY(!form); // unloaded
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }
};

TELVARO_TEST(tst_frmforni)
#include "tst_frmforni.moc"
