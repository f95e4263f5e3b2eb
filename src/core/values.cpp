#include "core/values.h"

#include "core/errors.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace core::values {
namespace {

bool isBlank(QChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The absolute value as decimal digits rounded half away from zero to `decimals` places:
// integer digits (no leading zeros, may be empty) and exactly `decimals` fraction digits.
struct Decimal
{
    QString integer;
    QString fraction;
};

Decimal toDecimal(double value, int decimals, bool halfEven = false)
{
    Decimal result;
    const double magnitude = std::fabs(value);
    QString digits;
    int exponent = 0;
    if (magnitude != 0) {
        // 15 significant digits: the number as it was written, not its binary tail.
        const QString sci = QString::number(magnitude, 'e', 14);
        const int e = sci.indexOf('e');
        digits = sci.left(e).remove('.');
        exponent = sci.mid(e + 1).toInt();
    }
    const int integerDigits = exponent + 1;
    const int keep = integerDigits + decimals;
    if (digits.isEmpty() || keep < 0) {
        result.fraction = QString(decimals, '0');
        return result;
    }
    QString kept = digits.left(keep);
    kept = kept.leftJustified(keep, '0');
    bool carry = keep < digits.size() && digits.at(keep) >= '5';
    if (carry && halfEven && digits.at(keep) == '5') {
        // An exact half goes to the even neighbour; anything beyond the 5 is more than a half.
        bool moreThanHalf = false;
        for (int i = keep + 1; i < digits.size(); ++i)
            moreThanHalf = moreThanHalf || digits.at(i) != '0';
        const bool lastOdd = keep > 0 && kept.at(keep - 1).digitValue() % 2 == 1;
        carry = moreThanHalf || lastOdd;
    }
    for (int i = kept.size() - 1; carry && i >= 0; --i) {
        if (kept[i] == '9') {
            kept[i] = '0';
        } else {
            kept[i] = QChar(kept[i].unicode() + 1);
            carry = false;
        }
    }
    int intCount = integerDigits;
    if (carry) {
        kept.prepend('1');
        ++intCount;
    }
    if (intCount > 0) {
        result.integer = kept.left(intCount);
        result.fraction = kept.mid(intCount);
    } else {
        result.fraction = QString(-intCount, '0') + kept;
    }
    while (result.integer.startsWith('0'))
        result.integer.remove(0, 1);
    result.fraction = result.fraction.leftJustified(decimals, '0').left(decimals);
    return result;
}

} // namespace

double Val(const QString &text)
{
    QString compact;
    compact.reserve(text.size());
    for (QChar c : text)
        if (!isBlank(c))
            compact += c;
    // The longest start of the form [+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?, read by hand:
    // a regular expression cost more than all the rest of a call.
    const qsizetype n = compact.size();
    const auto cifra = [&](qsizetype i) {
        return i < n && compact.at(i) >= '0' && compact.at(i) <= '9';
    };
    qsizetype i = 0;
    if (i < n && (compact.at(i) == '+' || compact.at(i) == '-'))
        ++i;
    const qsizetype inizioMantissa = i;
    if (cifra(i)) {
        while (cifra(i))
            ++i;
        if (i < n && compact.at(i) == '.')
            ++i;
        while (cifra(i))
            ++i;
    } else if (i < n && compact.at(i) == '.' && cifra(i + 1)) {
        ++i;
        while (cifra(i))
            ++i;
    } else {
        return 0;
    }
    const qsizetype fineMantissa = i;
    if (i < n && QStringLiteral("eEdD").contains(compact.at(i))) {
        qsizetype j = i + 1;
        if (j < n && (compact.at(j) == '+' || compact.at(j) == '-'))
            ++j;
        if (cifra(j)) {
            while (cifra(j))
                ++j;
            i = j;
        }
    }
    QString found = compact.left(i);
    found.replace('d', 'e').replace('D', 'e');
    bool ok = false;
    double value = found.toDouble(&ok);
    if (!ok) // an exponent too large: keep the mantissa alone
        value = compact.mid(inizioMantissa, fineMantissa - inizioMantissa).toDouble() *
                (found.startsWith('-') ? -1 : 1);
    return value;
}

qint64 roundHalfEven(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18)
        throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
    return static_cast<qint64>(std::nearbyint(value)); // default rounding mode: half to even
}

int cInt(double value)
{
    const qint64 rounded = roundHalfEven(value);
    if (rounded < -32768 || rounded > 32767)
        throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
    return static_cast<int>(rounded);
}

qint32 cLng(double value)
{
    const qint64 rounded = roundHalfEven(value);
    if (rounded < std::numeric_limits<qint32>::min() ||
        rounded > std::numeric_limits<qint32>::max())
        throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
    return static_cast<qint32>(rounded);
}

namespace {

double roundDecimal(double value, int decimals, bool halfEven)
{
    const Decimal d = toDecimal(value, decimals, halfEven);
    QString text = (d.integer.isEmpty() ? QStringLiteral("0") : d.integer);
    if (decimals > 0)
        text += '.' + d.fraction;
    const double magnitude = text.toDouble();
    return value < 0 && magnitude != 0 ? -magnitude : magnitude;
}

} // namespace

double roundHalfAwayFromZero(double value, int decimals)
{
    return roundDecimal(value, decimals, false);
}

double roundHalfToEven(double value, int decimals)
{
    return roundDecimal(value, decimals, true);
}

double roundAmount(double value)
{
    return roundHalfToEven(value, 2);
}

QString format(double value, const QString &pattern)
{
    const int point = pattern.indexOf('.');
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);
    const bool grouping = integerPattern.contains(',');
    const int minimumInteger = integerPattern.count('0');
    const int decimals = fractionPattern.count('0') + fractionPattern.count('#');
    const int requiredDecimals = fractionPattern.lastIndexOf('0') + 1;

    const Decimal d = toDecimal(value, decimals);
    QString integer = d.integer.rightJustified(minimumInteger, '0');
    QString fraction = d.fraction;
    while (fraction.size() > requiredDecimals && fraction.endsWith('0'))
        fraction.chop(1);

    if (grouping) {
        for (int i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, '.');
    }
    QString result = integer;
    if (point >= 0 && (!fraction.isEmpty() || fractionPattern.isEmpty()))
        result += ',' + fraction;
    // Built once: this runs for every amount shown or printed.
    static const QRegularExpression nonZeroDigit(QStringLiteral("[1-9]"));
    const bool zero = !d.integer.contains(nonZeroDigit) && !d.fraction.contains(nonZeroDigit);
    if (value < 0 && !zero)
        result.prepend('-');
    return result;
}

QString formatAmount(double value)
{
    // Most amounts are whole cents. Such a number (at most 15 digits) is what its 15 significant
    // digits read back, so it needs no rounding: its cents are written out directly, which the
    // print does for every amount of every page. Any other goes through the general form.
    const double cents = std::round(value * 100);
    if (!(std::fabs(cents) < 1e15) || cents / 100 != value)
        return format(value, QStringLiteral("###,##0.00"));
    return formatCents(qint64(cents));
}

namespace {

template <typename Signed, typename Unsigned> QString centsText(Signed cents)
{
    Unsigned rest = cents < 0 ? 0 - Unsigned(cents) : Unsigned(cents);
    // Filled from the right: two decimals, the comma, the units grouped by three (39 digits of
    // 128 bits, their 12 points, the comma and a sign at most).
    char16_t text[64];
    qsizetype at = std::size(text);
    text[--at] = char16_t(u'0' + int(rest % 10));
    rest /= 10;
    text[--at] = char16_t(u'0' + int(rest % 10));
    rest /= 10;
    text[--at] = u',';
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            text[--at] = u'.';
        text[--at] = char16_t(u'0' + int(rest % 10));
        rest /= 10;
        ++digits;
    } while (rest > 0);
    if (cents < 0)
        text[--at] = u'-';
    return QString(reinterpret_cast<const QChar *>(text + at), std::size(text) - at);
}

} // namespace

QString formatCents(qint64 cents)
{
    // Every amount printed passes here: its digits are found in 64 bits, which costs less.
    return centsText<qint64, quint64>(cents);
}

QString formatWideCents(WideCents cents)
{
    return centsText<WideCents, unsigned __int128>(cents);
}

std::optional<qint64> amountCents(double value)
{
    const double rounded = roundAmount(value);
    if (!(std::fabs(rounded) < 1e15))
        return std::nullopt;
    // The whole part and the cents apart: a hundred times a large amount is no longer exact.
    const double whole = std::trunc(rounded);
    return qint64(whole) * 100 + std::llround((rounded - whole) * 100);
}

QString numberText(double value)
{
    if (value == 0) // also -0: no sign
        return QStringLiteral("0");
    return QString::number(value, 'g', 15).replace('.', ',');
}

namespace {

bool asciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The whole digits of an amount as it is shown or typed the usual way: digits alone, or groups
// of three after the first separated by points ("1.234.567"); empty when there are none.
std::optional<QString> shownWholeDigits(QStringView text)
{
    if (std::all_of(text.begin(), text.end(), asciiDigit))
        return text.toString();
    const qsizetype firstPoint = text.indexOf(QLatin1Char('.'));
    if (firstPoint < 1 || firstPoint > 3 || (text.size() - firstPoint) % 4 != 0)
        return std::nullopt;
    QString digits;
    digits.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool point = i >= firstPoint && (i - firstPoint) % 4 == 0;
        if (point ? text.at(i) != QLatin1Char('.') : !asciiDigit(text.at(i)))
            return std::nullopt;
        if (!point)
            digits += text.at(i);
    }
    return digits;
}

// Reads the usual forms of an amount without the pattern of amountFromText (every box's text is
// read at each load and save): an optional sign, whole digits as shownWholeDigits takes them, and
// an optional comma with decimal digits, read as the pattern's first form reads them. False, with
// `amount` untouched, for any other text.
bool readUsualAmount(QStringView text, std::optional<double> &amount)
{
    const bool sign = !text.isEmpty() && (text.front() == u'+' || text.front() == u'-');
    const QStringView number = text.mid(sign ? 1 : 0);
    const qsizetype comma = number.indexOf(QLatin1Char(','));
    const QStringView fraction = comma < 0 ? QStringView() : number.mid(comma + 1);
    if (!std::all_of(fraction.begin(), fraction.end(), asciiDigit))
        return false;
    const std::optional<QString> whole = shownWholeDigits(comma < 0 ? number : number.left(comma));
    if (!whole)
        return false;
    amount.reset();
    if (whole->isEmpty() && fraction.isEmpty())
        return true;
    // Up to 15 digits are a whole number that a double holds exactly, and dividing it by the
    // power of ten of its decimals rounds once, to the double nearest the text: what the general
    // parser gives, at a fraction of its cost (an import reads every amount this way).
    if (whole->size() + fraction.size() <= 15) {
        static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        qint64 digits = 0;
        for (const QChar c : *whole)
            digits = digits * 10 + (c.unicode() - u'0');
        for (const QChar c : fraction)
            digits = digits * 10 + (c.unicode() - u'0');
        const double value = double(digits) / powers[fraction.size()];
        amount = text.front() == u'-' ? -value : value;
        return true;
    }
    QString digits;
    digits.reserve(whole->size() + fraction.size() + 3);
    digits += QLatin1Char('0');
    digits += *whole;
    digits += QLatin1Char('.');
    digits += fraction;
    digits += QLatin1Char('0');
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (ok)
        amount = text.front() == u'-' ? -value : value;
    return true;
}

} // namespace

std::optional<double> amountFromText(const QString &text)
{
    if (std::optional<double> amount; readUsualAmount(QStringView(text).trimmed(), amount))
        return amount;
    // A point is taken only between groups of three digits: "12.5" read with its point as a
    // thousands separator would store 125.
    // Typed, the point key gives a comma: "1.234,56" arrives as "1,234,56". Where every
    // separator but the last is followed by exactly three digits, the last is the decimal comma.
    static const QRegularExpression italian(
        QStringLiteral("^([+-]?)(?:([0-9]+|[0-9]{1,3}(?:\\.[0-9]{3})+)?(?:,([0-9]*))?"
                       "|([0-9]{1,3}(?:[.,][0-9]{3})+),([0-9]+))$"));
    const QRegularExpressionMatch m = italian.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const bool grouped = m.capturedLength(4) > 0;
    QString integer = m.captured(grouped ? 4 : 2);
    integer.remove('.');
    integer.remove(',');
    const QString fraction = m.captured(grouped ? 5 : 3);
    if (integer.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = (QStringLiteral("0") + integer + '.' + fraction + '0').toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return m.captured(1) == QLatin1String("-") ? -value : value;
}

QString shortDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

std::optional<QDate> dateFromText(const QString &text)
{
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})$"));
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})([ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?$"));
    const QString t = text.trimmed();
    QDate date;
    if (auto m = dayFirst.match(t); m.hasMatch())
        date = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    else if (auto m2 = iso.match(t); m2.hasMatch())
        date = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isDate(const QString &text)
{
    return dateFromText(text).has_value();
}

bool blankText(QByteArrayView utf8)
{
    bool altri = false;
    for (const char carattere : utf8) {
        const auto c = uchar(carattere);
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            continue;
        if (c < 0x80)
            return false;
        altri = true;
    }
    return !altri || QString::fromUtf8(utf8).trimmed().isEmpty();
}

bool digitsOnly(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<qint64> digitsValue(QStringView text)
{
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

std::optional<QDate> dateFromDdmmyyyy(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.size() != 8)
        return std::nullopt;
    const std::optional<qint64> digits = digitsValue(t);
    if (!digits)
        return std::nullopt;
    const QDate date(int(*digits % 10000), int(*digits / 10000 % 100), int(*digits / 1000000));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString ddmmyyyy(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("ddMMyyyy")) : QString();
}

std::optional<Period> periodFromMmyyyy(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.size() != 6)
        return std::nullopt;
    const std::optional<qint64> digits = digitsValue(t);
    if (!digits)
        return std::nullopt;
    const Period period{int(*digits / 10000), int(*digits % 10000)};
    if (period.month < 1 || period.month > 12)
        return std::nullopt;
    return period;
}

QString mmyyyy(const Period &period)
{
    return QStringLiteral("%1%2")
        .arg(period.month, 2, 10, QLatin1Char('0'))
        .arg(period.year, 4, 10, QLatin1Char('0'));
}

QString periodShown(const QString &stored)
{
    const QString t = stored.trimmed();
    if (t.size() == 6)
        return t.left(2) + '/' + t.mid(2);
    return stored;
}

QString storedDateTime(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> dateTimeFromStored(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString t = value.toString().trimmed();
    QDateTime moment = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

} // namespace core::values
