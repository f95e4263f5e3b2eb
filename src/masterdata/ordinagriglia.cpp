#include "masterdata/ordinagriglia.h"

#include "masterdata/interfaccia.h"
#include "core/values.h"

#include <QTableWidget>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace masterdata {
namespace {

std::optional<double> numero(const QString &text)
{
    // Most cells are words: no need to parse what cannot begin a number.
    const auto inizio =
        std::find_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
    if (inizio == text.end() ||
        !(inizio->isDigit() || *inizio == u'+' || *inizio == u'-' || *inizio == u'.'))
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The parser also reads "nan" and "inf": those are words here, and a NaN would make the
    // order itself inconsistent.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

bool spazio(uchar c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Up to eight bytes of `testo` from `da`, the first in the highest place (0 past the end).
quint64 otto(QByteArrayView testo, qsizetype da)
{
    uchar byte[8] = {};
    const qsizetype quanti = testo.size() - da;
    if (quanti >= 8)
        std::memcpy(byte, testo.data() + da, 8);
    else
        std::copy_n(testo.data() + da, std::max<qsizetype>(quanti, 0), byte);
    return qFromBigEndian<quint64>(byte);
}

constexpr quint64 ogniByte(uchar byte)
{
    return 0x0101010101010101ULL * byte;
}

// Eight ASCII bytes without letter case: each of 'A' to 'Z' takes its small letter.
quint64 piegaOtto(quint64 byte)
{
    const quint64 maiuscole =
        (byte + ogniByte(0x80 - 'A')) & ~(byte + ogniByte(0x80 - 'Z' - 1)) & ogniByte(0x80);
    return byte | maiuscole >> 2;
}

// A text that ChiaveTesto folds byte by byte: plain ASCII that does not begin like a number.
bool asciiNonNumero(QByteArrayView utf8)
{
    const auto primo = std::find_if(utf8.begin(), utf8.end(), [](char c) { return !spazio(c); });
    const bool comeNumero =
        primo != utf8.end() &&
        ((*primo >= '0' && *primo <= '9') || *primo == '+' || *primo == '-' || *primo == '.');
    uchar byte = 0;
    for (const char c : utf8)
        byte |= uchar(c);
    return !comeNumero && byte < 0x80;
}

char piega(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Two texts that asciiNonNumero accepts and whose first `uguali` bytes are the same without
// letter case, as confrontaTesti compares their keys: without letter case, then as they are;
// each byte by byte, the shorter first where one begins the other.
int confrontaAscii(QByteArrayView a, QByteArrayView b, qsizetype uguali)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = std::min(uguali, n); i < n; i += 8) {
        // As many bytes of each, so that a shorter text's end is no byte that differs.
        const qsizetype quanti = std::min<qsizetype>(n - i, 8);
        const quint64 x = piegaOtto(otto(a.first(i + quanti), i));
        const quint64 y = piegaOtto(otto(b.first(i + quanti), i));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// The code units of a key's text, folded or as it is: bytes of ASCII or a string's units.
struct Unita
{
    const char *ascii = nullptr;
    const QChar *larghe = nullptr;
    qsizetype quante = 0;

    char16_t at(qsizetype i) const
    {
        return ascii ? char16_t(uchar(ascii[i])) : larghe[i].unicode();
    }
};

Unita unita(const ChiaveTesto &chiave, bool piegata)
{
    if (!chiave.cella) {
        const QByteArrayView testo = piegata ? chiave.asciiPiegato() : chiave.ascii;
        return {testo.data(), nullptr, testo.size()};
    }
    const QString &testo = piegata ? chiave.cella->piegato : chiave.cella->testo;
    return {nullptr, testo.constData(), testo.size()};
}

// Four units from `da` in one number, as ChiaveCella::inizio holds the first four.
quint64 quattro(const Unita &testo, qsizetype da)
{
    quint64 numero = 0;
    for (qsizetype i = da; i < da + 4; ++i)
        numero = numero << 16 | (i < testo.quante ? testo.at(i) : 0);
    return numero;
}

// As QString::compare: unit by unit, then the shorter first.
int confrontaUnita(const Unita &a, const Unita &b)
{
    const qsizetype n = std::min(a.quante, b.quante);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i);
        const char16_t y = b.at(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.quante < b.quante ? -1 : (a.quante > b.quante ? 1 : 0);
}

} // namespace

ChiaveCella chiaveCella(const QString &testo, int modo)
{
    if (modo == NumericoCrescente || modo == NumericoDecrescente)
        return {core::values::Val(testo), QString(), QString()};
    ChiaveCella chiave{numero(testo), testo.toCaseFolded(), testo};
    chiave.inizio = quattro({nullptr, chiave.piegato.constData(), chiave.piegato.size()}, 0);
    return chiave;
}

int confrontaCelle(const ChiaveCella &a, const ChiaveCella &b)
{
    if (a.numero && b.numero)
        return *a.numero < *b.numero ? -1 : (*a.numero > *b.numero ? 1 : 0);
    if (a.numero || b.numero)
        return a.numero ? -1 : 1;
    // Texts compare by their characters, the first four of which make `inizio`.
    if (a.inizio != b.inizio)
        return a.inizio < b.inizio ? -1 : 1;
    const int piegato = a.piegato.compare(b.piegato);
    return piegato != 0 ? piegato : a.testo.compare(b.testo);
}

ChiaveTesto chiaveTesto(QByteArrayView utf8, QByteArray &piegati)
{
    ChiaveTesto chiave;
    if (!asciiNonNumero(utf8)) {
        chiave.cella = chiaveCella(QString::fromUtf8(utf8), GenericoCrescente);
    } else {
        chiave.ascii = utf8;
        chiave.piegati = &piegati;
        chiave.piegato = piegati.size();
        piegati.resize(piegati.size() + utf8.size());
        std::transform(utf8.begin(), utf8.end(), piegati.data() + chiave.piegato, piega);
    }
    const Unita piegata = unita(chiave, true);
    chiave.inizio = quattro(piegata, 0);
    chiave.seguito = quattro(piegata, 4);
    return chiave;
}

int confrontaTesti(const ChiaveTesto &a, const ChiaveTesto &b)
{
    if (a.cella && b.cella)
        return confrontaCelle(*a.cella, *b.cella);
    if (a.numero() || b.numero())
        return a.numero() ? -1 : 1;
    if (a.inizio != b.inizio)
        return a.inizio < b.inizio ? -1 : 1;
    if (a.seguito != b.seguito)
        return a.seguito < b.seguito ? -1 : 1;
    if (!a.cella && !b.cella) {
        // Bytes compare as the units of the same texts would.
        const int piegato = a.asciiPiegato().compare(b.asciiPiegato());
        return piegato != 0 ? piegato : a.ascii.compare(b.ascii);
    }
    const int piegato = confrontaUnita(unita(a, true), unita(b, true));
    return piegato != 0 ? piegato : confrontaUnita(unita(a, false), unita(b, false));
}

bool prefissoTesto(const ChiaveTesto &chiave, quint64 &alto, quint64 &basso)
{
    if (chiave.numero())
        return false;
    if (!chiave.cella) {
        // Plain ASCII: its bytes as they stand, the first in the highest place.
        uchar byte[16] = {};
        const QByteArrayView piegato = chiave.asciiPiegato();
        std::copy_n(piegato.data(), std::min<qsizetype>(piegato.size(), 16), byte);
        alto = qFromBigEndian<quint64>(byte);
        basso = qFromBigEndian<quint64>(byte + 8);
        return true;
    }
    quint64 parti[2] = {0, 0};
    const Unita testo = unita(chiave, true);
    for (qsizetype i = 0; i < 16; ++i) {
        const char16_t carattere = i < testo.quante ? testo.at(i) : 0;
        if (carattere > 0xFF)
            return false;
        parti[i / 8] = parti[i / 8] << 8 | carattere;
    }
    alto = parti[0];
    basso = parti[1];
    return true;
}

std::vector<quint32> ordineTesti(qsizetype quanti,
                                 const std::function<QByteArrayView(qsizetype)> &testo)
{
    struct Voce
    {
        quint64 alto = 0; // prefissoTesto, when `prefisso`
        quint64 basso = 0;
        QByteArrayView testo;
        quint32 indice = 0;
        bool prefisso = false;
        bool ascii = false; // asciiNonNumero
    };
    std::vector<Voce> voci(size_t(std::max<qsizetype>(quanti, 0)));
    // The keys of the other texts, and of those compared with them; the folded bytes of the keys
    // of plain ASCII texts.
    std::unordered_map<quint32, ChiaveTesto> chiavi;
    QByteArray piegati;
    const auto chiave = [&](const Voce &voce) -> const ChiaveTesto & {
        auto trovata = chiavi.find(voce.indice);
        if (trovata == chiavi.end())
            trovata = chiavi.emplace(voce.indice, chiaveTesto(voce.testo, piegati)).first;
        return trovata->second;
    };
    for (size_t i = 0; i < voci.size(); ++i) {
        Voce &voce = voci[i];
        voce.testo = testo(qsizetype(i));
        voce.indice = quint32(i);
        voce.ascii = asciiNonNumero(voce.testo);
        if (voce.ascii) {
            // As prefissoTesto gives it, without making the key.
            voce.alto = piegaOtto(otto(voce.testo, 0));
            voce.basso = voce.testo.size() > 8 ? piegaOtto(otto(voce.testo, 8)) : 0;
            voce.prefisso = true;
        } else {
            voce.prefisso = prefissoTesto(chiave(voce), voce.alto, voce.basso);
        }
    }
    // Two texts in full, as confrontaTesti compares them; the index decides between texts that
    // compare equal, so that they keep their order.
    const auto prima = [&](const Voce &a, const Voce &b) {
        if (a.prefisso && b.prefisso && (a.alto != b.alto || a.basso != b.basso))
            return a.alto != b.alto ? a.alto < b.alto : a.basso < b.basso;
        int esito = 0;
        if (a.testo.size() == b.testo.size() &&
            (a.testo.isEmpty() ||
             std::memcmp(a.testo.data(), b.testo.data(), size_t(a.testo.size())) == 0))
            esito = 0; // the same text again: a firm's later sendings, many firms of one name
        else if (a.ascii && b.ascii)
            esito = confrontaAscii(a.testo, b.testo, 16); // their prefixes are the same
        else
            esito = confrontaTesti(chiave(a), chiave(b));
        return esito != 0 ? esito < 0 : a.indice < b.indice;
    };
    // The texts with a prefix in order of it, on small entries sorted a byte at a time from the
    // prefix's last (no comparison to guess, and each pass keeps the order of the one before, so
    // texts of one prefix stay in the order they were read; a byte that all of them share takes
    // no pass). A run of one prefix is then sorted in full, and the texts without one are merged
    // with them.
    struct Prefisso
    {
        quint64 alto = 0;
        quint64 basso = 0;
        quint32 voce = 0;
    };
    const auto byte = [](const Prefisso &p, int posto) {
        return size_t(((posto < 8 ? p.basso : p.alto) >> (8 * (posto % 8))) & 0xFF);
    };
    std::vector<Prefisso> prefissi;
    std::vector<Voce> senza;
    prefissi.reserve(voci.size());
    std::array<std::array<quint32, 256>, 16> conti{};
    for (const Voce &voce : voci) {
        if (!voce.prefisso) {
            senza.push_back(voce);
            continue;
        }
        prefissi.push_back({voce.alto, voce.basso, voce.indice});
        for (int posto = 0; posto < 16; ++posto)
            ++conti[size_t(posto)][byte(prefissi.back(), posto)];
    }
    std::vector<Prefisso> appoggio(prefissi.size());
    for (int posto = 0; posto < 16; ++posto) {
        std::array<quint32, 256> &conto = conti[size_t(posto)];
        if (std::find(conto.cbegin(), conto.cend(), quint32(prefissi.size())) != conto.cend())
            continue;
        quint32 primo = 0;
        for (quint32 &n : conto)
            primo += std::exchange(n, primo);
        for (const Prefisso &p : prefissi)
            appoggio[conto[byte(p, posto)]++] = p;
        prefissi.swap(appoggio);
    }
    const auto primaPrefisso = [&](const Prefisso &a, const Prefisso &b) {
        return prima(voci[a.voce], voci[b.voce]);
    };
    for (auto inizio = prefissi.begin(); inizio != prefissi.end();) {
        const auto fine = std::find_if(inizio + 1, prefissi.end(), [&](const Prefisso &p) {
            return p.alto != inizio->alto || p.basso != inizio->basso;
        });
        if (fine - inizio > 1)
            std::sort(inizio, fine, primaPrefisso);
        inizio = fine;
    }
    std::sort(senza.begin(), senza.end(), prima);
    std::vector<quint32> ordine;
    ordine.reserve(voci.size());
    auto altra = senza.cbegin();
    for (const Prefisso &p : prefissi) {
        for (; altra != senza.cend() && prima(*altra, voci[p.voce]); ++altra)
            ordine.push_back(altra->indice);
        ordine.push_back(p.voce);
    }
    for (; altra != senza.cend(); ++altra)
        ordine.push_back(altra->indice);
    return ordine;
}

void ordinaGriglia(QTableWidget *griglia, int colonna, int modo)
{
    const int righe = griglia->rowCount();
    const int colonne = griglia->columnCount();
    const bool decrescente = modo == GenericoDecrescente || modo == NumericoDecrescente;
    struct Riga
    {
        ChiaveCella chiave;
        std::vector<QTableWidgetItem *> celle;
    };
    std::vector<Riga> ordine(righe);
    {
        // The cells move between rows: the views learn of it once, at the end.
        const QSignalBlocker silenzio(griglia->model());
        for (int r = 0; r < righe; ++r) {
            Riga &riga = ordine[r];
            riga.celle.resize(colonne);
            for (int c = 0; c < colonne; ++c)
                riga.celle[c] = griglia->takeItem(r, c);
            const QTableWidgetItem *cella = riga.celle[colonna];
            riga.chiave = chiaveCella(cella ? cella->text() : QString(), modo);
        }
        std::stable_sort(ordine.begin(), ordine.end(), [decrescente](const Riga &a, const Riga &b) {
            const int esito = confrontaCelle(a.chiave, b.chiave);
            return decrescente ? esito > 0 : esito < 0;
        });
        for (int r = 0; r < righe; ++r) {
            for (int c = 0; c < colonne; ++c) {
                if (ordine[r].celle[c])
                    griglia->setItem(r, c, ordine[r].celle[c]);
            }
        }
    }
    griglia->viewport()->update();
    numeraRighe(griglia);
}

} // namespace masterdata
