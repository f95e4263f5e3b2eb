#include "declaration/checks/importifornitura.h"

#include "core/values.h"

#include <QLocale>

#include <cmath>
#include <cstring>

namespace declaration::supply {

namespace {

// An optional minus sign, the digits of `intero` and `coda` into `out`; the length written.
qsizetype cifreConSegno(bool negativo, qint64 intero, QByteArrayView coda, char *out)
{
    char cifre[20];
    qsizetype n = 0;
    do {
        cifre[n++] = char('0' + intero % 10);
        intero /= 10;
    } while (intero > 0);
    qsizetype scritti = 0;
    if (negativo)
        out[scritti++] = '-';
    while (n > 0)
        out[scritti++] = cifre[--n];
    for (char ch : coda)
        out[scritti++] = ch;
    return scritti;
}

// Room for the text of cifreCentesimi: a sign, 13 digits, a comma and two decimals.
constexpr qsizetype LunghezzaCentesimi = 20;

// The text of an amount that is exactly a number of cents below 10^13 (what nearly every amount
// is): a decimal of at most 15 digits, which the 15 significant digits write exactly, without
// trailing zeros, into `out`; its length, or -1 for any other value.
qsizetype cifreCentesimi(double value, char *out)
{
    if (!(std::fabs(value) < 1e13))
        return -1;
    const double centesimi = std::round(value * 100);
    if (centesimi / 100 != value)
        return -1;
    const qint64 assoluti = qint64(std::fabs(centesimi));
    char decimali[3] = {',', char('0' + assoluti % 100 / 10), char('0' + assoluti % 10)};
    const qsizetype quanti = assoluti % 100 == 0 ? 0 : (assoluti % 10 == 0 ? 2 : 3);
    return cifreConSegno(centesimi < 0, assoluti / 100, QByteArrayView(decimali, quanti), out);
}

std::optional<QString> testoCentesimi(double value)
{
    char cifre[LunghezzaCentesimi];
    const qsizetype n = cifreCentesimi(value, cifre);
    return n < 0 ? std::nullopt : std::optional<QString>(QString::fromLatin1(cifre, n));
}

} // namespace

QString testoNumero(double value)
{
    // A whole number of at most 15 digits is its digits, as the 15 significant digits write it.
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return value == 0 ? QStringLiteral("0") : QString::number(qint64(value));
    if (auto centesimi = testoCentesimi(value))
        return *std::move(centesimi);
    QString text = core::values::numberText(value);
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    return text;
}

std::optional<QString> testoImporto(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (std::floor(value) == value && std::fabs(value) < 1e15) // whole: at most 16 characters
        return testoNumero(value);
    if (auto centesimi = testoCentesimi(value)) // what two decimals would read back
        return centesimi->size() > LunghezzaValore ? std::nullopt : std::move(centesimi);
    const QString testo = testoNumero(value);
    if (testo.contains(QLatin1Char('E')) || testo.size() > LunghezzaValore)
        return std::nullopt;
    // The 15 digits must read as the amount rounded to the cent: a 16th digit or a third decimal
    // would be lost. Compared as numbers, since the amount's binary value may have more digits
    // than 15 (99999999999999.9 is 99999999999999.90625).
    const std::optional<double> letto = numeroDaTesto(testo);
    if (!letto || *letto != std::round(value * 100) / 100)
        return std::nullopt;
    return testo;
}

QString limiteImporto()
{
    return QStringLiteral("al più 15 cifre, di cui al più due decimali, in 16 caratteri con la "
                          "virgola e il segno meno");
}

qsizetype importoInCifre(double value, char *out)
{
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return cifreConSegno(value < 0, qint64(std::fabs(value)), {}, out);
    char cifre[LunghezzaCentesimi];
    const qsizetype n = cifreCentesimi(value, cifre);
    if (n < 0 || n > LunghezzaValore)
        return -1;
    std::memcpy(out, cifre, size_t(n));
    return n;
}

QString cifreDi(double numero)
{
    const char forma = std::isfinite(numero) && std::fabs(numero) < 1e21 ? 'f' : 'g';
    return QString::number(numero, forma, QLocale::FloatingPointShortest)
        .replace(QLatin1Char('.'), QLatin1Char(','))
        .replace(QLatin1Char('e'), QLatin1Char('E'));
}

std::optional<double> numeroDaTesto(QStringView text)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == '+' || t.at(i) == '-'))
        ++i;
    qsizetype digits = 0;
    bool comma = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == ',' && !comma)
            comma = true;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    // Up to 15 digits are a whole number that a double holds exactly, and dividing it by the
    // power of ten of its decimals rounds once, to the double nearest the text: what the
    // general parser gives, without it.
    if (digits <= 15) {
        qint64 value = 0;
        int decimals = 0;
        bool after = false;
        for (QChar c : t) {
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c.unicode() - '0');
                decimals += after ? 1 : 0;
            } else if (c == ',') {
                after = true;
            }
        }
        static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const bool negative = t.startsWith('-');
        if (!comma)
            return double(negative ? -value : value);
        const double number = double(value) / powers[decimals];
        return negative ? -number : number;
    }
    return t.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

} // namespace declaration::supply
