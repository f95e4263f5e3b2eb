#pragma once

#include "declaration/common/domande.h"

#include <QList>
#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>

namespace core {
class Archivio;
}

// The computation of prospetto SX from the withheld and paid amounts of ST and SV.
namespace declaration::sx {

// One signed difference per payment line: entries 0-11 ST Erario lines 2-13, 12-23 ST Regioni
// lines 14-25, 24-35 SV lines 2-13; entry 36 stays 0.
using Differenze = std::array<double, 37>;

// For each payment line of the declaration: (paid + column 006) - withheld - interest, each a
// total over all its modules of the prospetto (ST Regioni subtracts column 006 instead). Reads
// only; a failure (a Null amount included) is thrown, and `differenze` then holds zeros.
bool calcolaDifferenze(const core::Archivio &archivio, qint32 key770, Differenze &differenze);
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

// The answers that one run of the SX computation was given, asked before any of its writes.
struct RispostaSX
{
    qint32 key770 = 0;
    std::optional<double> forza;    // SX1 column 3 takes this total: Yes to the forcing question
    std::optional<double> rimborso; // this credit goes to refund: Yes to the credit question
};
// One per declaration to compute, in the run's order.
using RisposteSX = QList<RispostaSX>;

// Asks the questions of the SX computation of the declaration `key770`, or of every declaration
// when it is 0, or of the declarations `keys` (each once, in that order); writes nothing. What
// it needs is read first and every read has ended before the first question, so that no lock
// on the archive waits on the user; a question that comes for several declarations offers to
// give the same answer to all the remaining ones. A declaration in a telematic supply, or
// without SX, is left out. Appends to `risposte` as it goes: when it throws (a Null amount),
// `risposte` holds the declarations answered before the failure.
void chiediSX(const core::Archivio &archivio, qint32 key770, const Domande &domande,
              RisposteSX &risposte);
void chiediSX(const core::Archivio &archivio, const QList<qint32> &keys, const Domande &domande,
              RisposteSX &risposte);
// What chiediSX read, handed back to scriviSX, which uses it again when the archive has not
// changed since (a handle, nothing to read for the caller).
struct Lettura;
using LetturaSX = std::shared_ptr<const Lettura>;
void chiediSX(const core::Archivio &archivio, const QList<qint32> &keys, const Domande &domande,
              RisposteSX &risposte, LetturaSX &letta);

// The answers that keep what the declarations' first SX modules hold, asking nothing: SX1 column 3
// as it stands, and the credit to refund where SX4 column 7 holds one, else to compensation. For
// scriviSX with `letta`.
RisposteSX risposteComeInArchivio(const core::Archivio &archivio, const QList<qint32> &keys,
                                  LetturaSX &letta);

// Writes the declarations of `risposte` (their first SX module): SX1 column 3 from the
// differences when the user agreed, SX4 column 3, and the credit to compensation or refund as
// the user chose. Asks nothing: each declaration is read again and computed from what the
// archive holds now, and an answer stands only for the amount it was given for (a question that
// would now ask something else takes its default, No). In one unit of work, inside which it
// reads (a savepoint when it runs in a caller's transaction), that keeps the declarations
// written before a failure; the failure is thrown.
void scriviSX(core::Archivio &archivio, const RisposteSX &risposte);
// The same, without reading again when the archive is as `letta` found it.
void scriviSX(core::Archivio &archivio, const RisposteSX &risposte, const LetturaSX &letta);

// Asks (chiediSX), then writes (scriviSX): the questions before any write, the writes together.
// After a failure the declarations answered before it are written and the failure is thrown.
// True when the run reached its end.
bool calcolaSX(core::Archivio &archivio, qint32 key770, const Domande &domande);
bool calcolaSX(core::Archivio &archivio, const QList<qint32> &keys, const Domande &domande);

} // namespace declaration::sx
