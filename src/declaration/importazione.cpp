#include "declaration/importazione.h"

#include "core/archivio.h"
#include "core/columns.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/riparazione.h"
#include "core/schema.h"
#include "core/values.h"
#include "declaration/calcolosx.h"
#include "declaration/campi.h"
#include "declaration/cancella770.h"
#include "declaration/fornitura.h"
#include "declaration/lookups.h"
#include "declaration/moduli.h"
#include "declaration/sequenze.h"
#include "platform/cp1252.h"
#include "platform/fileregolare.h"
#include "platform/ui.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace declaration::supply {

namespace {

// Where each payment line of a prospetto table keeps its cells, worked out once: positions by
// line, column 001 first, and the table's other columns beside key, module, audit and header.
// Not `ordinabili` when a line column or a Null repair value for it is missing.
struct LineeModulo
{
    bool fatte = false;
    bool ordinabili = false;
    QList<QList<int>> posizioni;
    QList<int> altre;
};

} // namespace

// What a slot's cell code tells, worked out once per code and table.
struct LettoreImportazione::Cella
{
    int colonna = -1;     // -1: no such cell (not of the prospetto's form, or not in the table)
    bool scritta = false; // the writer files it for the prospetto
    bool codiceFiscale = false;
    core::columns::Kind kind = core::columns::Kind::Text;
    bool cifre = false; // a text cell that takes digits only
};

// A table's columns as the archive has them, and the one INSERT of all of them.
struct LettoreImportazione::Colonne
{
    QStringList nomi;
    QHash<QString, int> indice; // upper-case name -> position
    QList<bool> numerica;
    QList<bool> affinitaNumerica; // SQLite turns a text of digits into a number there
    QList<int> larghezza;         // n of a TEXT(n) column; -1 for any other
    // The whole numbers that a SMALLINT or INTEGER column holds; nothing for any other.
    QList<std::optional<std::pair<qint64, qint64>>> intervallo;
    QString insert;
    QVariantList ripristino;     // what the Null repair puts in each column; invalid: nothing
    QHash<QString, Cella> celle; // by the trimmed code of a slot
    mutable QHash<QString, int> trovate; // posizione() by the name as asked

    LineeModulo lineeCalcolate;

    const LineeModulo &linee(int prospetto)
    {
        if (lineeCalcolate.fatte)
            return lineeCalcolate;
        lineeCalcolate.fatte = true;
        QSet<int> note;
        for (const QString &nome : QStringList{"Key770", "Modulo", "Creaz", "dataVariaz"} +
                                       core::columns::headerCells(prospetto))
            note.insert(posizione(nome));
        bool complete = true;
        for (int linea = core::columns::firstLine(prospetto);
             linea <= core::columns::lastLine(prospetto); ++linea) {
            QList<int> dellaLinea;
            for (const int colonna : core::columns::storedLineColumns(prospetto)) {
                const int i = posizione(
                    core::columns::cell(core::columns::letters(prospetto), linea, colonna));
                complete = complete && i >= 0 && ripristino.at(i).isValid();
                dellaLinea << i;
                note.insert(i);
            }
            lineeCalcolate.posizioni << dellaLinea;
        }
        for (int i = 0; i < nomi.size(); ++i)
            if (!note.contains(i))
                lineeCalcolate.altre << i;
        lineeCalcolate.ordinabili = complete && !note.contains(-1);
        return lineeCalcolate;
    }

    // A text as the column is given it: plain digits go as the number that SQLite would make
    // of them in a column of numeric affinity, without its conversion. A field that holds
    // nothing is stored as an empty text, not as Null.
    QVariant comeLegato(int colonna, const QString &testo) const
    {
        if (affinitaNumerica.at(colonna))
            if (const std::optional<qint64> cifre = core::values::digitsValue(testo))
                return *cifre;
        return testo.isNull() ? QStringLiteral("") : testo;
    }

    // Why the value read from the file cannot be stored in the column as it stands: longer
    // than a TEXT(n), or not a whole number that a SMALLINT or INTEGER holds. Empty when it can.
    QString nonContenuto(int colonna, const QString &valore) const
    {
        if (larghezza.at(colonna) >= 0 && valore.size() > larghezza.at(colonna))
            return QStringLiteral("\"%1\" più lungo di %2 caratteri")
                .arg(valore)
                .arg(larghezza.at(colonna));
        const auto &limiti = intervallo.at(colonna);
        if (!limiti || QStringView(valore).trimmed().isEmpty())
            return {};
        const std::optional<double> numero = numeroDaTesto(valore);
        if (!numero || *numero != std::trunc(*numero))
            return QStringLiteral("\"%1\" non è un numero intero").arg(valore);
        if (*numero < double(limiti->first) || *numero > double(limiti->second))
            return QStringLiteral("\"%1\" fuori dai limiti (da %2 a %3)")
                .arg(valore)
                .arg(limiti->first)
                .arg(limiti->second);
        return {};
    }

    int posizione(const QString &nome) const
    {
        auto trovata = trovate.constFind(nome);
        if (trovata == trovate.cend())
            trovata = trovate.insert(nome, indice.value(nome.toUpper(), -1));
        return *trovata;
    }
};

// A module row of the firm being read: its values by column, Null where no slot filled one.
struct LettoreImportazione::RigaModulo
{
    QString tabella;
    QString lettore;
    int modulo = 0;
    QVariantList valori;
    std::vector<bool> caselle; // by column: whether a slot has filled it
};

// What the field loop of record B does with one layout row that has a column.
struct LettoreImportazione::CampoB
{
    int riga = 0;
    const Campo *campo = nullptr; // where the reader finds it
    QString colonna;
    int posizione = -1; // of the column in 770Testa
    std::optional<QString> fisso;
    QString predefinito;
    bool codiceFiscale = false;
    bool data = false;
    bool marca = false;
};

// Lines skipped for one reason: how many, and the numbers of the first few.
struct LettoreImportazione::Scarto
{
    QString motivo;
    qint32 quanti = 0;
    QList<qint32> numeri;
};

namespace {

constexpr int InizioCorpo = LunghezzaTestataD;     // 0-based start of the slots
constexpr int LunghezzaRiga = LunghezzaRecord - 2; // a record without its CR LF
constexpr int NumeriMostrati = 10;

// Rows of the record-B layout that the field loop takes, and what it stores for them.
constexpr int PrimaRigaB = 6;
constexpr int UltimaRigaB = 91;

QString predefinitoB(int riga)
{
    switch (riga) {
    case 15:
    case 26:
    case 30:
    case 38:
    case 69:
        return QStringLiteral("00000000");
    case 23:
    case 39:
    case 72:
        return QStringLiteral("00000000000");
    case 46:
        return QStringLiteral("1");
    case 9:
    case 20:
    case 21:
    case 22:
    case 25:
    case 33:
    case 48:
    case 49:
    case 51:
    case 52:
    case 54:
    case 55:
    case 57:
    case 58:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
    case 65:
    case 67:
    case 68:
        return QStringLiteral("0");
    default:
        return riga >= 75 ? QStringLiteral("0") : QStringLiteral(" ");
    }
}

// The 770Testa column of a layout row of record B, and whether the file's value is replaced.
struct DestinazioneB
{
    QString colonna; // "" when the table has no column for it
    std::optional<QString> fisso;
};

DestinazioneB destinazioneB(int riga, const QString &nomeCampo)
{
    switch (riga) {
    case 63: // the particular situations are never carried over
        return {nomeCampo, QStringLiteral("0")};
    case 78:
        return {QStringLiteral("AltreRitenute"), QStringLiteral("0")};
    case 79:
        return {QStringLiteral("NonTrasmissioneQuadriST_SV_SX"), QStringLiteral("0")};
    case 76:
    case 77:
    case 80:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
    case 90:
    case 91:
        return {};
    default:
        return {nomeCampo, std::nullopt};
    }
}

// The module number of a D or I record: digits between blanks (blanks alone read as 0), at
// most what a module number holds. Nothing for anything else.
std::optional<int> numeroModulo(QStringView testo)
{
    const QStringView t = testo.trimmed();
    qint64 n = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        n = n * 10 + (c.unicode() - '0');
        if (n > std::numeric_limits<qint16>::max())
            return std::nullopt;
    }
    return int(n);
}

// Whether a column of the declared type has INTEGER, REAL or NUMERIC affinity, by SQLite's
// rules in their order.
bool affinitaNumerica(const QString &tipo)
{
    const QString t = tipo.toUpper();
    if (t.contains(QLatin1String("INT")))
        return true;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("BLOB")) || t.isEmpty())
        return false;
    return true;
}

// The prospetto of a module table, as a message names it.
QString nomeProspetto(const QString &tabella)
{
    if (tabella == core::columns::STErario)
        return QStringLiteral("prospetto ST Erario");
    if (tabella == core::columns::STRegioni)
        return QStringLiteral("prospetto ST Regioni");
    if (tabella == core::columns::SVComuni)
        return QStringLiteral("prospetto SV");
    if (tabella == core::columns::SX)
        return QStringLiteral("prospetto SX");
    return QStringLiteral("prospetto SY");
}

// A cell code of the prospetto: its two letters and six digits.
bool codiceValido(const QString &codice, const QString &prefisso)
{
    static const QRegularExpression forma(QStringLiteral("^[A-Z]{2}[0-9]{6}$"));
    return codice.startsWith(prefisso) && forma.match(codice).hasMatch();
}

// The slots of a record D or I as they stand in the line, before the blank filler that ends
// the body.
struct SlotVisto
{
    QStringView codice;
    QStringView valore;
};
constexpr int SlotPerRecord = (LunghezzaRecord - 3 - LunghezzaTestataD) / LunghezzaSlot;

struct CorpoVisto
{
    QVarLengthArray<SlotVisto, SlotPerRecord> slot;
    int vuoto = -1; // 1-based number of a blank or codeless slot with a slot after it; -1: none
};

// Whether every character is blank, as trimmed() sees it. Four spaces at a time, as a record's
// filler is.
bool bianco(QStringView testo)
{
    constexpr quint64 quattroSpazi = 0x0020002000200020ULL;
    qsizetype i = 0;
    for (; i + 4 <= testo.size(); i += 4) {
        quint64 quattro;
        std::memcpy(&quattro, testo.data() + i, sizeof quattro);
        if (quattro != quattroSpazi)
            break;
    }
    return std::all_of(testo.begin() + i, testo.end(), [](QChar c) { return c.isSpace(); });
}

CorpoVisto corpoDi(const QString &riga)
{
    CorpoVisto corpo;
    constexpr qsizetype fineSlot = LunghezzaTestataD + SlotPerRecord * LunghezzaSlot;
    int numero = 0;
    for (qsizetype i = LunghezzaTestataD; i < fineSlot; i += LunghezzaSlot) {
        ++numero;
        const QStringView codice = QStringView(riga).mid(i, LunghezzaCodice);
        const QStringView valore = QStringView(riga).mid(i + LunghezzaCodice, LunghezzaValore);
        const bool senzaCodice = bianco(codice);
        if (senzaCodice && bianco(valore)) {
            // The first blank slot begins the filler: a slot after it that is not blank means
            // that the body does not end there.
            const qsizetype dopo = i + LunghezzaSlot;
            if (!bianco(QStringView(riga).mid(dopo, fineSlot - dopo)))
                corpo.vuoto = numero;
            return corpo;
        }
        // A value without its code: the body does not end there.
        if (senzaCodice) {
            corpo.vuoto = numero;
            return corpo;
        }
        corpo.slot.append({codice, valore});
    }
    return corpo;
}

// A control character (NUL, CR, LF, TAB ...): no field of a record may hold one.
bool haControllo(QStringView testo)
{
    // Every record is looked at whole: four characters at a time, each found below U+0020 or
    // equal to U+007F with the bits of all four at once (exact for any of the four).
    constexpr quint64 uno = 0x0001000100010001ULL;
    constexpr quint64 alti = 0x8000800080008000ULL;
    qsizetype i = 0;
    for (; i + 4 <= testo.size(); i += 4) {
        quint64 quattro;
        std::memcpy(&quattro, testo.data() + i, sizeof quattro);
        const quint64 canc = quattro ^ (0x7F * uno);
        if ((((quattro - 0x20 * uno) & ~quattro) | ((canc - uno) & ~canc)) & alti)
            return true;
    }
    for (; i < testo.size(); ++i)
        if (testo[i].unicode() < 0x20 || testo[i].unicode() == 0x7F)
            return true;
    return false;
}

QString motivoControllo(const QString &campo)
{
    return QStringLiteral("con un carattere di controllo nel campo %1").arg(campo);
}

// A byte that the code page lacks decodes as U+FFFD. A line written in UTF-8 decodes with each
// character beyond ASCII as two or more wrong ones ("À" as "Ã€"): its bytes are marked the same
// way. A line is taken for UTF-8 only when every byte beyond ASCII belongs to a sequence of
// UTF-8 and one of them at least is a character that the code page has: text of the code page
// ("CAFFÈ–BAR", "É’") is read as such, since È followed by – is, in UTF-8, no character of it.
QString decodifica(const QByteArray &bytes)
{
    // Most files are plain ASCII, which every one of these code pages reads alike: eight bytes
    // are looked at together.
    qsizetype ascii = 0;
    for (quint64 otto = 0; ascii + 8 <= bytes.size(); ascii += 8) {
        std::memcpy(&otto, bytes.constData() + ascii, sizeof otto);
        if (otto & 0x8080808080808080ULL)
            break;
    }
    if (std::all_of(bytes.cbegin() + ascii, bytes.cend(), [](char b) { return uchar(b) < 0x80; }))
        return QString::fromLatin1(bytes);
    QString testo = platform::cp1252::decode(bytes);
    bool nellaCodifica = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        if (b < 0x80)
            continue;
        const int seguito = b >= 0xC2 && b <= 0xDF   ? 1
                            : b >= 0xE0 && b <= 0xEF ? 2
                            : b >= 0xF0 && b <= 0xF4 ? 3
                                                     : 0;
        if (seguito == 0 || i + seguito >= bytes.size())
            return testo;
        char32_t punto = b & (0x7F >> (seguito + 1));
        for (int k = 1; k <= seguito; ++k) {
            const uchar c = uchar(bytes.at(i + k));
            if ((c & 0xC0) != 0x80)
                return testo;
            punto = (punto << 6) | (c & 0x3F);
        }
        // Written the shortest way, and a character.
        static constexpr char32_t minimo[] = {0, 0x80, 0x800, 0x10000};
        if (punto < minimo[seguito] || punto > 0x10FFFF || (punto >= 0xD800 && punto <= 0xDFFF))
            return testo;
        nellaCodifica =
            nellaCodifica || (punto <= 0xFFFF && platform::cp1252::byteOf(QChar(punto)) >= 0x80);
        i += seguito;
    }
    if (!nellaCodifica)
        return testo;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (uchar(bytes.at(i)) >= 0x80)
            testo[i] = QChar::ReplacementCharacter;
    return testo;
}

bool haEstraneo(QStringView testo)
{
    return testo.contains(QChar::ReplacementCharacter);
}

QString motivoCodifica(const QString &campo)
{
    return QStringLiteral("con un carattere estraneo alla codifica del file (Windows-1252) nel "
                          "campo %1")
        .arg(campo);
}

// SY's odd columns of lines 002-006 are codes of digits, as the supply files them.
bool soloCifre(const QString &codice)
{
    const int rigo = codice.mid(2, 3).toInt();
    const int colonna = codice.mid(5, 3).toInt();
    return codice.startsWith(QLatin1String("SY")) && rigo >= 2 && rigo <= 6 && colonna >= 3 &&
           colonna % 2 == 1;
}

// Why a slot's value cannot be filed as its cell's kind; empty when it can. `numero` is the
// value read as a number, when it reads as one.
QString valoreNonAmmesso(QStringView codice, core::columns::Kind kind, bool cifre,
                         const QString &valore, const std::optional<double> &numero)
{
    if (haEstraneo(valore))
        return QStringLiteral("casella %1: carattere estraneo alla codifica del file "
                              "(Windows-1252)")
            .arg(codice);
    if (valore.isEmpty())
        return {};
    const bool sx = codice.startsWith(QLatin1String("SX"));
    switch (kind) {
    case core::columns::Kind::Integer:
        // The header code of ST and SV and the region code: one or two digits, as the supply
        // files them.
        if (!sx && !codice.startsWith(QLatin1String("SY")) &&
            (valore.size() > 2 || !core::values::digitsValue(valore)))
            return QStringLiteral("casella %1: codice \"%2\" non valido (una o due cifre)")
                .arg(codice, valore);
        // A region code the supply cannot carry would leave its line without a region.
        if (codice.startsWith(QLatin1String("ST")) && codice.endsWith(QLatin1String("013")) &&
            numero && *numero > CodiceRegioneMassimo)
            return QStringLiteral("casella %1: codice regione \"%2\" non valido (al più %3)")
                .arg(codice, valore)
                .arg(CodiceRegioneMassimo);
        [[fallthrough]];
    case core::columns::Kind::Amount:
        if (numero && !testoImporto(*numero))
            return QStringLiteral("casella %1: importo \"%2\" non scrivibile (%3)")
                .arg(codice, valore, limiteImporto());
        // Only SX files amounts below zero.
        if (numero && *numero < 0 && !sx)
            return QStringLiteral("casella %1: importo negativo \"%2\"").arg(codice, valore);
        break;
    case core::columns::Kind::Date:
        if (valore != QLatin1String("00000000") && !core::values::dateFromDdmmyyyy(valore))
            return QStringLiteral("casella %1: data \"%2\" inesistente").arg(codice, valore);
        break;
    case core::columns::Kind::Period: {
        const auto periodo = core::values::periodFromMmyyyy(valore);
        if (!periodo)
            return QStringLiteral("casella %1: periodo \"%2\" non valido").arg(codice, valore);
        break;
    }
    case core::columns::Kind::Text:
        if (cifre)
            for (const QChar c : valore)
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return QStringLiteral("casella %1: \"%2\" non è un codice di sole cifre")
                        .arg(codice, valore);
        break;
    case core::columns::Kind::Mark:
        break;
    }
    return {};
}

// The fields of record B by layout row, each where the reader finds its name: looked up once.
const QList<Campo> &campiLetturaB()
{
    static const QList<Campo> campi = [] {
        QList<Campo> trovati;
        for (const Campo &campo : TracciatoB())
            trovati << *cercaCampoLettura(QStringLiteral("B"), campo.nomeCampo);
        return trovati;
    }();
    return campi;
}

// The corrective and supplementary marks of a record B, each 0 or 1.
std::pair<int, int> marcheInvio(const QString &riga)
{
    // As the writer files the mark (X is 1) and the archive matches it: anything but 0 marks.
    const auto marca = [&](const QString &campo) {
        return declaration::supply::marca(leggiCampo770(QStringLiteral("B"), campo, riga)) != 0 ? 1
                                                                                                : 0;
    };
    return {marca(QStringLiteral("DichiarCorrett")), marca(QStringLiteral("DichiarIntegr"))};
}

// Whether a record A (a well-formed line without its line break) is of this year's supply.
bool recordAValido(const QString &riga)
{
    return leggiCampo770(QStringLiteral("A"), QStringLiteral("CodFornitura"), riga) ==
           QLatin1String("77017");
}

// The lines of a module row as the rebuild would leave them, when it would move them and change
// nothing in them: each a payment with its period in six digits, or empty. True when the row is
// then as the rebuild leaves it, which then writes nothing.
bool ordinaLineeModulo(const LineeModulo &linee, QVariantList &valori)
{
    if (!linee.ordinabili)
        return false;
    for (const int altra : linee.altre)
        if (!valori.at(altra).isNull())
            return false;
    struct Pagamento
    {
        std::array<char, 6> chiave; // yyyymm
        double ritenuta;
        qsizetype linea;
    };
    QVarLengthArray<Pagamento, 12> pagamenti;
    bool inOrdine = true;
    bool vuota = false;
    for (qsizetype l = 0; l < linee.posizioni.size(); ++l) {
        const QList<int> &posizioni = linee.posizioni.at(l);
        const QVariant &periodo = valori.at(posizioni.at(0));
        if (periodo.isNull()) {
            for (const int posizione : posizioni)
                if (!valori.at(posizione).isNull())
                    return false;
            // The purge before the rebuild drops a module without a first period, whole.
            if (l == 0)
                return false;
            vuota = true;
            continue;
        }
        if (periodo.typeId() != QMetaType::QString)
            return false;
        const QString testo = periodo.toString();
        if (testo.size() != 6 || !core::values::digitsValue(testo) ||
            testo == QLatin1String("000000"))
            return false;
        for (const int posizione : posizioni) {
            const QVariant &cella = valori.at(posizione);
            // Far from the amounts where adding them up in another order could round otherwise.
            if ((cella.typeId() == QMetaType::Double || cella.typeId() == QMetaType::LongLong) &&
                std::fabs(cella.toDouble()) >= 1e9)
                return false;
        }
        const QVariant &ritenuta = valori.at(posizioni.at(1));
        if (!ritenuta.isNull() && ritenuta.typeId() != QMetaType::Double &&
            ritenuta.typeId() != QMetaType::LongLong)
            return false;
        const Pagamento pagamento{core::values::yyyymm(testo.utf16()), ritenuta.toDouble(), l};
        if (!pagamenti.isEmpty()) {
            const Pagamento &prima = pagamenti.back();
            inOrdine =
                inOrdine &&
                (prima.chiave < pagamento.chiave ||
                 (prima.chiave == pagamento.chiave && !(pagamento.ritenuta < prima.ritenuta)));
        }
        inOrdine = inOrdine && !vuota;
        pagamenti.append(pagamento);
    }
    if (inOrdine)
        return true;
    // In the rebuild's order, ties as read, from the first line on.
    std::stable_sort(pagamenti.begin(), pagamenti.end(), [](const auto &a, const auto &b) {
        if (a.chiave != b.chiave)
            return a.chiave < b.chiave;
        return a.ritenuta < b.ritenuta;
    });
    QList<QVariantList> celle;
    for (const Pagamento &pagamento : pagamenti) {
        QVariantList linea;
        for (const int posizione : linee.posizioni.at(pagamento.linea))
            linea << valori.at(posizione);
        celle << linea;
    }
    for (qsizetype l = 0; l < linee.posizioni.size(); ++l)
        for (qsizetype i = 0; i < linee.posizioni.at(l).size(); ++i)
            valori[linee.posizioni.at(l).at(i)] = l < celle.size() ? celle.at(l).at(i) : QVariant();
    return true;
}

// The lines of a file, each with its line break, read in large blocks into one buffer that is
// kept for the whole file: a line longer than `massimo` bytes comes cut to that length, and the
// rest of it is read on and dropped. A line is a view of the buffer, valid until the next one.
class RigheDelFile
{
public:
    RigheDelFile(QFile &file, qsizetype massimo)
        : m_file(file)
        , m_massimo(massimo)
        , m_dati(Blocco + massimo, Qt::Uninitialized)
    {
    }

    bool fine() const { return m_inizio >= m_fine && m_file.atEnd(); }

    // The next line; nothing at the end of the file. Throws core::errors::AppError when the file
    // cannot be read.
    std::optional<QByteArray> prossima()
    {
        for (;;) {
            const char *inizio = m_dati.constData() + m_inizio;
            if (const void *a = std::memchr(inizio, '\n', size_t(m_fine - m_inizio))) {
                const qsizetype lunghezza = static_cast<const char *>(a) + 1 - inizio;
                m_inizio += lunghezza;
                return QByteArray::fromRawData(inizio, std::min(lunghezza, m_massimo));
            }
            if (m_fine - m_inizio >= m_massimo) {
                QByteArray riga(inizio, m_massimo); // copied: reading on moves the buffer
                m_inizio += m_massimo;
                saltaRiga();
                return riga;
            }
            if (!leggiBlocco()) {
                if (m_inizio >= m_fine)
                    return std::nullopt;
                const QByteArray riga(inizio, m_fine - m_inizio);
                m_inizio = m_fine;
                return riga;
            }
        }
    }

private:
    static constexpr qsizetype Blocco = 1 << 20;

    void saltaRiga()
    {
        for (;;) {
            if (const void *a =
                    std::memchr(m_dati.constData() + m_inizio, '\n', size_t(m_fine - m_inizio))) {
                m_inizio = static_cast<const char *>(a) + 1 - m_dati.constData();
                return;
            }
            m_inizio = m_fine;
            if (!leggiBlocco())
                return;
        }
    }

    // Reads the next block after what is left of the last one, moved to the buffer's start;
    // false at the end of the file.
    bool leggiBlocco()
    {
        const qsizetype resto = m_fine - m_inizio;
        char *dati = m_dati.data();
        std::memmove(dati, dati + m_inizio, size_t(resto));
        m_inizio = 0;
        m_fine = resto;
        const qint64 letti = m_file.read(dati + m_fine, std::min(Blocco, m_dati.size() - m_fine));
        if (letti < 0)
            throw core::errors::AppError(core::errors::numberOf(m_file.error()),
                                         m_file.errorString());
        m_fine += letti;
        return letti > 0;
    }

    QFile &m_file;
    qsizetype m_massimo;
    QByteArray m_dati;
    qsizetype m_inizio = 0;
    qsizetype m_fine = 0;
};

} // namespace

LettoreImportazione::LettoreImportazione(core::Archivio &archivio, Avvisi avvisi,
                                         CelleVuote celleVuote)
    : m_archivio(archivio)
    , m_transazioneChiamante(archivio.inTransazione())
    , m_avvisi(std::move(avvisi))
    , m_celleVuote(celleVuote)
{
}

void LettoreImportazione::scrivi(const QString &tabella, const QVariantList &valori)
{
    const Colonne &colonne = this->colonne(tabella);
    letture().esegui(colonne.insert, valori,
                     m_celleVuote == CelleVuote::ComeRipristino ? &colonne.ripristino : nullptr);
}

LettoreImportazione::~LettoreImportazione()
{
    // The open firm's savepoint is undone before the statements go.
    m_ditta.reset();
}

void LettoreImportazione::avviso(const QString &testo, int stile, bool beep)
{
    // Shown by mostraRiepilogo(), once the import no longer holds the archive.
    m_raccolti.push_back({testo, stile, beep});
}

LettureFornitura &LettoreImportazione::letture()
{
    if (!m_letture)
        m_letture = std::make_unique<LettureFornitura>(m_archivio);
    return *m_letture;
}

const std::vector<LettoreImportazione::CampoB> &LettoreImportazione::campiB(const Colonne &testa)
{
    if (m_campiB.empty()) {
        const Tracciato &tracciato = TracciatoB();
        for (int r = PrimaRigaB; r <= UltimaRigaB && r < tracciato.size(); ++r) {
            DestinazioneB dest = destinazioneB(r, tracciato.at(r).nomeCampo);
            if (dest.colonna.isEmpty())
                continue;
            CampoB campo;
            campo.riga = r;
            campo.campo = &campiLetturaB().at(r);
            campo.posizione = testa.posizione(dest.colonna);
            campo.colonna = std::move(dest.colonna);
            campo.fisso = std::move(dest.fisso);
            campo.predefinito = predefinitoB(r);
            campo.codiceFiscale = tracciato.at(r).tipoCampo == QLatin1String("CF");
            campo.data = tracciato.at(r).tipoCampo == QLatin1String("DT");
            campo.marca = tracciato.at(r).tipoCampo == QLatin1String("CB");
            m_campiB.push_back(std::move(campo));
        }
    }
    return m_campiB;
}

LettoreImportazione::Colonne &LettoreImportazione::colonne(const QString &tabella)
{
    auto trovata = m_colonne.find(tabella);
    if (trovata == m_colonne.end()) {
        Colonne c;
        QSqlQuery q = m_archivio.exec(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"),
                                      {tabella});
        static const QRegularExpression numerico(QStringLiteral("INT|DOUBLE|REAL|NUM|FLOAT"));
        while (q.next()) {
            const QString nome = q.value(0).toString();
            const QString dichiarato = q.value(1).toString();
            c.indice.insert(nome.toUpper(), int(c.nomi.size()));
            c.nomi << nome;
            c.numerica << numerico.match(dichiarato.toUpper()).hasMatch();
            c.affinitaNumerica << affinitaNumerica(dichiarato);
            c.ripristino << core::valoreRipristinato(dichiarato).value_or(QVariant());
            const QString tipo = dichiarato.trimmed().toUpper();
            c.larghezza << core::schema::larghezzaTesto(tipo).value_or(-1);
            c.intervallo << (tipo == QLatin1String("SMALLINT")
                                 ? std::optional(std::pair<qint64, qint64>(
                                       std::numeric_limits<qint16>::min(),
                                       std::numeric_limits<qint16>::max()))
                             : tipo == QLatin1String("INTEGER")
                                 ? std::optional(std::pair<qint64, qint64>(
                                       std::numeric_limits<qint32>::min(),
                                       std::numeric_limits<qint32>::max()))
                                 : std::nullopt);
        }
        c.insert = core::db::insertSql(tabella, c.nomi);
        trovata = m_colonne.emplace(tabella, std::move(c)).first;
    }
    return trovata->second;
}

const LettoreImportazione::Cella &
LettoreImportazione::cella(Colonne &tabella, const Prospetto &prospetto, QStringView vista)
{
    // Looked up without copying the code out of the line.
    auto trovata = tabella.celle.find(QString::fromRawData(vista.data(), vista.size()));
    if (trovata == tabella.celle.end()) {
        const QString codice = vista.toString();
        Cella c;
        c.colonna = codiceValido(codice, prospetto.prefisso) ? tabella.posizione(codice) : -1;
        c.scritta = cellaScritta(prospetto.tabella, codice);
        c.codiceFiscale = core::columns::fiscalCodeCell(codice);
        c.kind = core::columns::kindOf(codice);
        c.cifre = soloCifre(codice);
        trovata = tabella.celle.insert(codice, c);
    }
    return *trovata;
}

bool LettoreImportazione::leggiRiga(const QByteArray &grezza)
{
    if (m_perdita)
        return false;
    ++m_riga;
    // A record Z closes the file: a line after it is a file of another shape.
    if (m_recordZ) {
        m_rifiutoFile = QStringLiteral("Un record dopo il record Z (record num. %1)").arg(m_riga);
        return false;
    }
    // The records that record Z counts, as the lines of the file give them.
    if (!grezza.isEmpty())
        switch (grezza.at(0)) {
        case 'B':
            ++m_contati[0];
            break;
        case 'D':
            ++m_contati[1];
            break;
        case 'I':
            ++m_contati[2];
            break;
        default:
            break;
        }
    // Every record is 1898 characters and CR LF: a line cut, joined or broken elsewhere would
    // put its fields where others belong.
    if (grezza.size() != LunghezzaRecord || !grezza.endsWith("\r\n")) {
        QByteArray inizio = grezza.left(LunghezzaRiga);
        while (inizio.endsWith('\n') || inizio.endsWith('\r'))
            inizio.chop(1);
        rigaErrata(decodifica(inizio));
        return true;
    }
    const QString riga = decodifica(grezza.left(LunghezzaRiga));
    const QString tipo = riga.left(1);
    if (tipo == QLatin1String("A")) {
        chiudiDitta();
        if (m_recordA > 0) {
            m_rifiutoFile = QStringLiteral("Un secondo record A (record num. %1)").arg(m_riga);
            return false;
        }
        ++m_recordA;
        if (controllaRecordA(riga) == 1) {
            m_fermato = true;
            return false;
        }
        ++m_stato.numRecordImport;
    } else if (tipo == QLatin1String("B")) {
        chiudiDitta();
        LeggiRecB(riga);
        ++m_stato.numRecordImport;
    } else if (tipo == QLatin1String("D")) {
        const QString prefisso = riga.mid(InizioCorpo, 2);
        // A module whose last slot filled its record is followed by a record of its header
        // alone, which belongs to that module.
        if (m_ultimoModulo &&
            QStringView(riga)
                .mid(InizioCorpo, LunghezzaRiga - 1 - InizioCorpo)
                .trimmed()
                .isEmpty() &&
            numeroModulo(QStringView(riga).mid(17, 8)) == m_ultimoModulo->letto &&
            (m_ultimoModulo->prospetto.prefisso == QLatin1String("ST") ||
             m_ultimoModulo->prospetto.prefisso == QLatin1String("SV"))) {
            const UltimoModulo ultimo = *m_ultimoModulo;
            leggiModulo(riga, ultimo.prospetto, ultimo.lettore);
        } else if (prefisso == QLatin1String("SV"))
            LeggiRecDCOCO(riga);
        else if (prefisso == QLatin1String("ST"))
            LeggiRecDER(riga);
        else
            LeggiRecDCm(riga);
    } else if (tipo == QLatin1String("I")) {
        LeggiRecISY(riga);
    } else if (tipo == QLatin1String("Z")) {
        chiudiDitta();
        contaRecord();
        m_recordZ = true;
        std::array<qint64, 3> contati{};
        const QStringList nomi{QStringLiteral("NurecB"), QStringLiteral("NurecD"),
                               QStringLiteral("NurecI")};
        for (int i = 0; i < 3; ++i) {
            const Campo *campo = campoDi(TracciatoZ(), nomi.at(i));
            const std::optional<qint64> numero =
                campo ? core::values::digitsValue(
                            QStringView(riga).mid(campo->posizioneCampo - 1, campo->lunghezzaCampo))
                      : std::nullopt;
            contati[size_t(i)] = numero.value_or(-1);
        }
        m_contatiZ = contati;
    } else {
        ++m_esito.recordScartati;
        scarta(QStringLiteral("di tipo sconosciuto"));
    }
    return true;
}

void LettoreImportazione::rigaErrata(const QString &inizio)
{
    ++m_esito.recordScartati;
    const QString motivo = QStringLiteral("di lunghezza errata o senza CR LF finale");
    // A record B begins a firm, and a record A or Z comes after one: the firm before it is whole.
    // Any other line is a piece of the firm being read.
    if (inizio.startsWith(QLatin1Char('A')) || inizio.startsWith(QLatin1Char('Z'))) {
        chiudiDitta();
        scarta(motivo);
        return;
    }
    if (inizio.startsWith(QLatin1Char('B'))) {
        chiudiDitta();
        m_stato.codFiscImport = codiceFiscale(inizio.mid(1, 16).trimmed());
        m_stato.chiaveImport = 0;
        if (!m_stato.codFiscImport.isEmpty())
            ++m_ranghi[specie(marcheInvio(inizio))];
        rifiutaDitta(motivo);
        return;
    }
    if (m_ditta)
        rifiutaDitta(motivo);
    else
        scarta(motivo);
}

void LettoreImportazione::scarta(const QString &motivo)
{
    auto s = std::find_if(m_scarti.begin(), m_scarti.end(),
                          [&](const Scarto &x) { return x.motivo == motivo; });
    if (s == m_scarti.end())
        s = m_scarti.insert(m_scarti.end(), Scarto{motivo, 0, {}});
    ++s->quanti;
    if (s->numeri.size() < NumeriMostrati)
        s->numeri << m_riga;
}

void LettoreImportazione::rifiutaDitta(const QString &motivo)
{
    m_ultimoModulo.reset();
    if (m_ditta) {
        m_moduli.clear();
        annullaSavepoint();
    }
    ++m_esito.ditteRifiutate;
    const QString cf = m_stato.codFiscImport.trimmed();
    m_cfScartato = cf;
    m_stato.chiaveImport = 0;
    if (!cf.isEmpty() && !m_ditteNonImportate.contains(cf))
        m_ditteNonImportate << cf;
    scarta(motivo);
}

QString LettoreImportazione::riepilogo() const
{
    qint32 totale = 0;
    QStringList righe;
    for (const Scarto &s : m_scarti) {
        totale += s.quanti;
        QStringList numeri;
        for (const qint32 n : s.numeri)
            numeri << QString::number(n);
        righe << QStringLiteral("%1 %2 (record num. %3%4)")
                     .arg(s.quanti)
                     .arg(s.motivo, numeri.join(QStringLiteral(", ")),
                          s.quanti > s.numeri.size() ? QStringLiteral(" ...") : QString());
    }
    if (totale == 0 && m_ditteNonImportate.isEmpty())
        return {};
    QString testo;
    if (totale > 0)
        testo = (totale == 1 ? QStringLiteral("1 record non è stato importato:")
                             : QStringLiteral("%1 record non sono stati importati:").arg(totale)) +
                QStringLiteral("\r\n") + righe.join(QStringLiteral("\r\n"));
    if (!m_ditteNonImportate.isEmpty()) {
        if (!testo.isEmpty())
            testo += QStringLiteral("\r\n");
        testo += QStringLiteral("Ditte non importate: ") +
                 m_ditteNonImportate.mid(0, NumeriMostrati).join(QStringLiteral(", ")) +
                 (m_ditteNonImportate.size() > NumeriMostrati ? QStringLiteral(" ...") : QString());
    }
    return testo;
}

void LettoreImportazione::finisci()
{
    chiudiDitta();
    m_esito.fermatoAlRecordA = m_fermato;
    m_esito.chiavi = QList<qint32>(m_chiaviScritte.cbegin(), m_chiaviScritte.cend());
    std::sort(m_esito.chiavi.begin(), m_esito.chiavi.end());
    for (const qint32 chiave : std::as_const(m_esito.chiavi))
        if (!m_chiaviInOrdine.contains(chiave))
            m_esito.chiaviDaRicostruire << chiave;
    const QString testo = riepilogo();
    // The warnings given while the file was read, each as it was given, after the summary.
    QStringList avvisi;
    bool beep = false;
    for (size_t i = 0; i < m_raccolti.size(); ++i) {
        beep = beep || m_raccolti.at(i).beep;
        if (i < size_t(NumeriMostrati))
            avvisi << m_raccolti.at(i).testo;
    }
    if (m_raccolti.size() > size_t(NumeriMostrati))
        avvisi << QStringLiteral("... e altri %1 avvisi")
                      .arg(m_raccolti.size() - size_t(NumeriMostrati));
    QString motivo = m_rifiutoFile;
    if (motivo.isEmpty() && !m_fermato) {
        const std::array<qint64, 3> &letti = m_contati;
        // Anything but a supply is refused before it may change the archive.
        if (m_riga == 0)
            motivo = QStringLiteral("Il file è vuoto");
        else if (m_recordA == 0)
            motivo =
                QStringLiteral("Nessun record A valido: il file non è una fornitura telematica");
        else if (letti[0] == 0)
            motivo = QStringLiteral("Nessun record B: il file non contiene dichiarazioni");
        else if (m_validi == 0)
            motivo = QStringLiteral("Nessun record valido dopo il record A");
        else if (!m_contatiZ)
            motivo = QStringLiteral("Manca il record Z finale: il file è incompleto");
        else if (std::any_of(m_contatiZ->cbegin(), m_contatiZ->cend(),
                             [](qint64 n) { return n < 0; }))
            motivo = QStringLiteral("Il record Z non riporta il numero dei record B, D e I");
        else if (*m_contatiZ != letti)
            motivo = QStringLiteral("Il record Z conta %1 record B, %2 D e %3 I; il file ne "
                                    "contiene %4, %5 e %6")
                         .arg((*m_contatiZ)[0])
                         .arg((*m_contatiZ)[1])
                         .arg((*m_contatiZ)[2])
                         .arg(letti[0])
                         .arg(letti[1])
                         .arg(letti[2]);
    }
    m_esito.rifiutato = !motivo.isEmpty();
    m_esito.motivoRifiuto = motivo;
    if (!motivo.isEmpty()) {
        QStringList parti{QStringLiteral("File telematico errato!!"), motivo + QLatin1Char('.')};
        if (!testo.isEmpty())
            parti << testo;
        parti << avvisi << QStringLiteral("Elaborazione annullata");
        m_riepilogo = AvvisoImportazione{parti.join(QStringLiteral("\r\n")), 48, true};
        return;
    }
    if (testo.isEmpty() && m_raccolti.size() == 1) {
        m_riepilogo = m_raccolti.front();
        return;
    }
    QStringList parti;
    if (!testo.isEmpty())
        parti << QStringLiteral("Attenzione! ") + testo;
    parti << avvisi;
    if (!parti.isEmpty())
        m_riepilogo = AvvisoImportazione{parti.join(QStringLiteral("\r\n")), 48, beep};
}

void LettoreImportazione::mostraRiepilogo()
{
    m_raccolti.clear();
    if (!m_riepilogo)
        return;
    const AvvisoImportazione riepilogo = *m_riepilogo;
    m_riepilogo.reset();
    if (m_avvisi)
        m_avvisi(riepilogo);
}

void LettoreImportazione::chiudiDitta()
{
    m_ultimoModulo.reset();
    if (!m_ditta)
        return;
    QString lettore = QStringLiteral("LeggiRecB");
    try {
        bool inOrdine = false;
        if (m_numeraModuli) {
            numeraDaUno();
            inOrdine = ordinaLinee();
        }
        for (RigaModulo &riga : m_moduli) {
            lettore = riga.lettore;
            scrivi(riga.tabella, riga.valori);
        }
        lettore = QStringLiteral("LeggiRecB");
        m_moduli.clear();
        m_ditta->release();
        m_ditta.reset();
        m_archivio.annunciaSeConfermato(core::columns::declarationTables());
        ++m_esito.ditteImportate;
        m_chiaviScritte.insert(m_stato.chiaveImport);
        if (inOrdine)
            m_chiaviInOrdine.insert(m_stato.chiaveImport);
    } catch (const std::exception &error) {
        annullaDitta(lettore, error);
    }
}

void LettoreImportazione::numeraDaUno()
{
    for (const QString &tabella : {core::columns::STErario, core::columns::STRegioni,
                                   core::columns::SVComuni, core::columns::SY}) {
        const int posizione = colonne(tabella).posizione(QStringLiteral("Modulo"));
        std::vector<RigaModulo *> righe;
        for (RigaModulo &riga : m_moduli)
            if (riga.tabella == tabella)
                righe.push_back(&riga);
        if (posizione < 0 || righe.empty())
            continue;
        std::sort(righe.begin(), righe.end(),
                  [](const RigaModulo *a, const RigaModulo *b) { return a->modulo < b->modulo; });
        int numero = 0;
        for (RigaModulo *riga : righe) {
            riga->modulo = ++numero;
            riga->valori[posizione] = numero;
        }
    }
}

bool LettoreImportazione::ordinaLinee()
{
    bool inOrdine = true;
    static const std::pair<int, QString> tabelle[] = {
        {core::columns::ProspettoSTErario, core::columns::STErario},
        {core::columns::ProspettoSTRegioni, core::columns::STRegioni},
        {core::columns::ProspettoSV, core::columns::SVComuni}};
    for (const auto &[prospetto, tabella] : tabelle) {
        RigaModulo *sola = nullptr;
        int righe = 0;
        for (RigaModulo &riga : m_moduli)
            if (riga.tabella == tabella) {
                sola = &riga;
                ++righe;
            }
        // With more modules the SX computation, which runs before the rebuild, adds up each
        // line over the modules: lines that change module would change its result.
        if (righe == 1)
            inOrdine =
                ordinaLineeModulo(colonne(tabella).linee(prospetto), sola->valori) && inOrdine;
        else if (righe > 1)
            inOrdine = false;
    }
    return inOrdine;
}

void LettoreImportazione::annullaDitta(const QString &lettore, const std::exception &error)
{
    m_moduli.clear();
    if (m_ditta) {
        annullaSavepoint();
        ++m_esito.ditteRifiutate;
        const QString cf = m_stato.codFiscImport.trimmed();
        if (!cf.isEmpty() && !m_ditteNonImportate.contains(cf))
            m_ditteNonImportate << cf;
    }
    // A failure that ended the caller's transaction ends the run: what it held is gone, and a
    // firm written after it would be committed on its own.
    if (m_transazioneChiamante && !m_perdita && !m_archivio.inTransazione())
        m_perdita.emplace(core::errors::numberOf(error), core::errors::descriptionOf(error));
    // The firm's later records must not land anywhere: its declaration is as it was.
    m_cfScartato = m_stato.codFiscImport.trimmed();
    m_stato.chiaveImport = 0;
    avviso(lettore + QStringLiteral(" - Errore = ") +
               core::errors::numeroEDescrizione(error, QStringLiteral("\r\n")),
           platform::vbInformation);
}

qint16 LettoreImportazione::controllaRecordA(const QString &riga)
{
    if (!recordAValido(riga)) {
        avviso(QStringLiteral("Anno fornitura 770 errato"), platform::vbExclamation);
        return 1;
    }
    return 0;
}

void LettoreImportazione::LeggiRecB(const QString &riga)
{
    const QString B = QStringLiteral("B");
    m_stato.codFiscImport =
        codiceFiscale(leggiCampo770(B, QStringLiteral("CodFiscDichiarante"), riga));
    m_stato.chiaveImport = 0;
    m_cfScartato.reset();
    const QString cf = m_stato.codFiscImport.trimmed();

    // The record itself: a firm needs its fiscal code, and no field may hold a control character.
    const Tracciato &tracciato = TracciatoB();
    if (haControllo(riga) || haEstraneo(riga)) {
        for (const Campo &campo : tracciato) {
            const QStringView testo =
                QStringView(riga).mid(campo.posizioneCampo - 1, campo.lunghezzaCampo);
            if (haControllo(testo) || haEstraneo(testo)) {
                if (!cf.isEmpty())
                    ++m_ranghi[specie(marcheInvio(riga))];
                rifiutaDitta(haControllo(testo) ? motivoControllo(campo.nomeCampo)
                                                : motivoCodifica(campo.nomeCampo));
                return;
            }
        }
    }
    if (cf.isEmpty()) {
        rifiutaDitta(QStringLiteral("di tipo B senza codice fiscale"));
        return;
    }
    ++m_validi;
    // The sending's rank among the firm's sendings of its kind in this file.
    const Marche marche = marcheInvio(riga);
    const QString chiaveSpecie = specie(marche);
    const qint32 rango = m_ranghi.value(chiaveSpecie, 0);
    m_ranghi[chiaveSpecie] = rango + 1;

    QString nome = leggiCampo770(B, QStringLiteral("Denominazione"), riga).trimmed();
    if (nome.isEmpty())
        nome = leggiCampo770(B, QStringLiteral("Cognome"), riga).trimmed() + QLatin1Char(' ') +
               leggiCampo770(B, QStringLiteral("Nome"), riga).trimmed();

    try {
        // Between two firms with no transaction open, another workstation may have written.
        if (!m_archivio.inTransazione()) {
            m_dichiarazioni.reset();
            m_codiciInFornitura.reset();
            m_prossimaChiave.reset();
        }
        if (inFornitura()) {
            ++m_esito.ditteRifiutate;
            m_cfScartato = cf;
            if (!m_ditteNonImportate.contains(cf))
                m_ditteNonImportate << cf;
            avviso(QStringLiteral("Ditta ") + nome +
                       QStringLiteral(" ha telematico già preparato: lo devi\r\n"
                                      "cancellare. Elaborazione fallita!"),
                   platform::vbExclamation);
            return;
        }
        m_ditta = std::make_unique<core::db::Savepoint>(m_archivio.connessione(),
                                                        QStringLiteral("ditta_importata"));
        std::vector<Dichiarazione> &delCodice = dichiarazioniDelCodice();
        m_dichiarazioniPrima = delCodice;

        // A sending replaces the declaration of the archive that has the same fiscal code, kind
        // (ordinary, corrective, supplementary) and rank among the firm's declarations of that
        // kind, whatever the order of the records B: importing the same sendings again never
        // adds one. A kind never replaces another: a file holding only a firm's corrective must
        // not overwrite its ordinary declaration. Two declarations sharing that place are both
        // kept, and the imported one is added beside them.
        const std::vector<Invio> &invii = inviiInArchivio(chiaveSpecie, marche);
        qint32 numInvio = 0;
        if (rango < qint32(invii.size())) {
            numInvio = invii.at(size_t(rango)).numInvio;
            if (invii.at(size_t(rango)).chiavi.size() == 1) {
                const qint32 sostituita = invii.at(size_t(rango)).chiavi.first();
                declaration::eliminaTabelle770(m_archivio, sostituita);
                m_chiaviScritte.remove(sostituita);
                m_chiaviInOrdine.remove(sostituita);
                std::erase_if(delCodice,
                              [&](const Dichiarazione &d) { return d.key == sostituita; });
                // The highest key may have gone: the next one is looked up again.
                if (m_prossimaChiave && sostituita + 1 >= *m_prossimaChiave)
                    m_prossimaChiave.reset();
            }
        } else {
            numInvio = nuovoInvio(marche);
        }
        if (numInvio > std::numeric_limits<qint16>::max())
            throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
        m_stato.chiaveImport = prossimaChiave();

        const Colonne &testa = colonne(core::columns::Testa);
        QVariantList valori(testa.nomi.size());
        auto metti = [&](const QString &colonna, const QVariant &valore) {
            const int i = testa.posizione(colonna);
            if (i < 0)
                throw core::errors::AppError(
                    core::errors::ItemNotFound,
                    QStringLiteral("Colonna %1 inesistente.").arg(colonna));
            valori[i] = valore;
        };
        metti(QStringLiteral("Key770"), m_stato.chiaveImport);
        metti(QStringLiteral("NumInvio"), numInvio);
        metti(QStringLiteral("CodFiscDichiarante"), m_stato.codFiscImport);
        metti(QStringLiteral("ProgrModulo"), 1);
        QString denominazione;
        for (const CampoB &campo : campiB(testa)) {
            const QString &nomeCampo = campo.campo->nomeCampo;
            QString valore;
            if (campo.fisso) {
                valore = *campo.fisso;
            } else {
                valore = leggiCampo770(*campo.campo, riga);
                if (campo.codiceFiscale)
                    valore = codiceFiscale(valore);
                if (QStringView(valore).trimmed().isEmpty())
                    valore = campo.predefinito;
            }
            if (campo.riga == 12)
                denominazione = valore;
            const int colonna = campo.posizione;
            if (colonna < 0)
                throw core::errors::AppError(
                    core::errors::ItemNotFound,
                    QStringLiteral("Colonna %1 inesistente.").arg(campo.colonna));
            // A mark is read as the writer writes it: X is 1.
            if (campo.marca && testa.numerica.at(colonna) &&
                QStringView(valore).trimmed().compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
                valore = QStringLiteral("1");
            // A field that its column cannot take as it stands refuses the firm.
            QString motivo;
            if (testa.numerica.at(colonna) && !QStringView(valore).trimmed().isEmpty() &&
                !numeroDaTesto(valore))
                motivo = QStringLiteral("\"%1\" non è un numero").arg(valore);
            else if (campo.data && !dataValida(valore))
                motivo = QStringLiteral("data \"%1\" inesistente").arg(valore);
            else
                motivo = testa.nonContenuto(colonna, valore);
            if (!motivo.isEmpty()) {
                rifiutaDitta(QStringLiteral("con il campo %1: %2").arg(nomeCampo, motivo));
                return;
            }
            valori[colonna] = testa.comeLegato(colonna, valore);
        }
        metti(QStringLiteral("Tipodit"),
              denominazione.trimmed().isEmpty() ? QStringLiteral("P") : QStringLiteral("S"));
        scrivi(core::columns::Testa, valori);
        delCodice.push_back({m_stato.chiaveImport, numInvio, marche});
        if (m_stato.chiaveImport < std::numeric_limits<qint32>::max())
            m_prossimaChiave = m_stato.chiaveImport + 1;
        else
            m_prossimaChiave.reset();
    } catch (const std::exception &error) {
        annullaDitta(QStringLiteral("LeggiRecB"), error);
    }
}

QString LettoreImportazione::specie(Marche marche) const
{
    return QStringLiteral("%1/%2/%3")
        .arg(m_stato.codFiscImport)
        .arg(marche.first)
        .arg(marche.second);
}

std::vector<LettoreImportazione::Dichiarazione> &LettoreImportazione::dichiarazioniDelCodice()
{
    if (!m_dichiarazioni) {
        QHash<QString, std::vector<Dichiarazione>> tutte;
        LettureFornitura::Righe q = letture().exec(
            QStringLiteral("SELECT upper([CodFiscDichiarante]), [Key770], coalesce([NumInvio], 0), "
                           "trim(coalesce([DichiarCorrett], '')) NOT IN ('', '0'), "
                           "trim(coalesce([DichiarIntegr], '')) NOT IN ('', '0') FROM [%1]")
                .arg(core::columns::Testa));
        while (q.next()) {
            const QVariant codice = q.value(0);
            if (codice.typeId() != QMetaType::QString) // Null or bytes: no code equals it
                continue;
            tutte[codice.toString()].push_back(
                {q.value(1).toInt(), q.value(2).toInt(), {q.value(3).toInt(), q.value(4).toInt()}});
        }
        m_dichiarazioni = std::move(tutte);
    }
    return (*m_dichiarazioni)[m_stato.codFiscImport];
}

bool LettoreImportazione::inFornitura()
{
    if (!m_codiciInFornitura) {
        QSet<QString> codici;
        LettureFornitura::Righe q =
            letture().exec(QStringLiteral("SELECT DISTINCT upper([DA000000]) FROM [%1]")
                               .arg(core::columns::TelematicoDettaglio));
        while (q.next())
            if (const QVariant codice = q.value(0); codice.typeId() == QMetaType::QString)
                codici.insert(codice.toString());
        m_codiciInFornitura = std::move(codici);
    }
    return m_codiciInFornitura->contains(m_stato.codFiscImport);
}

qint32 LettoreImportazione::prossimaChiave()
{
    if (!m_prossimaChiave)
        m_prossimaChiave = declaration::prossimaChiave770(m_archivio);
    return *m_prossimaChiave;
}

void LettoreImportazione::annullaSavepoint()
{
    m_ditta.reset(); // rolls the firm back
    if (m_dichiarazioni)
        (*m_dichiarazioni)[m_stato.codFiscImport] = std::move(m_dichiarazioniPrima);
    m_dichiarazioniPrima.clear();
    m_prossimaChiave.reset();
}

const std::vector<LettoreImportazione::Invio> &
LettoreImportazione::inviiInArchivio(const QString &specie, Marche marche)
{
    auto trovati = m_inviiInArchivio.constFind(specie);
    if (trovati != m_inviiInArchivio.cend())
        return *trovati;
    std::vector<Dichiarazione> dellaSpecie;
    for (const Dichiarazione &d : dichiarazioniDelCodice())
        if (d.marche == marche)
            dellaSpecie.push_back(d);
    std::sort(dellaSpecie.begin(), dellaSpecie.end(), [](const auto &a, const auto &b) {
        return std::pair(a.numInvio, a.key) < std::pair(b.numInvio, b.key);
    });
    std::vector<Invio> invii;
    for (const Dichiarazione &d : dellaSpecie) {
        if (invii.empty() || invii.back().numInvio != d.numInvio)
            invii.push_back({d.numInvio, {}});
        invii.back().chiavi << d.key;
    }
    return *m_inviiInArchivio.emplace(specie, std::move(invii));
}

qint32 LettoreImportazione::nuovoInvio(Marche marche)
{
    QSet<qint32> usati;
    for (const Dichiarazione &d : dichiarazioniDelCodice())
        usati.insert(d.numInvio);
    if (marche == Marche(0, 0) && !usati.contains(0))
        return 0;
    qint32 numero = 1;
    while (usati.contains(numero))
        ++numero;
    return numero;
}

void LettoreImportazione::LeggiRecDCOCO(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SV"), core::columns::SVComuni, QStringLiteral("SV001001")},
                QStringLiteral("LeggiRecDCOCO"));
}

void LettoreImportazione::LeggiRecDER(const QString &riga)
{
    // The first slot's line (characters 3-5 of its code) tells ST Erario from ST Regioni.
    const int linea = numeroModulo(riga.mid(InizioCorpo + 2, 3)).value_or(0);
    leggiModulo(riga,
                {QStringLiteral("ST"),
                 linea <= 13 ? core::columns::STErario : core::columns::STRegioni,
                 QStringLiteral("ST001001")},
                QStringLiteral("LeggiRecDER"));
}

void LettoreImportazione::LeggiRecDCm(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SX"), core::columns::SX, QString()},
                QStringLiteral("LeggiRecDCm"));
}

void LettoreImportazione::LeggiRecISY(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SY"), core::columns::SY, QString()},
                QStringLiteral("LeggiRecISY"));
}

void LettoreImportazione::leggiModulo(const QString &riga, const Prospetto &prospetto,
                                      const QString &lettore)
{
    const QString cf = codiceFiscale(riga.mid(1, 16).trimmed());
    if (m_cfScartato == cf) {
        // The firm was refused or undone: its records belong to no declaration of this import.
        ++m_esito.recordScartati;
        scarta(QStringLiteral("di ditte non importate"));
        return;
    }
    // A record that the firm being read cannot take refuses the whole firm: its declaration is
    // replaced only by a whole one.
    const auto rifiuta = [this](const QString &motivo) {
        ++m_esito.recordScartati;
        rifiutaDitta(QStringLiteral("con ") + motivo);
    };
    if (cf != m_stato.codFiscImport) {
        // Named by its type and its number in the file, as the summary numbers it.
        const QString inizio = prospetto.prefisso == QLatin1String("SX")
                                   ? QStringLiteral("Record Compensazione  num: ")
                               : prospetto.prefisso == QLatin1String("SY")
                                   ? QStringLiteral("Record Pignoramento ('I') num: ")
                                   : QStringLiteral("Record Versamento ('D') num: ");
        avviso(inizio + QString::number(m_riga) +
                   QStringLiteral(" fuori sequenza: verrà ignorato!!"),
               platform::vbExclamation, true);
        if (m_ditta) {
            rifiuta(QStringLiteral("il codice fiscale di un'altra ditta (fuori sequenza)"));
        } else {
            ++m_esito.recordScartati;
            scarta(QStringLiteral("fuori sequenza"));
        }
        return;
    }
    if (!m_ditta) {
        ++m_esito.recordScartati;
        scarta(QStringLiteral("di ditte non importate"));
        return;
    }
    const CorpoVisto corpo = corpoDi(riga);
    if (haControllo(riga)) {
        for (const SlotVisto &s : corpo.slot) {
            if (haControllo(s.codice) || haControllo(s.valore)) {
                ++m_esito.recordScartati;
                rifiutaDitta(motivoControllo(haControllo(s.codice)
                                                 ? QStringLiteral("del codice")
                                                 : s.codice.trimmed().toString()));
                return;
            }
        }
    }
    ++m_validi;
    const std::optional<int> letto = numeroModulo(QStringView(riga).mid(17, 8));
    if (!letto) {
        rifiuta(QStringLiteral("numero modulo \"%1\" non valido (da 1 a 32767)")
                    .arg(riga.mid(17, 8).trimmed()));
        return;
    }
    if (corpo.vuoto >= 0) {
        rifiuta(QStringLiteral("uno spazio vuoto al posto della casella %1 del record")
                    .arg(corpo.vuoto));
        return;
    }
    const int modulo = *letto == 0 ? 1 : *letto;

    try {
        Colonne &tabella = colonne(prospetto.tabella);
        // The several records of one long module follow one another with the same number and
        // fill one row; any other record of a module already read is another module under the
        // same number (0, read as 1, beside a real 1 too).
        auto trovata = std::find_if(m_moduli.begin(), m_moduli.end(), [&](const RigaModulo &r) {
            return r.modulo == modulo && r.tabella == prospetto.tabella;
        });
        // Only ST and SV modules take more than one record.
        const bool seguito = m_ultimoModulo &&
                             m_ultimoModulo->prospetto.tabella == prospetto.tabella &&
                             m_ultimoModulo->letto == *letto &&
                             (prospetto.prefisso == QLatin1String("ST") ||
                              prospetto.prefisso == QLatin1String("SV"));
        if (trovata != m_moduli.end() && !seguito) {
            rifiuta(QStringLiteral("il modulo %1 ripetuto").arg(modulo));
            return;
        }
        m_ultimoModulo = UltimoModulo{prospetto, lettore, *letto};
        if (trovata == m_moduli.end()) {
            RigaModulo nuova{prospetto.tabella, lettore, modulo, QVariantList(tabella.nomi.size()),
                             std::vector<bool>(size_t(tabella.nomi.size()))};
            const int chiave = tabella.posizione(QStringLiteral("Key770"));
            const int numeroModulo = tabella.posizione(QStringLiteral("Modulo"));
            if (chiave < 0 || numeroModulo < 0)
                throw core::errors::AppError(
                    core::errors::ItemNotFound,
                    QStringLiteral("Colonna Key770 o Modulo inesistente in %1.")
                        .arg(prospetto.tabella));
            nuova.valori[chiave] = m_stato.chiaveImport;
            nuova.valori[numeroModulo] = modulo;
            if (!prospetto.cellaTestata.isEmpty()) {
                const int testata = tabella.posizione(prospetto.cellaTestata);
                if (testata >= 0)
                    nuova.valori[testata] = m_stato.codFiscImport;
            }
            trovata = m_moduli.insert(m_moduli.end(), std::move(nuova));
        }

        for (const SlotVisto &s : corpo.slot) {
            const QStringView vista = s.codice.trimmed();
            if (!vista.startsWith(prospetto.prefisso)) {
                rifiuta(QStringLiteral("casella %1 di un altro prospetto").arg(vista));
                return;
            }
            const Cella &cella = this->cella(tabella, prospetto, vista);
            const QString valore = cella.codiceFiscale
                                       ? codiceFiscale(s.valore.trimmed().toString())
                                       : s.valore.trimmed().toString();
            QString motivo;
            QVariant dato = valore;
            const int colonna = cella.colonna;
            const bool virgola = QStringView(valore).right(4).contains(QLatin1Char(','));
            // The value as a number, where anything below reads it as one.
            std::optional<double> importo;
            if (colonna >= 0 && (virgola || tabella.numerica.at(colonna) ||
                                 cella.kind == core::columns::Kind::Amount ||
                                 cella.kind == core::columns::Kind::Integer))
                importo = numeroDaTesto(valore);
            if (colonna < 0) {
                motivo = QStringLiteral("casella %1 inesistente").arg(vista);
            } else if (!cella.scritta) {
                // Stored, it would be dropped from the firm's next supply without a word.
                motivo = QStringLiteral("casella %1 che la fornitura non riporta nel %2")
                             .arg(vista, nomeProspetto(prospetto.tabella));
            } else if (virgola && numeroDaTesto(QStringView(valore).right(4))) {
                if (importo)
                    dato = *importo;
                else
                    motivo =
                        QStringLiteral("casella %1: importo \"%2\" non valido").arg(vista, valore);
            } else if (tabella.numerica.at(colonna) && !valore.isEmpty() && !importo) {
                motivo = QStringLiteral("casella %1: \"%2\" non è un numero").arg(vista, valore);
            } else {
                dato = tabella.comeLegato(colonna, valore);
            }
            if (motivo.isEmpty())
                motivo = valoreNonAmmesso(vista, cella.kind, cella.cifre, valore, importo);
            if (motivo.isEmpty())
                if (const QString fuori = tabella.nonContenuto(colonna, valore); !fuori.isEmpty())
                    motivo = QStringLiteral("casella %1: %2").arg(vista, fuori);
            if (!motivo.isEmpty()) {
                rifiuta(motivo);
                return;
            }
            if (trovata->caselle.at(size_t(colonna))) {
                // The writer repeats the module's header code at the head of each of its
                // records; any other cell read twice would leave one of its values behind.
                const bool testata = vista.mid(2) == QLatin1String("001002");
                if (testata && seguito && trovata->valori.at(colonna) == dato)
                    continue;
                rifiuta(QStringLiteral("casella %1 ripetuta").arg(vista));
                return;
            }
            trovata->caselle.at(size_t(colonna)) = true;
            trovata->valori[colonna] = dato;
        }
        ++m_stato.numRecordImport;
    } catch (const std::exception &error) {
        ++m_esito.recordScartati;
        annullaDitta(lettore, error);
    }
}

std::optional<qint32> numeroRecordImportazione(qint64 dimensione)
{
    if (dimensione < 0 || dimensione % LunghezzaRecord != 0 ||
        dimensione / LunghezzaRecord > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(dimensione / LunghezzaRecord);
}

EsitoImportazione importaFile(core::Archivio &archivio, const QString &percorso,
                              const Avvisi &avvisi, const std::function<void(qint32)> &progresso,
                              CelleVuote celleVuote)
{
    // Opened by hand so that the reason is known: a file that exists but may not be read is
    // "permission denied", not "file not found"; one that is not a regular file (a pipe would
    // hold the import for ever) is refused by name.
    QFile file;
    const platform::Apertura aperto = platform::apriFileRegolare(file, percorso);
    if (aperto.nonRegolare)
        throw core::errors::AppError(core::errors::PathFileAccess,
                                     platform::testoNonRegolare(percorso));
    if (!aperto.ok())
        throw core::errors::AppError(core::errors::numberOfErrno(aperto.errore),
                                     core::errors::descrizioneErrno(aperto.errore));
    // The firms go to the file together (one wait for the disk, not one per firm), and only a
    // file read whole and found whole is kept.
    std::optional<core::db::Transaction> insieme(std::in_place, archivio.connessione());
    // Every table's last row before the run: of the tables that are not a declaration's, the tidy
    // repairs only the rows added after it. Of the tables whose new rows only the import writes
    // before its tidy (the SX credit of the previous year adds SX rows of its own, holding Nulls),
    // a row above the mark is the import's; one it wrote on a rowid freed by a replaced
    // declaration is simply looked at again.
    const QHash<QString, qint64> segni = core::ultimeRighe(archivio);
    QHash<QString, qint64> righePrima;
    if (celleVuote == CelleVuote::ComeRipristino)
        for (const QString &tabella :
             {core::columns::Testa, core::columns::STErario, core::columns::STRegioni,
              core::columns::SVComuni, core::columns::SY})
            if (const auto segno = segni.constFind(tabella); segno != segni.cend())
                righePrima.insert(tabella, *segno);
    LettoreImportazione lettore(archivio, avvisi, celleVuote);
    lettore.numeraModuli();
    // A record and its CR LF at most: a longer line is wrong whatever follows, and is read on to
    // its end without being kept.
    RigheDelFile righe(file, LunghezzaRecord);
    while (!righe.fine()) {
        if (progresso)
            progresso(lettore.stato().numRecordImport);
        // A file that cannot be read to its end is not kept: the transaction goes with the
        // reader's firm.
        const QByteArray riga = righe.prossima().value_or(QByteArray());
        if (!lettore.leggiRiga(riga))
            break;
    }
    lettore.finisci();
    if (const std::optional<core::errors::AppError> &perdita = lettore.perdita())
        throw *perdita; // the run is gone with its transaction: nothing was imported
    EsitoImportazione esito = lettore.esito();
    // What the reader wrote of a refused file goes with the transaction.
    const bool tenuta = !esito.rifiutato && !esito.fermatoAlRecordA;
    if (tenuta)
        insieme->commit();
    else
        esito.ditteImportate = 0;
    insieme.reset(); // a refused file is dropped here, before its message
    if (tenuta)
        archivio.annuncia(core::columns::declarationTables());
    lettore.mostraRiepilogo();
    if (progresso)
        progresso(lettore.stato().numRecordImport);
    if (!esito.rifiutato && !esito.fermatoAlRecordA) {
        esito.righePrima = std::move(righePrima);
        esito.segni = segni;
    } else {
        esito.chiavi.clear();
        esito.chiaviDaRicostruire.clear();
    }
    return esito;
}

void riordinaDopoImportazione(core::Archivio &archivio, const Domande &domande,
                              const EsitoImportazione &importazione)
{
    const QList<qint32> &chiavi = importazione.chiavi;
    if (chiavi.isEmpty())
        return;
    const QString json = core::db::jsonArray(chiavi);
    const QStringList &dichiarazione = core::columns::declarationTables();
    // The stored declarations' rows, leaving out those that the import wrote after its marks,
    // which hold no Null; of the other tables, the rows added since the import began.
    QHash<QString, core::RigheDaRiparare> prima;
    for (auto segno = importazione.segni.cbegin(); segno != importazione.segni.cend(); ++segno)
        if (!dichiarazione.contains(segno.key(), Qt::CaseInsensitive))
            prima.insert(segno.key(), {std::nullopt, segno.value(), QString(), std::nullopt});
    for (const QString &tabella : dichiarazione) {
        const auto segno = importazione.righePrima.constFind(tabella);
        // The SX credit of the previous year adds rows, holding Nulls, to declarations of any
        // fiscal code: those too.
        const auto aggiunte = tabella == core::columns::SX ? importazione.segni.constFind(tabella)
                                                           : importazione.segni.cend();
        prima.insert(
            tabella,
            {segno == importazione.righePrima.cend() ? std::nullopt : std::optional<qint64>(*segno),
             std::nullopt, json,
             aggiunte == importazione.segni.cend() ? std::nullopt
                                                   : std::optional<qint64>(*aggiunte)});
    }
    // The tidy reads amounts that only the repair makes numbers of: a repair that fails stops it
    // (thrown to the caller, which tells it).
    core::ripristinaParti(archivio, prima);
    for (int quadro = core::columns::ProspettoSTErario; quadro <= core::columns::ProspettoSY;
         ++quadro)
        declaration::checks::eliminaModuliVuoti(archivio, quadro, chiavi, nullptr);
    // The SX questions are all asked first, with nothing of the archive locked, and what they
    // decide is written together afterwards.
    declaration::sx::calcolaSX(archivio, chiavi, domande);
    // A declaration whose lines the import wrote in the rebuild's order is left out: the rebuild
    // would read it and write nothing.
    const QList<qint32> &daRicostruire = importazione.chiaviDaRicostruire;
    if (!daRicostruire.isEmpty())
        declaration::checks::compattaQuadri(archivio, daRicostruire, domande);
    // Only the purge, the SX computation and the rebuild wrote since, into these tables: the
    // rebuild only the lines of the declarations it was given.
    QHash<QString, core::RigheDaRiparare> dopo;
    const QString ricostruite = core::db::jsonArray(daRicostruire);
    for (const QString &tabella :
         {core::columns::STErario, core::columns::STRegioni, core::columns::SVComuni})
        if (!daRicostruire.isEmpty())
            dopo.insert(tabella, {std::nullopt, std::nullopt, ricostruite, std::nullopt});
    dopo.insert(core::columns::SX, {std::nullopt, std::nullopt, json, std::nullopt});
    core::ripristinaParti(archivio, dopo);
}

} // namespace declaration::supply
