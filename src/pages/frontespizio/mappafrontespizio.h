#pragma once

#include "declaration/checks/regolecaselle.h"
#include "pages/common/pagemodel.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// The front page's box map: which box or date picker shows which column of 770Testa, how the
// stored value is shown and how the box's text is stored back. Load and save work on a page model
// (box name -> text) and a row (column -> value), so that they are tested without widgets.
namespace pages::frontespizio {

inline const QString Array = QStringLiteral("txtInputFrontespizio");
inline const QString DataNascita = QStringLiteral("dtpDataNascitaSostFrontespizio");
inline const QString DataCarica = QStringLiteral("dtpDataCaricaFrontespizio");
inline const QString DataImpegno = QStringLiteral("dtpDataImpegnoFrontespizio");
inline const QString DataNascitaRappresentante = QStringLiteral("dtpDataNascRapLegaFrontespizio");
inline const QString DataFallimento = QStringLiteral("dtpDataApFallimentoFrontespizio");

// "txtInputFrontespizio(n)".
QString casella(int numero);

// How a stored value is shown.
enum class Mostra {
    Nulla,          // this entry shows nothing (its box shows another column)
    Flag,           // "X" when the number of the trimmed column is greater than 0
    Codice,         // the number of the text as a 16-bit integer ("0" when none)
    Intero,         // a whole-number column in plain decimal
    Testo,          // as stored
    Rifilato,       // trimmed
    NomeOCognome,   // trimmed Denominazione when not empty, else trimmed Cognome
    SessoM,         // "X" when the trimmed column is exactly "M"
    SessoF,         // "X" when the trimmed column is exactly "F"
    Soggetto,       // "X" when the whole-number column is greater than 0
    SePositivo,     // trimmed when the number of the column is greater than 0, else empty
    NumeroPositivo, // the number in plain decimal when greater than 0, else empty
    Numero,         // the number in plain decimal, 0 included
    FirmaConforme,  // trimmed when the trimmed firmaConform is not empty, else empty
    Data,           // a picker: "ddmmyyyy" as "dd/mm/yyyy"; anything else no date
};

// How a box's text is stored.
enum class Salva {
    Nulla,       // not written
    Flag,        // "1" when the box is not blank, else "0"
    FlagSuX,     // "1" when the text is exactly "X", else "0"
    FlagFirma,   // "1" when the box is not blank, else empty text
    Rifilato,    // trimmed
    Testo,       // as typed when not blank, else empty text
    TestoSempre, // as typed, blank or not
    Piccolo,     // the number of the text as a 16-bit integer; 0 when blank
    Registro,    // the whole text as a 32-bit integer (it must be a number); 0 when blank
    Impegno,     // the number of the text written as text; "0" when blank
    Sesso,       // "F" when the next box is not blank, else "M" when this one is not, else ""
    Data,        // "ddmmyyyy", or Null without a date
    DataOVuota,  // "ddmmyyyy", or empty text without a date
};

// Whose column it is: the subject type (tipoDit) decides whether it is written from the box.
enum class Soggetto {
    Tutti,
    Persona, // written from the box for "P", empty (a date: Null) for "S"
    Societa, // written from the box for "S", empty for "P"
};

struct Voce
{
    QString casella; // box or picker name
    QString colonna;
    Mostra mostra;
    Salva salva;
    Soggetto soggetto = Soggetto::Tutti;
    declaration::regole::Regola regola{}; // the catalogue's rule of `colonna`, found once
};

// The whole map, in box order (a box that feeds two columns has two entries).
const QList<Voce> &mappa();

// The 82 columns that load and save select, in their order.
const QStringList &colonneLette();

// The box a column is written from, for messages: "casella 3 (Denominazione)".
QString descrizioneColonna(const QString &colonna);

// Fills the page's boxes from a row of 770Testa (column -> value). Throws core::errors::AppError 6
// when a code does not fit 16 bits.
void mostraRiga(const QVariantMap &riga, pages::PageModel &pagina);

// The values a save writes, from the page and the subject type ("P" or "S", compared trimmed and
// upper-cased as every reader of Tipodit does). With any other type the columns of the person or
// company rule are left out, so that nothing is wiped on a guess. Throws core::errors::AppError (13
// type mismatch, 6 overflow) naming the box when a text does not convert.
QVariantMap rigaDaPagina(const pages::PageModel &pagina, const QString &tipoDit);

// The data check: the commitment (box 59) must be empty, 0, 1 or 2. Shows its own message.
bool controllaImpegno(const pages::PageModel &pagina);

} // namespace pages::frontespizio
