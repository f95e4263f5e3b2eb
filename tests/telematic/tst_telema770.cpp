/*
 * Drives the 770 telematic supply screen through its widgets as a user would, and checks the firm
 * list, the supply files written and the archive rows that result. A scripted layer answers every
 * message and input box the screen raises, in the order the test queued them. Each test starts
 * from init, which opens a fresh program folder and test archive, registers two suppliers, arms a
 * probe that records any box during which another workstation could not save, and opens the
 * screen. cleanup deletes the screen, then requires every queued answer to be consumed and the
 * probe's list to be empty. The helpers in the anonymous namespace find controls by object name on
 * the open screen and read the firm grid's model by row and column.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/globals.h"
#include "masterdata/caselladata.h"
#include "declaration/supply/elencoditte.h"
#include "support/altrapostazione.h"
#include "support/scripted_ui.h"
#include "support/utente.h"
#include "support/testregistry.h"
#include "telematic/telema770.h"
#include "telematic/telematico.h"
#include "telematictest.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace declaration::supply;
using namespace telematic;
using namespace testing::fixture;

namespace {

// Intermediary fiscal code given to supplier 1 in init; fileComeIlCostruttore passes the same code
// to the file builder so that both files carry the same sender.
const QString CfCaf = QStringLiteral("CAFCAF60A01F205Z");

// Looks up a child of the open screen by type and object name. The screen must already be open,
// which init ensures. A wrong name or type aborts the whole run through qFatal instead of
// returning null, so callers use the result without checking it.
template <typename T> T *control(const char *name)
{
    T *found = telema770Aperto()->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QTableView *lista()
{
    // Every helper below reads the grid found under this object name, so each call sees the model
    // the screen shows at that moment.
    return control<QTableView>("gridDitte");
}

int righe()
{
    // This is the model's row count, not a count of firms: an empty list still reports one blank
    // row, as doppioClic and aRowWithoutAFirmAsksForNoContact rely on.
    return lista()->model()->rowCount();
}

QString cella(int row, int column)
{
    // Returns the display text of the cell. An index outside the model is invalid, so its data is
    // an empty QVariant and the result is an empty string.
    return lista()->model()->index(row, column).data().toString();
}

// The names of the listed firms, in list order.
QStringList nomi()
{
    QStringList out;
    // The loop bound calls righe on every pass, so the row count is read from the live model each
    // time.
    for (int r = 0; r < righe(); ++r)
        out << cella(r, declaration::supply::ColNome);
    return out;
}

// Finds the row of a firm by comparing its key, written as decimal text, with the hidden key
// column. For example, key 7 matches the cell "7" but not "07". A key that is not listed aborts
// the run.
int rigaDi(qint32 key)
{
    for (int r = 0; r < righe(); ++r)
        if (cella(r, declaration::supply::ColKey770) == QString::number(key))
            return r;
    qFatal("key %d not listed", key);
}

// Clicks (or double-clicks) a cell of the list as a user does.
void clicca(int row, int column, bool doppio = false)
{
    // Clicking a hidden column would land on whatever visible cell sits at that spot, so hidden
    // columns are refused. The failure message is the column number, and the failure returns from
    // this helper only.
    QVERIFY2(!lista()->isColumnHidden(column), qPrintable(QString::number(column)));
    testing::utente::clicca(lista(), lista()->model()->index(row, column), doppio);
}

void filtra(int indice)
{
    // The index is one of the supply filter values (DaElaborare, Inviate, ElaborateNonInviate). It
    // goes through the user helper so the screen reacts to it as to a clerk's choice. Choosing the
    // current index again is used to make the list read again after the archive changes.
    testing::utente::scegli(control<QComboBox>("cb770TelematiciFiltro"), indice);
}

QByteArray leggi(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array, so size checks on it fail instead of
    // throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each private slot is one Qt Test case, run between init and cleanup on its own folder, archive
// and screen.
class TestTelema770 : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    // Holds the queue of expected boxes with their answers, and the hooks duranteMessaggio and
    // duranteInput that run while a box is shown. Tests queue expectations before the click that
    // raises the boxes.
    std::unique_ptr<testing::ScriptedUi> m_ui;
    QStringList m_bloccati; // boxes during which another workstation could not save

private slots:
    void init()
    {
        // Each test gets its own folder, so files written by one test cannot be seen by the next.
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::creaArchivioDiProva();
        // Supplier 1 is of type "C" and becomes the first entry of cbFornitori, which
        // statoIniziale checks.
        telematictest::fornitore(m_folder->archivio(), 1, "C", CfCaf, "CAF NORD", "123");
        telematictest::fornitore(m_folder->archivio(), 2, "P", "RSSMRA80A01H501U", "MARIO ROSSI",
                                 "");
        // The scripted layer and the probe exist before the screen opens, so any box raised while
        // the screen opens is scripted and probed as well.
        m_ui = std::make_unique<testing::ScriptedUi>();
        // While any box of the screen waits for the user, another workstation saves at once.
        m_bloccati.clear();
        // The probe writes into m_bloccati, which was cleared on the line above so that a previous
        // test's entries cannot leak into this one.
        testing::sondaAltraPostazione(*m_ui, m_bloccati);
        // Opening and activating are both verified here, so a screen that fails to show ends the
        // test before any control lookup calls qFatal.
        QVERIFY(mostraTelema770(m_folder->archivio()));
        QVERIFY(testing::utente::attiva(telema770Aperto()));
    }
    void cleanup()
    {
        // The screen is deleted first, so any box it raises while closing counts toward the
        // consumed check below. The scripted layer is then released before the folder, the reverse
        // of their creation.
        delete telema770Aperto();
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        QCOMPARE(m_bloccati, QStringList());
        m_ui.reset();
        m_folder.reset();
    }

    // Checks the state of a freshly opened screen, then how choosing the firm's own sending
    // changes it.
    void statoIniziale()
    {
        // The supply folder is created when the screen opens.
        QVERIFY(QDir(m_folder->file("770S17")).exists());
        // The supply files hold personal data: their folder is its owner's only.
        QCOMPARE(QFile::permissions(m_folder->file("770S17")) &
                     (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The path box shows the supply folder with a trailing separator, ready for a file name to
        // be appended.
        QCOMPARE(control<QLineEdit>("txtcarte")->text(), m_folder->file("770S17") + "/");
        QCOMPARE(control<QComboBox>("cb770TelematiciFiltro")->currentIndex(), 0);
        QCOMPARE(control<QComboBox>("cbTipoFor")->currentText(),
                 QStringLiteral("10 C.A.F e altri intermediari"));
        QCOMPARE(control<QComboBox>("cbFornitori")->itemText(0),
                 QStringLiteral("CAFCAF60A01F205Z  CAF NORD"));
        QCOMPARE(control<QComboBox>("cbCompilatore")->currentText(),
                 QStringLiteral("2 - Fornitore"));
        QCOMPARE(control<QComboBox>("Tipre")->currentText(), QStringLiteral("Prima Presentazione"));
        // The count in the label matches the nine names listed below.
        QCOMPARE(control<QLabel>("nure")->text(), QStringLiteral("Ditte trovate n.ro  9"));
        // Sorted by name, letter case significant, and numbered.
        QCOMPARE(nomi(),
                 (QStringList{"ALFA COSTRUZIONI SRL", "AXB SRL", "A_B SRL", "BIANCHI ANNA",
                              "CAFFè NERO SRL", "L'ALBA \"DEI FIORI\" SNC", "ROSSI TRASPORTI SPA",
                              "SCONTO 100% SRL", "SCONTO 1000 SRL"}));
        // Row 8 is the ninth firm and shows the number 9, so numbering starts at 1.
        QCOMPARE(cella(8, declaration::supply::ColNumero), QStringLiteral("9"));
        // The key column stays hidden and is read only through the model, as rigaDi does. The tax
        // column is shown under filter 0.
        QVERIFY(lista()->isColumnHidden(declaration::supply::ColKey770));
        QVERIFY(!lista()->isColumnHidden(declaration::supply::ColSTErario));

        // The firm's own sending hides the intermediary and the compiler.
        testing::utente::scegli(control<QComboBox>("cbTipoFor"), 0);
        QVERIFY(control<QComboBox>("cbFornitori")->isHidden());
        // With the firm's own sending, the compiler combo moves to its index 1.
        QCOMPARE(control<QComboBox>("cbCompilatore")->currentIndex(), 1);
        testing::utente::scrivi(control<QLineEdit>("txtDescrTelematico"), "GIUGNO ");
        // The file name is the description as typed plus ".text"; the trailing blank is kept.
        QCOMPARE(control<QLineEdit>("txtfile")->text(), QStringLiteral("GIUGNO .text"));
    }

    // Covers ticking one firm, selecting and unselecting all, and the single-tick rule among sent
    // supplies.
    void selezione()
    {
        const int alba = rigaDi(Alba);
        clicca(alba, declaration::supply::ColSelezione);
        QCOMPARE(cella(alba, declaration::supply::ColSelezione), QStringLiteral("X"));
        // Ticking a firm also puts its key into the firm code box.
        QCOMPARE(control<QLineEdit>("txtCodditta")->text(), QString::number(Alba));
        clicca(alba, declaration::supply::ColSelezione);
        QCOMPARE(cella(alba, declaration::supply::ColSelezione), QString());

        QPushButton *tutti = control<QPushButton>("seldesel");
        QCOMPARE(tutti->text(), QStringLiteral("Seleziona tutto"));
        // The button toggles: its first click ticks every row and changes its label. Rows 0 and 8,
        // the first and the last, are checked below.
        QTest::mouseClick(tutti, Qt::LeftButton);
        QCOMPARE(tutti->text(), QStringLiteral("Deseleziona Tutto"));
        QCOMPARE(cella(0, declaration::supply::ColSelezione) +
                     cella(8, declaration::supply::ColSelezione),
                 QStringLiteral("XX"));
        QTest::mouseClick(tutti, Qt::LeftButton);
        QCOMPARE(tutti->text(), QStringLiteral("Seleziona Tutto"));
        QCOMPARE(cella(0, declaration::supply::ColSelezione), QString());

        // Among sent supplies one firm at a time can be ticked by clicking.
        filtra(declaration::supply::Inviate);
        // Filtering again after the insert makes the list read the new sent detail. This is why
        // filtra is called twice.
        testing::inserisciDettaglio(FornituraInviata, Alba, "09876543210");
        filtra(declaration::supply::Inviate);
        QCOMPARE(righe(), 2);
        // Under the sent filter both tax columns are hidden, the Frapro group is shown, and the
        // sending type becomes a replacement.
        QVERIFY(lista()->isColumnHidden(declaration::supply::ColSTErario) &&
                lista()->isColumnHidden(declaration::supply::ColSTRegioni));
        QVERIFY(!control<QGroupBox>("Frapro")->isHidden());
        QCOMPARE(control<QComboBox>("Tipre")->currentText(), QStringLiteral("Sostituzione"));
        clicca(0, declaration::supply::ColSelezione);
        m_ui->expectMessage(QStringLiteral("Selezionare una ditta alla volta!"));
        // The second tick raises the queued message and leaves the row unticked. The scripted
        // layer records the message with style 64.
        clicca(1, declaration::supply::ColSelezione);
        QCOMPARE(cella(1, declaration::supply::ColSelezione), QString());
        QCOMPARE(m_ui->messages.last().style, 64);
    }

    // The file of the screen's road is the file of the builders for the same firms.
    void fileComeIlCostruttore()
    {
        // Both firms get the same header flag that every processing test in this class sets before
        // a run.
        for (qint32 key : {Alba, Sconto1000})
            testing::impostaTesta(key, "impegnotrasm", "1");
        testing::inserisciModulo("770STerario", Alba, 1,
                                 {{"ST002001", "012016"},
                                  {"ST002002", 1234.5},
                                  {"ST002011", "1001"},
                                  {"ST002014", "16022016"}});
        testing::inserisciModulo("770SY", Sconto1000, 1, {{"SY016001", "VRDLGU70A01H501Y"}});
        filtra(declaration::supply::DaElaborare);
        // The firms are ticked in the opposite order to the grid. The file must still follow grid
        // order, which the builder call below repeats.
        clicca(rigaDi(Sconto1000), declaration::supply::ColSelezione);
        clicca(rigaDi(Alba), declaration::supply::ColSelezione);
        QLineEdit *descrizione = control<QLineEdit>("txtDescrTelematico");
        testing::utente::scrivi(descrizione, "LUGLIO");
        // Expectations are queued in the order the run raises them: the access code input, four
        // notices of null records, and the final notice.
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        for (int i = 0; i < 4; ++i)
            m_ui->expectMessage(QStringLiteral("sono stati trovati del record nulli!"));
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        // However fast the run, the bar shows its last firm.
        QSignalSpy barra(control<QProgressBar>("avanzamento"), &QProgressBar::valueChanged);
        QTest::mouseClick(control<QPushButton>("cmelabo"), Qt::LeftButton);
        // A value of 2 means the bar reached the second of the two firms processed.
        QVERIFY(std::any_of(barra.cbegin(), barra.cend(),
                            [](const QList<QVariant> &valore) { return valore.value(0) == 2; }));
        const QByteArray schermo = leggi(m_folder->file("770S17/LUGLIO.text"));
        QCOMPARE(schermo.size(), 6 * declaration::supply::LunghezzaRecord); // A, B, D, B, I, Z

        // The screen is refreshed: the firms processed have left the list to process.
        QCOMPARE(descrizione->text(), QString());
        QCOMPARE(control<QLineEdit>("txtfile")->text(), QString());
        // Nine firms minus the two processed leave seven rows.
        QCOMPARE(righe(), 7);
        QVERIFY(control<QPushButton>("cmelabo")->isEnabled());
        QVERIFY(control<QGroupBox>("fraAttendi")->isHidden());

        // Grid order: L'ALBA before SCONTO.
        declaration::supply::Mittente mittente;
        mittente.cfIntermediario = CfCaf;
        // The builder uses the same date the screen shows, so any difference between the two files
        // comes from the order or content of the records, not from the date.
        mittente.dataImpegno = *control<masterdata::CasellaData>("dtpInserimento")->data();
        const QString path = m_folder->file("costruttori.text");
        declaration::supply::scriviFileTelematico(m_folder->archivio(), path, {Alba, Sconto1000},
                                                  mittente, declaration::supply::codFiscSoftware());
        // The two files must match byte for byte.
        QCOMPARE(schermo, leggi(path));
    }

    // "Data impegno" takes a date typed or pasted whole over the one it shows, and what it shows
    // is what the supply stores and files; a date that does not exist is refused with a word,
    // and the box keeps the date it had.
    void dataImpegno_data()
    {
        QTest::addColumn<int>("gesto"); // -1 typed, else how it is put in at once
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("mostrata");
        QTest::addColumn<QString>("rifiuto"); // what a refused paste says; empty: none
        // Marks rows where the text is typed key by key, not put in at once by a paste or drop.
        const int digitata = -1;
        QTest::newRow("typed 29/02/2016") << digitata << "29/02/2016"
                                          << "29/02/2016"
                                          << "";
        QTest::newRow("typed 31/12/2016") << digitata << "31/12/2016"
                                          << "31/12/2016"
                                          << "";
        QTest::newRow("typed as eight digits") << digitata << "28022016"
                                               << "28/02/2016"
                                               << "";
        // A date that is no day, or a part of one, is said at the box and refused by the run.
        QTest::newRow("typed 29/02/2017") << digitata << "29/02/2017"
                                          << "29/02/2017"
                                          << "";
        // Only the digit is accepted; the rest of the box shows its input mask.
        QTest::newRow("typed a letter") << digitata << "1a"
                                        << "1_/__/____"
                                        << "";
        // A refused paste leaves the date that the test typed before it, and says why at the box.
        QTest::newRow("Shift+Insert of 29/02/2017")
            << int(testing::utente::Incollo::ShiftInsert) << "29/02/2017"
            << "15/12/2026"
            << "Nulla è stato incollato: data \"29/02/2017\" inesistente.";
        // The leading blank and the line break are dropped, and the date is accepted.
        QTest::newRow("Ctrl+V with a blank and a line break")
            << int(testing::utente::Incollo::CtrlV) << " 29/02/2016\n"
            << "29/02/2016"
            << "";
        // One digit more than the gg/mm/aaaa form allows, so the paste is refused.
        QTest::newRow("Ctrl+V of a text too long")
            << int(testing::utente::Incollo::CtrlV) << "29/02/20160"
            << "15/12/2026"
            << "Nulla è stato incollato: \"29/02/20160\" non è una data (gg/mm/aaaa).";
        // The single-digit day and month are shown padded to two digits.
        QTest::newRow("the context menu's paste")
            << int(testing::utente::Incollo::Menu) << "1/3/2016"
            << "01/03/2016"
            << "";
        QTest::newRow("dropped") << int(testing::utente::Incollo::Trascina) << "31/01/2016"
                                 << "31/01/2016"
                                 << "";
    }
    // Puts a date into "Data impegno" in the way the row gives, checks what the box shows, then
    // processes one firm. A date that exists is stored in the header and written into record B. A
    // date that does not exist stops the run and leaves no file.
    void dataImpegno()
    {
        QFETCH(int, gesto);
        QFETCH(QString, testo);
        QFETCH(QString, mostrata);
        QFETCH(QString, rifiuto);
        testing::impostaTesta(Alba, "impegnotrasm", "1");
        auto *data = control<masterdata::CasellaData>("dtpInserimento");
        // A screen reader names the box by its label.
        QCOMPARE(QAccessible::queryAccessibleInterface(data)->text(QAccessible::Name),
                 QStringLiteral("Data impegno"));
        // A date is typed first, so that a refused paste has a previous date to keep.
        testing::utente::scrivi(data, "15/12/2026");
        QCOMPARE(data->text(), QStringLiteral("15/12/2026"));
        const auto incollo = testing::utente::Incollo(gesto);
        // Typing and dropping go through the user helpers. The other gestures act on the clipboard
        // after selecting the whole text.
        if (gesto < 0 || incollo == testing::utente::Incollo::Trascina) {
            if (gesto < 0)
                testing::utente::scrivi(data, testo);
            else
                testing::utente::incolla(data, testo, incollo);
        } else {
            // Over the date shown, selected whole: the clerk's Ctrl+A, then the paste.
            QTest::mouseClick(data, Qt::LeftButton);
            QTest::keyClick(data, Qt::Key_A, Qt::ControlModifier);
            QApplication::clipboard()->setText(testo);
            if (incollo == testing::utente::Incollo::Menu)
                QVERIFY(testing::utente::dalMenu(data, testing::utente::voceIncolla()));
            else if (incollo == testing::utente::Incollo::CtrlV)
                QTest::keyClick(data, Qt::Key_V, Qt::ControlModifier);
            else
                QTest::keyClick(data, Qt::Key_Insert, Qt::ShiftModifier);
            // A refused paste is said at the box, which keeps the focus.
            if (!rifiuto.isEmpty())
                QCOMPARE(testing::utente::detto(), rifiuto);
            // Tab leaves the box, so the text is committed before it is read.
            QTest::keyClick(data, Qt::Key_Tab);
        }
        QCOMPARE(data->testo(), mostrata);
        // No message box may have been raised: a refusal is told at the box itself.
        QCOMPARE(m_ui->messages.size(), 0);

        clicca(rigaDi(Alba), declaration::supply::ColSelezione);
        testing::utente::scrivi(control<QLineEdit>("txtDescrTelematico"), "IMPEGNO");
        // The optional is empty for a day that does not exist or for a partial date. That case
        // takes the branch where nothing is filed.
        const std::optional<QDate> giorno = data->data();
        const QString forniture = QStringLiteral("SELECT COUNT(*) FROM [TelematicoTestata]");
        // The header count is read before the run, so the test can check that a refused date adds
        // no header and a good one adds exactly one.
        const int prima = core::scalar(m_folder->archivio(), forniture).toInt();
        if (!giorno) {
            // A part of a date is said when the supply would file it, and nothing is filed.
            m_ui->expectMessage(
                QStringLiteral("La data inserita (%1) non è valida.").arg(mostrata));
            QTest::mouseClick(control<QPushButton>("cmelabo"), Qt::LeftButton);
            QVERIFY(!QFile::exists(m_folder->file("770S17/IMPEGNO.text")));
            QCOMPARE(core::scalar(m_folder->archivio(), forniture).toInt(), prima);
            // After the refusal, the focus returns to the date box.
            QCOMPARE(QApplication::focusWidget(), data);
            return;
        }
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        for (int i = 0; i < 4; ++i)
            m_ui->expectMessage(QStringLiteral("sono stati trovati del record nulli!"));
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        QTest::mouseClick(control<QPushButton>("cmelabo"), Qt::LeftButton);
        // Converts the date to the eight-digit day, month, year form that both the header column
        // and the file hold.
        const QString ggmmaaaa = giorno->toString(QStringLiteral("ddMMyyyy"));
        QCOMPARE(telematictest::testa(m_folder->archivio(), Alba, "dataimpegno").toString(),
                 ggmmaaaa);
        QCOMPARE(core::scalar(m_folder->archivio(), forniture).toInt(), prima + 1);
        // The newest header's processing date must begin with the ISO form of the date that was
        // entered.
        QVERIFY(core::scalar(m_folder->archivio(),
                             "SELECT [dataelaborazione] FROM [TelematicoTestata] "
                             "ORDER BY [keyTestata] DESC LIMIT 1")
                    .toString()
                    .startsWith(giorno->toString(Qt::ISODate)));
        const QStringList file =
            telematictest::records(leggi(m_folder->file("770S17/IMPEGNO.text")));
        // Record 1 of the file is record B. Its eight characters at offset 1736 must be the date
        // in ddMMyyyy form.
        QCOMPARE(file.value(1).left(1), QStringLiteral("B"));
        QCOMPARE(file.value(1).mid(1736, 8), ggmmaaaa);
    }

    // A long list opens at its first row, and nothing on the screen moves when a supply is
    // processed under filter 0; after it the list has no ticks, nor does the button say so.
    void listaLungaEdElabora()
    {
        // Adds 300 declarations with keys 100 to 399. Each fiscal code is the key padded with
        // zeros to eleven digits; for example, 100 becomes 00000000100.
        for (qint32 key = 100; key < 400; ++key)
            testing::inserisciDichiarazione(key, 0, QString::number(key).rightJustified(11, '0'),
                                            "S", QStringLiteral("DITTA %1").arg(key));
        testing::impostaTesta(Alba, "impegnotrasm", "1");
        // The screen is reopened so its list reads the new declarations. The test waits for the
        // window to be exposed, so that widget geometry is real when it is measured below.
        delete telema770Aperto();
        QVERIFY(mostraTelema770(m_folder->archivio()));
        QVERIFY(QTest::qWaitForWindowExposed(telema770Aperto()));
        // The 9 firms of the test archive plus the 300 added make 309 rows.
        QCOMPARE(righe(), 309);
        QCOMPARE(lista()->rowAt(0), 0);
        QCOMPARE(lista()->verticalScrollBar()->value(), 0);

        // Returns a widget's rectangle in the screen's own coordinates, so that later comparisons
        // catch any widget that moved.
        auto posto = [](QWidget *w) {
            return QRect(w->mapTo(telema770Aperto(), QPoint(0, 0)), w->size());
        };
        const QRect griglia = posto(lista());
        const QRect elabora = posto(control<QPushButton>("cmelabo"));
        const QRect rientro = posto(control<QPushButton>("SSC_Rientra"));

        QPushButton *tutti = control<QPushButton>("seldesel");
        // The three clicks tick, untick and tick again, so the list ends fully ticked.
        QTest::mouseClick(tutti, Qt::LeftButton);
        QTest::mouseClick(tutti, Qt::LeftButton);
        QTest::mouseClick(tutti,
                          Qt::LeftButton); // every row ticked, the button offers to untick them
        QCOMPARE(tutti->text(), QStringLiteral("Deseleziona Tutto"));
        // Every row except the Alba row is unticked, so only that firm is processed.
        for (int r = 0; r < righe(); ++r)
            if (cella(r, declaration::supply::ColKey770) != QString::number(Alba))
                clicca(r, declaration::supply::ColSelezione); // unticked
        QLineEdit *descrizione = control<QLineEdit>("txtDescrTelematico");
        QTest::mouseClick(descrizione, Qt::LeftButton);
        QTest::keyClicks(descrizione, QStringLiteral("FORNITURA DI LUGLIO 2017 CAF 1"));
        // The whole 30-character description is kept.
        QCOMPARE(descrizione->text().size(), 30);
        QTest::keyClick(descrizione, Qt::Key_Tab);
        // The file box shows the whole name.
        QLineEdit *file = control<QLineEdit>("txtfile");
        QCOMPARE(file->text(), QStringLiteral("FORNITURA DI LUGLIO 2017 CAF 1.text"));
        // The box must be at least as wide as the text plus its margins. The failure message shows
        // the width it has.
        QVERIFY2(file->width() >= file->fontMetrics().horizontalAdvance(file->text()) +
                                      file->textMargins().left() + file->textMargins().right(),
                 qPrintable(QString::number(file->width())));

        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        for (int i = 0; i < 4; ++i)
            m_ui->expectMessage(QStringLiteral("sono stati trovati del record nulli!"));
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        QTest::mouseClick(control<QPushButton>("cmelabo"), Qt::LeftButton);
        QVERIFY(QFile::exists(m_folder->file("770S17/FORNITURA DI LUGLIO 2017 CAF 1.text")));
        // Runs the queued events so that the refresh after the run has taken place before the list
        // is checked.
        QCoreApplication::processEvents();
        QCOMPARE(control<QComboBox>("cb770TelematiciFiltro")->currentIndex(), 0);
        QCOMPARE(tutti->text(), QStringLiteral("Seleziona tutto"));
        // Only the processed firm has left the list: 309 minus 1 is 308.
        QCOMPARE(righe(), 308);
        QCOMPARE(lista()->rowAt(0), 0);
        QCOMPARE(posto(lista()), griglia);
        QCOMPARE(posto(control<QPushButton>("cmelabo")), elabora);
        QCOMPARE(posto(control<QPushButton>("SSC_Rientra")), rientro);
        // The first click ticks every row again.
        QTest::mouseClick(tutti, Qt::LeftButton);
        QCOMPARE(cella(0, declaration::supply::ColSelezione), QStringLiteral("X"));
    }

    // A firm sending its own declaration without the code its record A needs: the message names
    // the firm and the box to fill, and the list keeps its ticks and its current row.
    void fornitoreSenzaCodice()
    {
        testing::impostaTesta(Alba, "impegnotrasm", "1");
        // Index 0 of the supplier type combo is the firm's own sending.
        testing::utente::scegli(control<QComboBox>("cbTipoFor"), 0);
        clicca(rigaDi(Alba), declaration::supply::ColSelezione);
        testing::utente::scrivi(control<QLineEdit>("txtDescrTelematico"), "PROPRIA");
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        for (int i = 0; i < 4; ++i)
            m_ui->expectMessage(QStringLiteral("sono stati trovati del record nulli!"));
        m_ui->expectMessage(QStringLiteral("Per la ditta L'ALBA \"DEI FIORI\" SNC manca il codice "
                                           "fiscale del fornitore (tipo fornitore 01): compilare "
                                           "nel frontespizio la casella \"Codice fiscale\" del "
                                           "riquadro \"RAPPRESENTANTE FIRMATARIO DELLA "
                                           "DICHIARAZIONE\"."));
        // After the message naming the missing box, the run reports that record A failed, then
        // that the supply was not completed.
        m_ui->expectMessage(QStringLiteral("File telematico non esportato correttamente (Rec A)!"));
        m_ui->expectMessage(declaration::supply::fornituraNonCompletata());
        QTest::mouseClick(control<QPushButton>("cmelabo"), Qt::LeftButton);
        QVERIFY(!QFile::exists(m_folder->file("770S17/PROPRIA.text")));
        const int alba = rigaDi(Alba);
        QCOMPARE(cella(alba, declaration::supply::ColSelezione), QStringLiteral("X"));
        QCOMPARE(lista()->currentIndex().row(), alba);
        // Counts ticked rows: each comparison adds 1 or 0, and exactly one ticked row is expected.
        int spuntate = 0;
        for (int r = 0; r < righe(); ++r)
            spuntate += cella(r, declaration::supply::ColSelezione) == QLatin1String("X");
        QCOMPARE(spuntate, 1);
        QVERIFY(control<QPushButton>("cmelabo")->isEnabled());
    }

    // Covers what a double-click does under each filter: marking a supply as sent, clearing a sent
    // supply, and deleting an unsent one.
    void doppioClic()
    {
        // An empty file is created under the supply's name, so that deleting the supply can be
        // seen by the file disappearing.
        const QString path = m_folder->file("770S17/FORNITURA MAGGIO.text");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Under filter 0 a double-click on the description asks nothing.
        clicca(0, declaration::supply::ColDescrizione, true);

        filtra(declaration::supply::ElaborateNonInviate);
        QCOMPARE(righe(), 2);
        // Under this filter, the inmod(1) radio button is the default choice.
        QVERIFY(control<QRadioButton>("inmod(1)")->isChecked());
        // Another column does nothing; the description marks the supply as sent.
        clicca(0, declaration::supply::ColNome, true);
        // The sending identifier is typed before the double-click that records it. The
        // confirmation question is answered yes.
        testing::utente::scrivi(control<QLineEdit>("ideinvi"), "17123456789");
        m_ui->expectMessage(QStringLiteral("Vuoi dichiarare la fornitura FORNITURA MAGGIO come "
                                           "inviata?"),
                            platform::vbYes);
        clicca(1, declaration::supply::ColDescrizione, true);
        QCOMPARE(righe(), 1); // the blank row of an empty list
        // After marking the supply as sent, the identifier box is reset to four zeros.
        QCOMPARE(control<QLineEdit>("ideinvi")->text(), QStringLiteral("0000"));
        filtra(declaration::supply::Inviate);
        QCOMPARE(righe(), 3);
        QCOMPARE(cella(rigaDi(Rossi), declaration::supply::ColIdeinvi),
                 QStringLiteral("17123456789"));

        // Cleared, then cancelled.
        testing::utente::spunta(control<QCheckBox>("chkCancellaInviato"));
        QVERIFY(control<QCheckBox>("chkCancellaInviato")->isChecked());
        // With the delete box ticked, a double-click on a sent supply asks about its header. The
        // question is answered yes.
        m_ui->expectMessage(QStringLiteral("della testata FORNITURA MAGGIO?"), platform::vbYes);
        clicca(rigaDi(Gamma), declaration::supply::ColNome, true);
        filtra(declaration::supply::ElaborateNonInviate);
        QCOMPARE(righe(), 2);
        // The second mode hides the Frainvi group, and the double-click that follows deletes the
        // supply.
        testing::utente::spunta(control<QRadioButton>("inmod(2)"));
        QVERIFY(control<QRadioButton>("inmod(2)")->isChecked());
        QVERIFY(control<QGroupBox>("Frainvi")->isHidden());
        m_ui->expectMessage(QStringLiteral("Vuoi cancellare la fornitura FORNITURA MAGGIO?"),
                            platform::vbYes);
        clicca(0, declaration::supply::ColDescrizione, true);
        // The supply's file is gone, and the remaining row has no fiscal code.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(cella(0, declaration::supply::ColCodFisc), QString());
        filtra(declaration::supply::DaElaborare);
        QCOMPARE(righe(), 11);
    }

    // Covers the contact view: the columns it swaps, and storing a phone number typed into an
    // input box.
    void contatti()
    {
        QCheckBox *vista = control<QCheckBox>("chkCellulareTelematico");
        // With the box unticked, a click on the cell raises nothing. Any box it raised would be
        // left unexpected by the scripted layer.
        clicca(0, declaration::supply::ColCellulare); // the box unticked: nothing
        testing::utente::spunta(vista);
        // Ticking the contact box hides the sending number column and shows the email column.
        QVERIFY(lista()->isColumnHidden(declaration::supply::ColNumInvio));
        QVERIFY(!lista()->isColumnHidden(declaration::supply::ColEmail));
        // The typed answer contains a blank; it is stored and shown without it.
        m_ui->expectInput(QStringLiteral("333 1234567"));
        clicca(rigaDi(Alba), declaration::supply::ColCellulare);
        QCOMPARE(core::scalar(m_folder->archivio(),
                              "SELECT [Cellula] FROM [ditte] WHERE [cditta] = ?", {Alba})
                     .toString(),
                 QStringLiteral("3331234567"));
        // The list is read again and shows what was stored.
        QCOMPARE(cella(rigaDi(Alba), declaration::supply::ColCellulare),
                 QStringLiteral("3331234567"));
        // Unticking the box brings the sending number column back.
        testing::utente::spunta(vista);
        QVERIFY(!lista()->isColumnHidden(declaration::supply::ColNumInvio));
    }

    // An empty list still shows one empty row: a click on its contact cells asks nothing and
    // stores no contact for a firm that is not there.
    void aRowWithoutAFirmAsksForNoContact()
    {
        // With no headers left, filtering again raises the queued notice and the list shows only a
        // blank row.
        core::exec(m_folder->archivio(), "DELETE FROM [770Testa]");
        m_ui->expectMessage("Nessun 770 elaborato!");
        filtra(declaration::supply::DaElaborare);
        QVERIFY(righe() >= 1);
        QCOMPARE(cella(0, declaration::supply::ColKey770), QString());
        QCheckBox *vista = control<QCheckBox>("chkCellulareTelematico");
        testing::utente::spunta(vista);
        clicca(0, declaration::supply::ColCellulare);
        clicca(0, declaration::supply::ColEmail);
        testing::utente::spunta(vista);
        // No firm row with code 0 may have been created by the clicks on the blank row.
        QCOMPARE(
            core::scalar(m_folder->archivio(), "SELECT COUNT(*) FROM [ditte] WHERE [cditta] = 0")
                .toInt(),
            0);
    }

    // The window's close button while a supply runs (one of its notices on screen) leaves the
    // screen open and the supply whole; once it has run, the screen closes.
    void chiusuraDuranteLElaborazione()
    {
        testing::impostaTesta(Alba, "impegnotrasm", "1");
        clicca(rigaDi(Alba), declaration::supply::ColSelezione);
        testing::utente::scrivi(control<QLineEdit>("txtDescrTelematico"), "AGOSTO");
        int tentativi = 0;
        int chiusa = 0;
        // The hook already in place is kept and called first, so the probe for the other
        // workstation still runs during each box.
        const auto sonda = m_ui->duranteMessaggio;
        m_ui->duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
            sonda(m);
            ++tentativi;
            // close returns true only when the screen accepted the close, so this adds up the
            // accepted attempts.
            chiusa += telema770Aperto()->close();
        };
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        for (int i = 0; i < 4; ++i)
            m_ui->expectMessage(QStringLiteral("sono stati trovati del record nulli!"));
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        QTest::mouseClick(control<QPushButton>("cmelabo"), Qt::LeftButton);
        // One attempt is made for each message box: the four notices plus the final one. The
        // access code input goes through a different hook, so it is not counted.
        QCOMPARE(tentativi, 5);
        QCOMPARE(chiusa, 0);
        QVERIFY(telema770Aperto());
        // The run finished whole for one firm: three records.
        QCOMPARE(leggi(m_folder->file("770S17/AGOSTO.text")).size(),
                 3 * declaration::supply::LunghezzaRecord); // A, B, Z
        // The original hook is restored before the closing check below.
        m_ui->duranteMessaggio = sonda;
        QSignalSpy chiuso(telema770Aperto(), &Telema770::chiuso);
        // Once the run is over, closing succeeds and emits chiuso exactly once.
        QVERIFY(telema770Aperto()->close());
        QCOMPARE(chiuso.count(), 1);
    }

    // A commit made elsewhere in the program (another screen, an import) shows in the open screen
    // once it has committed, with the clerk's ticks and current firm kept; a commit on a table
    // that the screen does not show reads nothing again.
    void unCommitAltroveAggiornaLoSchermo()
    {
        core::Archivio &archivio = m_folder->archivio();
        // Runs one statement inside a unit of work that names the table it touches, and commits
        // it. The screen decides whether to read its list again from that table.
        auto scrivi = [&archivio](const QString &tabella, const QString &sql,
                                  const QVariantList &valori = {}) {
            core::UnitaDiLavoro unita(archivio, {tabella});
            core::exec(archivio, sql, valori);
            unita.commit();
        };
        clicca(rigaDi(Alba), declaration::supply::ColSelezione);
        const QString nome = cella(rigaDi(Alba), declaration::supply::ColNome);
        auto *fornitori = control<QComboBox>("cbFornitori");
        // The chosen supplier must survive the combo being filled again after the supplier insert
        // below.
        fornitori->setCurrentIndex(1);
        // Each reading of the list inserts rows into the model, so this spy counts how many times
        // the list is read again.
        QSignalSpy riletta(lista()->model(), &QAbstractItemModel::rowsInserted);

        // The municipalities table is not shown on the screen, so its commit must cause no
        // reading.
        scrivi(core::columns::Comuni, "DELETE FROM [comuni]");
        QCoreApplication::processEvents();
        QCOMPARE(riletta.count(), 0);

        scrivi(core::columns::Testa,
               "UPDATE [770Testa] SET [Denominazione] = 'AAA PRIMA' WHERE [Key770] = ?", {Alba});
        // Right after the commit, the list still shows the old name: the reading happens later,
        // from the event loop, which QTRY_COMPARE keeps turning until the new name appears.
        QCOMPARE(cella(rigaDi(Alba), declaration::supply::ColNome), nome);
        QTRY_COMPARE(cella(rigaDi(Alba), declaration::supply::ColNome),
                     QStringLiteral("AAA PRIMA"));
        // Exactly one reading took place for that commit.
        QCOMPARE(riletta.count(), 1);
        QCOMPARE(rigaDi(Alba), 0); // in order of name, as every reading
        QCOMPARE(cella(0, declaration::supply::ColSelezione), QStringLiteral("X"));
        QCOMPARE(lista()->currentIndex().row(), 0);

        scrivi(core::columns::Forn,
               "INSERT INTO [770forn] ([IdeForn], [TipForn], [CodFiscIncaricato], "
               "[FirmaIncaricato]) VALUES (0, 'P', 'BNCLRA70A41F205X', 'LAURA BIANCHI')");
        // The new supplier makes three entries and sorts first. The entry chosen before is still
        // the current one.
        QTRY_COMPARE(fornitori->count(), 3);
        QCOMPARE(fornitori->itemText(0).left(16), QStringLiteral("BNCLRA70A41F205X"));
        QVERIFY(fornitori->currentText().startsWith(QStringLiteral("RSSMRA80A01H501U")));
    }

    // A commit made while one of the screen's questions is open is read once the question's work
    // is done, not under the open question, whose firm would move in the list.
    void unCommitDuranteUnaDomandaSiLeggeDopo()
    {
        // The contact columns are shown so that the phone cell can be clicked below.
        testing::utente::spunta(control<QCheckBox>("chkCellulareTelematico"));
        const int riga = rigaDi(Alba);
        QStringList durante;
        const auto sonda = m_ui->duranteInput;
        // While the phone input box is open, this hook commits a rename of the same firm and turns
        // the event loop. It records what the firm's row shows at that moment.
        m_ui->duranteInput = [&](const platform::InputBoxOptions &opzioni) {
            sonda(opzioni);
            core::Archivio &archivio = m_folder->archivio();
            core::UnitaDiLavoro unita(archivio, {core::columns::Testa});
            core::exec(archivio,
                       "UPDATE [770Testa] SET [Denominazione] = 'AAA PRIMA' WHERE [Key770] = ?",
                       {Alba});
            unita.commit();
            QCoreApplication::processEvents(); // the box's own turns of the interface
            durante << cella(riga, declaration::supply::ColNome);
        };
        m_ui->expectInput(QStringLiteral("333 1234567"));
        clicca(riga, declaration::supply::ColCellulare);
        m_ui->duranteInput = sonda;
        // While the box was open, the row still showed the old name, so the rename was not read
        // under the question.
        QCOMPARE(durante, QStringList{QStringLiteral("L'ALBA \"DEI FIORI\" SNC")});
        QTRY_COMPARE(cella(rigaDi(Alba), declaration::supply::ColNome),
                     QStringLiteral("AAA PRIMA"));
        // The phone number went to the right firm even though the rename moved that firm's row.
        QCOMPARE(cella(rigaDi(Alba), declaration::supply::ColCellulare),
                 QStringLiteral("3331234567"));
    }

    void rientro()
    {
        QSignalSpy chiuso(telema770Aperto(), &Telema770::chiuso);
        // The return button closes the screen and emits chiuso once.
        QTest::mouseClick(control<QPushButton>("SSC_Rientra"), Qt::LeftButton);
        QCOMPARE(chiuso.count(), 1);
        // Runs the pending deleteLater. After it, telema770Aperto returns null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!telema770Aperto());
    }
};

// Registers the test class with the project's test registry. The moc output included below
// supplies the class's Qt meta-object code.
TELVARO_TEST(TestTelema770)
#include "tst_telema770.moc"
