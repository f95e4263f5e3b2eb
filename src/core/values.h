#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

// The numeric and date rules of the program, independent of the machine's locale:
// Italian amounts "###,##0.00", short dates "dd/mm/yyyy", periods "mmyyyy", dates "ddmmyyyy".
namespace core::values {

// The number a text begins with: blanks (space, tab, CR, LF) are skipped wherever they stand,
// a point is the only decimal separator, an exponent (E or D) is taken; 0 when the text does
// not begin with a number.
double Val(const QString &text);
// The value of a text of 1 to 15 ASCII digits and nothing else; nothing for any other text.
// Read by hand: most cells and boxes are such a text, and Val costs far more.
std::optional<qint64> digitsValue(QStringView text);
// Whether a UTF-8 text is blank as QString::trimmed sees it (empty once trimmed), read from its
// bytes: most texts answer at their first letter, and only one of other characters than ASCII is
// made a string to ask.
bool blankText(QByteArrayView utf8);
// Whether every byte of `text` is an ASCII digit (an empty text: true).
bool digitsOnly(QByteArrayView text);

// Integer conversions round half to even; out of range throws core::errors::AppError 6 (Overflow).
qint64 roundHalfEven(double value);
int cInt(double value);    // 16-bit range
qint32 cLng(double value); // 32-bit range

// Rounds to `decimals` places, half away from zero, on the number's shortest decimal form
// (so that 2.675 becomes 2.68 as it is written, not as it is stored in binary).
double roundHalfAwayFromZero(double value, int decimals);
// Rounds to `decimals` places, an exact half (on the shortest decimal form) going to the even
// neighbour: 0.125 -> 0.12, 0.375 -> 0.38.
double roundHalfToEven(double value, int decimals);
// An amount rounded to cents, half to even.
double roundAmount(double value);

// Formats with a pattern of digit placeholders ('0' shown always, '#' only when significant),
// an optional thousands group (',') and decimal point ('.'), in the Italian form: thousands
// '.', decimals ','. Supports the patterns the program uses: "###,##0.00", "#0.#0", "0".
QString format(double value, const QString &pattern);
// "###,##0.00": 1234.5 -> "1.234,50".
QString formatAmount(double value);
// An amount in whole cents, as formatAmount writes it: 123450 -> "1.234,50".
QString formatCents(qint64 cents);
// A sum of whole cents wide enough for any number of amounts: every amount the supply files
// (below 10^17 cents) times every row a table can hold (below 2^64) stays below 2^127.
using WideCents = __int128;
// The same for a sum of whole cents of any size.
QString formatWideCents(WideCents cents);
// An amount in whole cents, rounded as roundAmount rounds it; nothing when it is not finite or
// has more than 15 whole digits, where cents would no longer be exact.
std::optional<qint64> amountCents(double value);
// A number as plain regional text: up to 15 significant digits, decimal comma, no thousands
// separator, no trailing zeros (1234.5 -> "1234,5", 12.0 -> "12").
QString numberText(double value);
// An amount as the user types it or the format shows it: an optional sign, a decimal comma,
// and points only between groups of three digits ("1.234,56", "1234,56", "-5", ",5"); as typed
// with the point key giving a comma, commas between groups of three before the decimal one
// ("1,234,56"). Nothing for any other text: empty, letters, a misplaced point ("12.5",
// "1.2.3"), commas that group no three digits ("1,2,3").
std::optional<double> amountFromText(const QString &text);

// Regional short date "dd/mm/yyyy".
QString shortDate(const QDate &date);
// Reads a date as the program's date texts are written: "dd/mm/yyyy" (also "d/m/yyyy",
// "dd-mm-yyyy", "dd.mm.yyyy"), ISO "yyyy-MM-dd" with an optional time. Nothing else is a date.
std::optional<QDate> dateFromText(const QString &text);
bool isDate(const QString &text);

// Dates as stored "ddmmyyyy": empty, blank and "00000000" are no date.
std::optional<QDate> dateFromDdmmyyyy(QStringView text);
inline std::optional<QDate> dateFromDdmmyyyy(const QString &text)
{
    return dateFromDdmmyyyy(QStringView(text));
}
QString ddmmyyyy(const QDate &date);

// Reference periods as stored "mmyyyy" and shown "mm/yyyy".
struct Period
{
    int month = 0;
    int year = 0;
};
std::optional<Period> periodFromMmyyyy(const QString &text); // month 1-12, six digits
QString mmyyyy(const Period &period);
QString periodShown(const QString &stored); // "052016" -> "05/2016"; anything else as stored
// The six digits of a stored period "mmyyyy" in the order "yyyymm", in which periods compare as
// the calendar runs them. The caller has checked that there are six digits.
template <typename Char> std::array<char, 6> yyyymm(const Char *mmyyyy)
{
    return {char(mmyyyy[2]), char(mmyyyy[3]), char(mmyyyy[4]),
            char(mmyyyy[5]), char(mmyyyy[0]), char(mmyyyy[1])};
}

// Date-time as stored in the databases.
QString storedDateTime(const QDateTime &moment);
std::optional<QDateTime> dateTimeFromStored(const QVariant &value);

} // namespace core::values
