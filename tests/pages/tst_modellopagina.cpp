/*
 * Tests the page description and the page model with no screen involved. Each test starts from a
 * fresh test archive in which module 2 of the fixture declaration in "770STerario" has been
 * inserted and filled. PageModel::load turns that row into box texts, setText edits them, toRow
 * turns them back into a map of cells, and declaration::pagine::scriviRiga writes the map. Faults
 * of a description come back as a list of messages from testing::problemiDescrizione. Values that
 * cannot be shown or converted raise core::errors::AppError with number 13 and a description
 * naming the row and column.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "declaration/storage/archiviopagine.h"
#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "pages/common/pagemodel.h"
#include "support/archivioprova.h"
#include "support/descrizionepagina.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QTest>

using namespace pages;
using testing::fixture::AlfaSecondoInvio;

// The page description and the page model, without a screen.
class TestModelloPagina : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new archive for every test, so a cell one test overwrites, such as ST002006, never
        // reaches the next.
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        // Only module 2 exists, so module numbers 7 and 9 used below name absent rows.
        testing::inserisciModuli(QStringLiteral("770STerario"), AlfaSecondoInvio, {2});
        testing::riempiModuloProva(AlfaSecondoInvio, 2);
    }
    void cleanup()
    {
        // Checked before the reset, because ui() reaches the scripted interface through
        // m_archivio.
        QVERIFY2(ui().allConsumed(), qPrintable(ui().pendingDescription()));
        m_archivio.reset();
    }

    void theTestPageIsSound()
    {
        // An empty list of problems is what makes the description sound.
        QCOMPARE(testing::problemiDescrizione({testing::EditoreProva::pagina()}), QStringList());
    }

    void faultsOfADescriptionAreReported()
    {
        PageDescription page;
        // Each box carries one fault: two boxes named txtA(1), txtB reusing tab position 2, txtB
        // starting at x 14800, and txtC with width 0.
        page.boxes << PageBox{.array = "txtA", .index = 1, .rect = {100, 100, 500, 315}, .tab = 1}
                   << PageBox{.array = "txtA", .index = 1, .rect = {100, 500, 500, 315}, .tab = 2}
                   << PageBox{.array = "txtB", .rect = {14800, 100, 500, 315}, .tab = 2}
                   << PageBox{.array = "txtC", .rect = {100, 900, 0, 315}, .tab = 3};
        QCOMPARE(testing::problemiDescrizione({page}),
                 QStringList({"txtA(1): name used twice", "txtB: tab position 2 used twice",
                              "txtB: outside the page", "txtC: empty rectangle"}));
    }

    void aRowBecomesTheTextsOfThePage()
    {
        // The model is built from the box list alone, with no widgets.
        PageModel page(testing::EditoreProva::pagina().boxes);
        QVERIFY(page.load(archivio(), "770STerario", AlfaSecondoInvio, 2));
        // Each line shows one conversion: codes as stored, month and year masks as "MM|YYYY" with
        // the month padded, amounts with thousands points and two decimals, checkboxes as "1" or
        // "0", and dates as "DD/MM/YYYY".
        QCOMPARE(page.text("txtInputErarioST1(1)"), QStringLiteral("RSSMRA80A01H501U"));
        QCOMPARE(page.text("mskInputErarioST2(1)"), QStringLiteral("05|2016"));
        QCOMPARE(page.text("mskInputErarioST3(1)"), QStringLiteral("06|2016")); // stored "62016"
        QCOMPARE(page.text("txtInputErarioST2(2)"), QStringLiteral("1.234,50"));
        QCOMPARE(page.text("txtInputErarioST3(8)"), QStringLiteral("0,00")); // Null
        QCOMPARE(page.text("chkInputErarioRavvedimentoST2(9)"), QStringLiteral("1"));
        QCOMPARE(page.text("chkInputErarioRavvedimentoST3(9)"), QStringLiteral("0"));
        QCOMPARE(page.text("dtpDataST2(14)"), QStringLiteral("16/06/2016"));
        QCOMPARE(page.text("dtpDataST3(14)"), QString()); // no date
        // A module with no row makes load return false rather than throw.
        QVERIFY(!page.load(archivio(), "770STerario", AlfaSecondoInvio, 9));
    }

    void theTextsBecomeARowAgain()
    {
        PageModel page(testing::EditoreProva::pagina().boxes);
        QVERIFY(page.load(archivio(), "770STerario", AlfaSecondoInvio, 2));
        page.setText("txtInputErarioST3(7)", "2.000,10");
        page.setText("mskInputErarioST3(1)", "00|0000");
        page.setText("dtpDataST3(14)", "01/07/2016");
        page.setText("chkInputErarioRavvedimentoST2(9)", "0");
        page.setText("dtpDataST2(14)", "");
        // Cell names follow the box names: txtInputErarioST3(7) becomes ST003007, that is, the row
        // and column each padded to three digits. The masks and dates lose their separators, so
        // "01/07/2016" becomes "01072016", and a checkbox set to "0" becomes an empty value.
        const QVariantMap row = page.toRow();
        QCOMPARE(row.value("ST002001").toString(), QStringLiteral("052016"));
        QCOMPARE(row.value("ST003001").toString(), QStringLiteral("000000"));
        QCOMPARE(row.value("ST003007").toDouble(), 2000.10);
        QCOMPARE(row.value("ST003014").toString(), QStringLiteral("01072016"));
        QCOMPARE(row.value("ST002009").toString(), QString());
        // The write succeeds because module 2 exists.
        QVERIFY(
            declaration::pagine::scriviRiga(archivio(), "770STerario", AlfaSecondoInvio, 2, row));
        // An empty box is stored as an empty text: the rebuild of the lines refuses Null.
        for (const char *cella : {"ST002009", "ST002014"})
            QCOMPARE(core::scalar(archivio(),
                                  QStringLiteral("SELECT [%1] IS NULL FROM [770STerario] WHERE "
                                                 "[Key770] = ? AND [Modulo] = 2")
                                      .arg(cella),
                                  {AlfaSecondoInvio})
                         .toInt(),
                     0);
        // A second model loaded from the written row must show every box exactly as the edited one
        // did, so both directions of the conversion agree on these values.
        PageModel again(testing::EditoreProva::pagina().boxes);
        QVERIFY(again.load(archivio(), "770STerario", AlfaSecondoInvio, 2));
        for (const PageBox &box : again.boxes())
            QCOMPARE(again.text(box.name()), page.text(box.name()));
    }

    // An amount cell holding what its box cannot show (a text that is no number, of ten
    // megabytes; a blob) stops the load naming the box, rather than showing 0,00 that a save would
    // store over it; a number in the regional form is shown as the number it is.
    void anAmountItsBoxCannotShowStopsTheLoad_data()
    {
        QTest::addColumn<QVariant>("stored");
        // When a message is given, the load must throw it; otherwise the load must succeed and
        // show `shown`.
        QTest::addColumn<QString>("message"); // empty: shown, as `shown`
        QTest::addColumn<QString>("shown");
        // The load's message names the cell as row, column and column name, and then tells what
        // the cell held.
        const QString cella = "Importo non valido nel rigo ST2 colonna 6 (ST002006): ";
        // A long text is cut in the message to its first 40 characters, followed by its length in
        // characters.
        QTest::newRow("ten megabytes of no number")
            << QVariant(QString(10'000'000, 'X'))
            << cella + "\"" + QString(40, 'X') + "… (10000000 caratteri)\" non si può mostrare."
            << QString();
        QTest::newRow("a thousands point in a text")
            << QVariant("1.234,56") << cella + "\"1.234,56\" non si può mostrare." << QString();
        QTest::newRow("a blob") << QVariant(QByteArray("\x01\x02", 2))
                                << cella + "il dato binario non si può mostrare." << QString();
        QTest::newRow("the regional form") << QVariant("1234,56") << QString() << "1.234,56";
        QTest::newRow("blanks") << QVariant("   ") << QString() << "0,00";
    }
    void anAmountItsBoxCannotShowStopsTheLoad()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        core::exec(archivio(),
                   "UPDATE [770STerario] SET [ST002006] = ? WHERE [Key770] = ? AND [Modulo] = 2",
                   {stored, AlfaSecondoInvio});
        PageModel page(testing::EditoreProva::pagina().boxes);
        // A text set beforehand lets the catch check that a refused load leaves the box as it was.
        page.setText("txtInputErarioST2(6)", "AS IT WAS");
        try {
            QVERIFY(page.load(archivio(), "770STerario", AlfaSecondoInvio, 2));
            // Reached only when the load did not throw, so a row that expects a message fails
            // here.
            QVERIFY2(message.isEmpty(), "the page was loaded");
            QCOMPARE(page.text("txtInputErarioST2(6)"), shown);
        } catch (const core::errors::AppError &error) {
            QCOMPARE(error.number(), 13);
            QCOMPARE(error.description(), message);
            QCOMPARE(page.text("txtInputErarioST2(6)"), QStringLiteral("AS IT WAS"));
        }
    }

    void aTextThatDoesNotConvertNamesItsCell()
    {
        PageModel page(testing::EditoreProva::pagina().boxes);
        // Two decimal commas make no amount, so toRow throws; its message ends with "!" and does
        // not quote the text, unlike the load's.
        page.setText("txtInputErarioST2(6)", "1,2,3");
        try {
            page.toRow();
            QFAIL("no error");
        } catch (const core::errors::AppError &error) {
            QCOMPARE(error.number(), 13);
            QCOMPARE(error.description(),
                     QStringLiteral("Importo non valido nel rigo ST2 colonna 6!"));
        }
    }

    void aWriteNeedsItsRowAndItsModule()
    {
        const QVariantMap row{{"ST002002", 5.0}};
        // Module 7 has no row, so the write reports false instead of creating one.
        QVERIFY(
            !declaration::pagine::scriviRiga(archivio(), "770STerario", AlfaSecondoInvio, 7, row));
        // Without a module a write would reach every module of the declaration: refused.
        QVERIFY_THROWS_EXCEPTION(
            core::errors::AppError,
            declaration::pagine::scriviRiga(archivio(), "770STerario", AlfaSecondoInvio, 0, row));
        // The key alone selects the only inserted module, 2; its 1234.5 shows that neither refused
        // write touched it.
        QCOMPARE(core::scalar(archivio(), "SELECT [ST002002] FROM [770STerario] WHERE [Key770] = ?",
                              {AlfaSecondoInvio})
                     .toDouble(),
                 1234.5);
    }

private:
    // Reaches the archive through the test folder owned by m_archivio, which is valid only between
    // init and cleanup.
    core::Archivio &archivio() const { return m_archivio->folder().archivio(); }
    testing::ScriptedUi &ui() { return m_archivio->ui(); }

    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
};

TELVARO_TEST(TestModelloPagina)
#include "tst_modellopagina.moc"
