/*
 * Builds, once, the catalogue of every box the declaration and its master data store, each with
 * the Regola that judges it, and answers lookups and judgements against it. The private builders
 * make rules of each kind; frontespizio, prospetto and anagrafiche list the boxes, and indice
 * assembles them on first use into a static Indice with two hash lookups. Judging runs in two
 * steps: normalizza turns a text into the form the page keeps, then motivo dispatches on the
 * rule's kind to one motivo* function that returns an Italian reason or an empty string. Each of
 * those functions accepts an empty text, so a blank box is never refused by its kind.
 */
#include "declaration/checks/regolecaselle.h"

#include "core/citazione.h"
#include "core/columns.h"
#include "core/values.h"
#include "declaration/checks/controlloperiodi.h"
#include "declaration/checks/importifornitura.h"
#include "platform/cp1252.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace declaration::regole {
namespace {

bool cifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Only ASCII capitals count as letters: a lower-case letter fails, which is why normalizza raises
// letters before motivo runs.
bool letteraOCifra(QChar c)
{
    return cifra(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool soloCifre(const QString &testo)
{
    // True for the empty string as well; callers that must refuse an empty text test its size or
    // emptiness first.
    return std::all_of(testo.begin(), testo.end(), cifra);
}

// --- Building the rules -------------------------------------------------------------------------

Regola testo(int lunghezza, bool maiuscole = true)
{
    // A lunghezza of 0 sets no limit, since motivoTesto checks the length only when it is above 0.
    return {.genere = Genere::Testo, .lunghezza = lunghezza, .maiuscole = maiuscole};
}

Regola codice(int lunghezza)
{
    // With spazi false normalizza drops every blank, so " a 1" is kept as "A1".
    return {.genere = Genere::Codice, .lunghezza = lunghezza, .maiuscole = true, .spazi = false};
}

// A massimo of 0 or less leaves motivoNumero with no upper bound but the length.
Regola numero(int lunghezza, qint64 minimo, qint64 massimo)
{
    return {.genere = Genere::Numero,
            .lunghezza = lunghezza,
            .spazi = false,
            .minimo = minimo,
            .massimo = massimo};
}

// negativo lets a leading minus through motivoImporto; here only computed SX cells ask for it.
Regola importo(bool negativo = false)
{
    return {.genere = Genere::Importo, .spazi = false, .negativo = negativo};
}

Regola segno()
{
    // motivoSegno accepts only its fixed texts, whatever the length says.
    return {.genere = Genere::Segno, .lunghezza = 1, .maiuscole = true, .spazi = false};
}

Regola scelta(const QStringList &ammessi)
{
    return {.genere = Genere::Scelta,
            .lunghezza = 1,
            .maiuscole = true,
            .spazi = false,
            .ammessi = ammessi};
}

Regola data(RegolaData regola)
{
    // Eight digits ggmmaaaa; regola picks the range that motivoData applies.
    return {.genere = Genere::Data, .lunghezza = 8, .spazi = false, .data = regola};
}

Regola periodo()
{
    return {.genere = Genere::Periodo, .lunghezza = 6, .spazi = false};
}

// The front page: each column of 770Testa with the box that shows it (-1: no box types it).
// Lengths are the box's where it holds fewer characters than the record's field.
// clang-format off
QList<Casella> frontespizio()
{
    const QString t = core::columns::Testa;
    const Regola sesso = scelta({QStringLiteral("M"), QStringLiteral("F")});
    // Cognome and Denominazione both show in box 3, each with its own length; entries with -1 have
    // no box and are named by column.
    QList<Casella> c{
        {t, "DichiarCorrett",       0,  segno()},
        {t, "DichiarIntegr",        1,  segno()},
        {t, "EventiEccez",          2,  numero(1, 0, 9)},
        {t, "Cognome",              3,  testo(24)},
        {t, "Denominazione",        3,  testo(60)},
        {t, "Nome",                 4,  testo(20)},
        {t, "ComuneNasc",           5,  testo(40)},
        {t, "ProvNasc",             6,  codice(2)},
        {t, "DataNasc",             -1, data(RegolaData::Nascita)},
        {t, "Sesso",                7,  sesso},
        {t, "CodFiscDichiarante",   9,  regolaCodiceFiscale()},
        {t, "CodAttivita",          10, codice(6)},
        {t, "Telefono",             11, testo(12)},
        {t, "Email",                12, testo(100)},
        {t, "Stato",                13, numero(1, 0, 9)},
        {t, "NaturaGiuridica",      14, numero(2, 0, 99)},
        {t, "Situazione",           15, numero(1, 0, 9)},
        {t, "CodFiscDicastero",     16, regolaCodiceFiscaleNumerico()},
        {t, "rapLegaCodFisc",       17, regolaCodiceFiscale()},
        {t, "rapLegaCodCarica",     18, numero(2, 0, 15)},
        {t, "rapLegaDataCarica",    -1, data(RegolaData::Nessuna)},
        {t, "rapLegaCogn",          19, testo(24)},
        {t, "rapLegaNome",          20, testo(20)},
        {t, "rapLegaSesso",         21, sesso},
        {t, "rapLegaDatNasc",       -1, data(RegolaData::Nascita)},
        {t, "rapLegaComEstero",     23, testo(16)},
        {t, "rapLegaProvNasc",      24, codice(2)},
        {t, "rapLegaStatoEstero",   25, numero(3, 0, 999)},
        {t, "rapLegaStatoContea",   26, testo(16)},
        {t, "rapLegaResid",         27, testo(16)},
        {t, "rapLegaIndEstero",     28, testo(16)},
        {t, "rapLegaTel",           29, testo(12)},
        {t, "rapLegaDataFall",      -1, data(RegolaData::Nessuna)},
        {t, "CoFiEnteDich",         30, regolaCodiceFiscaleNumerico()},
        {t, "CasellaProspettoST",   31, segno()},
        {t, "CasellaProspettoSV",   32, segno()},
        {t, "CasellaProspettoSX",   33, segno()},
        {t, "CasellaProspettoSY",   34, segno()},
        {t, "CertifLavDip",         35, segno()},
        {t, "CertifLavAut",         36, segno()},
        {t, "avvisoTelematicoInvio", 38, segno()},
        {t, "Casellaattesta",       39, segno()},
        {t, "firmaDichiarante",     -1, segno()},
    };
    // Five signer groups, their code boxes at 43, 46, 49, 52 and 55 (43 + 3 * (gruppo - 1));
    // subject and signature have no box.
    for (int gruppo = 1; gruppo <= 5; ++gruppo) {
        const QString n = QString::number(gruppo);
        const int box = 43 + 3 * (gruppo - 1);
        c << Casella{t, "gruppo" + n + "codFisc", box, regolaCodiceFiscale()}
          << Casella{t, "gruppo" + n + "Soggetto", -1, numero(1, 0, 9)}
          << Casella{t, "gruppo" + n + "Firma", -1, segno()};
    }
    // The order of the list, not the box number, sets the order in the catalogue: box 60 comes
    // before 57 here.
    c += QList<Casella>{
        {t, "avvisoTelematicoRicezione", 60, segno()},
        {t, "codFiscInca",          57, regolaCodiceFiscale()},
        {t, "numIscralbo",          58, numero(5, 0, 99999)},
        {t, "impegnotrasm",         59, numero(1, 0, 2)},
        {t, "dataimpegno",          -1, data(RegolaData::Nessuna)},
        {t, "firmaInca",            -1, segno()},
        {t, "firmaIncaEstesa",      61, testo(0)},
        {t, "codFiscRespCaf",       62, regolaCodiceFiscale()},
        {t, "codFiscCAF",           63, regolaCodiceFiscaleNumerico()},
        {t, "codFiscProfessionista", 64, regolaCodiceFiscale()},
        {t, "firmaConform",         -1, segno()},
        {t, "firmaConformEstesa",   65, testo(0)},
        {t, "NonTrasmissioneQuadriST_SV_SX", 66, numero(1, 0, 9)},
        {t, "AltreRitenute",        67, segno()},
        {t, "TipoSostituto",        68, numero(1, 0, 1)},
    };
    return c;
}
// clang-format on

// The master data's boxes, by their table's columns: the intermediaries, whose code, signature
// and registration number the telematic processing files in record B, and the municipalities,
// whose name, province and place code a front page takes when one is picked.
QList<Casella> anagrafiche()
{
    const QString f = core::columns::Forn;
    const QString m = core::columns::Comuni;
    // Every entry has -1, so Casella::nome names these columns as they stand: nomeCella leaves a
    // text that is no cell code unchanged.
    return {
        {f, QStringLiteral("CodFiscIncaricato"), -1, regolaCodiceFiscale()},
        {f, QStringLiteral("FirmaIncaricato"), -1, testo(50)},
        {f, QStringLiteral("Numiscrizcaf"), -1, numero(5, 0, 99999)},
        {f, QStringLiteral("codfiscrespcaf"), -1, regolaCodiceFiscale()},
        {f, QStringLiteral("codicefiscalecaf"), -1, regolaCodiceFiscaleNumerico()},
        {f, QStringLiteral("firmaresponsabilecaf"), -1, testo(50)},
        {m, QStringLiteral("descomu"), -1, testo(40)},
        {m, QStringLiteral("codprov"), -1, codice(2)},
        {m, QStringLiteral("codavpo"), -1, numero(5, 0, 99999)},
        {m, QStringLiteral("codista"), -1, numero(6, 0, 999999)},
        {m, QStringLiteral("codcomx"), -1, codice(4)},
    };
}

// A cell of ST Erario, ST Regioni or SV.
Regola regolaPagamenti(int linea, int colonna)
{
    if (linea == 1)
        return colonna == 1 ? regolaCodiceFiscale() : numero(2, 0, 99);
    // Columns not listed, 2 to 8 and any past 14, fall to the default: amounts that may not be
    // negative.
    switch (colonna) {
    case 1:
        return periodo();
    case 9:
    case 12:
        return segno();
    case 10:
        return testo(16); // the notes
    case 11:
        return codice(4); // the tax code
    case 13:
        // A region code from 0 to CodiceRegioneMassimo, at most two digits.
        return numero(2, 0, supply::CodiceRegioneMassimo);
    case 14:
        return data(RegolaData::Versamento);
    default:
        return importo();
    }
}

Regola regolaSX(int linea, int colonna)
{
    if (linea == 31)
        return testo(16);
    // The total and the credit that the page's check computes may come out below zero.
    const bool calcolato = (linea == 4 && (colonna == 3 || colonna == 6 || colonna == 7)) ||
                           (linea == 32 && colonna == 2);
    // Example: SX4 column 3 gets importo(true), SX4 column 5 importo(false).
    return importo(calcolato);
}

Regola regolaSY(int linea, int colonna)
{
    // Fiscal-code cells are tested first, so they win over the line ranges below.
    if (core::columns::fiscalCodeCell(core::columns::cell(QStringLiteral("SY"), linea, colonna)))
        return regolaCodiceFiscale();
    if (linea == 1)
        return numero(2, 1, 99); // the code of exceptional events
    if (linea <= 6)
        // The typology and type codes beside each amount: a whole number above 0.
        return colonna % 2 == 0 ? importo() : numero(2, 1, 99);
    if (linea <= 15)
        return importo();
    switch (colonna) {
    case 3:
        return scelta({QStringLiteral("M"), QStringLiteral("F")});
    case 4:
        return data(RegolaData::Nascita);
    case 8:
        return numero(3, 0, 999); // the foreign state code
    case 9:
        return codice(1); // the causale
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
        // Free-length text: testo(0) sets no limit.
        return testo(0);
    default:
        return importo();
    }
}

QList<Casella> prospetto(const QString &tabella, const QStringList &celle)
{
    QList<Casella> caselle;
    for (const QString &cella : celle) {
        const QString lettere = cella.left(2);
        const int linea = cella.mid(2, 3).toInt();
        const int colonna = cella.mid(5, 3).toInt();
        const Regola r = lettere == QLatin1String("SX")   ? regolaSX(linea, colonna)
                         : lettere == QLatin1String("SY") ? regolaSY(linea, colonna)
                                                          : regolaPagamenti(linea, colonna);
        // -1: no box number, so messages name the cell by line and column.
        caselle << Casella{tabella, cella, -1, r};
    }
    return caselle;
}

// Header cells first, then every stored column of each line from firstLine to lastLine, line by
// line.
QStringList celleModulo(int prospettoIndice)
{
    QStringList celle = core::columns::headerCells(prospettoIndice);
    for (int linea = core::columns::firstLine(prospettoIndice);
         linea <= core::columns::lastLine(prospettoIndice); ++linea)
        for (const int colonna : core::columns::storedLineColumns(prospettoIndice))
            celle << core::columns::cell(core::columns::letters(prospettoIndice), linea, colonna);
    return celle;
}

// The catalogue and two indexes into it by position; positions stay valid because the static
// object is const and never changed after it is built.
struct Indice
{
    QList<Casella> caselle;
    QHash<QString, qsizetype> perColonna; // "table|column"
    QHash<QString, qsizetype> perCella;   // a cell code alone, the first table that has it
};

const Indice &indice()
{
    // C++ runs this initialiser once, on the first call, even when first calls come at the same
    // time; every call returns the same object.
    static const Indice i = [] {
        Indice n;
        n.caselle = frontespizio();
        n.caselle +=
            prospetto(core::columns::STErario, celleModulo(core::columns::ProspettoSTErario));
        // ST Regioni's cells carry the same codes from line 14 on, with the region code.
        n.caselle +=
            prospetto(core::columns::STRegioni, celleModulo(core::columns::ProspettoSTRegioni));
        n.caselle += prospetto(core::columns::SVComuni, celleModulo(core::columns::ProspettoSV));
        n.caselle += prospetto(core::columns::SX, core::columns::sxStoredCells());
        n.caselle += prospetto(core::columns::SY, core::columns::syCells());
        // Counted before the master data are appended, so perCella can only reach declaration
        // cells, never Forn or Comuni columns.
        const qsizetype celle = n.caselle.size();
        n.caselle += anagrafiche();
        for (qsizetype k = 0; k < n.caselle.size(); ++k) {
            const Casella &c = n.caselle.at(k);
            // The table is lower-cased, so lookups ignore its case; the column keeps its case and
            // must match exactly.
            n.perColonna.insert(c.tabella.toLower() + u'|' + c.colonna, k);
            // Front-page columns stay out of perCella, and the first table with a code keeps it: a
            // code found in both ST tables resolves to ST Erario, added first.
            if (k < celle && c.tabella != core::columns::Testa && !n.perCella.contains(c.colonna))
                n.perCella.insert(c.colonna, k);
        }
        return n;
    }();
    return i;
}

// Names the first character of `testo` that Windows-1252 lacks (an emoji, a Greek or Polish
// letter), as one character however many UTF-16 units it takes; empty when there is none.
QString fuoriCodifica(const QString &testo)
{
    for (qsizetype i = 0; i < testo.size(); ++i) {
        const QChar c = testo.at(i);
        // ASCII passes without a lookup; any other unit passes when Windows-1252 has a byte for
        // it.
        if (c.unicode() < 0x80 || platform::cp1252::byteOf(c) >= 0)
            continue;
        // A valid surrogate pair is named as one character with its full code point; a lone
        // surrogate is named as that unit alone.
        const bool coppia =
            c.isHighSurrogate() && i + 1 < testo.size() && testo.at(i + 1).isLowSurrogate();
        // The code point is written in capital hex padded to four digits: 0x3A9 appears as U+03A9.
        const char32_t punto = coppia ? QChar::surrogateToUcs4(c, testo.at(i + 1)) : c.unicode();
        return QStringLiteral("il carattere \"%1\" (U+%2) non si può scrivere nel file "
                              "telematico")
            .arg(testo.mid(i, coppia ? 2 : 1),
                 QString::number(uint(punto), 16).toUpper().rightJustified(4, u'0'));
    }
    return {};
}

bool spuntato(const QString &valore)
{
    const QString v = valore.trimmed();
    // "x" counts like "X"; any other text counts only when core::values::Val reads it above 0.
    return v.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 || core::values::Val(v) > 0;
}

} // namespace

QString Casella::nome() const
{
    // A box with a number is named by number and column; without one, a front-page field by its
    // column, any other cell through nomeCella.
    if (numero >= 0)
        return QStringLiteral("casella %1 (%2)").arg(numero).arg(colonna);
    return tabella == core::columns::Testa ? colonna : nomeCella(colonna);
}

const QList<Casella> &catalogo()
{
    return indice().caselle;
}

const Casella *casella(const QString &tabella, const QString &colonna)
{
    const Indice &i = indice();
    auto it = i.perColonna.constFind(tabella.toLower() + u'|' + colonna);
    // Only the two ST tables fall back to each other; any other miss gives nullptr.
    if (it == i.perColonna.cend() &&
        (tabella.compare(core::columns::STErario, Qt::CaseInsensitive) == 0 ||
         tabella.compare(core::columns::STRegioni, Qt::CaseInsensitive) == 0)) {
        // Either ST table finds the other's lines: both keep every line's columns.
        const QString altra = tabella.compare(core::columns::STErario, Qt::CaseInsensitive) == 0
                                  ? core::columns::STRegioni
                                  : core::columns::STErario;
        it = i.perColonna.constFind(altra.toLower() + u'|' + colonna);
    }
    // The pointer points into the static catalogue and stays valid for the rest of the program.
    return it == i.perColonna.cend() ? nullptr : &i.caselle.at(*it);
}

Regola regolaCella(const QString &codice)
{
    const Indice &i = indice();
    const auto it = i.perCella.constFind(codice);
    // An unknown code, and any front-page column (kept out of perCella), gives a
    // default-constructed Regola.
    return it == i.perCella.cend() ? Regola{} : i.caselle.at(*it).regola;
}

Regola regolaFrontespizio(const QString &colonna)
{
    const Casella *c = casella(core::columns::Testa, colonna);
    // An unknown column gives a default-constructed Regola.
    return c ? c->regola : Regola{};
}

QString nomeCella(const QString &codice)
{
    // Only two capitals followed by six digits are rewritten: "SV013007" gives "rigo SV13 colonna
    // 7"; any other text comes back unchanged.
    static const QRegularExpression forma(QStringLiteral("^([A-Z]{2})(\\d{3})(\\d{3})$"));
    const QRegularExpressionMatch m = forma.match(codice);
    if (!m.hasMatch())
        return codice;
    return QStringLiteral("rigo %1%2 colonna %3")
        .arg(m.captured(1))
        .arg(m.captured(2).toInt())
        .arg(m.captured(3).toInt());
}

const QList<CoppiaEsclusiva> &coppieEsclusive()
{
    // Pairs of front-page marks that may not both be set; motivoCoppia judges each pair.
    static const QList<CoppiaEsclusiva> coppie{
        {core::columns::Testa, QStringLiteral("DichiarCorrett"), QStringLiteral("DichiarIntegr")},
        {core::columns::Testa, QStringLiteral("CertifLavDip"), QStringLiteral("CertifLavAut")},
    };
    return coppie;
}

Regola regolaCodiceFiscale()
{
    // lunghezza 16 makes motivoCodiceFiscale accept either form, sixteen letters and digits or
    // eleven digits.
    return {.genere = Genere::CodiceFiscale, .lunghezza = 16, .maiuscole = true, .spazi = false};
}

Regola regolaCodiceFiscaleNumerico()
{
    // lunghezza 11 makes motivoCodiceFiscale accept only eleven digits.
    return {.genere = Genere::CodiceFiscale, .lunghezza = 11, .maiuscole = true, .spazi = false};
}

// --- Judging ------------------------------------------------------------------------------------

QString normalizza(const Regola &regola, const QString &testo)
{
    if (regola.genere == Genere::Libero)
        return testo;
    // A text of plain ASCII that it would leave as it is, most of what the import judges, is
    // given back without a copy.
    if (std::all_of(testo.begin(), testo.end(), [&](QChar c) {
            const char16_t u = c.unicode();
            return u >= 0x20 && u < 0x7F && restaComeSta(regola, u);
        }))
        return testo;
    // Blanks survive only in a Testo rule that allows them; control characters are dropped under
    // any rule, and so is any other white space where blanks are not kept.
    const bool spazi = regola.spazi && regola.genere == Genere::Testo;
    QString tenuto;
    tenuto.reserve(testo.size());
    for (const QChar c : testo) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (!spazi && c.isSpace()))
            continue;
        // One character for one: a capital that is two letters ("ß") stays as typed, and so does
        // a letter whose capital the file's code page lacks ("µ").
        const QChar capitale = c.toUpper();
        // Example: under a rule with capitals "é" becomes "É", which Windows-1252 holds.
        const bool sale = regola.maiuscole && c.isLower() && capitale.isUpper() &&
                          platform::cp1252::byteOf(capitale) >= 0;
        tenuto += sale ? capitale : c;
    }
    return tenuto;
}

QString motivo(const Regola &regola, const QString &testo)
{
    // Each kind goes to exactly one check; Libero accepts anything.
    switch (regola.genere) {
    case Genere::Libero:
        return {};
    case Genere::Testo:
        return motivoTesto(testo, regola.lunghezza);
    case Genere::CodiceFiscale:
        return motivoCodiceFiscale(testo, regola.lunghezza);
    case Genere::Codice:
        return motivoCodice(testo, regola.lunghezza);
    case Genere::Numero:
        return motivoNumero(testo, regola.lunghezza, regola.minimo, regola.massimo);
    case Genere::Importo:
        return motivoImporto(testo, regola.negativo);
    case Genere::Periodo:
        return motivoPeriodo(testo);
    case Genere::Data:
        return motivoData(testo, regola.data);
    case Genere::Segno:
        return motivoSegno(testo);
    case Genere::Scelta:
        return motivoScelta(testo, regola.ammessi);
    }
    // Reached only by a genere outside the listed values, which is then accepted.
    return {};
}

// True for a partial entry the box may hold while it is typed in, even though the save would
// refuse it; kinds not listed never have one.
bool inizioAmmesso(const Regola &regola, const QString &testo)
{
    switch (regola.genere) {
    // Example: "ABC" is a start of a 16-character code, while a full 16 characters no longer are.
    case Genere::CodiceFiscale:
        // Letters and digits, fewer than a whole code holds (an 11-digit code: digits).
        return testo.size() < regola.lunghezza &&
               std::all_of(testo.begin(), testo.end(),
                           regola.lunghezza == 11 ? cifra : letteraOCifra);
    // Example for a length of 2: "5" is a start; "05" and "12" are not.
    case Genere::Numero:
        // A number below its lowest, which more digits may lift ("0" of "05" is not).
        return !testo.isEmpty() && soloCifre(testo) && !testo.startsWith(u'0') &&
               (regola.lunghezza == 0 || testo.size() < regola.lunghezza);
    case Genere::Importo: {
        // While a box is typed in: a sign alone; points anywhere among the whole digits (a digit
        // taken out of "1.234.567,00", a decimal point "12.5"), which leaving the box reads and
        // lays out anew. The save refuses them as they stand.
        static const QRegularExpression punti(QStringLiteral("^-?[0-9.]+(,[0-9]{0,2})?$"));
        if (regola.negativo && testo == QLatin1String("-"))
            return true;
        // The pattern allows a minus, digits and points, then at most one comma with up to two
        // decimals; "1.234,5" becomes "1234,5" once the points are removed and is judged as an
        // amount.
        if (testo.contains(QLatin1String("..")) || !punti.match(testo).hasMatch())
            return false;
        return motivoImporto(QString(testo).remove(u'.'), regola.negativo).isEmpty();
    }
    default:
        return false;
    }
}

QString motivoCoppia(const CoppiaEsclusiva &coppia, const QString &prima, const QString &seconda)
{
    // Refused only when both sides count as marked.
    if (!spuntato(prima) || !spuntato(seconda))
        return {};
    return QStringLiteral("%1 e %2 non possono essere barrate entrambe")
        .arg(coppia.prima, coppia.seconda);
}

QString motivoTesto(const QString &testo, int lunghezza)
{
    // Checked in this order: control characters, then characters Windows-1252 lacks, then the
    // length.
    for (const QChar c : testo)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("carattere di controllo nel testo");
    // The file is single bytes of Windows-1252: a character it lacks could never be filed.
    if (const QString fuori = fuoriCodifica(testo); !fuori.isEmpty())
        return fuori;
    // The length counts UTF-16 units, as QString::size does.
    if (lunghezza > 0 && testo.size() > lunghezza)
        return QStringLiteral("\"%1\" supera i %2 caratteri della casella")
            .arg(core::errors::citazione(testo))
            .arg(lunghezza);
    return {};
}

QString motivoCodiceFiscale(const QString &testo, int lunghezza)
{
    // Empty passes; lower-case letters fail, so normalizza must raise them first.
    if (testo.isEmpty())
        return {};
    if (lunghezza == 11) {
        if (testo.size() == 11 && soloCifre(testo))
            return {};
        return QStringLiteral("codice fiscale \"%1\" non valido (11 cifre)")
            .arg(core::errors::citazione(testo));
    }
    if ((testo.size() == 16 && std::all_of(testo.begin(), testo.end(), letteraOCifra)) ||
        (testo.size() == 11 && soloCifre(testo)))
        return {};
    return QStringLiteral("codice fiscale \"%1\" non valido (16 lettere maiuscole e cifre, o 11 "
                          "cifre)")
        .arg(core::errors::citazione(testo));
}

QString motivoCodice(const QString &testo, int lunghezza)
{
    // Characters are checked before the length, so "a" is refused for its letter and not for its
    // size.
    if (!std::all_of(testo.begin(), testo.end(), letteraOCifra))
        return QStringLiteral("codice \"%1\" non valido (lettere maiuscole e cifre)")
            .arg(core::errors::citazione(testo));
    if (lunghezza > 0 && testo.size() > lunghezza)
        return QStringLiteral("codice \"%1\" più lungo di %2 caratteri")
            .arg(core::errors::citazione(testo))
            .arg(lunghezza);
    return {};
}

QString motivoNumero(const QString &testo, int lunghezza, qint64 minimo, qint64 massimo)
{
    if (testo.isEmpty())
        return {};
    if (!soloCifre(testo))
        return QStringLiteral("\"%1\" non è un numero intero senza segno")
            .arg(core::errors::citazione(testo));
    // Leading zeros off, the last digit kept.
    qsizetype zeri = 0;
    // zeri + 1 < size keeps the last digit: "000" leaves "0", "007" leaves "7".
    while (zeri + 1 < testo.size() && testo.at(zeri) == u'0')
        ++zeri;
    const QStringView cifre = QStringView(testo).mid(zeri);
    const qint64 tetto = massimo > 0 ? massimo : 0;
    // More than 15 significant digits are refused before toLongLong, so the conversion cannot
    // overflow qint64.
    const bool troppeCifre = (lunghezza > 0 && testo.size() > lunghezza) || cifre.size() > 15;
    const qint64 valore = troppeCifre ? 0 : cifre.toLongLong();
    // With numero(2, 0, 99), "007" has three characters in a box of two and is refused with the
    // range message "da 0 a 99"; with numero(2, 1, 99), "0" falls below the minimum.
    if (troppeCifre || (tetto > 0 && valore > tetto) || valore < minimo)
        return tetto > 0 ? QStringLiteral("\"%1\" non è un numero da %2 a %3")
                               .arg(core::errors::citazione(testo))
                               .arg(minimo)
                               .arg(tetto)
                         : QStringLiteral("\"%1\" non è un numero di al più %2 cifre")
                               .arg(core::errors::citazione(testo))
                               .arg(lunghezza);
    return {};
}

QString motivoImporto(const QString &testo, bool negativo)
{
    if (testo.isEmpty())
        return {};
    const bool meno = testo.startsWith(u'-');
    // One comma, the decimal one: "1,234,5" is no amount a user means.
    if (testo.count(u',') > 1)
        return QStringLiteral("importo \"%1\" con più di una virgola")
            .arg(core::errors::citazione(testo));
    if (meno && !negativo)
        return QStringLiteral("importo negativo \"%1\"").arg(core::errors::citazione(testo));
    // Only one minus is stripped; a text left starting with a sign ("--5", "-+5") is refused
    // rather than passed to amountFromText.
    const QString t = meno ? testo.mid(1) : testo;
    const std::optional<double> valore =
        t.startsWith(u'+') || t.startsWith(u'-') ? std::nullopt : core::values::amountFromText(t);
    if (!valore)
        return QStringLiteral("\"%1\" non è un importo (cifre, punti delle migliaia, una "
                              "virgola)")
            .arg(core::errors::citazione(testo));
    // Decimals are what follows the last comma, so "1,234" is refused for its three decimals.
    const QString decimali = t.contains(u',') ? t.mid(t.lastIndexOf(u',') + 1) : QString();
    if (decimali.size() > 2)
        return QStringLiteral("importo \"%1\" con più di due decimali")
            .arg(core::errors::citazione(testo));
    // The sign is put back before the supply check, so a long negative amount can fail where its
    // positive passes.
    if (!supply::testoImporto(meno ? -*valore : *valore))
        return QStringLiteral("l'importo \"%1\" supera quanto la fornitura telematica può "
                              "riportare (%2)")
            .arg(core::errors::citazione(testo), supply::limiteImporto());
    return {};
}

QString motivoImporto(double valore, bool negativo)
{
    // 0 passes at once under any rule.
    if (valore == 0)
        return {};
    char cifre[supply::LunghezzaValore];
    // Fast path: importoInCifre writes the amount and its sign is allowed.
    if (supply::importoInCifre(valore, cifre) >= 0 && (negativo || valore > 0))
        return {}; // nearly every amount: cents within the file's reach
    // Past the fast path the text is built only to quote in a message.
    const QString testo = supply::cifreDi(valore);
    if (valore < 0 && !negativo)
        return QStringLiteral("importo negativo \"%1\"").arg(testo);
    // Past 13 whole digits the cents are no longer the number's own: the digits are too many.
    const bool grande = !std::isfinite(valore) || std::fabs(valore) >= 1e13;
    // Example: 12.345 rounds to 12.35 at the cent and is refused for its third decimal; from 1e13
    // up no decimal check is made and testoImporto decides.
    if (!grande && std::round(valore * 100) / 100 != valore)
        return QStringLiteral("importo \"%1\" con più di due decimali").arg(testo);
    if (!supply::testoImporto(valore))
        return QStringLiteral("l'importo \"%1\" supera quanto la fornitura telematica può "
                              "riportare (%2)")
            .arg(testo, supply::limiteImporto());
    return {};
}

QString motivoPeriodo(const QString &testo)
{
    if (testo.isEmpty())
        return {};
    const auto p = core::values::periodFromMmyyyy(testo);
    if (!p)
        return QStringLiteral("periodo \"%1\" non valido").arg(core::errors::citazione(testo));
    // A well-formed period outside 2016 is refused: "012017" parses but is out of range, while
    // "122016" passes.
    if (!checks::periodoDiRiferimento(QDate(p->year, p->month, 1)))
        return QStringLiteral("periodo \"%1\" fuori dal periodo di riferimento (%2 - %3)")
            .arg(core::errors::citazione(testo),
                 core::values::shortDate(checks::primoGiornoRiferimento()),
                 core::values::shortDate(checks::ultimoGiornoRiferimento()));
    return {};
}

QString motivoData(const QString &ggmmaaaa, RegolaData regola)
{
    // "00000000" is treated as no date and passes like the empty text.
    if (ggmmaaaa.isEmpty() || ggmmaaaa == QLatin1String("00000000"))
        return {};
    // Non-digits are refused before parsing, so "01/01/16" is called nonexistent.
    const std::optional<QDate> giorno =
        soloCifre(ggmmaaaa) ? core::values::dateFromDdmmyyyy(ggmmaaaa) : std::nullopt;
    if (!giorno)
        return QStringLiteral("data \"%1\" inesistente").arg(core::errors::citazione(ggmmaaaa));
    switch (regola) {
    case RegolaData::Nessuna:
        break;
    case RegolaData::Versamento:
        // Example: 31/12/2015 is refused, 01/01/2016 passes.
        if (!checks::dataVersamentoAmmessa(*giorno))
            return QStringLiteral("data di versamento \"%1\" anteriore al %2")
                .arg(core::errors::citazione(ggmmaaaa),
                     core::values::shortDate(checks::primoGiornoRiferimento()));
        break;
    case RegolaData::Nascita:
        // Birth dates from 01/01/1900 to 31/12/2016, both included.
        if (*giorno < QDate(1900, 1, 1) || *giorno > checks::ultimoGiornoRiferimento())
            return QStringLiteral("data di nascita \"%1\" fuori dal periodo 01/01/1900 - %2")
                .arg(core::errors::citazione(ggmmaaaa),
                     core::values::shortDate(checks::ultimoGiornoRiferimento()));
        break;
    }
    return {};
}

QString motivoSegno(const QString &testo)
{
    // The front page stores a mark as "1" (and "0" for none), the prospetti as "X".
    static const QStringList ammessi{QString(), QStringLiteral("X"), QStringLiteral("1"),
                                     QStringLiteral("0")};
    // Compared exactly: "x" or " X" is refused, so normalizza must run first.
    if (ammessi.contains(testo))
        return {};
    return QStringLiteral("casella barrata \"%1\" non valida (X o nulla)")
        .arg(core::errors::citazione(testo));
}

QString motivoScelta(const QString &testo, const QStringList &ammessi)
{
    // An exact match: "m" fails unless normalizza has raised it to "M".
    if (testo.isEmpty() || ammessi.contains(testo))
        return {};
    return QStringLiteral("\"%1\" non valido (%2)")
        .arg(core::errors::citazione(testo), ammessi.join(QStringLiteral(" o ")));
}

} // namespace declaration::regole
