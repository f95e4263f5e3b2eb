/*
 * Reads at most a caller's bound of bytes from a file, opening it when it is still closed and
 * refusing one that is not regular; primaRiga then takes the first line of such bytes.
 */
#include "core/testilimitati.h"

#include "core/errors.h"
#include "platform/fileregolare.h"

#include <QFile>

#include <cerrno>

namespace core {

std::optional<TestoLimitato> leggiFinoA(QFile &file, qint64 limite)
{
    if (!file.isOpen()) {
        const QString path = file.fileName();
        const platform::Apertura aperto = platform::apriFileRegolare(file, path);
        if (aperto.nonRegolare)
            throw errors::AppError(errors::PathFileAccess, platform::testoNonRegolare(path));
        if (!aperto.ok()) {
            errno = aperto.errore; // what errors::fileError reports
            return std::nullopt;
        }
    }
    TestoLimitato testo;
    // One byte past the bound shows whether more follows: with limite 4 and a 6-byte file, 5 bytes
    // come back, are cut to 4 and flagged.
    testo.byte = file.read(limite + 1);
    if (testo.byte.size() > limite) {
        testo.byte.truncate(limite);
        testo.oltreLimite = true;
    }
    return testo;
}

std::optional<TestoLimitato> leggiFinoA(const QString &path, qint64 limite)
{
    QFile file(path);
    return leggiFinoA(file, limite);
}

QByteArray primaRiga(const QByteArray &testo, bool *completa)
{
    qsizetype fine = 0;
    // A CR also stops the scan, so CR LF ends the line at its CR.
    while (fine < testo.size() && testo.at(fine) != '\n' && testo.at(fine) != '\r')
        ++fine;
    if (completa)
        *completa = fine < testo.size();
    return testo.left(fine);
}

} // namespace core
