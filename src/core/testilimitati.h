#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

// Texts that come from outside the program (files of the program folder, of the site, of the
// user) are read up to a bound of the reader's choosing: a file is never read whole before its
// length is known, and one that goes on past the bound is said so rather than waited for.
namespace core {

struct TestoLimitato
{
    QByteArray byte;          // at most the bound
    bool oltreLimite = false; // the file holds more than the bound
};

// The first `limite` bytes of `file` (one more is read to know whether it goes on); none when
// the file cannot be opened (errno says why, as core::errors::fileError reads it). A file that is
// not a regular file (a named pipe, a device, a folder) is refused at once: AppError naming it.
std::optional<TestoLimitato> leggiFinoA(QFile &file, qint64 limite);
std::optional<TestoLimitato> leggiFinoA(const QString &path, qint64 limite);

// The first line of `testo` without its end (LF, CR LF or a lone CR); `completa` tells whether
// the line ended within `testo`.
QByteArray primaRiga(const QByteArray &testo, bool *completa = nullptr);

} // namespace core
