#pragma once

#include <QByteArray>
#include <QString>

// The maker's side of the update signatures, for the tests that check what the program accepts.
namespace testing {

// A new Ed25519 key pair.
void creaChiavi(QByteArray &publicKey, QByteArray &secretKey);
// Signs `file` into `signatureFile` as the program checks an update package: `header` (the
// package's name and a line feed), then the file's bytes. False when it cannot.
bool firmaFile(const QString &file, const QString &signatureFile, const QByteArray &secretKey,
               const QByteArray &header);

} // namespace testing
