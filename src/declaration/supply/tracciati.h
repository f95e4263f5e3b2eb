#pragma once

#include "declaration/checks/importifornitura.h"

#include <QList>
#include <QString>

#include <optional>

// The layouts of the telematic records: one table of fields per record kind, in the order that
// lookups and the import's walk rely on (not sorted by position).
namespace declaration::supply {

constexpr int LunghezzaRecord = 1900;
// Records D and I: an 89-character header, then slots of a cell code and its value from
// position 90; the record ends with "A", CR, LF at 1898-1900.
constexpr int LunghezzaTestataD = 89;
constexpr int LunghezzaCodice = 8;
constexpr int LunghezzaSlot = LunghezzaCodice + LunghezzaValore;

struct Campo
{
    QString nomeCampo;
    qint16 posizioneCampo = 0; // 1-based
    qint16 lunghezzaCampo = 0;
    QString tipoCampo; // "AN", "NU", "N1", "CB", "CF", "CN", "DT", "PN", ...
    // Filed in capitals whatever the archive holds: fiscal codes, provinces, municipalities.
    bool maiuscolo = false;
};
using Tracciato = QList<Campo>;

// Record A (supply header), B (front page), the header of D and I, Z (closing record).
const Tracciato &TracciatoA();
const Tracciato &TracciatoB();
const Tracciato &TracciatoD();
const Tracciato &TracciatoZ();

// Builds the four tables; the start-up calls it once. The tables are also built on first use,
// so that no caller can meet them empty.
void inizializzaTabelle770();

// The table of record type "A", "B", "D" or "Z" (upper case only); nullptr for any other.
const Tracciato *tracciatoDi(const QString &tipoRecord);
// The first row of `tracciato` whose name equals `nomeCampo` exactly.
std::optional<Campo> cercaCampo(const Tracciato &tracciato, const QString &nomeCampo);
// The same row in place; nullptr when there is none.
const Campo *campoDi(const Tracciato &tracciato, const QString &nomeCampo);

} // namespace declaration::supply
