// The D records of SX, ST Erario, ST Regioni and SV and the I records of SY: per module a header
// and a run of slots (cell code and 16-character value) from position 90.
#include "declaration/supply/fornitura.h"

#include "core/citazione.h"
#include "core/archivio.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/values.h"
#include "declaration/checks/controlloperiodi.h"
#include "declaration/checks/giudiziocaselle.h"
#include "declaration/supply/letturefornitura.h"
#include "declaration/supply/tracciati.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include <sqlite3.h>

namespace declaration::supply {
namespace {

// A D record continues only when another slot must follow a record already longer than 1480
// characters (58 slots); an I record takes slots while they end by position 1897 (75 slots).
constexpr int LimiteD = 1480;
constexpr int LimiteI = LunghezzaRecord - 3 - LunghezzaSlot;

// How a cell goes into its slot, and when.
enum class Forma {
    Testata,        // the module's header cell: not 0, two digits, repeated in continuations
    Periodo,        // "mmyyyy", six digits; a blank period ends the module's lines
    Importo,        // an amount above 0, right-aligned
    ImportoNonZero, // an amount other than 0 (SX), right-aligned
    Casella,        // a mark: not blank, written "1"
    Testo,          // not blank, the text as stored, left-aligned
    Codice,         // a fiscal code: as Testo, in capitals
    Regione,        // not blank: two digits, refused above CodiceRegioneMassimo
    Data,           // "ddmmyyyy" whose number is above 0, right-aligned
    NumeroInTesto,  // a text of digits whose number is above 0, trimmed and right-aligned
    TestoNonZero,   // a text that is not blank and not the number 0, trimmed and right-aligned
};

struct Cella
{
    Cella(const QString &nome, Forma come)
        : codice(nome)
        , forma(come)
        , ascii(nome.toLatin1())
        , inPosto(ascii.size() == LunghezzaCodice && QString::fromLatin1(ascii) == nome)
        , linea(nome.mid(2, 3).toInt())
        , colonna(nome.mid(5, 3).toInt())
        , rigo(nome.left(2) + QString::number(linea))
    {
    }
    QString codice;
    Forma forma;
    QByteArray ascii; // the code's bytes
    bool inPosto;     // whether they are its eight characters, which a slot takes as they are
    int linea;
    int colonna;
    QString rigo; // its line, as messages name it: "ST2"
    // The box whose rule judges the cell before it is filed, and that rule as the slot takes it:
    // an SX amount is filed with its sign.
    const regole::Casella *casella = nullptr;
    regole::Regola regola;
};

// The cells of one prospetto in the order of their slots, and the query that reads exactly them.
struct Prospetto
{
    QString tabella;
    QString nome;
    char tipo; // 'D' or 'I'
    QList<Cella> celle;
    QString sql;            // the modules of one declaration
    QString sqlCorsa;       // the modules of the run's declarations (a JSON array), in its order
    bool pagamenti = false; // of payment lines, each judged whole as its page's save does
};

Prospetto prospetto(const QString &tabella, const QString &nome, char tipo, QList<Cella> celle)
{
    for (Cella &cella : celle)
        if (const regole::Casella *casella = regole::casella(tabella, cella.codice)) {
            cella.casella = casella;
            cella.regola = casella->regola;
            if (cella.forma == Forma::ImportoNonZero)
                cella.regola.negativo = true;
        }
    QStringList colonne{QStringLiteral("[Modulo]")};
    for (const Cella &cella : celle)
        colonne << QLatin1Char('[') + cella.codice + QLatin1Char(']');
    QStringList colonneCorsa{QStringLiteral("k.[key]")};
    for (const QString &colonna : std::as_const(colonne))
        colonneCorsa << QStringLiteral("t.") + colonna;
    // The declarations drive the read (CROSS JOIN keeps them the outer loop), and each finds its
    // modules through the unique index on Key770 and Modulo, in module order.
    return {tabella,
            nome,
            tipo,
            std::move(celle),
            QStringLiteral("SELECT %1 FROM [%2] WHERE [Key770] = ? ORDER BY [Modulo]")
                .arg(colonne.join(QStringLiteral(", ")), tabella),
            QStringLiteral("SELECT %1 FROM json_each(?) AS k CROSS JOIN [%2] AS t "
                           "ON t.[Key770] = k.[value]")
                .arg(colonneCorsa.join(QStringLiteral(", ")), tabella)};
}

// The records of one prospetto of one declaration, built module by module where they go: at the
// end of `out`. `testata` is the blank record with the declaration's header, which the records of
// its prospetti of one type share: made by the first that needs it.
class Scrittore
{
public:
    Scrittore(char tipo, StatoFornitura &stato, qint32 key770, const QString &prospetto,
              QByteArray &out, QByteArray &testata)
        : m_tipo(tipo)
        , m_limite(tipo == 'I' ? LimiteI : LimiteD)
        , m_stato(stato)
        , m_key770(key770)
        , m_prospetto(prospetto)
        , m_out(out)
        , m_testata(testata)
    {
    }

    // Begins the records of a module; `codiceTestata` and `valoreTestata` make the module's
    // header-cell slot, repeated at the head of each of its records (none when empty).
    void iniziaModulo(int modulo, const QString &codiceTestata = {},
                      const QString &valoreTestata = {})
    {
        if (m_stato.progrModulo == std::numeric_limits<qint32>::max())
            throw ErroreTelematico(core::errors::Overflow,
                                   prospetto() + QStringLiteral(": troppi moduli."));
        ++m_stato.progrModulo;
        m_numeroModulo = modulo;
        m_modulo.clear(); // named only when a message or the general writer needs it
        // The header's fields, looked up once.
        static const std::array<Campo, 4> campi = [] {
            std::array<Campo, 4> trovati;
            const char *nomi[] = {"Tiporecord", "CodFiscDichiarante", "IdSoftware", "ProgrModulo"};
            for (size_t i = 0; i < trovati.size(); ++i)
                trovati[i] = *campoDi(TracciatoD(), QString::fromLatin1(nomi[i]));
            return trovati;
        }();
        // What every module of the declaration shares is written once, with its first module;
        // each module writes its number over the last one's.
        if (m_testata.isEmpty()) {
            m_testata = recordVuoto(m_tipo);
            const QString valori[] = {QString(QLatin1Char(m_tipo)), m_stato.codFiscDitta,
                                      m_stato.idSoftware};
            for (size_t i = 0; i < 3; ++i)
                if (!ScriviTestoInPosto(campi[i], valori[i].toUtf8(), m_testata))
                    ScriviCampo770AA(campi[i], valori[i], m_testata, chi());
        }
        // The module's number, zeros on the left, as the numeric field writes it: the whole
        // field.
        const Campo &progr = campi[3];
        qint64 limite = 1;
        for (int i = 0; i < progr.lunghezzaCampo && limite <= m_stato.progrModulo; ++i)
            limite *= 10;
        if (m_stato.progrModulo >= 0 && m_stato.progrModulo < limite &&
            progr.posizioneCampo - 1 + progr.lunghezzaCampo <= m_testata.size()) {
            char *cifra = m_testata.data() + progr.posizioneCampo - 1 + progr.lunghezzaCampo;
            for (qint64 n = m_stato.progrModulo, i = 0; i < progr.lunghezzaCampo; ++i, n /= 10)
                *--cifra = char('0' + n % 10);
        } else {
            ScriviCampo770AA(progr, m_stato.progrModulo, m_testata, chi());
        }
        m_slotTestata.reset();
        if (!codiceTestata.isEmpty())
            m_slotTestata = slot(codiceTestata, valoreTestata, true);
        iniziaRecord();
    }

    // A value written right-aligned in its 16 characters (amounts, codes, periods, dates).
    void destra(const QString &codice, const QString &valore)
    {
        aggiungi(slot(codice, valore, true));
    }
    // The same for a code and a value already in printable ASCII, the value of at most 16.
    void destra(const QByteArray &codice, const char *valore, qsizetype lunghezza)
    {
        aggiungi(slot(codice, valore, lunghezza, true));
    }
    void sinistra(const QByteArray &codice, const char *valore, qsizetype lunghezza)
    {
        aggiungi(slot(codice, valore, lunghezza, false));
    }
    // A text as stored, left-aligned; blanks beyond the 16 characters may go.
    void sinistra(const QString &codice, const QString &valore)
    {
        const QString testo =
            valore.size() > LunghezzaValore && valore.mid(LunghezzaValore).trimmed().isEmpty()
                ? valore.left(LunghezzaValore)
                : valore;
        aggiungi(slot(codice, testo, false));
    }

    void chiudiRecord()
    {
        qint32 &contatore = m_tipo == 'I' ? m_stato.numRecordI : m_stato.numRecordD;
        if (contatore == std::numeric_limits<qint32>::max())
            throw ErroreTelematico(core::errors::Overflow,
                                   prospetto() + QStringLiteral(": troppi record."));
        ++contatore; // the record is in place
    }

    const QString &chi() const
    {
        if (m_modulo.isEmpty())
            m_modulo = QStringLiteral("%1, modulo %2").arg(prospetto()).arg(m_numeroModulo);
        return m_modulo;
    }
    // Named only when a message needs it: most declarations have no module of most prospetti.
    QString prospetto() const
    {
        if (m_chi.isEmpty())
            m_chi = QStringLiteral("Dichiarazione %1 (%2), %3")
                        .arg(m_key770)
                        .arg(m_stato.codFiscDitta.trimmed(), m_prospetto);
        return m_chi;
    }

private:
    using Posto = std::array<char, LunghezzaSlot>;

    Posto slot(const QByteArray &codice, const char *valore, qsizetype lunghezza,
               bool aDestra) const
    {
        Posto posto;
        posto.fill(' ');
        std::memcpy(posto.data(), codice.constData(), LunghezzaCodice);
        std::memcpy(posto.data() + LunghezzaCodice + (aDestra ? LunghezzaValore - lunghezza : 0),
                    valore, size_t(lunghezza));
        return posto;
    }

    // The cell code and the value aligned in its 16 characters, as bytes.
    Posto slot(const QString &codice, const QString &valore, bool aDestra) const
    {
        if (valore.size() > LunghezzaValore)
            throw DichiarazioneRifiutata(
                core::errors::Overflow,
                QStringLiteral("%1, campo %2: il valore \"%3\" supera i 16 "
                               "caratteri.")
                    .arg(chi(), codice, core::errors::citazione(valore.trimmed())));
        Posto posto;
        posto.fill(' ');
        const qsizetype inizio = LunghezzaCodice + (aDestra ? LunghezzaValore - valore.size() : 0);
        if (codice.size() == LunghezzaCodice && asciiStampabile(codice, posto.data()) &&
            asciiStampabile(valore, posto.data() + inizio))
            return posto;
        const QString allineato = aDestra ? formattaAllineato(valore, QString(LunghezzaValore, '@'))
                                          : valore.leftJustified(LunghezzaValore, ' ');
        const QByteArray bytes = codifica(codice + allineato, chi(), codice);
        std::memcpy(posto.data(), bytes.constData(),
                    size_t(qMin(bytes.size(), qsizetype(LunghezzaSlot))));
        return posto;
    }

    void iniziaRecord()
    {
        m_inizio = m_out.size();
        m_out += m_testata;
        m_lunghezza = LunghezzaTestataD;
        if (m_slotTestata)
            metti(*m_slotTestata);
    }

    void aggiungi(const Posto &slot)
    {
        if (m_lunghezza > m_limite) {
            chiudiRecord();
            iniziaRecord();
        }
        metti(slot);
    }

    void metti(const Posto &slot)
    {
        std::memcpy(m_out.data() + m_inizio + m_lunghezza, slot.data(), LunghezzaSlot);
        m_lunghezza += LunghezzaSlot;
    }

    char m_tipo;
    int m_limite;
    StatoFornitura &m_stato;
    qint32 m_key770;
    QString m_prospetto;
    mutable QString m_chi;
    int m_numeroModulo = 0;
    mutable QString m_modulo;
    QByteArray &m_out;
    QByteArray &m_testata; // the blank record of the module, with its header
    std::optional<Posto> m_slotTestata;
    qsizetype m_inizio = 0; // where the record being built begins in m_out
    int m_lunghezza = 0;    // how much of it is filled
};

// An amount cell and the text it is filed with, formatted once (see importoCella).
struct Importo
{
    double valore = 0;
    QString testo;
};

Importo importoDi(const QVariant &valore, const QString &chi, const QString &cella)
{
    // A number that the archive holds as one, nearly every cell, is checked by formatting it.
    if (valore.typeId() == QMetaType::Double || valore.typeId() == QMetaType::LongLong) {
        const double numero = valore.toDouble();
        if (auto testo = testoImporto(numero))
            return {numero, *std::move(testo)};
    }
    const double numero = importoCella(valore, chi, cella);
    return {numero, testoNumero(numero)};
}

// A "ddmmyyyy" text that is a day of the calendar.
bool dataEsiste(const QString &testo)
{
    return core::values::dateFromDdmmyyyy(testo).has_value();
}

QString codice(const QString &lettere, int rigo, int colonna)
{
    return core::columns::cell(lettere, rigo, colonna);
}

// ST Erario, ST Regioni and SV: one family over a table, a line range and a list of columns.
Prospetto pagamenti(const QString &tabella, const QString &nome, const QString &lettere,
                    int primoRigo, int ultimoRigo, bool testata, const QList<int> &colonne)
{
    QList<Cella> celle;
    if (testata)
        celle.append({codice(lettere, 1, 2), Forma::Testata});
    for (int rigo = primoRigo; rigo <= ultimoRigo; ++rigo) {
        for (int colonna : colonne) {
            Forma forma = Forma::Importo;
            switch (colonna) {
            case 1:
                forma = Forma::Periodo;
                break;
            case 9:
                forma = Forma::Casella;
                break;
            case 10:
            case 11:
                forma = Forma::Testo;
                break;
            case 13:
                forma = Forma::Regione;
                break;
            case 14:
                forma = Forma::Data;
                break;
            default:
                break;
            }
            celle.append({codice(lettere, rigo, colonna), forma});
        }
    }
    Prospetto p = prospetto(tabella, nome, 'D', celle);
    p.pagamenti = true;
    return p;
}

Prospetto prospettoSX()
{
    const QList<std::pair<int, QList<int>>> importi{
        {1, {1, 2, 3}},  {4, {2, 3, 4, 6, 7}},  {31, {}},        {32, {1, 2}},       {33, {1, 2}},
        {35, {1, 2, 3}}, {37, {1, 2, 3, 4, 6}}, {40, {1, 2, 3}}, {47, {1, 2, 3, 4}},
    };
    // Column 005 of lines 037 and 047 is kept by the editor but never filed.
    QList<Cella> celle;
    for (const auto &[rigo, colonne] : importi) {
        if (rigo == 31)
            for (int colonna = 1; colonna <= 3; ++colonna)
                celle.append({codice("SX", 31, colonna), Forma::Testo});
        for (int colonna : colonne)
            celle.append({codice("SX", rigo, colonna), Forma::ImportoNonZero});
    }
    return prospetto(core::columns::SX, QStringLiteral("prospetto SX"), 'D', celle);
}

Prospetto prospettoSY()
{
    QList<Cella> celle{{codice("SY", 1, 1), Forma::Codice},
                       {codice("SY", 1, 2), Forma::TestoNonZero}};
    const auto aggiungi = [&](int rigo, int colonna, Forma forma) {
        const QString cella = codice("SY", rigo, colonna);
        celle.append({cella, core::columns::fiscalCodeCell(cella) ? Forma::Codice : forma});
    };
    for (int rigo = 2; rigo <= 6; ++rigo) {
        aggiungi(rigo, 1, Forma::Testo);
        for (int colonna = 2; colonna <= 11; ++colonna)
            aggiungi(rigo, colonna, colonna % 2 == 0 ? Forma::Importo : Forma::NumeroInTesto);
    }
    for (int rigo = 7; rigo <= 11; ++rigo) {
        aggiungi(rigo, 1, Forma::Testo);
        aggiungi(rigo, 2, Forma::Testo);
        aggiungi(rigo, 3, Forma::Importo);
    }
    for (int rigo = 12; rigo <= 15; ++rigo) {
        aggiungi(rigo, 1, Forma::Testo);
        aggiungi(rigo, 2, Forma::Importo);
        aggiungi(rigo, 3, Forma::Importo);
    }
    for (int rigo = 16; rigo <= 20; ++rigo) {
        for (int colonna = 1; colonna <= 15; ++colonna)
            aggiungi(rigo, colonna, colonna == 8 || colonna >= 10 ? Forma::Importo : Forma::Testo);
    }
    return prospetto(core::columns::SY, QStringLiteral("prospetto SY"), 'I', celle);
}

// Whether `tabella` has the unique index on Key770 and Modulo (of every row) that keeps each
// declaration's modules in order without sorting them.
bool indiceModuli(const core::db::Statements &letture, const QString &tabella)
{
    static const QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM pragma_index_list(?1) AS l WHERE l.[unique] AND NOT l.[partial] AND "
        "(SELECT group_concat(UPPER(i.[name]), ',') FROM (SELECT [name] FROM "
        "pragma_index_info(l.[name]) ORDER BY [seqno]) AS i) = 'KEY770,MODULO'");
    core::db::Reader righe = letture.bind(sql, {tabella});
    const bool trovato = righe.next() && righe.value(0).toLongLong() > 0;
    while (righe.next()) {
    }
    return trovato;
}

// The run-wide read of the prospetto when `key770` is the declaration that the run is at;
// nothing when a builder is called on its own or the table lacks its index.
RigheDellaCorsa *moduliDellaCorsa(core::Archivio &archivio, const Prospetto &p, qint32 key770,
                                  StatoFornitura &stato)
{
    LettureDellaCorsa *corsa = lettureDellaCorsa(key770, stato);
    if (!corsa)
        return nullptr;
    auto trovata = corsa->moduli.find(p.tabella);
    if (trovata == corsa->moduli.end()) {
        std::optional<RigheDellaCorsa> moduli;
        if (indiceModuli(letture(archivio, stato), p.tabella)) {
            moduli.emplace(letture(archivio, stato).bind(p.sqlCorsa, {corsa->chiavi}),
                           &corsa->rifiutate);
        }
        trovata = corsa->moduli.emplace(p.tabella, std::move(moduli)).first;
    }
    return trovata->second ? &*trovata->second : nullptr;
}

// What inCifre did with a cell.
enum class InCifre {
    Fatta,    // the cell is done (filed, or nothing to file)
    Fine,     // a blank period: the module's lines end here
    Generale, // left to the general path
};

// The common cells straight from the row into their slot, with the bytes the general path
// gives: an amount held as a number (a blank or zero one gives no slot), a text of plain ASCII
// that fits, a blank box, a period of six digits, a mark, a day in eight digits. What it leaves
// to the general path is what that path also refuses when it must.
InCifre inCifre(const core::db::StoredValue &letta, const Cella &c, Scrittore &scrittore)
{
    const int tipo = letta.type;
    switch (c.forma) {
    case Forma::Importo:
    case Forma::ImportoNonZero: {
        if (tipo == SQLITE_NULL)
            return InCifre::Fatta; // 0
        if (tipo != SQLITE_INTEGER && tipo != SQLITE_FLOAT)
            return InCifre::Generale;
        const double numero = tipo == SQLITE_INTEGER ? double(letta.integer) : letta.real;
        if (numero == 0)
            return InCifre::Fatta;
        if (numero < 0 && c.forma == Forma::Importo)
            return InCifre::Generale; // refused
        char cifre[LunghezzaValore];
        const qsizetype lunghezza = importoInCifre(numero, cifre);
        if (lunghezza < 0)
            return InCifre::Generale;
        scrittore.destra(c.ascii, cifre, lunghezza);
        return InCifre::Fatta;
    }
    case Forma::Testo:
    case Forma::Codice: {
        if (tipo == SQLITE_NULL)
            return InCifre::Fatta; // blank
        if (tipo != SQLITE_TEXT)
            return InCifre::Generale;
        const QByteArrayView testo = letta.text;
        qsizetype lunghezza = testo.size();
        bool bianco = true;
        for (char ch : testo) {
            if (ch < ' ' || ch > '~')
                return InCifre::Generale;
            bianco = bianco && ch == ' ';
        }
        if (bianco)
            return InCifre::Fatta;
        // Blanks beyond the 16 characters may go.
        if (lunghezza > LunghezzaValore) {
            for (qsizetype j = LunghezzaValore; j < lunghezza; ++j)
                if (testo.at(j) != ' ')
                    return InCifre::Generale;
            lunghezza = LunghezzaValore;
        }
        char valore[LunghezzaValore];
        for (qsizetype j = 0; j < lunghezza; ++j) {
            const char ch = testo.at(j);
            valore[j] =
                c.forma == Forma::Codice && ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
        }
        scrittore.sinistra(c.ascii, valore, lunghezza);
        return InCifre::Fatta;
    }
    case Forma::Periodo:
    case Forma::Casella:
    case Forma::Regione:
    case Forma::Data:
    case Forma::NumeroInTesto:
    case Forma::TestoNonZero: {
        // No value, or a blank one, fills no slot; a blank period ends the module's lines.
        if (tipo == SQLITE_NULL || (tipo == SQLITE_TEXT && core::values::blankText(letta.text)))
            return c.forma == Forma::Periodo ? InCifre::Fine : InCifre::Fatta;
        if (tipo != SQLITE_TEXT)
            return InCifre::Generale;
        const QByteArrayView t = letta.text;
        if (c.forma == Forma::Periodo && t.size() == 6 && core::values::digitsOnly(t)) {
            const int mese = (t[0] - '0') * 10 + (t[1] - '0');
            if (mese < 1 || mese > 12)
                return InCifre::Generale; // refused
            scrittore.destra(c.ascii, t.data(), t.size());
            return InCifre::Fatta;
        }
        if (c.forma == Forma::Casella &&
            std::all_of(t.begin(), t.end(), [](char ch) { return uchar(ch) < 0x80; })) {
            scrittore.destra(c.ascii, "1", 1); // a mark of any letter that is no blank
            return InCifre::Fatta;
        }
        if (c.forma == Forma::Data && t.size() == 8 && core::values::digitsOnly(t) &&
            t != "00000000") {
            char16_t cifre[8];
            std::copy(t.begin(), t.end(), cifre);
            if (!core::values::dateFromDdmmyyyy(QStringView(cifre, 8)))
                return InCifre::Generale; // refused
            scrittore.destra(c.ascii, t.data(), t.size());
            return InCifre::Fatta;
        }
        return InCifre::Generale;
    }
    default:
        return InCifre::Generale;
    }
}

// The cells of a module's row, each read once as SQLite stores it.
using CelleLette = QVarLengthArray<core::db::StoredValue, 160>;

// The cell `colonna` of `righe`, read as `letta`, as Row::number reads it.
double numeroDi(const core::db::StoredValue &letta, const core::db::Reader &righe, int colonna)
{
    switch (letta.type) {
    case SQLITE_INTEGER:
        return double(letta.integer);
    case SQLITE_FLOAT:
        return letta.real;
    case SQLITE_NULL:
        return 0;
    default:
        return righe.number(colonna);
    }
}

// Whether the cell `colonna` of `righe`, read as `letta`, is a day "ddmmyyyy" as
// dateFromDdmmyyyy reads its text; a short text of plain ASCII is read where it stands.
bool giornoDi(const core::db::StoredValue &letta, const core::db::Reader &righe, int colonna)
{
    char16_t largo[16];
    if (letta.type != SQLITE_TEXT || letta.text.size() > qsizetype(std::size(largo)) ||
        !std::all_of(letta.text.begin(), letta.text.end(), [](char c) { return uchar(c) < 0x80; }))
        return core::values::dateFromDdmmyyyy(righe.text(colonna)).has_value();
    std::copy(letta.text.begin(), letta.text.end(), largo);
    return core::values::dateFromDdmmyyyy(QStringView(largo, letta.text.size())).has_value();
}

// What the page keeps of the text cells of a module that an earlier version stored in another
// form, by their place in the prospetto's cells; empty when every cell is kept as it stands.
struct Tenuti
{
    std::vector<QString> testi;
    std::vector<QByteArray> utf8; // where the row's read values point for them
};

// Judges a module's row (its cells from column `primo` + 1, read as `lette`) by its page's rules
// before any of it is filed: a cell that the page would refuse, or that its slot cannot carry,
// or a payment line that the page's save refuses, leaves the declaration out of the supply. Throws
// DichiarazioneRifiutata saying every such cell of the module; a text the page keeps in another
// form goes into `tenuti`.
void giudicaModulo(const core::db::Reader &righe, const CelleLette &lette, int primo,
                   const Prospetto &p, const Scrittore &scrittore, int modulo,
                   GiudiziDellaCorsa *giudizi, Tenuti &tenuti)
{
    QStringList motivi;
    const auto rifiuta = [&](const QString &perche) {
        const bool chiuso = perche.endsWith(QLatin1Char('!')) || perche.endsWith(QLatin1Char('.'));
        motivi << QStringLiteral("%1, modulo %2, %3%4")
                      .arg(scrittore.prospetto())
                      .arg(modulo)
                      .arg(perche, chiuso ? QString() : QStringLiteral("."));
    };
    const auto casella = [](const Cella &voce, int colonna) {
        const QString codice = core::columns::cell(voce.codice.left(2), voce.linea, colonna);
        return QStringLiteral("%1 (%2): ").arg(regole::nomeCella(codice), codice);
    };
    // The payment line being walked, as the page's save stores it.
    checks::RigoPagamento rigo;
    const Cella *inizio = nullptr;
    const auto chiudiRigo = [&] {
        if (!inizio)
            return;
        rigo.rigo = inizio->rigo;
        if (const QString perche = checks::versatoSenzaData(rigo); !perche.isEmpty())
            rifiuta(casella(*inizio, 7) + perche);
        if (const QString perche = checks::senzaPeriodo(rigo); !perche.isEmpty())
            rifiuta(casella(*inizio, 1) + perche);
    };
    for (qsizetype i = 0; i < p.celle.size(); ++i) {
        const Cella &voce = p.celle.at(i);
        const int colonna = primo + int(i) + 1;
        const core::db::StoredValue &letta = lette[i];
        if (letta.type == SQLITE_NULL)
            continue;
        // A blank text, what nearly every box of a module holds, is taken by every rule and is no
        // period, mark or date of its line: told from its bytes, without a string. An amount is
        // judged by the number it holds. A period of fewer digits is judged as it is filed, with
        // its zeros, as the processing repairs it; one of six plain digits is already so.
        const bool testo = letta.type == SQLITE_TEXT;
        const bool bianco = testo && core::values::blankText(letta.text);
        const bool periodo = voce.forma == Forma::Periodo && !bianco;
        const bool seiCifreGia =
            periodo && testo && letta.text.size() == 6 && core::values::digitsOnly(letta.text);
        const QString seiCifre = !periodo      ? QString()
                                 : seiCifreGia ? QString::fromLatin1(letta.text)
                                               : checks::periodoSeiCifre(righe.text(colonna));
        if (voce.casella && !bianco) {
            QString tenuto;
            QString perche = periodo && !seiCifreGia ? regole::motivoTenuto(voce.regola, seiCifre)
                                                     : motivoCella(voce.regola, letta, righe,
                                                                   colonna, giudizi, &tenuto);
            // A text goes into a slot of 16 characters, whatever its box holds.
            const bool slotTesto = voce.forma == Forma::Testo || voce.forma == Forma::Codice;
            if (perche.isEmpty() && slotTesto && testo && letta.text.size() > LunghezzaValore) {
                const QString scritto = tenuto.isNull() ? righe.text(colonna) : tenuto;
                if (QStringView(scritto).mid(LunghezzaValore).trimmed().size() > 0)
                    perche = QStringLiteral("\"%1\" supera i %2 caratteri del file telematico")
                                 .arg(core::errors::citazione(scritto.trimmed()))
                                 .arg(LunghezzaValore);
            }
            if (!perche.isEmpty()) {
                rifiuta(regole::rifiuto(*voce.casella, perche));
            } else if (!tenuto.isNull()) {
                if (tenuti.testi.empty()) {
                    tenuti.testi.resize(size_t(p.celle.size()));
                    tenuti.utf8.resize(size_t(p.celle.size()));
                }
                tenuti.testi[size_t(i)] = tenuto;
            }
        }
        if (!p.pagamenti || voce.forma == Forma::Testata)
            continue;
        if (!inizio || inizio->linea != voce.linea) {
            chiudiRigo();
            rigo = {};
            inizio = &voce;
        }
        switch (voce.forma) {
        case Forma::Periodo:
            rigo.periodo = seiCifre;
            break;
        case Forma::Importo: {
            const double importo = numeroDi(letta, righe, colonna);
            if (voce.colonna == 7)
                rigo.versato = importo;
            rigo.pieno = rigo.pieno || importo != 0;
            break;
        }
        case Forma::Data: {
            const bool data = !bianco && giornoDi(letta, righe, colonna);
            rigo.conData = rigo.conData || (voce.colonna == 14 && data);
            rigo.pieno = rigo.pieno || data;
            break;
        }
        case Forma::Casella: {
            const QString segno = bianco ? QString() : righe.text(colonna).trimmed();
            rigo.pieno = rigo.pieno || (!segno.isEmpty() && segno != QLatin1String("0"));
            break;
        }
        default:
            break;
        }
    }
    chiudiRigo();
    rifiutaSe(motivi);
}

// The records of one prospetto of one declaration, appended to `out`: per module row a record,
// continued where its slots do not fit.
void recordModuli(core::Archivio &archivio, const Prospetto &p, qint32 key770,
                  StatoFornitura &stato, QByteArray &out, QByteArray &testata)
{
    Scrittore scrittore(p.tipo, stato, key770, p.nome, out, testata);
    std::optional<int> precedente;
    CelleLette lette;
    Tenuti tenuti;
    LettureDellaCorsa *const corsa = lettureDellaCorsa(key770, stato);
    GiudiziDellaCorsa *const giudizi = corsa ? &corsa->giudizi : nullptr;
    // The module's row: its number in column `primo`, its cells after it.
    const auto scriviModulo = [&](const core::db::Reader &righe, int primo) {
        const int modulo = int(core::db::number(righe.value(primo)));
        // An archive without its unique index may hold a module twice: it is filed once or not.
        if (precedente == modulo)
            throw ErroreTelematico(core::errors::TypeMismatch,
                                   QStringLiteral("%1: il modulo %2 compare due volte "
                                                  "nell'archivio.")
                                       .arg(scrittore.prospetto())
                                       .arg(modulo));
        precedente = modulo;
        lette.resize(p.celle.size());
        righe.stored(primo + 1, int(p.celle.size()), lette.data());
        tenuti.testi.clear();
        tenuti.utf8.clear();
        giudicaModulo(righe, lette, primo, p, scrittore, modulo, giudizi, tenuti);
        // What the page keeps is what is filed.
        for (size_t i = 0; i < tenuti.testi.size(); ++i)
            if (!tenuti.testi[i].isNull()) {
                tenuti.utf8[i] = tenuti.testi[i].toUtf8();
                lette[qsizetype(i)].type = SQLITE_TEXT;
                lette[qsizetype(i)].text = tenuti.utf8[i];
            }
        qsizetype primaCella = 0;
        if (!p.celle.isEmpty() && p.celle.first().forma == Forma::Testata) {
            const double numero = numeroDi(lette[0], righe, primo + 1);
            if (numero != 0)
                scrittore.iniziaModulo(modulo, p.celle.first().codice, numeroConCifre(numero, 2));
            else
                scrittore.iniziaModulo(modulo);
            primaCella = 1;
        } else {
            scrittore.iniziaModulo(modulo);
        }
        for (qsizetype i = primaCella; i < p.celle.size(); ++i) {
            const Cella &voce = p.celle.at(i);
            const QString &cella = voce.codice;
            const int colonna = primo + int(i) + 1;
            const Forma forma = voce.forma;
            if (voce.inPosto) {
                const InCifre fatta = inCifre(lette[i], voce, scrittore);
                if (fatta == InCifre::Fine)
                    break; // the lines after a blank period are not filed
                if (fatta == InCifre::Fatta)
                    continue;
            }
            const QVariant valore = !tenuti.testi.empty() && !tenuti.testi[size_t(i)].isNull()
                                        ? QVariant(tenuti.testi[size_t(i)])
                                        : righe.value(colonna);
            // Amounts are read as numbers: turning every cell into text would cost more.
            const QString testo = forma == Forma::Importo || forma == Forma::ImportoNonZero
                                      ? QString()
                                      : core::db::text(valore);
            const auto rifiuta = [&](const QString &perche) {
                throw DichiarazioneRifiutata(
                    core::errors::TypeMismatch,
                    QStringLiteral("%1, campo %2: %3.").arg(scrittore.chi(), cella, perche));
            };
            switch (forma) {
            case Forma::Testata:
                break;
            case Forma::Periodo: {
                const QString periodo = testo.trimmed();
                if (periodo.isEmpty()) {
                    i = p.celle.size(); // the lines after a blank period are not filed
                    break;
                }
                const QString seiCifre = periodo.rightJustified(6, '0');
                bool cifre = seiCifre.size() == 6;
                for (QChar c : seiCifre)
                    cifre = cifre && c >= '0' && c <= '9';
                if (!cifre)
                    throw DichiarazioneRifiutata(
                        core::errors::TypeMismatch,
                        QStringLiteral("%1, campo %2: il periodo \"%3\" non è "
                                       "di sei cifre.")
                            .arg(scrittore.chi(), cella, core::errors::citazione(periodo)));
                if (const int mese = seiCifre.left(2).toInt(); mese < 1 || mese > 12)
                    rifiuta(QStringLiteral("il periodo \"%1\" non ha un mese")
                                .arg(core::errors::citazione(periodo)));
                scrittore.destra(cella, seiCifre);
                break;
            }
            case Forma::Importo: {
                const Importo importo = importoDi(valore, scrittore.chi(), cella);
                if (importo.valore < 0)
                    rifiuta(QStringLiteral("l'importo %1 è negativo").arg(importo.testo));
                if (importo.valore > 0)
                    scrittore.destra(cella, importo.testo);
                break;
            }
            case Forma::ImportoNonZero: {
                const Importo importo = importoDi(valore, scrittore.chi(), cella);
                if (importo.valore != 0)
                    scrittore.destra(cella, importo.testo);
                break;
            }
            case Forma::Casella:
                if (!testo.trimmed().isEmpty())
                    scrittore.destra(cella, QStringLiteral("1"));
                break;
            case Forma::Testo:
                if (!testo.trimmed().isEmpty())
                    scrittore.sinistra(cella, testo);
                break;
            case Forma::Codice:
                if (!testo.trimmed().isEmpty())
                    scrittore.sinistra(cella, codiceFiscale(testo));
                break;
            case Forma::Regione:
                if (!testo.trimmed().isEmpty()) {
                    // Left out, the line would be filed without its region.
                    const double regione = valoreDi(testo);
                    if (regione > CodiceRegioneMassimo)
                        rifiuta(QStringLiteral("il codice regione \"%1\" supera %2")
                                    .arg(core::errors::citazione(testo.trimmed()))
                                    .arg(CodiceRegioneMassimo));
                    scrittore.destra(cella, numeroConCifre(regione, 2));
                }
                break;
            case Forma::Data:
                if (!testo.trimmed().isEmpty() && valoreDi(testo) > 0) {
                    if (!dataEsiste(testo))
                        rifiuta(QStringLiteral("la data \"%1\" non esiste")
                                    .arg(core::errors::citazione(testo.trimmed())));
                    scrittore.destra(cella, testo.trimmed());
                }
                break;
            case Forma::NumeroInTesto: {
                const QString numero = testo.trimmed();
                for (const QChar c : numero)
                    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                        rifiuta(QStringLiteral("\"%1\" non è un codice di sole cifre")
                                    .arg(core::errors::citazione(numero)));
                if (valoreDi(numero) > 0)
                    scrittore.destra(cella, numero);
                break;
            }
            case Forma::TestoNonZero: {
                const auto numero = numeroDaTesto(testo);
                if (!testo.trimmed().isEmpty() && !(numero && *numero == 0))
                    scrittore.destra(cella, testo.trimmed());
                break;
            }
            }
        }
        scrittore.chiudiRecord();
    };
    // Every module is judged, so that one refusal says every box of the prospetto to mend.
    QStringList motivi;
    const auto modulo = [&](const core::db::Reader &righe, int primo) {
        raccogliRifiuti(motivi, [&] { scriviModulo(righe, primo); });
    };
    if (RigheDellaCorsa *moduli = moduliDellaCorsa(archivio, p, key770, stato)) {
        while (moduli->riga(stato.posizione)) {
            modulo(moduli->righe, 1);
            moduli->prendi();
        }
    } else {
        core::db::Reader righe = letture(archivio, stato).bind(p.sql, {key770});
        while (righe.next())
            modulo(righe, 0);
    }
    rifiutaSe(motivi);
}

QByteArray recordModuli(core::Archivio &archivio, const Prospetto &p, qint32 key770,
                        StatoFornitura &stato)
{
    QByteArray out;
    QByteArray testata;
    recordModuli(archivio, p, key770, stato, out, testata);
    return out;
}

const Prospetto &prospettoSXScritto()
{
    static const Prospetto sx = prospettoSX();
    return sx;
}

const Prospetto &prospettoErario()
{
    static const Prospetto erario =
        pagamenti(core::columns::STErario, QStringLiteral("prospetto ST Erario"), "ST", 2, 13, true,
                  {1, 2, 6, 7, 8, 9, 10, 11, 14});
    return erario;
}

const Prospetto &prospettoRegioni()
{
    static const Prospetto regioni =
        pagamenti(core::columns::STRegioni, QStringLiteral("prospetto ST Regioni"), "ST", 14, 25,
                  false, {1, 2, 3, 6, 7, 8, 9, 10, 11, 13, 14});
    return regioni;
}

const Prospetto &prospettoComuni()
{
    static const Prospetto comuni =
        pagamenti(core::columns::SVComuni, QStringLiteral("prospetto SV"), "SV", 2, 13, true,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14});
    return comuni;
}

const Prospetto &prospettoSYScritto()
{
    static const Prospetto sy = prospettoSY();
    return sy;
}

} // namespace

QByteArray recordDCompensazione(core::Archivio &archivio, qint32 key770, StatoFornitura &stato)
{
    return recordModuli(archivio, prospettoSXScritto(), key770, stato);
}

QByteArray recordDErario(core::Archivio &archivio, qint32 key770, StatoFornitura &stato)
{
    return recordModuli(archivio, prospettoErario(), key770, stato);
}

QByteArray recordDRegioni(core::Archivio &archivio, qint32 key770, StatoFornitura &stato)
{
    return recordModuli(archivio, prospettoRegioni(), key770, stato);
}

QByteArray recordDComuni(core::Archivio &archivio, qint32 key770, StatoFornitura &stato)
{
    return recordModuli(archivio, prospettoComuni(), key770, stato);
}

QByteArray recordIPignoramento(core::Archivio &archivio, qint32 key770, StatoFornitura &stato)
{
    return recordModuli(archivio, prospettoSYScritto(), key770, stato);
}

void recordModuliDichiarazione(core::Archivio &archivio, qint32 key770, StatoFornitura &stato,
                               QByteArray &out, PassoFornitura &passo)
{
    const std::pair<PassoFornitura, const Prospetto *> prospetti[] = {
        {PassoFornitura::DCompensazione, &prospettoSXScritto()},
        {PassoFornitura::DErario, &prospettoErario()},
        {PassoFornitura::DRegioni, &prospettoRegioni()},
        {PassoFornitura::DComuni, &prospettoComuni()},
        {PassoFornitura::IPignoramento, &prospettoSYScritto()},
    };
    QByteArray testataD, testataI;
    QStringList motivi;
    // Not a structured binding: a lambda may not capture one before clang 16.
    for (const auto &voce : prospetti) {
        passo = voce.first;
        const Prospetto *p = voce.second;
        raccogliRifiuti(motivi, [&] {
            recordModuli(archivio, *p, key770, stato, out, p->tipo == 'I' ? testataI : testataD);
        });
    }
    rifiutaSe(motivi);
}

bool cellaScritta(const QString &tabella, const QString &codice)
{
    static const QHash<QString, QSet<QString>> celle = [] {
        QHash<QString, QSet<QString>> perTabella;
        for (const Prospetto *p : {&prospettoSXScritto(), &prospettoErario(), &prospettoRegioni(),
                                   &prospettoComuni(), &prospettoSYScritto()})
            for (const Cella &cella : p->celle)
                perTabella[p->tabella].insert(cella.codice);
        return perTabella;
    }();
    const auto trovate = celle.constFind(tabella);
    return trovate != celle.cend() && trovate->contains(codice);
}

} // namespace declaration::supply
