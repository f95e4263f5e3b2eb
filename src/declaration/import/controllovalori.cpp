#include "declaration/import/controllovalori_p.h"

#include "core/values.h"
#include "declaration/checks/controlloperiodi.h"
#include "declaration/checks/giudiziocaselle.h"
#include "declaration/supply/campi.h"
#include "declaration/supply/fornitura.h"
#include "platform/cp1252.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace declaration::supply {

namespace {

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

} // namespace

bool codiceCella(QStringView codice)
{
    if (codice.size() != LunghezzaCodice)
        return false;
    for (qsizetype i = 0; i < codice.size(); ++i) {
        const QChar c = codice[i];
        if (i < 2 ? (c < QLatin1Char('A') || c > QLatin1Char('Z'))
                  : (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    }
    return true;
}

qsizetype indiceControllo(QStringView testo)
{
    for (qsizetype i = 0; i < testo.size(); ++i)
        if (testo[i].unicode() < 0x20 || testo[i].unicode() == 0x7F)
            return i;
    return -1;
}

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

ValoreCella ControlloValori::valoreSlot(const Colonne &colonne, const CellaTabella &cella,
                                        QStringView vista, QStringView grezzo,
                                        const QString &tabella)
{
    QString valore = cella.codiceFiscale ? codiceFiscale(grezzo.trimmed().toString())
                                         : grezzo.trimmed().toString();
    ValoreCella esito;
    // A byte the file's code page lacks is said as such, before any rule reads what it became.
    if (haEstraneo(valore)) {
        esito.motivo = QStringLiteral("casella %1: carattere estraneo alla codifica del file "
                                      "(Windows-1252)")
                           .arg(vista);
        return esito;
    }
    // The value as its page would take it typed: kept in its form, or refused. An amount is
    // judged by its rule as the slot writes it, and stored as the number it reads.
    if (cella.casella) {
        const regole::Regola &regola = cella.casella->regola;
        regole::ValorePagina pagina =
            regola.genere == regole::Genere::Importo
                ? regole::ValorePagina{valore, regole::motivo(regola, valore)}
                : regole::comeLaPagina(regola, valore);
        if (!pagina.motivo.isEmpty()) {
            esito.motivo = QStringLiteral("casella %1: %2").arg(vista, pagina.motivo);
            return esito;
        }
        valore = std::move(pagina.tenuto);
    }
    QString &motivo = esito.motivo;
    Valore &dato = esito.dato;
    const int colonna = cella.colonna;
    const bool virgola = QStringView(valore).right(4).contains(QLatin1Char(','));
    // The value as a number, where anything below reads it as one.
    std::optional<double> importo;
    if (colonna >= 0 &&
        (virgola || colonne.numerica.at(colonna) || cella.kind == core::columns::Kind::Amount ||
         cella.kind == core::columns::Kind::Integer))
        importo = numeroDaTesto(valore);
    if (colonna < 0) {
        motivo = QStringLiteral("casella %1 inesistente").arg(vista);
    } else if (!cella.scritta) {
        // Stored, it would be dropped from the firm's next supply without a word.
        motivo = QStringLiteral("casella %1 che la fornitura non riporta nel %2")
                     .arg(vista, nomeProspetto(tabella));
    } else if (virgola && numeroDaTesto(QStringView(valore).right(4))) {
        if (importo)
            dato = Valore::diReale(*importo);
        else
            motivo = QStringLiteral("casella %1: importo \"%2\" non valido").arg(vista, valore);
    } else if (colonne.numerica.at(colonna) && !valore.isEmpty() && !importo) {
        motivo = QStringLiteral("casella %1: \"%2\" non è un numero").arg(vista, valore);
    } else {
        dato = colonne.comeLegato(colonna, valore);
    }
    if (motivo.isEmpty())
        if (const QString fuori = colonne.nonContenuto(colonna, valore); !fuori.isEmpty())
            motivo = QStringLiteral("casella %1: %2").arg(vista, fuori);
    esito.alCodice = colonna < 0 || !cella.scritta;
    return esito;
}

QString ControlloValori::valoreCampoB(const Colonne &testa, int colonna, bool marca, bool data,
                                      QString &valore)
{
    // A mark is read as the writer writes it: X is 1.
    if (marca && testa.numerica.at(colonna) &&
        QStringView(valore).trimmed().compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
        valore = QStringLiteral("1");
    // A field that its column cannot take as it stands refuses the firm.
    if (testa.numerica.at(colonna) && !QStringView(valore).trimmed().isEmpty() &&
        !numeroDaTesto(valore))
        return QStringLiteral("\"%1\" non è un numero").arg(valore);
    if (data && !dataValida(valore))
        return QStringLiteral("data \"%1\" inesistente").arg(valore);
    return testa.nonContenuto(colonna, valore);
}

namespace {

// The kind of a payment line's cell of ST or SV, which goes by its column alone.
core::columns::Kind tipoColonna(int colonna)
{
    static const auto tipi = [] {
        std::array<core::columns::Kind, 16> t{};
        for (int c = 1; c < int(t.size()); ++c)
            t[size_t(c)] = core::columns::kindOf(core::columns::cell(QStringLiteral("ST"), 2, c));
        return t;
    }();
    return colonna > 0 && colonna < int(tipi.size()) ? tipi[size_t(colonna)]
                                                     : core::columns::Kind::Text;
}

} // namespace

std::optional<DifettoDitta> ControlloValori::controllaLinee(const std::vector<RigaModulo> &moduli)
{
    static const std::pair<int, QString> tabelle[] = {
        {core::columns::ProspettoSTErario, core::columns::STErario},
        {core::columns::ProspettoSTRegioni, core::columns::STRegioni},
        {core::columns::ProspettoSV, core::columns::SVComuni}};
    // The first fault found, told once the rows are no longer walked (the refusal drops them).
    QString motivo;
    qint32 record = 0;
    for (const RigaModulo &riga : moduli) {
        if (!motivo.isEmpty())
            break;
        int prospetto = -1;
        for (const auto &[p, tabella] : tabelle)
            if (riga.tabella == tabella)
                prospetto = p;
        if (prospetto < 0)
            continue;
        // Each line's cells where the row keeps them, in the order of these columns.
        const QList<int> &colonneLinea = core::columns::storedLineColumns(prospetto);
        const LineeModulo &linee = m_tabelle.colonne(riga.tabella).linee(prospetto);
        const QString lettere = core::columns::letters(prospetto);
        for (qsizetype l = 0; l < linee.posizioni.size() && motivo.isEmpty(); ++l) {
            const int linea = core::columns::firstLine(prospetto) + int(l);
            // The line as the editor's save would have stored it, and where each cell was read.
            checks::RigoPagamento r;
            qint64 primo = 0;
            qint64 versato = 0;
            for (qsizetype c = 0; c < colonneLinea.size(); ++c) {
                const int i = linee.posizioni.at(l).at(c);
                if (i < 0 || riga.origine.at(size_t(i)) == 0)
                    continue;
                const int colonna = colonneLinea.at(c);
                const qint64 dove = riga.origine.at(size_t(i));
                primo = primo == 0 ? dove : std::min(primo, dove);
                const RigaValori &valori = riga.valori;
                switch (tipoColonna(colonna)) {
                case core::columns::Kind::Period:
                    r.periodo = valori.testo(i).trimmed();
                    break;
                case core::columns::Kind::Amount: {
                    const double importo = valori.numero(i);
                    if (colonna == 7) {
                        r.versato = importo;
                        versato = dove;
                    }
                    r.pieno = r.pieno || importo != 0;
                    break;
                }
                case core::columns::Kind::Date: {
                    const bool data =
                        core::values::dateFromDdmmyyyy(valori.testo(i).trimmed()).has_value();
                    r.conData = r.conData || (colonna == 14 && data);
                    r.pieno = r.pieno || data;
                    break;
                }
                case core::columns::Kind::Mark:
                    r.pieno = r.pieno || !valori.testo(i).trimmed().isEmpty();
                    break;
                default:
                    break;
                }
            }
            if (primo == 0)
                continue; // nothing of the line was read
            r.rigo = lettere + QString::number(linea);
            if (const QString difetto = checks::versatoSenzaData(r); !difetto.isEmpty()) {
                motivo = QStringLiteral("con casella %1 senza data di versamento (casella %2)")
                             .arg(core::columns::cell(lettere, linea, 7),
                                  core::columns::cell(lettere, linea, 14)) +
                         alByte(byteDi(versato)) + QStringLiteral(": ") + difetto;
                record = recordDi(versato);
            } else if (const QString manca = checks::senzaPeriodo(r); !manca.isEmpty()) {
                motivo = QStringLiteral("con il rigo %1 senza periodo di riferimento (casella %2)")
                             .arg(r.rigo, core::columns::cell(lettere, linea, 1)) +
                         alByte(byteDi(primo)) + QStringLiteral(": ") + manca;
                record = recordDi(primo);
            }
        }
    }
    if (motivo.isEmpty())
        return std::nullopt;
    return DifettoDitta{motivo, record};
}

} // namespace declaration::supply
