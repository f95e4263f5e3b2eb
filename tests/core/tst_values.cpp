/*
 * Unit tests for the text and number helpers of core::values: reading numbers, amounts, dates and
 * periods out of text, rounding to whole units and to cents, and writing numbers back with a comma
 * for decimals and a point for thousands. Each slot ending in _data fills a table of rows, and
 * QtTest runs the slot of the same name without the suffix once per row, reading its columns
 * through QFETCH. No state is shared between slots: the random amount test keeps its seed in a
 * local, so every run checks the same texts.
 */
#include "core/errors.h"
#include "core/values.h"
#include "support/testregistry.h"

#include <QTest>

#include <algorithm>
#include <cstring>
#include <limits>

using namespace core::values;

class tst_values : public QObject
{
    Q_OBJECT
private slots:
    // A UTF-8 text is blank from its bytes exactly when its string trimmed is empty.
    void blankTextIsTheTrimmedString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("tab, CR, LF, VT, FF") << "\t\r\n\v\f ";
        QTest::newRow("a letter") << "a";
        QTest::newRow("a letter between blanks") << "  a  ";
        QTest::newRow("a control character") << QString(QChar(0x1F));
        // U+00A0 is two bytes in UTF-8 and U+3000 is three, so blankText has to recognise
        // multi-byte blanks from the raw bytes, not just ASCII ones.
        QTest::newRow("no-break space") << QString(QChar(0x00A0));
        QTest::newRow("ideographic space") << QString(QChar(0x3000)) + " ";
        QTest::newRow("no-break space then a letter") << QString(QChar(0x00A0)) + "x";
        QTest::newRow("accented") << " è ";
    }
    void blankTextIsTheTrimmedString()
    {
        QFETCH(QString, text);
        // blankText receives only bytes, so the text is encoded to UTF-8 first; the test then
        // compares it against the same text trimmed as a QString.
        QCOMPARE(blankText(text.toUtf8()), text.trimmed().isEmpty());
    }

    // Val reads the leading number and stops at the first character it can't use: blanks anywhere
    // are skipped ("1 e 2" gives 1e2 = 100), a comma, a second point or a non-ASCII digit ends the
    // number, D works as an exponent letter like E, and text with no digit gives 0.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "123" << 123.0;
        QTest::newRow("leading blanks") << "   42abc" << 42.0;
        QTest::newRow("blanks inside") << " 1 2 3" << 123.0;
        QTest::newRow("decimal point") << "3.75x" << 3.75;
        QTest::newRow("comma stops") << "3,75" << 3.0;
        QTest::newRow("negative") << "-12" << -12.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("not a number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone point") << "." << 0.0;
        QTest::newRow("point first") << ".5" << 0.5;
        QTest::newRow("signed point first") << "-.25x" << -0.25;
        QTest::newRow("trailing point") << "7." << 7.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("exponent d, signed") << "2D-2" << 0.02;
        QTest::newRow("exponent without digits") << "5e" << 5.0;
        QTest::newRow("exponent sign without digits") << "5e+x" << 5.0;
        // An exponent that can't be applied is dropped rather than overflowing, so "-3e999" keeps
        // only its mantissa, -3.
        QTest::newRow("exponent too large") << "-3e999" << -3.0;
        QTest::newRow("blanks in the exponent") << "1 e 2" << 100.0;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("arabic-indic digit stops") << QString("4") + QChar(0x0663) << 4.0;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(core::values::Val(text), expected);
    }

    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while anything
    // that is not a tie rounds to the nearer integer.
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("halfEven");
        QTest::newRow("2.5 to 2") << 2.5 << qint64(2);
        QTest::newRow("3.5 to 4") << 3.5 << qint64(4);
        QTest::newRow("-2.5 to -2") << -2.5 << qint64(-2);
        QTest::newRow("2.4 to 2") << 2.4 << qint64(2);
        QTest::newRow("2.6 to 3") << 2.6 << qint64(3);
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(qint64, halfEven);
        QCOMPARE(core::values::roundHalfEven(value), halfEven);
    }

    // roundAmount rounds to cents with ties to even, judging the decimal text as written rather
    // than the stored binary value: 0.125 gives 0.12, 0.375 gives 0.38, and 2.675, stored just
    // below the half, still counts as a tie and gives 2.68.
    void roundAmount_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("half down to even") << 0.125 << 0.12;
        QTest::newRow("half up to even") << 0.375 << 0.38;
        QTest::newRow("written half, stored below it") << 2.675 << 2.68;
        QTest::newRow("written half to even") << 2.665 << 2.66;
        QTest::newRow("more than half") << 0.12501 << 0.13;
        QTest::newRow("negative half") << -0.125 << -0.12;
        QTest::newRow("half of a cent to zero") << 0.005 << 0.0;
        QTest::newRow("sum with binary tail") << 0.1 + 0.2 << 0.3;
        // 9.995 lies midway between 9.99 and 10.00, and the even neighbour carries into the units.
        QTest::newRow("carry into units") << 9.995 << 10.0;
        QTest::newRow("already cents") << 1234.5 << 1234.5;
    }
    void roundAmount()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(core::values::roundAmount(value), expected);
    }

    // numberText uses a comma for decimals and no thousands point, drops trailing zeros, writes
    // -0.0 as "0", and keeps 15 significant digits, so 0.1 + 0.2 (stored as 0.30000000000000004)
    // prints "0,3".
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no trailing zero") << 234.5 << "234,5";
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("no thousands") << 1234.5 << "1234,5";
        QTest::newRow("negative") << -60.25 << "-60,25";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("15 digits hide the binary tail") << 0.1 + 0.2 << "0,3";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(core::values::numberText(value), expected);
    }

    // cInt rounds before it checks the range: 32767.4 becomes 32767 and fits, while 32767.5 ties
    // to the even 32768 and throws. cLng accepts 40000, which is past the cInt limit, but throws
    // on 3e9.
    void overflow()
    {
        QCOMPARE(core::values::cInt(32767.4), 32767);
        QVERIFY_THROWS_EXCEPTION(core::errors::AppError, core::values::cInt(32767.5));
        QCOMPARE(core::values::cLng(40000), 40000);
        QVERIFY_THROWS_EXCEPTION(core::errors::AppError, core::values::cLng(3e9));
    }

    // In a pattern, # is an optional digit, 0 a required one, a comma asks for grouping and a
    // point marks the decimals. The output uses a point for thousands and a comma for decimals.
    // Ties here go away from zero, unlike roundAmount: -0.125 gives "-0,13", not -0,12.
    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("amount") << 1234.5 << "###,##0.00"
                                << "1.234,50";
        QTest::newRow("amount zero") << 0.0 << "###,##0.00"
                                     << "0,00";
        QTest::newRow("amount millions") << 1234567.891 << "###,##0.00"
                                         << "1.234.567,89";
        QTest::newRow("amount negative") << -1500.0 << "###,##0.00"
                                         << "-1.500,00";
        QTest::newRow("half away from zero") << 2.675 << "###,##0.00"
                                             << "2,68";
        QTest::newRow("negative half away") << -0.125 << "###,##0.00"
                                            << "-0,13";
        // A negative value that rounds to zero loses its sign, so -0.001 prints "0,00", not
        // "-0,00".
        QTest::newRow("tiny negative is zero") << -0.001 << "###,##0.00"
                                               << "0,00";
        QTest::newRow("carry into thousands") << 999.995 << "###,##0.00"
                                              << "1.000,00";
        // "#0.#0" still prints two decimals, so 3 gives "3,00" and 12.345 rounds to "12,35".
        QTest::newRow("version 3") << 3.0 << "#0.#0"
                                   << "3,00";
        QTest::newRow("version 2.1") << 2.1 << "#0.#0"
                                     << "2,10";
        QTest::newRow("version 12.345") << 12.345 << "#0.#0"
                                        << "12,35";
        QTest::newRow("whole number") << 7.5 << "0"
                                      << "8";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(core::values::format(value, pattern), expected);
    }

    // An amount reads as the general pattern writes it, whole cents or not.
    void formatAmountReadsAsThePattern_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("whole cents") << 1234.5;
        QTest::newRow("binary tail") << 0.1 + 0.2;
        QTest::newRow("stored below its cents") << 0.29;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("negative cent") << -0.01;
        QTest::newRow("negative thousands") << -1000.0;
        QTest::newRow("half a cent") << 2.675;
        QTest::newRow("largest whole cents") << 9999999999999.99;
        QTest::newRow("beyond 15 digits") << 12345678901234567.0;
        QTest::newRow("tiny") << 1e-9;
    }
    // formatAmount is checked against the general formatter with the amount pattern, row by row,
    // so the two must print exactly the same text.
    void formatAmountReadsAsThePattern()
    {
        QFETCH(double, value);
        // The value and the thousand steps of a cent around it, each with its binary tail.
        for (int step = -500; step <= 500; ++step) {
            // Adding step * 0.01 piles up binary error, so the 1001 amounts from value - 5.00 to
            // value + 5.00 cover many values that sit just off whole cents.
            const double amount = value + step * 0.01;
            QCOMPARE(core::values::formatAmount(amount),
                     core::values::format(amount, QStringLiteral("###,##0.00")));
        }
    }

    // A sum of cents past 64 bits is written to its last digit: the supply's largest amount
    // times the rows of 20 modules, and times every row a table can hold.
    void wideCentsAreWrittenWhole_data()
    {
        // Cents are given as text because values past 64 bits can't be written as integer literals
        // here.
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << "0"
                              << "0,00";
        QTest::newRow("a cent below zero") << "-1"
                                           << "-0,01";
        QTest::newRow("64 bits") << "9223372036854775807"
                                 << "92.233.720.368.547.758,07";
        QTest::newRow("240 lines of 15 nines") << "23999999999999976000"
                                               << "239.999.999.999.999.760,00";
        QTest::newRow("as many rows as a table holds, each the lowest amount")
            << "-1844674407370955143053255926290448385"
            << "-18.446.744.073.709.551.430.532.559.262.904.483,85";
        QTest::newRow("the widest 128 bits hold")
            << "-170141183460469231731687303715884105727"
            << "-1.701.411.834.604.692.317.316.873.037.158.841.057,27";
    }
    void wideCentsAreWrittenWhole()
    {
        QFETCH(QString, cents);
        QFETCH(QString, expected);
        core::values::WideCents value = 0;
        // Only the digits are added in, and the sign is applied afterwards; the largest magnitude
        // in the table still fits as a positive value, so building it positive and then negating
        // never overflows.
        for (const QChar c : cents)
            if (c.isDigit())
                value = value * 10 + c.digitValue();
        if (cents.startsWith('-'))
            value = -value;
        QCOMPARE(core::values::formatWideCents(value), expected);
        // Where the value also fits in qint64, formatCents must print the same text as
        // formatWideCents; of the rows, zero, minus one cent and the 64-bit maximum take this
        // path.
        if (value >= std::numeric_limits<qint64>::min() &&
            value <= std::numeric_limits<qint64>::max())
            QCOMPARE(core::values::formatCents(qint64(value)), expected);
    }

    // An amount as typed or shown; a point only between groups of three digits.
    void amountFromText_data()
    {
        QTest::addColumn<QString>("text");
        // An invalid QVariant marks a row where amountFromText has to return no value.
        QTest::addColumn<QVariant>("expected"); // invalid: no amount
        const QVariant nessuno;
        QTest::newRow("formatted") << "1.234,50" << QVariant(1234.5);
        QTest::newRow("grouped millions") << "-1.234.567,5" << QVariant(-1234567.5);
        // A point is read only as a thousands separator before a group of exactly three digits, so
        // "1.234" is 1234 while "12.5" and "12.3456" are rejected.
        QTest::newRow("grouped, no decimals") << "1.234" << QVariant(1234.0);
        QTest::newRow("plain comma") << "12,3" << QVariant(12.3);
        QTest::newRow("whole") << " 1234 " << QVariant(1234.0);
        QTest::newRow("decimals only") << ",5" << QVariant(0.5);
        QTest::newRow("signed, decimals only") << "-,5" << QVariant(-0.5);
        QTest::newRow("plus, grouped") << "+12.345.678,9" << QVariant(12345678.9);
        QTest::newRow("a comma at the end") << "5," << QVariant(5.0);
        QTest::newRow("leading zeros") << "007,10" << QVariant(7.1);
        // Typed, the point key gives a comma: the last separator is the decimal one when each
        // before it groups three digits.
        QTest::newRow("typed as shown") << "1,234,56" << QVariant(1234.56);
        QTest::newRow("typed millions") << "1,234,567,5" << QVariant(1234567.5);
        QTest::newRow("typed, mixed") << "1.234,567,8" << QVariant(1234567.8);
        QTest::newRow("typed, a group of two") << "1,23,45" << nessuno;
        QTest::newRow("typed, a leading group of four") << "1234,567,89" << nessuno;
        QTest::newRow("typed, nothing after the last") << "1,234," << nessuno;
        QTest::newRow("a decimal point") << "12.5" << nessuno;
        QTest::newRow("a decimal point, four digits") << "1500.75" << nessuno;
        QTest::newRow("points out of place") << "1.2.3" << nessuno;
        QTest::newRow("a group of two") << "1.23,5" << nessuno;
        QTest::newRow("two amounts run together") << "9140,33.140,32" << nessuno;
        QTest::newRow("two commas") << "1,2,3" << nessuno;
        QTest::newRow("letters") << "12a" << nessuno;
        QTest::newRow("a comma alone") << "," << nessuno;
        QTest::newRow("a sign alone") << "-" << nessuno;
        QTest::newRow("two signs") << "--5" << nessuno;
        QTest::newRow("a point at the end") << "1.234." << nessuno;
        QTest::newRow("a group of four") << "12.3456" << nessuno;
        QTest::newRow("four digits before a point") << "1234.567,5" << nessuno;
        QTest::newRow("a point in the decimals") << "1,2.5" << nessuno;
        QTest::newRow("empty") << "" << nessuno;
    }
    void amountFromText()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const std::optional<double> amount = core::values::amountFromText(text);
        // Whether a value is present is compared first, and the value itself is checked only when
        // one was returned.
        QCOMPARE(amount.has_value(), expected.isValid());
        if (amount)
            QCOMPARE(*amount, expected.toDouble());
    }

    // Read by hand or by the general parser, an amount is the double nearest its digits, to the
    // bit: the text a page shows and the one the supply carries read back the same.
    void anAmountIsTheDoubleNearestItsDigits()
    {
        // A fixed-seed linear congruential generator; shifting right by 11 drops the low bits,
        // which repeat with a short period.
        quint64 seed = 12345;
        const auto next = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return seed >> 11;
        };
        for (int i = 0; i < 20000; ++i) {
            const int cifre = 1 + int(next() % 17); // 16 and 17 take the general parser
            // There are always fewer decimals than digits, and never more than three, so the
            // integer part always has at least one digit; a single digit always has no decimals.
            const int decimali = int(next() % std::min(cifre, 4));
            QString digits;
            for (int k = 0; k < cifre; ++k)
                digits += QChar(u'0' + int(next() % 10));
            const QString intero = digits.left(cifre - decimali);
            const QString frazione = digits.mid(cifre - decimali);
            const QString testo =
                (next() % 2 ? "-" : "") + intero + (decimali ? "," + frazione : QString());
            const double atteso = (QStringLiteral("0") + intero + '.' + frazione + '0').toDouble() *
                                  (testo.startsWith('-') ? -1 : 1);
            const std::optional<double> letto = core::values::amountFromText(testo);
            // memcmp compares the bits, so one unit in the last place counts as a failure, and so
            // does 0.0 where -0.0 was expected; QCOMPARE on doubles would allow both.
            QVERIFY2(letto && std::memcmp(&*letto, &atteso, sizeof atteso) == 0, qPrintable(testo));
        }
    }

    void dates()
    {
        // shortDate writes a zero-padded dd/MM/yyyy; dateFromText also accepts an unpadded day and
        // month, and a date followed by a time.
        QCOMPARE(core::values::shortDate(QDate(2017, 5, 22)), QStringLiteral("22/05/2017"));
        QCOMPARE(core::values::dateFromText("22/05/2017"),
                 std::optional<QDate>(QDate(2017, 5, 22)));
        QCOMPARE(core::values::dateFromText("1/2/2016"), std::optional<QDate>(QDate(2016, 2, 1)));
        QCOMPARE(core::values::dateFromText("2016-02-01 10:00:00"),
                 std::optional<QDate>(QDate(2016, 2, 1)));
        QVERIFY(!core::values::isDate(" "));
        QVERIFY(!core::values::isDate(""));
        // A date that does not exist, such as 31 February, is not a date, in the same way blank or
        // wordy text is not.
        QVERIFY(!core::values::isDate("31/02/2016"));
        QVERIFY(!core::values::isDate("ieri"));

        QCOMPARE(core::values::dateFromDdmmyyyy("01012016"),
                 std::optional<QDate>(QDate(2016, 1, 1)));
        // dateFromDdmmyyyy accepts exactly eight ASCII digits once blanks are trimmed, and only
        // when they name a real day. All zeros, year 0000, 29 February in 2017, a sign, an inner
        // blank, a ninth digit and Arabic-Indic digits are each rejected.
        QVERIFY(!core::values::dateFromDdmmyyyy("00000000"));
        QVERIFY(!core::values::dateFromDdmmyyyy("        "));
        QVERIFY(!core::values::dateFromDdmmyyyy("3112201"));
        // Eight ASCII digits of a day that exists, blanks around them allowed; nothing else.
        QCOMPARE(core::values::dateFromDdmmyyyy(" 29022016 "),
                 std::optional<QDate>(QDate(2016, 2, 29)));
        for (const QString &errata :
             {QStringLiteral("29022017"), QStringLiteral("01010000"), QStringLiteral("+1012016"),
              QStringLiteral("0101 2016"), QStringLiteral("010120160"),
              QStringLiteral("\u0660\u0661\u0660\u0661\u0662\u0660"
                             "\u0661\u0666")})
            QVERIFY2(!core::values::dateFromDdmmyyyy(errata), qPrintable(errata));
        QCOMPARE(core::values::ddmmyyyy(QDate(2016, 12, 31)), QStringLiteral("31122016"));
    }

    void periods()
    {
        // periodFromMmyyyy follows the same rule with six ASCII digits and a month from 1 to 12,
        // so "132016" and "000000" give no period.
        const auto p = core::values::periodFromMmyyyy("052016");
        QVERIFY(p);
        QCOMPARE(p->month, 5);
        QCOMPARE(p->year, 2016);
        QVERIFY(!core::values::periodFromMmyyyy("132016"));
        QVERIFY(!core::values::periodFromMmyyyy("000000"));
        QVERIFY(!core::values::periodFromMmyyyy("52016"));
        QCOMPARE(core::values::periodFromMmyyyy(" 122016 ")->month, 12);
        for (const QString &errato :
             {QStringLiteral("05201a"), QStringLiteral("-52016"), QStringLiteral("0520160"),
              QStringLiteral("\u0660\u0665\u0662\u0660\u0661\u0666")})
            QVERIFY2(!core::values::periodFromMmyyyy(errato), qPrintable(errato));
        // mmyyyy pads the month to two digits, and periodShown puts a slash between month and
        // year.
        QCOMPARE(core::values::mmyyyy({1, 2016}), QStringLiteral("012016"));
        QCOMPARE(core::values::periodShown("052016"), QStringLiteral("05/2016"));
    }
};

TELVARO_TEST_GUILESS(tst_values)
#include "tst_values.moc"
