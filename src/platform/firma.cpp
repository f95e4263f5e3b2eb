#include "platform/firma.h"

#include <QFile>
#include <QSaveFile>

#include <sodium.h>

namespace platform {
namespace {

bool ready()
{
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

bool hashFile(const QString &path, crypto_sign_state &state)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    crypto_sign_init(&state);
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 n = 0;
    while ((n = file.read(buffer.data(), buffer.size())) > 0)
        crypto_sign_update(&state, reinterpret_cast<const unsigned char *>(buffer.constData()),
                           quint64(n));
    return n == 0;
}

} // namespace

bool verificaFirma(const QString &file, const QString &signatureFile, const QByteArray &publicKey)
{
    if (!ready() || publicKey.size() != kPublicKeyBytes)
        return false;
    QFile signature(signatureFile);
    if (!signature.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = signature.read(crypto_sign_BYTES + 1);
    if (bytes.size() != int(crypto_sign_BYTES))
        return false;
    crypto_sign_state state;
    if (!hashFile(file, state))
        return false;
    return crypto_sign_final_verify(&state, reinterpret_cast<unsigned char *>(bytes.data()),
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()))
           == 0;
}

bool firmaFile(const QString &file, const QString &signatureFile, const QByteArray &secretKey)
{
    if (!ready() || secretKey.size() != kSecretKeyBytes)
        return false;
    crypto_sign_state state;
    if (!hashFile(file, state))
        return false;
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_final_create(&state, signature, nullptr,
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
    QSaveFile out(signatureFile);
    return out.open(QIODevice::WriteOnly)
           && out.write(reinterpret_cast<const char *>(signature), crypto_sign_BYTES)
                  == qint64(crypto_sign_BYTES)
           && out.commit();
}

void creaChiavi(QByteArray &publicKey, QByteArray &secretKey)
{
    ready();
    publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                        reinterpret_cast<unsigned char *>(secretKey.data()));
}

} // namespace platform
