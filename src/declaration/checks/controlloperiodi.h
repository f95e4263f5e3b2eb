#pragma once

#include <QDate>
#include <QString>

// The rules of a payment line's period and date, which the page editors apply to its boxes and
// every value stored by other roads (the import) obeys as well.
namespace declaration::checks {

// A stored period trimmed, a number of one to five digits padded with "0" on the left ("12016"
// gives "012016"); any other text comes back trimmed.
QString periodoSeiCifre(const QString &periodo);
// True for six digits "mmyyyy" with a month 01 to 12 and a year from 0001.
bool periodoValido(const QString &periodo);

// The reference year 2016: its first and last day.
QDate primoGiornoRiferimento();
QDate ultimoGiornoRiferimento();
// A reference period, given as the first day of its month: a month of the reference year.
bool periodoDiRiferimento(const QDate &primoDelMese);
// A payment date: the reference year's first day or later (there is no last day).
bool dataVersamentoAmmessa(const QDate &data);
// One payment line of ST or SV as the save stores it.
struct RigoPagamento
{
    QString rigo;         // as the messages name it: "ST2", "SV13"
    QString periodo;      // column 001
    double versato = 0;   // column 007, the amount paid
    bool conData = false; // column 014 holds a payment date
    bool pieno = false;   // an amount other than 0, a payment date or a mark
};
// Why the editor's data check refuses the line, in its own words; empty when it passes. An
// amount paid needs its payment date; a line holding anything needs its period.
QString versatoSenzaData(const RigoPagamento &rigo);
QString senzaPeriodo(const RigoPagamento &rigo);

} // namespace declaration::checks
