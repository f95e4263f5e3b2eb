#pragma once

#include "core/errors.h"
#include "declaration/checks/importifornitura.h"
#include "declaration/supply/tracciati.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// The field writer and reader of the telematic records. Records are bytes in Windows-1252, one
// byte per character, so positions in a record are positions in the file.
namespace declaration::supply {

// A supply that cannot be written: it names the record, the declaration or the setting and what
// is wrong. No file is produced after one.
class ErroreTelematico : public core::errors::AppError
{
public:
    using AppError::AppError;
};

// A declaration holding a value that its editor refuses or that the file cannot carry: the run
// leaves it out of the file and files the others. It names the declaration, each box, its value
// and the rule, one a line.
class DichiarazioneRifiutata : public ErroreTelematico
{
public:
    using ErroreTelematico::ErroreTelematico;
};

// --- Values as text ---------------------------------------------------------------------------

// An amount cell of a page table, read as strictly as the front page's numbers: Null or a blank
// text is 0; a number, or a text in the regional form ("1234,56"), is its value. Anything else
// (a text such as "1.234,56", "abc" or "0x10", a blob) and a number that testoImporto cannot
// write throw DichiarazioneRifiutata naming `chi` and `cella`.
double importoCella(const QVariant &value, const QString &chi, const QString &cella);
// False for eight digits other than zeros that are no day of the calendar ("31022017"); any
// other text is the writer's to take or refuse.
bool dataValida(const QString &ggmmaaaa);
// Whether eight plain digits "ddmmyyyy" are a day of the calendar; nothing for any other text.
std::optional<bool> giornoInCifre(QStringView ggmmaaaa);
// Val of a text, read by hand when it is digits between blanks, as nearly every cell and box is:
// Val itself costs more than the rest of a field.
double valoreDi(const QString &testo);
// A fiscal code as it is filed and matched: in capitals.
QString codiceFiscale(const QString &text);
// Whether `codice` can be a fiscal code: 16 letters and digits, or 11 digits.
bool codiceFiscaleValido(QStringView codice);
// Throws DichiarazioneRifiutata naming `chi` and the field `campo` when `codice`, blanks around it
// trimmed, is no fiscal code; a blank one passes when `vuotoAmmesso`.
void controllaCodiceFiscale(const QString &codice, const QString &chi, const QString &campo,
                            bool vuotoAmmesso);
// A value handed to the writer, as text: numbers as above, dates as "dd/mm/yyyy", Null as "".
QString testoValore(const QVariant &value);
// A front-page mark: "X" in any case, blanks trimmed, is 1; anything else its number.
double marca(const QVariant &value);
// A number taken to the nearest whole number (halves away from zero) in at least `minimo`
// digits, zeros on the left, a minus sign in front of a negative number: (5, 2) -> "05".
QString numeroConCifre(double valore, int minimo);

// --- Writer -----------------------------------------------------------------------------------

// Formats a value for a field of the given type code and length (see the layouts).
QString formattaCampo770(const QString &tipo, const QString &valore, int lunghezza);
// Right-aligns the value's text to the width of the mask (sixteen "@" in every use); a longer
// text stays whole.
QString formattaAllineato(const QString &valore, const QString &maschera);

// Writes one field of record type "A", "B", "D" or "Z" by its name into `record`, formatted by
// its type. `chi` names the declaration or the record in an error. Throws ErroreTelematico for
// a record type or field name that the layouts lack, and DichiarazioneRifiutata for a value longer
// than its field (blanks beyond the field excepted), for a non-numeric value in a numeric field,
// and for a control character or a character that Windows-1252 lacks.
void ScriviCampo770AA(const QString &tipoRecord, const QString &nomeCampo, const QVariant &valore,
                      QByteArray &record, const QString &chi);
// The same for a field of a layout already looked up (campoDi), which a builder does once for
// every record it writes.
void ScriviCampo770AA(const Campo &campo, const QVariant &valore, QByteArray &record,
                      const QString &chi);

// The common case of a text field (AN or CF) straight from the archive's UTF-8 bytes: a text of
// printable ASCII that fits is written as ScriviCampo770AA writes it; false, with nothing
// written, for anything else, which that general writer then takes.
bool ScriviTestoInPosto(const Campo &campo, QByteArrayView testo, QByteArray &record);
// The same for a whole number bound for a numeric field (NU, CN, CB, N1) that takes it: written as
// ScriviCampo770AA writes the number; false, with nothing written, for anything else.
bool ScriviNumeroInPosto(const Campo &campo, double numero, QByteArray &record);

// The Windows-1252 bytes of a text bound for the field `campo`; throws DichiarazioneRifiutata,
// naming `chi` and the field, for a control character (CR and LF included) or a character that the
// code page lacks.
QByteArray codifica(const QString &testo, const QString &chi, const QString &campo);

// Writes `testo` into `out`, one byte per character, when every character is printable ASCII
// (blank to '~'), the same bytes codifica gives; false, with `out` partly written, otherwise.
bool asciiStampabile(QStringView testo, char *out);

// A blank record of `tipo` ending with "A", CR, LF.
QByteArray recordVuoto(char tipo);

// --- Reader -----------------------------------------------------------------------------------

// The reader's lookup, for record types "A", "B" and "D" only: any other type shows "Tipo record
// non permesso!" and gives nothing. A name that the table lacks throws core::errors::AppError 3265.
std::optional<Campo> cercaCampoLettura(const QString &tipoRecord, const QString &nomeCampo);
// One field of a line of the file (decoded text): trimmed, one blank when empty, fewer
// characters when the line ends early; an empty text when the record type is refused.
QString leggiCampo770(const QString &tipoRecord, const QString &nomeCampo, const QString &riga);
// The same for a field already looked up.
QString leggiCampo770(const Campo &campo, const QString &riga);

} // namespace declaration::supply
