#pragma once

#include <QByteArray>
#include <QString>

// Detached signatures of files (libsodium, Ed25519 over the file's SHA-512 digest, so that a large
// file is read in pieces). A signature file holds the 64 bytes of the signature.
namespace platform {

constexpr int kPublicKeyBytes = 32;

// True only when `signatureFile` holds a valid signature of `file` by the holder of `publicKey`.
bool verificaFirma(const QString &file, const QString &signatureFile, const QByteArray &publicKey);

} // namespace platform
