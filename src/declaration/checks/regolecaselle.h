#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The one catalogue of box rules: for every box of every page, keyed by its table and column
// (a prospetto's cell code, a column of 770Testa), what it takes and keeps. The page editors
// build their validators from it, the import judges what a firm brings with it and the writer
// judges each declaration with it, so that nothing is stored or filed that an editor would
// refuse.
namespace declaration::regole {

// What kind of value a box holds.
enum class Genere {
    Libero,        // no rule of its own (a box the program fills, a signature's flag)
    Testo,         // printable characters, at most `lunghezza`
    CodiceFiscale, // 16 letters and digits, or 11 digits; `lunghezza` 11: 11 digits only
    Codice,        // letters and digits (a province, an activity code, a tax code)
    Numero,        // digits only, a whole number from `minimo` to `massimo` (empty: none)
    Importo,       // an amount: digits, thousands points, one decimal comma, two decimals
    Periodo,       // "mmyyyy", a month of the reference year
    Data,          // "ddmmyyyy", a day of the calendar, and `data`'s rule
    Segno,         // a mark: "X" (stored "1" on the front page), or nothing
    Scelta,        // one of `ammessi`, or nothing
};

// What a date must be beside a day of the calendar.
enum class RegolaData {
    Nessuna,
    Versamento, // the reference year's first day or later
    Nascita,    // from 01/01/1900 to the reference year's last day
};

struct Regola
{
    Genere genere = Genere::Libero;
    int lunghezza = 0;      // the most characters, after normalisation (0: any)
    bool maiuscole = false; // kept (and filed) in capitals: lower-case letters become capitals
    bool spazi = true;      // false: a blank is no part of the value and is dropped
    qint64 minimo = 0;      // Numero: the lowest number other than nothing
    qint64 massimo = 0;     // Numero: the highest (0: as many as `lunghezza` digits hold)
    QStringList ammessi{};  // Scelta: the values taken
    bool negativo = false;  // Importo: the program's computed amount may be below zero
    RegolaData data = RegolaData::Nessuna;
};

// A box of the catalogue.
struct Casella
{
    QString tabella; // core::columns' table name ("770Testa", "770SY", ...)
    QString colonna; // the column: a cell code ("SY016001") or a 770Testa column ("rapLegaCodFisc")
    int numero = -1; // the front page's box number (box 17 ...); -1 on the prospetti
    Regola regola;
    // As messages name the box: "casella 17 (rapLegaCodFisc)", "rigo ST15 colonna 8".
    QString nome() const;
};

// Two boxes of which a declaration may hold one only.
struct CoppiaEsclusiva
{
    QString tabella;
    QString prima;
    QString seconda;
};

// --- The catalogue ----------------------------------------------------------------------------

// Every box of every page: the front page's columns, every cell of the prospetti, then the boxes
// of the master data (the intermediaries, the municipalities).
const QList<Casella> &catalogo();
// The box of `colonna` in `tabella`; nullptr when the catalogue has none. ST Erario and ST
// Regioni share their cell codes: either table finds the cell (column 13 in ST Regioni only).
const Casella *casella(const QString &tabella, const QString &colonna);
// The rule of a prospetto cell by its code alone ("ST015008"); Libero when there is none.
Regola regolaCella(const QString &codice);
// The rule of a front-page column ("rapLegaCodFisc"); Libero when there is none.
Regola regolaFrontespizio(const QString &colonna);
// How messages name a prospetto cell: "rigo ST15 colonna 8"; any other text as it stands.
QString nomeCella(const QString &codice);
// The pairs that exclude each other: correttiva and integrativa, lavoro dipendente and autonomo.
const QList<CoppiaEsclusiva> &coppieEsclusive();

// The rule every fiscal-code box shares (16 characters, or 11 digits), and the one of an
// 11-digit code (a company's, a ministry's, a CAF's).
Regola regolaCodiceFiscale();
Regola regolaCodiceFiscaleNumerico();

// --- Judging ----------------------------------------------------------------------------------

// The text as the box keeps it: control characters dropped, capitals where the rule keeps
// them, blanks dropped where it takes none (around a code or a number too). Nothing else
// changes: a text the rule refuses stays refused.
QString normalizza(const Regola &regola, const QString &testo);
// Whether normalizza() keeps the printable ASCII character `c` as it stands in a box of `regola`
// (no letter to raise, no blank to drop): a text made only of such characters is kept whole.
inline bool restaComeSta(const Regola &regola, char16_t c)
{
    const bool spazi = regola.spazi && regola.genere == Genere::Testo;
    return (spazi || c != u' ') && !(regola.maiuscole && c >= u'a' && c <= u'z');
}
// Why the rule refuses the whole text, in words a message can quote after the box's name;
// empty when it takes it. The text is judged as it stands: normalise it first.
QString motivo(const Regola &regola, const QString &testo);
// True when `testo`, refused, is the beginning of a text the rule takes (a fiscal code being
// typed): an editor lets it stand while the box is being typed in, and the save refuses it.
bool inizioAmmesso(const Regola &regola, const QString &testo);
// Why a pair holds both of its boxes; empty when it holds one at most. Both values are as
// stored: "X", "1" and any number above 0 count as ticked.
QString motivoCoppia(const CoppiaEsclusiva &coppia, const QString &prima, const QString &seconda);

// One function per rule, each on the whole text; empty when the text is taken.
QString motivoTesto(const QString &testo, int lunghezza);
QString motivoCodiceFiscale(const QString &testo, int lunghezza = 16);
QString motivoCodice(const QString &testo, int lunghezza);
QString motivoNumero(const QString &testo, int lunghezza, qint64 minimo, qint64 massimo);
QString motivoImporto(const QString &testo, bool negativo);
// The same rule on an amount the archive holds as a number: below zero where the box takes no
// sign, more than two decimals, or more than the supply file carries (not finite included).
QString motivoImporto(double valore, bool negativo);
QString motivoPeriodo(const QString &testo);
QString motivoData(const QString &ggmmaaaa, RegolaData regola);
QString motivoSegno(const QString &testo);
QString motivoScelta(const QString &testo, const QStringList &ammessi);

} // namespace declaration::regole
