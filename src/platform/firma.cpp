/*
 * Checks a detached Ed25519 signature over a header followed by a file's bytes. libsodium's
 * streaming signature state lets the file be read in 1 MiB pieces. verificaFirma reads the
 * signature, hashFile feeds the header and then the file into the state, and
 * crypto_sign_final_verify decides; any failure to initialise, open or read gives false.
 */
#include "platform/firma.h"

#include "platform/fileregolare.h"

#include <QFile>

#include <sodium.h>

namespace platform {
namespace {

bool ready()
{
    // Initialised once, on the first call; if sodium_init fails, every later check returns false.
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

bool hashFile(const QByteArray &header, const QString &path, crypto_sign_state &state)
{
    QFile file;
    if (!apriFileRegolare(file, path).ok())
        return false;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(header.constData()),
                       quint64(header.size()));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 n = 0;
    while ((n = file.read(buffer.data(), buffer.size())) > 0)
        crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(buffer.constData()),
                           quint64(n));
    // A return of 0 means the end was reached; -1 from a read error makes the whole check fail.
    return n == 0;
}

} // namespace

bool verificaFirma(const QString &file, const QString &signatureFile, const QByteArray &publicKey,
                   const QByteArray &header)
{
    if (!ready() || publicKey.size() != kPublicKeyBytes)
        return false;
    QFile signature;
    if (!apriFileRegolare(signature, signatureFile).ok())
        return false;
    // One byte more than a signature is asked for, so that a longer file shows: exactly 64 bytes
    // pass, while 63 or 65 do not.
    QByteArray bytes = signature.read(crypto_sign_BYTES + 1);
    if (bytes.size() != int(crypto_sign_BYTES))
        return false;
    crypto_sign_state state;
    if (!hashFile(header, file, state))
        return false;
    return crypto_sign_final_verify(
               &state, reinterpret_cast<unsigned char *>(bytes.data()),
               reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
}

} // namespace platform
