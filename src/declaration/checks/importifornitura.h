#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// What a value slot of the telematic records can carry, and the texts the file writes numbers
// with. The box rules ask it to take nothing that could not be filed, so it stands below both the
// rules and the writer.
namespace declaration::supply {

// The characters of a value in a slot of records D and I.
constexpr int LunghezzaValore = 16;
// The most digits of an amount in a slot's value, beside its comma (or its sign).
constexpr int CifreImportoMassime = LunghezzaValore - 1;
// The highest region code (ST Regioni, column 13) that a supply carries.
constexpr int CodiceRegioneMassimo = 21;

// A number as the Italian regional settings write it: no thousands separator, a decimal comma,
// no trailing zeros, at most 15 significant digits (1234.5 -> "1234,5", 100 -> "100").
QString testoNumero(double value);
// A text that reads as a number in the same settings: blanks around it, an optional sign,
// digits and at most one decimal comma.
std::optional<double> numeroDaTesto(QStringView text);
// The text an amount is filed with, as testoNumero writes it; nothing when that text would not be
// the amount, to the cent, in digits: not finite, more than two decimals or 15 digits (1e16,
// 200.456, 123456789012345.67), or longer than the 16 characters of a slot (sign and comma
// included: 99999999999999.9 is written, -99999999999999.9 is not).
std::optional<QString> testoImporto(double value);
// What testoImporto takes, in the words that a refusal gives.
QString limiteImporto();
// A number with every digit it has, as no 15 significant digits would show it (16 nines are
// stored as 10000000000000000, not "1E+16"); past any amount's reach, in powers of ten.
QString cifreDi(double numero);
// The same text as bytes into `out` (room for 16), its length; -1 where testoImporto would take
// the long way (it may still write the amount).
qsizetype importoInCifre(double value, char *out);

} // namespace declaration::supply
