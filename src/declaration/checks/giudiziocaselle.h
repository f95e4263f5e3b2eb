#pragma once

#include "declaration/checks/regolecaselle.h"

#include <QByteArrayView>
#include <QString>

// The catalogue's rules on values that did not come through an editor: a field of a supply
// record being imported, a value of the archive being filed.
namespace declaration::regole {

// Why the page of the box would not hold `testo`, as the archive holds it, as it stands: its
// rule refuses it, or the page would keep it in another form (in capitals, without blanks or
// control characters). Empty when the page would hold it so.
QString motivoTenuto(const Regola &regola, const QString &testo);
// The same for the text's UTF-8 bytes, as the archive holds them.
QString motivoTenuto(const Regola &regola, QByteArrayView utf8);

// A value read from a supply record for a box, as the page would take it when typed: what the
// page keeps of it (in capitals, without blanks, where the page keeps it so), and why the page
// refuses it.
struct ValorePagina
{
    QString tenuto;
    QString motivo; // empty when the page takes it
};
ValorePagina comeLaPagina(const Regola &regola, const QString &testo);
// A number read from a field of fixed width, which the record fills with zeros on the left, as
// the page shows it: without them ("05" of a field of two is 5). Any other value as it stands.
QString senzaZeriDelCampo(const Regola &regola, const QString &testo);

// The box named as a message names it, with its column where the name lacks it, and why:
// "casella 17 (rapLegaCodFisc): ...", "campo DataNasc: ...", "rigo ST2 colonna 1 (ST002001): ...".
QString rifiuto(const Casella &casella, const QString &motivo);

} // namespace declaration::regole
