#pragma once

#include <QString>

#include <optional>

namespace core {
class Archivio;
}

// Decoding of two pieces of a person's fiscal code: characters 7-11 (year, month, day of birth
// and sex) and 12-15 (the place code of the municipality of birth). The code of a homonym, whose
// digits stand as the letters L M N P Q R S T U V (0 to 9), decodes like the code it stands for.
namespace masterdata {

struct DataSesso
{
    QString data;  // "01/Gennaio/1980"; "--" when characters 7-11 are not valid
    QString sesso; // "Maschile", "Femminile"; "--" when not valid
    bool valida = false;
};

// Characters 7-11. Year and day must be two digits each; an unknown month letter gives the month
// "--" inside the date, without making the piece invalid.
DataSesso decodificaDataSesso(const QString &caratteri7_11);

// Characters 12-15: "ROMA (RM)" from the municipality with that place code (the first by code),
// nothing when none has it. Throws core::errors::DbError.
std::optional<QString> luogoDaCodice(const core::Archivio &archivio, const QString &caratteri12_15);

// The whole decoding behind the frame's "Ricerca": shows up to two messages (one per failed
// piece) and returns the text of the result label. Throws core::errors::DbError from the place
// lookup.
QString decodificaCF(const core::Archivio &archivio, const QString &caratteri7_11,
                     const QString &caratteri12_15);

} // namespace masterdata
