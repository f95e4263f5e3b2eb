#pragma once

#include <QList>
#include <QtGlobal>

#include <array>

// The computation of prospetto SX from the withheld and paid amounts of ST and SV.
namespace declaration::sx {

// One signed difference per payment line: entries 0-11 ST Erario lines 2-13, 12-23 ST Regioni
// lines 14-25, 24-35 SV lines 2-13; entry 36 stays 0.
using Differenze = std::array<double, 37>;

// For each payment line of the declaration: (paid + column 006) - withheld - interest, each a
// total over all its modules of the prospetto (ST Regioni subtracts column 006 instead). Reads
// only; a failure (a Null amount included) is thrown, and `differenze` then holds zeros.
bool calcolaDifferenze(qint32 key770, Differenze &differenze);
// The sum of the positive differences, rounded to cents: what SX1 column 3 should hold.
double totaleDifferenze(const Differenze &differenze);

// Where the SX4 credit goes: to refund (SX4 column 7), or to compensation (SX4 column 6,
// repeated in SX32 column 2). A credit of 0 or less goes nowhere: all three are 0, never a
// negative amount that would be filed.
struct RipartizioneCredito
{
    double sx004006 = 0;
    double sx004007 = 0;
    double sx032002 = 0;
};
RipartizioneCredito ripartisciCredito(double credito, bool rimborso);

// Recomputes prospetto SX (its first module) of the declaration `key770`, or of every
// declaration when it is 0: SX1 column 3 from the differences (when the user agrees), SX4
// column 3, and the credit to compensation or refund (as the user chooses). A declaration in a
// telematic supply is left untouched. Each declaration is written (on cnArchivio) before the
// next one's questions; the run's writes reach the file together when it ends, also when it
// fails. Its questions go through the message layer; a failure reaches the caller, and the
// declarations written before it stay written. True when the run reached its end.
bool calcolaSX(qint32 key770);
// The same for the declarations `keys` (each once, in that order, its questions in turn), as one
// run: what the telematic processing asks for the declarations of a supply.
bool calcolaSX(const QList<qint32> &keys);

} // namespace declaration::sx
