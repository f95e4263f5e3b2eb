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

#include <array>
#include <cstring>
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
    {
    }
    QString codice;
    Forma forma;
    QByteArray ascii; // the code's bytes
    bool inPosto;     // whether they are its eight characters, which a slot takes as they are
    int linea;
    int colonna;
    // The box whose rule judges the cell before it is filed; none for an amount, which its
    // slot's own form judges.
    const regole::Casella *casella = nullptr;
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
        if (const regole::Casella *casella = regole::casella(tabella, cella.codice);
            casella && casella->regola.genere != regole::Genere::Importo)
            cella.casella = casella;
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

// The records of one prospetto of one declaration, built module by module.
class Scrittore
{
public:
    Scrittore(char tipo, StatoFornitura &stato, qint32 key770, const QString &prospetto)
        : m_tipo(tipo)
        , m_limite(tipo == 'I' ? LimiteI : LimiteD)
        , m_stato(stato)
        , m_key770(key770)
        , m_prospetto(prospetto)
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
        // What every module of the declaration shares is written once, with the first module.
        if (m_base.isEmpty()) {
            m_base = recordVuoto(m_tipo);
            const QString valori[] = {QString(QLatin1Char(m_tipo)), m_stato.codFiscDitta,
                                      m_stato.idSoftware};
            for (size_t i = 0; i < 3; ++i)
                if (!ScriviTestoInPosto(campi[i], valori[i].toUtf8(), m_base))
                    ScriviCampo770AA(campi[i], valori[i], m_base, chi());
        }
        m_testata = m_base;
        // The module's number, zeros on the left, as the numeric field writes it.
        const Campo &progr = campi[3];
        const QByteArray cifre =
            QByteArray::number(m_stato.progrModulo).rightJustified(progr.lunghezzaCampo, '0');
        if (m_stato.progrModulo >= 0 && cifre.size() == progr.lunghezzaCampo) {
            std::memcpy(m_testata.data() + progr.posizioneCampo - 1, cifre.constData(),
                        size_t(cifre.size()));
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
        ++contatore;
        m_risultato += m_record;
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
    QByteArray risultato() const { return m_risultato; }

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
            throw ErroreTelematico(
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
        m_record = m_testata;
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
        std::memcpy(m_record.data() + m_lunghezza, slot.data(), LunghezzaSlot); // in place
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
    QByteArray m_base; // the header of every module of the declaration, without ProgrModulo
    QByteArray m_testata;
    std::optional<Posto> m_slotTestata;
    QByteArray m_record;
    int m_lunghezza = 0;
    QByteArray m_risultato;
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
    core::db::Reader righe = letture.exec(sql, {tabella});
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
            moduli.emplace(letture(archivio, stato).exec(p.sqlCorsa, {corsa->chiavi}),
                           &corsa->rifiutate);
        }
        trovata = corsa->moduli.emplace(p.tabella, std::move(moduli)).first;
    }
    return trovata->second ? &*trovata->second : nullptr;
}

// The common cells straight from the row into their slot, with the bytes the general path
// gives: an amount held as a number (a blank or zero one gives no slot), a text of plain ASCII
// that fits. True when the cell is done; false leaves it to the general path, which also
// refuses what must be refused.
bool inCifre(const core::db::Reader &righe, int colonna, const Cella &c, Scrittore &scrittore)
{
    const int tipo = righe.type(colonna);
    switch (c.forma) {
    case Forma::Importo:
    case Forma::ImportoNonZero: {
        if (tipo == SQLITE_NULL)
            return true; // 0
        if (tipo != SQLITE_INTEGER && tipo != SQLITE_FLOAT)
            return false;
        const double numero =
            tipo == SQLITE_INTEGER ? double(righe.integer(colonna)) : righe.real(colonna);
        if (numero == 0)
            return true;
        if (numero < 0 && c.forma == Forma::Importo)
            return false; // refused
        char cifre[LunghezzaValore];
        const qsizetype lunghezza = importoInCifre(numero, cifre);
        if (lunghezza < 0)
            return false;
        scrittore.destra(c.ascii, cifre, lunghezza);
        return true;
    }
    case Forma::Testo:
    case Forma::Codice: {
        if (tipo == SQLITE_NULL)
            return true; // blank
        const std::optional<QByteArrayView> testo = righe.rawText(colonna);
        if (!testo)
            return false;
        qsizetype lunghezza = testo->size();
        bool bianco = true;
        for (char ch : *testo) {
            if (ch < ' ' || ch > '~')
                return false;
            bianco = bianco && ch == ' ';
        }
        if (bianco)
            return true;
        // Blanks beyond the 16 characters may go.
        if (lunghezza > LunghezzaValore) {
            for (qsizetype j = LunghezzaValore; j < lunghezza; ++j)
                if (testo->at(j) != ' ')
                    return false;
            lunghezza = LunghezzaValore;
        }
        char valore[LunghezzaValore];
        for (qsizetype j = 0; j < lunghezza; ++j) {
            const char ch = testo->at(j);
            valore[j] =
                c.forma == Forma::Codice && ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
        }
        scrittore.sinistra(c.ascii, valore, lunghezza);
        return true;
    }
    default:
        return false;
    }
}

// Judges a module's row (its cells from column `primo` + 1) by its page's rules before any of it
// is filed: a cell that the page would not hold as it stands, or a payment line that the page's
// save refuses, leaves the declaration out of the supply.
void giudicaModulo(const core::db::Reader &righe, int primo, const Prospetto &p,
                   const Scrittore &scrittore, int modulo)
{
    const auto rifiuta = [&](const QString &perche) {
        const bool chiuso = perche.endsWith(QLatin1Char('!')) || perche.endsWith(QLatin1Char('.'));
        throw DichiarazioneRifiutata(core::errors::TypeMismatch,
                                     QStringLiteral("%1, modulo %2, %3%4")
                                         .arg(scrittore.prospetto())
                                         .arg(modulo)
                                         .arg(perche, chiuso ? QString() : QStringLiteral(".")));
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
        rigo.rigo = inizio->codice.left(2) + QString::number(inizio->linea);
        if (const QString perche = checks::versatoSenzaData(rigo); !perche.isEmpty())
            rifiuta(casella(*inizio, 7) + perche);
        if (const QString perche = checks::senzaPeriodo(rigo); !perche.isEmpty())
            rifiuta(casella(*inizio, 1) + perche);
    };
    for (qsizetype i = 0; i < p.celle.size(); ++i) {
        const Cella &voce = p.celle.at(i);
        const int colonna = primo + int(i) + 1;
        if (righe.type(colonna) == SQLITE_NULL)
            continue;
        // An amount is judged by its number (below, and by its slot's form): its text is not
        // made. A period of fewer digits is filed with its zeros, as the processing repairs it.
        const bool diImporto = voce.forma == Forma::Importo || voce.forma == Forma::ImportoNonZero;
        const QString testo = diImporto && !voce.casella ? QString()
                              : voce.forma == Forma::Periodo
                                  ? checks::periodoSeiCifre(righe.text(colonna))
                                  : righe.text(colonna);
        if (voce.casella)
            if (const QString perche = regole::motivoTenuto(voce.casella->regola, testo);
                !perche.isEmpty())
                rifiuta(regole::rifiuto(*voce.casella, perche));
        if (!p.pagamenti || voce.forma == Forma::Testata)
            continue;
        if (!inizio || inizio->linea != voce.linea) {
            chiudiRigo();
            rigo = {};
            inizio = &voce;
        }
        switch (voce.forma) {
        case Forma::Periodo:
            rigo.periodo = testo;
            break;
        case Forma::Importo: {
            const double importo = righe.number(colonna);
            if (voce.colonna == 7)
                rigo.versato = importo;
            rigo.pieno = rigo.pieno || importo != 0;
            break;
        }
        case Forma::Data: {
            const bool data = core::values::dateFromDdmmyyyy(testo.trimmed()).has_value();
            rigo.conData = rigo.conData || (voce.colonna == 14 && data);
            rigo.pieno = rigo.pieno || data;
            break;
        }
        case Forma::Casella: {
            const QString segno = testo.trimmed();
            rigo.pieno = rigo.pieno || (!segno.isEmpty() && segno != QLatin1String("0"));
            break;
        }
        default:
            break;
        }
    }
    chiudiRigo();
}

// The records of one prospetto of one declaration: per module row a record, continued where its
// slots do not fit.
QByteArray recordModuli(core::Archivio &archivio, const Prospetto &p, qint32 key770,
                        StatoFornitura &stato)
{
    Scrittore scrittore(p.tipo, stato, key770, p.nome);
    std::optional<int> precedente;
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
        giudicaModulo(righe, primo, p, scrittore, modulo);
        qsizetype primaCella = 0;
        if (!p.celle.isEmpty() && p.celle.first().forma == Forma::Testata) {
            const double testata = core::db::number(righe.value(primo + 1));
            if (testata != 0)
                scrittore.iniziaModulo(modulo, p.celle.first().codice, numeroConCifre(testata, 2));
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
            if (voce.inPosto && inCifre(righe, colonna, voce, scrittore))
                continue;
            const QVariant valore = righe.value(colonna);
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
                    throw ErroreTelematico(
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
    if (RigheDellaCorsa *corsa = moduliDellaCorsa(archivio, p, key770, stato)) {
        while (corsa->riga(stato.posizione)) {
            scriviModulo(corsa->righe, 1);
            corsa->prendi();
        }
    } else {
        core::db::Reader righe = letture(archivio, stato).exec(p.sql, {key770});
        while (righe.next())
            scriviModulo(righe, 0);
    }
    return scrittore.risultato();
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
