/*
 * Loads a JSON list of municipalities into the comuni table. leggiFile reads the file up to a size
 * cap, checks its SHA-256 when one is given, parses it as a non-empty JSON array and turns each
 * element into a Voce through leggiVoce. leggiVoce throws on the first entry that does not fit,
 * naming it by its 1-based position and, once it is readable, its name. caricaComuniDaJson sorts
 * the entries by stored name, then statistical code, and hands them to tabellaComuni::sostituisci,
 * so a bad file loads nothing. capUnico reduces an entry's postal codes to one.
 */
#include "declaration/storage/comunidati.h"

#include "core/errors.h"
#include "core/testilimitati.h"
#include "declaration/storage/archivioanagrafiche.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace declaration {
namespace {

using Voce = tabellaComuni::Voce;

// Every shape failure goes through here, so each reaches the caller as an UnrecognizedFormat
// AppError whose text begins with the path.
[[noreturn]] void formatoErrato(const QString &path, const QString &dettaglio)
{
    throw core::errors::AppError(
        core::errors::UnrecognizedFormat,
        QStringLiteral("%1: formato non riconosciuto: %2").arg(path, dettaglio));
}

// The list of all municipalities is a few MB of JSON: one many times larger is not that list,
// and is refused before it is read whole.
constexpr qint64 kMaxFileComuni = 32 * 1024 * 1024;

// A character that would change what a name looks like where it is shown, printed or filed:
// controls (NUL, CR, LF ...) and the marks that turn the direction of the text.
bool carattereNascosto(QChar c)
{
    // Beyond the control category, this covers the embeddings and overrides U+202A to U+202E, the
    // isolates U+2066 to U+2069, and the left-to-right, right-to-left and Arabic letter marks.
    const char16_t u = c.unicode();
    return c.category() == QChar::Other_Control || (u >= 0x202A && u <= 0x202E) ||
           (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
}

// True only for exactly `lunghezza` ASCII digits: with 5, "1234" and "12a45" fail, and an empty
// text fails for any positive length.
bool soloCifre(const QString &testo, qsizetype lunghezza)
{
    return testo.size() == lunghezza &&
           std::all_of(testo.begin(), testo.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

Voce leggiVoce(const QString &path, const QJsonValue &valore, qsizetype indice)
{
    // Messages count from 1, so the element at index 0 is "voce 1".
    const QString dove = QStringLiteral("voce %1").arg(indice + 1);
    if (!valore.isObject())
        formatoErrato(path, dove + QStringLiteral(" non è un oggetto"));
    const QJsonObject voce = valore.toObject();
    // A missing or non-text "nome" reads as empty and is refused just below.
    const QString nome = voce.value(QLatin1String("nome")).toString().trimmed();
    if (nome.isEmpty())
        formatoErrato(path, dove + QStringLiteral(" senza \"nome\""));
    // Said before the name is repeated in a message, where it would act on the message too.
    if (std::any_of(nome.begin(), nome.end(), carattereNascosto))
        formatoErrato(path, dove + QStringLiteral(": \"nome\" con caratteri di controllo"));
    const QString chi = QStringLiteral("%1 (\"%2\")").arg(dove, nome);
    // A missing or non-text key reads as "", which then fails its length or digit check instead of
    // throwing here; a missing "regione" gives an empty object and so an empty codregi.
    auto campo = [&](const QJsonObject &oggetto, const char *chiave) {
        return oggetto.value(QLatin1String(chiave)).toString().trimmed();
    };

    Voce v;
    v.descomu = nomeUfficiale(nome);
    v.codprov = campo(voce, "sigla").toUpper();
    v.codcomx = campo(voce, "codiceCatastale").toUpper();
    v.codista = campo(voce, "codice");
    v.codregi = campo(voce.value(QLatin1String("regione")).toObject(), "codice");
    QStringList cap;
    // A non-text element becomes "" and fails the five-digit check further down.
    for (const QJsonValue &c : voce.value(QLatin1String("cap")).toArray())
        cap << c.toString().trimmed();

    // The 40-character limit is checked on descomu, the value returned by nomeUfficiale, and not
    // on the raw name.
    if (v.descomu.size() > 40)
        formatoErrato(path, chi + QStringLiteral(": nome più lungo di 40 caratteri"));
    // The hidden-character check runs before the length checks, so a four-unit code holding a
    // control character still gets this message.
    for (const auto &[testo, chiave] :
         {std::pair{v.codprov, "sigla"}, std::pair{v.codcomx, "codiceCatastale"}})
        if (std::any_of(testo.begin(), testo.end(), carattereNascosto))
            formatoErrato(path, chi + QStringLiteral(": \"%1\" con caratteri di controllo")
                                          .arg(QLatin1String(chiave)));
    // Only the count of UTF-16 units is checked; the units need not be letters.
    if (v.codprov.size() != 2)
        formatoErrato(path, chi + QStringLiteral(": \"sigla\" non di due lettere"));
    if (v.codcomx.size() != 4)
        formatoErrato(path, chi + QStringLiteral(": \"codiceCatastale\" non di quattro caratteri"));
    if (!soloCifre(v.codista, 6))
        formatoErrato(path, chi + QStringLiteral(": \"codice\" non di sei cifre"));
    if (!soloCifre(v.codregi, 2))
        formatoErrato(path, chi + QStringLiteral(": \"regione.codice\" non di due cifre"));
    // An entry with no codes is refused here, so capUnico below always receives a non-empty list.
    if (cap.isEmpty() ||
        !std::all_of(cap.begin(), cap.end(), [](const QString &c) { return soloCifre(c, 5); }))
        formatoErrato(path, chi + QStringLiteral(": \"cap\" senza codici di cinque cifre"));
    v.codavpo = capUnico(cap);
    return v;
}

QList<Voce> leggiFile(const QString &path, const QByteArray &sha256)
{
    QFile file(path);
    const std::optional<core::TestoLimitato> letto = core::leggiFinoA(file, kMaxFileComuni);
    if (!letto)
        throw core::errors::fileError(file, QStringLiteral("Impossibile leggere %1").arg(path));
    // The limit is shown in MB: 32 MiB shifted right by 20 bits gives 32.
    if (letto->oltreLimite)
        formatoErrato(path, QStringLiteral("più grande di %1 MB").arg(kMaxFileComuni >> 20));
    const QByteArray &contenuto = letto->byte;
    // Checked on the very bytes that are loaded: a cached copy changed since it was fetched
    // is refused.
    if (!sha256.isEmpty() &&
        QCryptographicHash::hash(contenuto, QCryptographicHash::Sha256).toHex() !=
            sha256.trimmed().toLower())
        throw core::errors::AppError(core::errors::UnrecognizedFormat,
                                     QStringLiteral("%1: il contenuto non corrisponde all'impronta "
                                                    "SHA-256 attesa")
                                         .arg(path));
    QJsonParseError errore;
    const QJsonDocument documento = QJsonDocument::fromJson(contenuto, &errore);
    if (errore.error != QJsonParseError::NoError)
        formatoErrato(path, errore.errorString());
    if (!documento.isArray())
        formatoErrato(path, QStringLiteral("non è un elenco"));
    const QJsonArray elenco = documento.array();
    if (elenco.isEmpty())
        formatoErrato(path, QStringLiteral("nessun comune"));
    if (elenco.size() > 9999)
        formatoErrato(path, QStringLiteral("più di 9999 comuni"));
    QList<Voce> voci;
    voci.reserve(elenco.size());
    // The loop stops at the first bad entry, and nothing is loaded.
    for (qsizetype i = 0; i < elenco.size(); ++i)
        voci << leggiVoce(path, elenco.at(i), i);
    return voci;
}

} // namespace

QString capUnico(const QStringList &cap)
{
    // An empty list gives "". caricaComuniDaJson never passes one, because leggiVoce refuses
    // entries without codes.
    if (cap.isEmpty())
        return QString();
    if (cap.size() < 2)
        return cap.first();
    // Example: {"10123","10121","10122"} sorts to 10121, 10122, 10123 with prefix "101". They
    // share the prefix and run on without a gap, so the result is "10100". For {"10125","10121"},
    // the gap returns "10125", the first code as listed and not the lowest.
    QStringList ordinati = cap;
    ordinati.sort();
    const QString prefisso = ordinati.first().left(3);
    for (qsizetype i = 0; i < ordinati.size(); ++i) {
        const QString &c = ordinati.at(i);
        if (c.size() != 5 || !c.startsWith(prefisso))
            return cap.first();
        // Duplicates break the run: "10121" twice gives 10121 ≠ 10122, so the first listed code is
        // returned.
        if (i > 0 && c.toInt() != ordinati.at(i - 1).toInt() + 1)
            return cap.first();
    }
    return prefisso + QStringLiteral("00");
}

int caricaComuniDaJson(const core::db::Connection &database, const QString &jsonPath,
                       const QByteArray &sha256)
{
    QList<Voce> voci = leggiFile(jsonPath, sha256);
    // Ties on both name and code keep their order in the file, because the sort is stable.
    std::stable_sort(voci.begin(), voci.end(), [](const Voce &a, const Voce &b) {
        return a.descomu != b.descomu ? a.descomu < b.descomu : a.codista < b.codista;
    });

    // This order is the order sostituisci receives, and through it the order of the stored rows.
    declaration::tabellaComuni::sostituisci(database, voci);
    return int(voci.size());
}

} // namespace declaration
