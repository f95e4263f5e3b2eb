#pragma once

#include <functional>

namespace core {
class Archivio;
}

// The opening of the main database as every part of the program does it.
namespace masterdata {

// Opens the archive that config.dat names as `archivio` (core::apriDatabase). Where it is missing
// the user is told "Percorso <path> non valido!" and `sceltaCartella` (when given) lets them choose
// another folder, which may end the program. Any failure is shown and ends the program: ending
// without a word would leave the user guessing. A journal beside the archive that was moved aside
// unapplied is named to the user. False when the archive is not open.
bool apriArchivio(core::Archivio &archivio, const std::function<void()> &sceltaCartella = {});

} // namespace masterdata
