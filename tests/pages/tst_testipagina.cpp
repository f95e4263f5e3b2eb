/*
 * Tests the page-text helpers of pages without widgets: twips turned into pixels, stored periods
 * and amounts turned into shown text, the reference-date check, and the period left in a box on
 * leaving it. Each data-driven slot has a _data table, and its body fetches those columns and
 * compares the result of one call. The two checks that can show a message run under a
 * testing::ScriptedUi made before the call. It is first given each expected message and afterwards
 * must have consumed them all.
 */
#include "pages/common/testipagina.h"
#include "pages/common/twips.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QTest>

using namespace pages;

// The texts of the page boxes and the reference-date check, without widgets.
class TestTestiPagina : public QObject
{
    Q_OBJECT

private slots:
    void twipsBecomePixels()
    {
        // The rows show rounding to the nearest pixel at 15 twips per pixel: 7 gives 0, 8 gives 1,
        // and -90 gives -6.
        QCOMPARE(pixels(15), 1);
        QCOMPARE(pixels(7), 0);
        QCOMPARE(pixels(8), 1);
        QCOMPARE(pixels(-90), -6);
        // Boxes that touch on the page touch on the screen: edges are converted, not sizes.
        QCOMPARE(pixelRect({5290, 4485, 1365, 315}), QRect(353, 299, 91, 21));
        // The whole page, from the origin to pageWidthTwips by pageHeightTwips, maps to a 1000 by
        // 1415 pixel area.
        QCOMPARE(pixelRect({0, 0, pageWidthTwips, pageHeightTwips}), QRect(0, 0, 1000, 1415));
    }

    void formattaPeriodo_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // A stored text of six characters, month then year, is shown with a bar between the month
        // and the year.
        QTest::newRow("December 2016") << "122016"
                                       << "12|2016";
        // A stored text of five characters gets a leading zero on the month, so "12016" shows as
        // "01|2016".
        QTest::newRow("a month of one digit") << "12016"
                                              << "01|2016";
        // Blank or empty stored text shows as the empty period 00|0000.
        QTest::newRow("blank") << "      "
                               << "00|0000";
        QTest::newRow("empty") << ""
                               << "00|0000";
        // "000000" and texts of other lengths, such as four characters, come back unchanged
        // instead of being split.
        QTest::newRow("000000 stays") << "000000"
                                      << "000000";
        QTest::newRow("four characters stay") << "2016"
                                              << "2016";
    }
    void formattaPeriodo()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(pages::formattaPeriodo(stored), shown);
    }

    void testoImporto_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // Empty or blank text shows as a zero amount.
        QTest::newRow("empty") << ""
                               << "0,00";
        QTest::newRow("blanks") << "   "
                                << "0,00";
        // A comma is the decimal separator: the integer part is grouped by points in threes and
        // two decimals are always shown.
        QTest::newRow("decimal comma") << "1234,5"
                                       << "1.234,50";
        QTest::newRow("already formatted") << "1.234,50"
                                           << "1.234,50";
        QTest::newRow("seven digits") << "1234567"
                                      << "1.234.567,00";
        // No width limit applies to the result, even when it is longer than a box.
        QTest::newRow("eleven digits, longer than a box") << "12345678901"
                                                          << "12.345.678.901,00";
        // Rounded to the cent: 1,234 goes down to 1,23 and 1,236 goes up to 1,24.
        QTest::newRow("to the cent, down") << "1,234"
                                           << "1,23";
        QTest::newRow("to the cent, up") << "1,236"
                                         << "1,24";
        QTest::newRow("negative") << "-5"
                                  << "-5,00";
        // Text that is not a number, or that has a second comma or a decimal point, is returned
        // exactly as given.
        QTest::newRow("letters stay") << "abc"
                                      << "abc";
        QTest::newRow("two commas stay") << "1,2,3"
                                         << "1,2,3";
        QTest::newRow("a decimal point stays") << "12.5"
                                               << "12.5";
    }
    void testoImporto()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(pages::testoImporto(text), shown);
    }

    void controllaDataRiferimento_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("modo");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QString>("messaggio"); // empty: no message

        // Both messages put the checked text in place of %1 and break the line with \r\n.
        const QString periodo =
            QStringLiteral("La data inserita (%1) per il periodo di riferimento "
                           "non è valida.\r\n(01/01/2016 - 31/12/2016)");
        const QString data = QStringLiteral("La data inserita (%1) non è valida.\r\n"
                                            "(deve essere >= 01/01/2016)");
        // Mode 1 checks a month|year mask, and the period must lie within 2016.
        QTest::newRow("period 12|2016") << "12|2016" << 1 << true << "";
        QTest::newRow("period 01|2016") << "01|2016" << 1 << true << "";
        QTest::newRow("period 01|2017") << "01|2017" << 1 << false << periodo.arg("01|2017");
        QTest::newRow("period 12|2015") << "12|2015" << 1 << false << periodo.arg("12|2015");
        // The untouched mask is invalid but shows no message.
        QTest::newRow("empty mask, silent") << "__|____" << 1 << false << "";
        QTest::newRow("one digit of month") << "1_|2016" << 1 << false << periodo.arg("1_|2016");
        QTest::newRow("month 13") << "13|2016" << 1 << false << periodo.arg("13|2016");
        QTest::newRow("month 00") << "00|2016" << 1 << false << periodo.arg("00|2016");
        // The mask fills its slots in order, so "5/2016" typed becomes "52|016_", which is refused
        // like any malformed period.
        QTest::newRow("\"5/2016\" as the mask takes it")
            << "52|016_" << 1 << false << periodo.arg("52|016_");
        // Mode 14 checks a full date, which must be on or after 01/01/2016.
        QTest::newRow("payment 01/01/2016") << "01/01/2016" << 14 << true << "";
        QTest::newRow("payment 31/12/2015")
            << "31/12/2015" << 14 << false << data.arg("31/12/2015");
        QTest::newRow("payment 15/03/2017, no upper bound") << "15/03/2017" << 14 << true << "";
        // An empty date is invalid and shows no message.
        QTest::newRow("no payment date, silent") << "" << 14 << false << "";
    }
    void controllaDataRiferimento()
    {
        QFETCH(QString, testo);
        QFETCH(int, modo);
        QFETCH(bool, valida);
        QFETCH(QString, messaggio);
        // Created before the call so that any message the check shows goes to the scripted queue
        // instead of a real dialog.
        testing::ScriptedUi ui;
        if (!messaggio.isEmpty())
            ui.expectMessage(messaggio);
        QCOMPARE(pages::controllaDataRiferimento(testo, modo), valida);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        if (!messaggio.isEmpty()) {
            QCOMPARE(ui.messages.at(0).text, messaggio);
            // A refusal is shown with style 48 and an empty title.
            QCOMPARE(ui.messages.at(0).style, 48);
            QCOMPARE(ui.messages.at(0).title, QString());
        }
    }

    void periodoInUscita_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("lasciato");
        QTest::addColumn<bool>("avviso");
        // The second argument is the period the box held before, and the result is the text left
        // in the box.
        QTest::newRow("nothing typed becomes the empty period") << "__|____"
                                                                << "00|0000" << false;
        QTest::newRow("the empty period stays") << "00|0000"
                                                << "00|0000" << false;
        QTest::newRow("a month of 2016 stays") << "05|2016"
                                               << "05|2016" << false;
        // Any malformed or out-of-range period warns and puts back the period held before,
        // "03|2016".
        QTest::newRow("one digit of month warns and goes back") << "5_|2016"
                                                                << "03|2016" << true;
        QTest::newRow("a year of three digits warns and goes back") << "05|201_"
                                                                    << "03|2016" << true;
        QTest::newRow("month 13 warns and goes back") << "13|2016"
                                                      << "03|2016" << true;
        QTest::newRow("outside 2016 warns and goes back") << "03|2015"
                                                          << "03|2016" << true;
    }
    void periodoInUscita()
    {
        QFETCH(QString, testo);
        QFETCH(QString, lasciato);
        QFETCH(bool, avviso);
        testing::ScriptedUi ui;
        if (avviso)
            ui.expectMessage(QStringLiteral("La data inserita (") + testo);
        QCOMPARE(pages::periodoInUscita(testo, QStringLiteral("03|2016")), lasciato);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }
};

TELVARO_TEST(TestTestiPagina)
#include "tst_testipagina.moc"
