#include "core/database.h"
#include "core/db.h"
#include "lib/programfolder.h"
#include "masterdata/anagrafiche.h"
#include "masterdata/frmforni.h"
#include "support/griglie.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTest>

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
    control<QPushButton>(name)->click();
}

QTableWidget *lista()
{
    return control<QTableWidget>("gridFornitori");
}

// Every row of 770forn in key order: "IdeForn|TipForn|Firma|CF|Numiscr|cfresp|cfcaf|firmaresp".
QStringList righe()
{
    QSqlQuery q = core::db::exec(
        core::cnArchivio(), "SELECT IdeForn, TipForn, FirmaIncaricato, CodFiscIncaricato, "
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

void aggiungi(int ide, const QString &tipo, const QString &firma, const QString &cf)
{
    core::db::exec(core::cnArchivio(),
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

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
    }

    void cleanup()
    {
        if (masterdata::frmforniAperto())
            delete masterdata::frmforniAperto();
        m_folder.reset();
    }

    void insertIntoAnEmptyTable()
    {
        ScriptedUi ui;
        QVERIFY(masterdata::mostraFrmforni());
        QCOMPARE(lista()->rowCount(), 0);
        QVERIFY(control<QRadioButton>("inmod(1)")->isChecked());
        QCOMPARE(control<QComboBox>("Tipforn")->currentText(), QStringLiteral("Caaf"));
        QCOMPARE(box("Numiscrizcaf")->text(), QStringLiteral("0000"));

        // Typed in lower case: the fiscal code turns into capitals, the signature does not.
        QTest::keyClicks(box("codfiscincaricato"), "rssmra80a01h501u");
        QTest::keyClicks(box("Firmaincaricato"), " D'Angelo Maria ");
        QTest::keyClicks(box("firmaresponsabilecaf"), "verdi ");
        ui.expectMessage("Inserito fornitore ");
        premi("modifi");
        QCOMPARE(righe(), QStringList{"1|C|D'Angelo Maria|RSSMRA80A01H501U|0000|||VERDI "});
        QCOMPARE(box("codfiscincaricato")->text(), QString());
        QCOMPARE(box("Keyforni")->text(), QStringLiteral("0"));
        QCOMPARE(lista()->rowCount(), 1);
        QCOMPARE(lista()->item(0, 3)->text(), QStringLiteral("D'Angelo Maria"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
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
        aggiungi(5, "P", "BIANCHI", "BNCLGU70A01F205X");
        ScriptedUi ui;
        masterdata::mostraFrmforni();
        for (bool modifica : {false, true}) {
            if (modifica) {
                ui.expectMessage("Passo a modifica");
                lista()->cellClicked(0, 0);
            }
            box("codfiscincaricato")->setText(cf);
            box("Firmaincaricato")->setText(firma);
            ui.expectMessage("Obbligatori : Cod.fiscale e firma");
            premi("modifi");
            QCOMPARE(box("Firmaincaricato")->text(), firma); // the boxes keep their contents
        }
        QCOMPARE(righe(), QStringList{"5|P|BIANCHI|BNCLGU70A01F205X|0000|||"});
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void clickLoadsAndModifies()
    {
        aggiungi(3, "X", "ZETA", "ZTEZTE70A01F205X");
        aggiungi(7, "C", "ALFA", "LFAFLA70A01F205X");
        ScriptedUi ui;
        masterdata::mostraFrmforni();
        QCOMPARE(lista()->item(0, 3)->text(), QStringLiteral("ALFA")); // by signature
        QCOMPARE(lista()->item(1, 4)->text(), QStringLiteral("3"));

        ui.expectMessage("Passo a modifica");
        lista()->cellClicked(1, 0);
        QVERIFY(control<QRadioButton>("inmod(2)")->isChecked());
        QCOMPARE(box("Keyforni")->text(), QStringLiteral("3"));
        QCOMPARE(box("Firmaincaricato")->text(), QStringLiteral("ZETA"));
        // A type that is neither C nor P loads as "Persona" and is stored as "P".
        QCOMPARE(control<QComboBox>("Tipforn")->currentText(), QStringLiteral("Persona"));
        box("Firmaincaricato")->setText("ZETA SRL");
        ui.expectMessage("Eseguita modifica fornitore ");
        premi("modifi");
        QCOMPARE(righe(), QStringList({"3|P|ZETA SRL|ZTEZTE70A01F205X|0000|||",
                                       "7|C|ALFA|LFAFLA70A01F205X|0000|||"}));
        QVERIFY(control<QRadioButton>("inmod(2)")->isChecked());

        // After emptying the boxes no row is loaded.
        premi("Pulio");
        box("codfiscincaricato")->setText("BNCLGU70A01F205X");
        box("Firmaincaricato")->setText("Y");
        ui.expectMessage("Non esiste il fornitore da modificare");
        premi("modifi");
        QCOMPARE(righe().size(), 2);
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
        const QString codice = "Cod. fiscale Incaricato non valido: servono 16 lettere e cifre, "
                               "o 11 cifre.";
        QTest::newRow("a code with a sign") << "abc!" << "0000" << codice << "codfiscincaricato";
        QTest::newRow("a code of 15 characters")
            << "vrdgpp70a01f205" << "0000" << codice << "codfiscincaricato";
        QTest::newRow("11 characters, not all digits")
            << "0123456789a" << "0000" << codice << "codfiscincaricato";
        QTest::newRow("a registration number that is not a number")
            << "vrdgpp70a01f205y" << "ab-12 x"
            << "Numero Iscriz. Caaf non valido: deve essere un numero." << "Numiscrizcaf";
        QTest::newRow("the code of another intermediary")
            << "rssmra80a01h501u" << "0000"
            << "Cod. fiscale Incaricato già presente: è del fornitore ROSSI MARIO."
            << "codfiscincaricato";
    }
    void whatTheSupplyWouldRefuseIsRefused()
    {
        QFETCH(QString, cf);
        QFETCH(QString, numero);
        QFETCH(QString, messaggio);
        QFETCH(QString, casella);
        aggiungi(1, "P", "ROSSI MARIO", "RSSMRA80A01H501U");
        aggiungi(2, "C", "BIANCHI", "01234567890");
        const QStringList prima = righe();
        ScriptedUi ui;
        masterdata::mostraFrmforni();
        masterdata::frmforniAperto()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(masterdata::frmforniAperto()));
        for (bool modifica : {false, true}) {
            if (modifica) {
                ui.expectMessage("Passo a modifica");
                lista()->cellClicked(0, 0); // BIANCHI
            }
            for (const char *nome : {"codfiscincaricato", "Firmaincaricato", "Numiscrizcaf"})
                box(nome)->clear();
            QTest::keyClicks(box("codfiscincaricato"), cf);
            QTest::keyClicks(box("Firmaincaricato"), "VERDI");
            QTest::keyClicks(box("Numiscrizcaf"), numero);
            ui.expectMessage(messaggio);
            premi("modifi");
            QCOMPARE(ui.messages.last().text, messaggio);
            QCOMPARE(QApplication::focusWidget(), box(qPrintable(casella)));
            QCOMPARE(righe(), prima);
        }
        // The intermediary's own code is no other's: a change that keeps it is stored.
        box("codfiscincaricato")->setText("01234567890");
        box("Numiscrizcaf")->setText("123");
        ui.expectMessage("Eseguita modifica fornitore ");
        premi("modifi");
        QCOMPARE(righe().at(1), QStringLiteral("2|C|VERDI|01234567890|123|||"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void listIsInOrderOfSignatureWhateverTheCase()
    {
        aggiungi(1, "P", "ROSSI MARIO", "RSSMRA80A01H501U");
        aggiungi(2, "P", "de Luca Anna", "DLCNNA70A41F205X");
        aggiungi(3, "C", "BIANCHI", "BNCLGU70A01F205X");
        masterdata::mostraFrmforni();
        QCOMPARE(lista()->rowCount(), 3);
        QCOMPARE(lista()->item(0, 3)->text(), QStringLiteral("BIANCHI"));
        QCOMPARE(lista()->item(1, 3)->text(), QStringLiteral("de Luca Anna"));
        QCOMPARE(lista()->item(2, 3)->text(), QStringLiteral("ROSSI MARIO"));
    }

    void listShowsWholeColumnsOnASmallScreen()
    {
        aggiungi(1, "P", "ROSSI MARIO DI PROVA CON UN NOME LUNGO", "RSSMRA80A01H501U");
        aggiungi(2, "C", "CAAF", "MMMWWW80A01H501W");
        masterdata::mostraFrmforni();
        QCOMPARE(testing::testiTagliati(lista()), QStringList());
        QVERIFY(masterdata::frmforniAperto()->width() <= 1024);
    }

    void deleteAsksFirst()
    {
        aggiungi(1, "P", "ROSSI", "RSSMRA80A01H501U");
        ScriptedUi ui;
        masterdata::mostraFrmforni();
        control<QRadioButton>("inmod(2)")->setChecked(true);
        lista()->cellClicked(0, 0);
        ui.expectMessage("Sei sicuro di voler cancellare ?", platform::vbNo);
        lista()->cellDoubleClicked(0, 0);
        QCOMPARE(ui.messages.last().style, 260);
        QCOMPARE(ui.messages.last().title, QStringLiteral("Ketrel"));
        QCOMPARE(righe().size(), 1);

        ui.expectMessage("Sei sicuro di voler cancellare ?", platform::vbYes);
        ui.expectMessage("Cancellato fornitore");
        lista()->cellDoubleClicked(0, 0);
        QVERIFY(righe().isEmpty());
        QCOMPARE(lista()->rowCount(), 0);
        QCOMPARE(box("Keyforni")->text(), QStringLiteral("0"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void listGrowsWithTheTable()
    {
        for (int i = 1; i <= 60; ++i)
            aggiungi(i, "P", QStringLiteral("FIRMA %1").arg(i, 2, 10, QLatin1Char('0')), "X");
        masterdata::mostraFrmforni();
        QCOMPARE(lista()->rowCount(), 60);
        QCOMPARE(lista()->item(59, 0)->text(), QStringLiteral("60"));
        QCOMPARE(lista()->item(59, 3)->text(), QStringLiteral("FIRMA 60"));
    }

    // A failing insert shows one message and stops; the list is still rebuilt.
    void failingInsertShowsOneMessage()
    {
        aggiungi(1, "P", "ROSSI", "RSSMRA80A01H501U");
        core::db::exec(core::cnArchivio(), "CREATE TRIGGER no_insert BEFORE INSERT ON [770forn] "
                                           "BEGIN SELECT RAISE(ABORT, 'rifiutato'); END");
        ScriptedUi ui;
        masterdata::mostraFrmforni();
        box("codfiscincaricato")->setText("BNCLGU70A01F205X");
        box("Firmaincaricato")->setText("BIANCHI");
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
        ScriptedUi ui;
        masterdata::mostraFrmforni();
        box("codfiscincaricato")->setText("BNCLGU70A01F205X");
        box("Firmaincaricato")->setText("BIANCHI");
        {
            // Another user holds the write lock of the archive.
            QSqlDatabase altro = QSqlDatabase::addDatabase("QSQLITE", "altroUtente");
            altro.setDatabaseName(m_folder->databasePath());
            altro.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
            QVERIFY(altro.open());
            core::db::exec(altro, "BEGIN IMMEDIATE");
            ui.expectMessage("Data base occupato da altro utente: operazione non eseguibile. "
                             "errore n. 3186");
            premi("modifi");
            core::db::exec(altro, "ROLLBACK");
            altro.close();
        }
        QSqlDatabase::removeDatabase("altroUtente");
        QVERIFY(righe().isEmpty());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void rientraSaysSoAndUnloads()
    {
        ScriptedUi ui;
        QPointer<masterdata::Frmforni> form = masterdata::mostraFrmforni();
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
