#pragma once

#include <QString>
#include <QtGlobal>

// PLACEHOLDER until the module housekeeping and the database repair passes are built by their
// own issue: the calls that the start-up upgrade and the payment-line rebuild make of them. This
// file and its .cpp go away when the real ones land.
namespace checks {

// Purges the empty modules of one prospetto (0 ST Erario .. 4 SY) in every declaration.
bool eliminaModuliVuoti(int quadro, bool avvisa);
// Numbers the modules of every declaration 1 to n again, in the five prospetto tables.
bool rinumeraModuli();

} // namespace checks

namespace shell {

// Replaces the Null values of the main database (closing and reopening it).
void ripristinaDatabase(bool avvisa);
// Allows empty texts in every text column of the database at `path`.
void abilitaStringheVuote(const QString &path);
// The start-up Null repair of the database at `path`.
void sostituisciNull(const QString &path);

} // namespace shell
