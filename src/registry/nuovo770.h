#pragma once

#include <QString>
#include <QtGlobal>

// The birth of a declaration: the checks of the new-declaration dialog and the first row of
// 770Testa.
namespace core {
class Archivio;
}

namespace registry {

enum TipoDichiarante { PersonaFisica = 0, Ditta = 1 };

// The dialog's check of what was typed (texts already trimmed): the code and the surname or
// name must be filled ("Immetti i dati significativi!" otherwise); a person's code has 16
// characters, a company's 11 with a numeric value above 0. The first name is not examined.
bool controllaCampi(int tipo, const QString &codice, const QString &cognomeDenominazione);

// Writes the 770Testa row of a new declaration (sending 0, created by hand now) in one
// transaction, runs the Null repair and says "Memorizzazione nuovo 770 effettuata!". Returns
// the new key; 0 when nothing was written: the fiscal code exists already (any sending), or the
// write failed ("Errore nr. ..."); the message has been shown. The texts are stored as passed.
// For a type other than person and company, Tipodit and the names are left unwritten.
qint32 nuovo770(core::Archivio &archivio, int tipo, const QString &codFisc,
                const QString &cognomeDenominazione, const QString &nome);

} // namespace registry
