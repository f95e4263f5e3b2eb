#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The access code that guards the destructive and lengthy commands. The program holds no code:
// the settings file of the program folder keeps a salted hash of it, which the set-up writes.
// The code is never logged or shown.
namespace core {

// The code as a number reads it: blanks around it and leading zeros do not count ("052790638 "
// reads "52790638"); nothing when the text is not a whole number.
std::optional<QString> cifreCodice(const QString &digitato);

// True when `digitato` is the access code of the settings file; False also when the settings
// file holds no code.
bool codiceAccessoValido(const QString &digitato);
// True when the settings file holds an access code.
bool codiceAccessoImpostato();

// The work factor of the hash that the set-up writes.
constexpr int iterazioniCodice = 20000;

// Writes the salted hash of `codice` into the settings file `fileImpostazioni` (the set-up's
// work); throws core::errors::AppError when `codice` is not a whole number or the file cannot be
// written. The work factor travels with the hash (tests write a small one).
void scriviCodiceAccesso(const QString &fileImpostazioni, const QString &codice,
                         int iterazioni = iterazioniCodice);

// The stored form of a code: "pbkdf2-sha256$iterations$salt$hash" (salt and hash in base64).
QString improntaCodice(const QString &cifre, const QByteArray &sale, int iterazioni);

} // namespace core
