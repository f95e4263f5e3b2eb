/*
 * Helpers for a payment line's period and date: normalising and checking a stored mmyyyy period,
 * the fixed bounds of the reference year, and the two refusals the save gives for a line.
 */
#include "declaration/checks/controlloperiodi.h"

#include "core/values.h"

#include <algorithm>

namespace declaration::checks {

QString periodoSeiCifre(const QString &periodo)
{
    const QString trimmed = periodo.trimmed();
    // One to five plain digits, read by hand: a pattern matched at every period of a supply cost
    // more than the rest of its line.
    const bool corto = !trimmed.isEmpty() && trimmed.size() <= 5 &&
                       std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
                           return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                       });
    // Example: " 12016 " trims to "12016", five digits, and is padded to "012016"; "ab" or
    // "1234567" come back only trimmed.
    return corto ? trimmed.rightJustified(6, '0') : trimmed;
}

bool periodoValido(const QString &periodo)
{
    const auto period = core::values::periodFromMmyyyy(periodo);
    return period && period->year > 0;
}

QDate primoGiornoRiferimento()
{
    return QDate(2016, 1, 1);
}

QDate ultimoGiornoRiferimento()
{
    return QDate(2016, 12, 31);
}

bool periodoDiRiferimento(const QDate &primoDelMese)
{
    // Both bounds inclusive: the first of December 2016 passes, the first of January 2017 does
    // not.
    return primoDelMese >= primoGiornoRiferimento() && primoDelMese <= ultimoGiornoRiferimento();
}

bool dataVersamentoAmmessa(const QDate &data)
{
    return data >= primoGiornoRiferimento();
}

QString versatoSenzaData(const RigoPagamento &rigo)
{
    // A zero or negative amount needs no date; an empty result means the line passes.
    if (rigo.versato > 0 && !rigo.conData)
        return QStringLiteral("Trovato un importo versato senza data di versamento nel rigo ") +
               rigo.rigo + QLatin1Char('!');
    return {};
}

QString senzaPeriodo(const RigoPagamento &rigo)
{
    // Uses periodoValido, not the reference-year check, so a well-formed period from another year
    // passes here.
    if (rigo.pieno && !periodoValido(rigo.periodo))
        return QStringLiteral("Manca il periodo di riferimento nel rigo ") + rigo.rigo +
               QLatin1Char('!');
    return {};
}

} // namespace declaration::checks
