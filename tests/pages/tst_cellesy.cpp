/*
 * Tests the SY prospetto's cell map in both directions, without a screen. They check that the SY
 * page descriptions cover the module's columns, that a stored value shows as a given box text and
 * comes back as a given saved value, and that bad typed text raises an error naming the row and
 * column. Data goes from a row map, through sy::riempiPagina or the whole-row load, into a
 * PageModel, and back through sy::rigaDaPagina to a row map. Some tests also write that row with
 * scriviRiga and read the column back by SQL. Each test function starts from a new test archive
 * holding module 2 of SY for AlfaSecondoInvio.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/errors.h"
#include "declaration/storage/archiviopagine.h"
#include "lib/fixture_archive.h"
#include "lib/modulo_sy.h"
#include "lib/programfolder.h"
#include "pages/common/pagemodel.h"
#include "pages/sy/cellesy.h"
#include "support/archivioprova.h"
#include "support/descrizionepagina.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QTest>

using namespace pages;
using testing::fixture::AlfaSecondoInvio;
using testing::fixture::CodFiscAlfa;

namespace {

// The module's row read whole and shown on the page, as the SY editor loads it; False, with the
// page untouched, when the row is missing.
bool leggiModulo(const core::Archivio &archivio, qint32 key, int modulo, PageModel &page)
{
    // Reads the whole SY row for this key and module; an empty optional means no such row, and
    // then the page is not touched at all.
    const std::optional<QVariantMap> row =
        declaration::pagine::leggiRigaIntera(archivio, core::columns::SY, key, modulo);
    if (!row)
        return false;
    // The load-error tests expect this call to throw before it changes any box, so a failed load
    // leaves the page as it was.
    sy::riempiDaRigaIntera(archivio, page, *row, key);
    return true;
}

// Joins the boxes of all SY page descriptions into one list, so a single PageModel holds the whole
// prospetto.
QList<PageBox> caselleSY()
{
    QList<PageBox> boxes;
    for (const PageDescription &page : sy::pagineSY())
        boxes << page.boxes;
    return boxes;
}

} // namespace

// The cell map of prospetto SY both ways, without a screen.
class TestCelleSY : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs init before each test function and each data row, so every case gets its own
    // archive and module.
    void init()
    {
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        // Module 2 is the one the tests below read, write and update by SQL; module 9 is never
        // inserted, which aMissingRowLeavesThePage relies on.
        testing::inserisciModuloSY(AlfaSecondoInvio, 2);
    }
    void cleanup()
    {
        // Every message or modal scripted on the fake UI must have been used; the pending ones are
        // named in the failure.
        QVERIFY2(ui().allConsumed(), qPrintable(ui().pendingDescription()));
        // Dropping the archive after the check keeps ui() valid while it runs.
        m_archivio.reset();
    }

    void thePagesAreSoundAndMapEveryCell()
    {
        // problemiDescrizione must find no fault in the SY descriptions, so it returns an empty
        // list.
        QCOMPARE(testing::problemiDescrizione(sy::pagineSY()), QStringList());
        PageModel page(caselleSY());
        // Starts from the columns the boxes map one to one; the sex cells are added by hand below
        // because two boxes make each of them.
        QStringList mapped = page.columns();
        for (int line = 16; line <= 20; ++line)
            mapped << core::columns::cell("SY", line, 3); // the sex, made from two boxes
        QStringList expected = core::columns::moduleCells(core::columns::ProspettoSY);
        // Sorting both lists makes the comparison ignore order, but a duplicate or missing cell
        // still fails it.
        mapped.sort();
        expected.sort();
        QCOMPARE(mapped, expected);
        // Pins the size of the module's cell list, so a changed column list shows up here as well
        // as in the comparison above.
        QCOMPARE(expected.size(), 159);
        // Only the amounts are right-aligned: the load formats exactly those.
        for (const PageBox &box : page.boxes())
            QCOMPARE(box.alignment().testFlag(Qt::AlignRight), box.kind == BoxKind::Amount);
    }

    // Stored value -> text of the box -> value written back, for every kind of cell.
    void aCellGoesToItsBoxAndBack_data()
    {
        // Each row gives a stored value, the box that shows it, the text expected there and the
        // value expected back after the save.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("saved");
        QTest::newRow("exceptional events, trimmed")
            << "SY001002" << QVariant(" 3 ") << "txtInputSY1(2)"
            << "3" << QVariant("3");
        QTest::newRow("creditor's code on SY2, trimmed")
            << "SY002001" << QVariant(" RSSMRA80A01H501U ") << "txtInputSY2(1)"
            << "RSSMRA80A01H501U" << QVariant("RSSMRA80A01H501U");
        // A lower-case stored code is shown upper-cased, and the save writes the upper-cased form.
        QTest::newRow("creditor's code on SY3, shown and saved as its box keeps it")
            << "SY003001" << QVariant(" rssmra80a01h501u ") << "txtInputSY3(1)"
            << "RSSMRA80A01H501U" << QVariant("RSSMRA80A01H501U");
        QTest::newRow("a type, shown and saved trimmed")
            << "SY002005" << QVariant(" 2 ") << "txtInputSY2(5)"
            << "2" << QVariant("2");
        QTest::newRow("a typology, trimmed") << "SY003011" << QVariant(" 3 ") << "txtInputSY3(11)"
                                             << "3" << QVariant("3");
        // 1234.5 shows with a point between thousands and a comma before two decimals, as
        // "1.234,50", and saves back as the same double.
        QTest::newRow("an amount") << "SY002002" << QVariant(1234.5) << "txtInputSY2(2)"
                                   << "1.234,50" << QVariant(1234.5);
        QTest::newRow("an amount of section III")
            << "SY015003" << QVariant(3.0) << "txtInputSY15(3)"
            << "3,00" << QVariant(3.0);
        QTest::newRow("a foreign state code") << "SY016008" << QVariant(12) << "txtInputSY16(8)"
                                              << "12" << QVariant(12);
        QTest::newRow("a reason code, shown and saved as its box keeps it")
            << "SY020009" << QVariant(" b") << "txtInputSY20(9)"
            << "B" << QVariant("B");
        // A stored ddmmyyyy date is trimmed and shown as dd/mm/yyyy in the date box; the save
        // writes it back as eight digits.
        QTest::newRow("a date of birth") << "SY016004" << QVariant(" 05031970 ") << "dtpDataST16(4)"
                                         << "05/03/1970" << QVariant("05031970");
        QTest::newRow("no date of birth") << "SY017004" << QVariant("  ") << "dtpDataST17(4)"
                                          << "" << QVariant("");
        // Null in SY008001 shows empty and saves as an empty string, while Null in SY008002 stops
        // the load with error 94 further down.
        QTest::newRow("SY008001 Null shows empty") << "SY008001" << QVariant() << "txtInputSY8(1)"
                                                   << "" << QVariant("");
    }
    void aCellGoesToItsBoxAndBack()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, box);
        QFETCH(QString, shown);
        QFETCH(QVariant, saved);
        // rigaSY supplies a full row; only the column under test is overwritten.
        QVariantMap row = testing::rigaSY();
        row.insert(column, stored);
        PageModel page(caselleSY());
        // Clearing first means the shown text can only come from this fill.
        page.clear();
        sy::riempiPagina(page, row, CodFiscAlfa);
        QCOMPARE(page.text(box), shown);
        // The save rebuilds the whole row from the page, not only the column under test.
        const QVariantMap back = sy::rigaDaPagina(archivio(), AlfaSecondoInvio, 2, page);
        // The comparison goes through toString, so a double 1234.5 and the expected QVariant match
        // whatever type the save picks.
        QCOMPARE(back.value(column).toString(), saved.toString());
        // The rebuilt row must hold all 159 cells, the sex cells made from two boxes included.
        QCOMPARE(back.size(), 159);
    }

    void theSexIsAnXBesideMOrF_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("f");
        // The M box gets an X for "M", the F box for "F".
        QTest::newRow("M") << "M"
                           << "X"
                           << "";
        QTest::newRow("F") << "F"
                           << ""
                           << "X";
        // Only an exact upper-case M or F marks a box: a lower-case letter or a leading blank
        // leaves both boxes empty.
        QTest::newRow("lower-case m marks neither") << "m"
                                                    << ""
                                                    << "";
        QTest::newRow("a blank before M marks neither") << " M"
                                                        << ""
                                                        << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void theSexIsAnXBesideMOrF()
    {
        QFETCH(QString, stored);
        QFETCH(QString, m);
        QFETCH(QString, f);
        QVariantMap row = testing::rigaSY();
        row.insert("SY018003", stored);
        PageModel page(caselleSY());
        sy::riempiPagina(page, row, CodFiscAlfa);
        QCOMPARE(page.text(sy::casellaMaschio(18)), m);
        QCOMPARE(page.text(sy::casellaFemmina(18)), f);
    }

    void theSaveMakesTheSexFromBothBoxes_data()
    {
        QTest::addColumn<QString>("m");
        QTest::addColumn<QString>("f");
        QTest::addColumn<QString>("saved");
        QTest::newRow("M box") << "X"
                               << ""
                               << "M";
        QTest::newRow("F box") << ""
                               << "X"
                               << "F";
        // With both boxes marked, the saved value is F.
        QTest::newRow("both: F wins") << "X"
                                      << "X"
                                      << "F";
        // Only an upper-case X counts as a mark; a lower-case x saves an empty sex.
        QTest::newRow("a lower-case x does not count") << "x"
                                                       << ""
                                                       << "";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "";
    }
    void theSaveMakesTheSexFromBothBoxes()
    {
        QFETCH(QString, m);
        QFETCH(QString, f);
        QFETCH(QString, saved);
        PageModel page(caselleSY());
        sy::riempiPagina(page, testing::rigaSY(), CodFiscAlfa);
        page.setText(sy::casellaMaschio(17), m);
        page.setText(sy::casellaFemmina(17), f);
        const QVariantMap row = sy::rigaDaPagina(archivio(), AlfaSecondoInvio, 2, page);
        QCOMPARE(row.value("SY017003").toString(), saved);
    }

    void typedTextsBecomeValues_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("saved");
        // Points group thousands and the comma marks decimals: "1.234,56" becomes 1234.56.
        QTest::newRow("a formatted amount") << "txtInputSY4(6)"
                                            << "1.234,56"
                                            << "SY004006" << QVariant(1234.56);
        // An empty amount saves as the double 0.0, while an empty state code saves as the integer
        // 0.
        QTest::newRow("an empty amount counts as 0") << "txtInputSY13(2)"
                                                     << ""
                                                     << "SY013002" << QVariant(0.0);
        QTest::newRow("an empty state code counts as 0") << "txtInputSY19(8)"
                                                         << ""
                                                         << "SY019008" << QVariant(0);
        // A plain text box is upper-cased but keeps its blanks, unlike the fiscal-code boxes,
        // which are also trimmed.
        QTest::newRow("a text keeps its blanks, in capitals") << "txtInputSY16(6)"
                                                              << " ab "
                                                              << "SY016006" << QVariant(" AB ");
        QTest::newRow("a fiscal code is trimmed and upper-cased (pasted)")
            << "txtInputSY7(2)"
            << " rssmra80a01h501u "
            << "SY007002" << QVariant("RSSMRA80A01H501U");
        QTest::newRow("the withholding agent's code, in capitals")
            << "txtInputSY1(1)"
            << "bnclcu70a01f205x"
            << "SY001001" << QVariant("BNCLCU70A01F205X");
        QTest::newRow("an amount of SY12 in cents") << "txtInputSY12(3)"
                                                    << "200,45"
                                                    << "SY012003" << QVariant(200.45);
        QTest::newRow("a type code of digits") << "txtInputSY6(9)"
                                               << " 12"
                                               << "SY006009" << QVariant("12");
        // The blank inside "1 2" is dropped, so the typology saves as "12".
        QTest::newRow("a typology with a blank inside, as its box keeps it")
            << "txtInputSY2(3)"
            << "1 2"
            << "SY002003" << QVariant("12");
        QTest::newRow("an empty type code") << "txtInputSY6(7)"
                                            << " "
                                            << "SY006007" << QVariant("");
        QTest::newRow("a date") << "dtpDataST20(4)"
                                << "05/03/2016"
                                << "SY020004" << QVariant("05032016");
    }
    void typedTextsBecomeValues()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QVariant, saved);
        PageModel page(caselleSY());
        sy::riempiPagina(page, testing::rigaSY(), CodFiscAlfa);
        page.setText(box, typed);
        const QVariantMap row = sy::rigaDaPagina(archivio(), AlfaSecondoInvio, 2, page);
        // The QVariants are compared whole, so the saved type matters: 0.0 against 0 tells an
        // amount from a state code.
        QCOMPARE(row.value(column), saved);
    }

    void aBoxThatDoesNotConvertIsNamed_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Every row here expects error number 13; only the message changes, naming the SY line and
        // column.
        QTest::newRow("letters in an amount") << "txtInputSY5(4)"
                                              << "abc"
                                              << "Importo non valido nel rigo SY5 colonna 4!";
        QTest::newRow("two commas in an amount of SY12")
            << "txtInputSY12(2)"
            << "1,2,3"
            << "Importo non valido nel rigo SY12 colonna 2!";
        // 40000 and -32769 both lie outside the signed 16-bit range of -32768 to 32767, so they
        // give the plain "Valore non valido" message.
        QTest::newRow("a state code beyond 16 bits")
            << "txtInputSY16(8)"
            << "40000"
            << "Valore non valido nel rigo SY16 colonna 8!";
        QTest::newRow("a state code of -32769") << "txtInputSY17(8)"
                                                << "-32769"
                                                << "Valore non valido nel rigo SY17 colonna 8!";
        QTest::newRow("letters in a state code") << "txtInputSY20(8)"
                                                 << "IT"
                                                 << "Valore non valido nel rigo SY20 colonna 8!";
        // What the supply would leave out without a word.
        QTest::newRow("a negative amount")
            << "txtInputSY2(6)"
            << "-50"
            << "Valore non valido nel rigo SY2 colonna 6: importo negativo \"-50\"!";
        QTest::newRow("a negative amount of SY19")
            << "txtInputSY19(15)"
            << "-0,01"
            << "Valore non valido nel rigo SY19 colonna 15: importo negativo \"-0,01\"!";
        // -5 fits in 16 bits but is refused as not unsigned, which gives a different message from
        // the out-of-range rows.
        QTest::newRow("a negative state code") << "txtInputSY16(8)"
                                               << "-5"
                                               << "Valore non valido nel rigo SY16 colonna 8: "
                                                  "\"-5\" non è un numero intero senza segno!";
        QTest::newRow("a typology in letters") << "txtInputSY2(3)"
                                               << "a"
                                               << "Valore non valido nel rigo SY2 colonna 3: \"a\" "
                                                  "non è un numero intero senza segno!";
        QTest::newRow("a type in letters") << "txtInputSY2(5)"
                                           << "x"
                                           << "Valore non valido nel rigo SY2 colonna 5: \"x\" non "
                                              "è un numero intero senza segno!";
        QTest::newRow("a type that begins with a number")
            << "txtInputSY5(7)"
            << "1a"
            << "Valore non valido nel rigo SY5 colonna 7: \"1a\" non è un numero intero senza "
               "segno!";
        // Its box takes no third decimal: the save does not round one away.
        QTest::newRow("an amount with a third decimal")
            << "txtInputSY12(3)"
            << "200,456"
            << "Valore non valido nel rigo SY12 colonna 3: importo \"200,456\" con più di due "
               "decimali!";
        // For this box 0 is refused with the "from 1 to 99" message.
        QTest::newRow("a type 0")
            << "txtInputSY3(11)"
            << "0"
            << "Valore non valido nel rigo SY3 colonna 11: \"0\" non è un numero da 1 a 99!";
        QTest::newRow("a negative typology") << "txtInputSY4(9)"
                                             << "-1"
                                             << "Valore non valido nel rigo SY4 colonna 9: \"-1\" "
                                                "non è un numero intero senza segno!";
        QTest::newRow("exceptional events in letters")
            << "txtInputSY1(2)"
            << "x"
            << "Valore non valido nel rigo SY1 colonna 2: \"x\" non è un numero intero senza "
               "segno!";
    }
    void aBoxThatDoesNotConvertIsNamed()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        PageModel page(caselleSY());
        sy::riempiPagina(page, testing::rigaSY(), CodFiscAlfa);
        page.setText(box, typed);
        // If the save does not throw, QFAIL ends the test; the catch checks the error's number and
        // wording.
        try {
            sy::rigaDaPagina(archivio(), AlfaSecondoInvio, 2, page);
            QFAIL("no error");
        } catch (const core::errors::AppError &error) {
            QCOMPARE(error.number(), 13);
            QCOMPARE(error.description(), message);
        }
    }

    // SY001001: the declarant's own code is not shown, and an empty box keeps it.
    void theWithholdingAgentsCodeBox_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        // The declarant's own code (CodFiscAlfa) is hidden on load, and an empty box saves it back
        // unchanged; another code is shown, and clearing it saves empty.
        QTest::newRow("the declarant's code is hidden and kept") << CodFiscAlfa << ""
                                                                 << "" << CodFiscAlfa;
        QTest::newRow("the declarant's code, replaced") << CodFiscAlfa << ""
                                                        << "99999999999"
                                                        << "99999999999";
        QTest::newRow("another code is shown") << "12345678901"
                                               << "12345678901"
                                               << "12345678901"
                                               << "12345678901";
        QTest::newRow("another code, cleared") << "12345678901"
                                               << "12345678901"
                                               << ""
                                               << "";
    }
    void theWithholdingAgentsCodeBox()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        // Sets SY001001 directly in the stored row of module 2, so the load below reads this
        // value.
        core::exec(archivio(),
                   "UPDATE [770SY] SET [SY001001] = ? WHERE [Key770] = ? AND [Modulo] = 2",
                   {stored, AlfaSecondoInvio});
        PageModel page(caselleSY());
        // Goes through the whole-row load, which takes the archive and the key, as the SY editor
        // loads it.
        QVERIFY(leggiModulo(archivio(), AlfaSecondoInvio, 2, page));
        QCOMPARE(page.text("txtInputSY1(1)"), shown);
        page.setText("txtInputSY1(1)", typed);
        QVariantMap row = sy::rigaDaPagina(archivio(), AlfaSecondoInvio, 2, page);
        // Writes the rebuilt row to 770SY, then reads the column back by SQL to see what was
        // stored.
        QVERIFY(declaration::pagine::scriviRiga(archivio(), "770SY", AlfaSecondoInvio, 2, row));
        QCOMPARE(core::scalar(archivio(),
                              "SELECT [SY001001] FROM [770SY] WHERE [Key770] = ? AND [Modulo] = 2",
                              {AlfaSecondoInvio})
                     .toString(),
                 saved);
    }

    void aCellThatCannotBeShownStopsTheLoad_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        // Null in these columns stops the load with error 94, naming the field.
        QTest::newRow("Null in SY008002")
            << "SY008002" << QVariant() << 94 << "Uso non valido di Null (campo SY008002)";
        QTest::newRow("Null in an amount")
            << "SY002002" << QVariant() << 94 << "Uso non valido di Null (campo SY002002)";
        QTest::newRow("Null in SY001001")
            << "SY001001" << QVariant() << 94 << "Uso non valido di Null (campo SY001001)";
        // 31021970 is eight digits but no real day, since February has no 31st; that gives error
        // 13.
        QTest::newRow("a date of birth that is no date")
            << "SY019004" << QVariant("31021970") << 13
            << "Data non valida nel campo SY019004: \"31021970\"";
    }
    void aCellThatCannotBeShownStopsTheLoad()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(int, number);
        QFETCH(QString, message);
        // The column name is put into the SQL text with arg because a bound parameter cannot name
        // a column; the value and key are still bound.
        core::exec(archivio(),
                   QStringLiteral("UPDATE [770SY] SET [%1] = ? WHERE [Key770] = ? AND [Modulo] = 2")
                       .arg(column),
                   {stored, AlfaSecondoInvio});
        PageModel page(caselleSY());
        // A marker text in a box makes it possible to check that the failed load changed nothing.
        page.setText("txtInputSY3(1)", "AS IT WAS");
        try {
            leggiModulo(archivio(), AlfaSecondoInvio, 2, page);
            QFAIL("no error");
        } catch (const core::errors::AppError &error) {
            QCOMPARE(error.number(), number);
            QCOMPARE(error.description(), message);
        }
        // The marker must survive the thrown load.
        QCOMPARE(page.text("txtInputSY3(1)"), QStringLiteral("AS IT WAS"));
    }

    void aMissingRowLeavesThePage()
    {
        PageModel page(caselleSY());
        page.setText("txtInputSY3(1)", "AS IT WAS");
        // Module 9 does not exist for this key, so leggiModulo returns false and the page keeps
        // the marker.
        QVERIFY(!leggiModulo(archivio(), AlfaSecondoInvio, 9, page));
        QCOMPARE(page.text("txtInputSY3(1)"), QStringLiteral("AS IT WAS"));
    }

private:
    // The archive belongs to the fixture's folder and lives only as long as m_archivio.
    core::Archivio &archivio() const { return m_archivio->folder().archivio(); }
    testing::ScriptedUi &ui() { return m_archivio->ui(); }

    // Created in init and reset in cleanup, so no test function sees another one's writes.
    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
};

TELVARO_TEST(TestCelleSY)
#include "tst_cellesy.moc"
