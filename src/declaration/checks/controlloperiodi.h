#pragma once

#include "declaration/common/domande.h"

#include <QDate>
#include <QString>

namespace core {
class Archivio;
}

// Checks of the payment lines of ST Erario, ST Regioni and SV over every declaration (those
// already in a supply included): payment dates with a zero amount, and the repair of the stored
// reference periods.
namespace declaration::checks {

// Shows one message (64) per module row holding a line with a payment date and an amount paid of
// exactly 0, naming the firm; changes nothing. False after a failure (no message of its own).
bool controllaDateVersamenti(const core::Archivio &archivio, const Domande &domande);

// Repair the period box of every line of every module row: "_" counts as "0", a valid period is
// written as six digits, anything else (month 00, "000000", not a period) becomes an empty text;
// an empty box stays as it is. False, without a message, when a cell is Null: the rows repaired
// until then keep their repair. Throws core::errors::DbError when the database fails, with
// nothing of the repair written.
bool correggiPeriodiSTErario(core::Archivio &archivio);
bool correggiPeriodiSTRegioni(core::Archivio &archivio);
bool correggiPeriodiSV(core::Archivio &archivio);

// A stored period trimmed, a number of one to five digits padded with "0" on the left ("12016"
// gives "012016"); any other text comes back trimmed.
QString periodoSeiCifre(const QString &periodo);
// True for six digits "mmyyyy" with a month 01 to 12 and a year from 0001.
bool periodoValido(const QString &periodo);

// The rules that the page editors apply to the boxes of a payment line, and that every value
// stored by other roads (the import) obeys as well.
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
