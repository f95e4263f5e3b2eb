#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The texts of a page editor's boxes, without any widget: amounts as shown ("###,##0.00"),
// reference periods as the mask shows them ("mm|yyyy"), and the reference-date check.
namespace pages {

// The reference year 2016: its first and last day.
QDate primoGiornoRiferimento();
QDate ultimoGiornoRiferimento();

// The amount formatting of a box: a blank text becomes "0", then a number is written
// "###,##0.00" (to the nearest cent, halves away from zero); a text that is no number stays.
QString testoImporto(const QString &text);

// The stored period "mmyyyy" as the period mask shows it: "052016" -> "05|2016", a month of one
// digit "12016" -> "01|2016", blank -> "00|0000"; "000000" and any other length unchanged.
QString formattaPeriodo(const QString &stored);

// The reference-date check. modo 1: `testo` is a period mask ("05|2016"): True for a month of
// 2016; a date outside it shows the period warning; a text that is no date returns False
// silently. Any other modo: `testo` is a payment date ("dd/mm/yyyy"): True from 01/01/2016 on;
// an earlier date shows the payment-date warning; no date returns False silently.
bool controllaDataRiferimento(const QString &testo, int modo);

// The leave rule of a period box: the text it keeps when it is left, given its text and its Tag
// (the value of the last load): "__|____" becomes "00|0000"; "00|0000" stays; a month of 2016
// stays; anything else (with the warning for a complete period outside 2016) goes back to the Tag.
QString periodoInUscita(const QString &testo, const QString &tag);

} // namespace pages
