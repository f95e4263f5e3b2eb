/*
 * Checks and stores the access code as a salted PBKDF2-HMAC-SHA256 hash kept in the settings file.
 * A typed code is first reduced to its digits by cifreCodice, so the writer and the checker hash
 * the same text. improntaCodice packs scheme, work factor, salt and hash into one '$'-separated
 * string. codiceAccessoValido splits that string back and recomputes the hash with the stored salt
 * and work factor.
 */
#include "core/codiceaccesso.h"

#include "core/errors.h"
#include "core/globals.h"
#include "core/scritturaimpostazioni.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace core {
namespace {

const QString kChiave = QStringLiteral("accesso/codice");
const QString kSchema = QStringLiteral("pbkdf2-sha256");
constexpr int kLunghezzaSale = 16;

// PBKDF2 with HMAC-SHA256, one block of 32 bytes.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &sale, int iterazioni)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(sale);
    // The block index 1 as four big-endian bytes, which PBKDF2 appends to the salt for its first
    // block.
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray t = u;
    // Each round runs the HMAC (reset keeps the key) over the previous round's output and XORs it
    // into the result; with iterazioni 1 or less the loop does not run.
    for (int i = 1; i < iterazioni; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype b = 0; b < t.size(); ++b)
            t[b] = char(t.at(b) ^ u.at(b));
    }
    return t;
}

// Compares without stopping at the first difference.
bool uguali(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // The differences are ORed together, so the time taken depends only on the length, not on
    // where the first mismatch lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QString improntaSalvata()
{
    return impostazione(kChiave);
}

} // namespace

std::optional<QString> cifreCodice(const QString &digitato)
{
    const QString testo = digitato.trimmed();
    if (testo.isEmpty())
        return std::nullopt;
    for (const QChar c : testo) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    qsizetype zeri = 0;
    // Leading zeros go, but one digit always stays: "00520" reads "520", and "000" reads "0".
    while (zeri < testo.size() - 1 && testo.at(zeri) == u'0')
        ++zeri;
    return testo.mid(zeri);
}

QString improntaCodice(const QString &cifre, const QByteArray &sale, int iterazioni)
{
    // Base64 never holds '$', so the string splits back into exactly four parts.
    return kSchema + '$' + QString::number(iterazioni) + '$' +
           QString::fromLatin1(sale.toBase64()) + '$' +
           QString::fromLatin1(pbkdf2(cifre.toUtf8(), sale, iterazioni).toBase64());
}

bool codiceAccessoImpostato()
{
    return !improntaSalvata().isEmpty();
}

bool codiceAccessoValido(const QString &digitato)
{
    // A stored value without '$' splits into a single part and fails the four-part check below.
    const QStringList parti = improntaSalvata().split('$');
    const std::optional<QString> cifre = cifreCodice(digitato);
    if (parti.size() != 4 || parti.at(0) != kSchema || !cifre)
        return false;
    bool ok = false;
    const int iterazioni = parti.at(1).toInt(&ok);
    if (!ok || iterazioni < 1)
        return false;
    const QByteArray sale = QByteArray::fromBase64(parti.at(2).toLatin1());
    const QByteArray atteso = QByteArray::fromBase64(parti.at(3).toLatin1());
    return uguali(pbkdf2(cifre->toUtf8(), sale, iterazioni), atteso);
}

void scriviCodiceAccesso(const QString &file, const QString &codice, int iterazioni)
{
    const std::optional<QString> cifre = cifreCodice(codice);
    if (!cifre)
        throw core::errors::AppError(core::errors::TypeMismatch,
                                     QStringLiteral("Il codice di accesso deve essere un numero"));
    QByteArray sale(kLunghezzaSale, Qt::Uninitialized);
    // A fresh random salt on every write, so the same code gives a different stored string each
    // time.
    QRandomGenerator::system()->generate(sale.begin(), sale.end());
    // Whole or not at all: the code changes only when the whole file is written.
    scriviImpostazioni(file, {{kChiave, improntaCodice(*cifre, sale, iterazioni)}});
}

} // namespace core
