#pragma once

#include <QByteArray>
#include <QString>

// Detached signatures of files (libsodium, Ed25519 over the SHA-512 digest of the signed bytes, so
// that a large file is read in pieces). A signature file holds the 64 bytes of the signature.
namespace platform {

constexpr int kPublicKeyBytes = 32;

// True only when `signatureFile` holds a valid signature, by the holder of `publicKey`, of the
// bytes of `header` followed by those of `file`. The header binds what the file is vouched for
// as (an update's name, for one), so that a file signed as one thing is refused as another.
bool verificaFirma(const QString &file, const QString &signatureFile, const QByteArray &publicKey,
                   const QByteArray &header);

} // namespace platform
