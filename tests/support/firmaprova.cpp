/*
 * Produces Ed25519 signatures with libsodium's multi-part API, so tests can sign files the way the
 * program's update check verifies them. creaChiavi makes a pair, and firmaFile feeds a header and
 * then a file's bytes into one signing state before writing the raw signature.
 */
#include "support/firmaprova.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace testing {

void creaChiavi(QByteArray &publicKey, QByteArray &secretKey)
{
    // A negative result means libsodium cannot be used, and the whole test run stops here instead
    // of producing empty keys.
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                        reinterpret_cast<unsigned char *>(secretKey.data()));
}

bool firmaFile(const QString &file, const QString &signatureFile, const QByteArray &secretKey,
               const QByteArray &header)
{
    QFile in(file);
    // Only a key of exactly crypto_sign_SECRETKEYBYTES bytes is used; any other length returns
    // false before anything is signed or written.
    if (sodium_init() < 0 || secretKey.size() != int(crypto_sign_SECRETKEYBYTES) ||
        !in.open(QIODevice::ReadOnly))
        return false;
    // The same digest the program checks: Ed25519 over the SHA-512 of the header and the file.
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(header.constData()),
                       quint64(header.size()));
    const QByteArray bytes = in.readAll();
    crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(bytes.constData()),
                       quint64(bytes.size()));
    unsigned char signature[crypto_sign_BYTES];
    // The length pointer is null because an Ed25519 signature is always crypto_sign_BYTES long.
    crypto_sign_final_create(&state, signature, nullptr,
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
    // QSaveFile only replaces `signatureFile` on commit, so a failed open or short write leaves
    // any earlier signature file as it was.
    QSaveFile out(signatureFile);
    return out.open(QIODevice::WriteOnly) &&
           out.write(reinterpret_cast<const char *>(signature), crypto_sign_BYTES) ==
               qint64(crypto_sign_BYTES) &&
           out.commit();
}

} // namespace testing
