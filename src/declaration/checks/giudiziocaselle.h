#pragma once

#include "declaration/checks/regolecaselle.h"

#include <QByteArrayView>
#include <QString>

// The catalogue's rules on values that did not come through an editor: a field of a supply
// record being imported, a value of the archive being filed.
namespace declaration::regole {

// Why the page of the box would refuse `testo`, as the archive holds it, once kept as the page
// keeps it (normalizza: in capitals, without blanks or control characters), or why the supply
// file cannot carry what it keeps (a character that Windows-1252 lacks). Empty when it takes it;
// then `tenuto`, when given, receives what the page keeps where that is not `testo` as it
// stands (a value an earlier version stored in another form), and is left alone otherwise.
QString motivoTenuto(const Regola &regola, const QString &testo, QString *tenuto = nullptr);
// The same for the text's UTF-8 bytes, as the archive holds them.
QString motivoTenuto(const Regola &regola, QByteArrayView utf8, QString *tenuto = nullptr);

// Why an amount box of `regola` cannot file what the archive holds: a number, by the
// catalogue's amount rule; a text, when it is no number in the regional form ("1234,56") or its
// number is refused; Null and a blank text are 0.
QString motivoImportoArchiviato(const Regola &regola, double numero);
QString motivoImportoArchiviato(const Regola &regola, const QString &testo);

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
