#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The one way the settings file is written. Its other lines are kept; the new file is written
// beside it and renamed over it only when whole, so a failure leaves it as it was. A settings
// file that is a symbolic link, or not a regular file, is refused untouched: a link's target
// (another file of the user's) is never rewritten.
namespace core {

// Sets `valori` (key "section/name", value) in `file`, creating it (owner only) when it is not
// there. Throws core::errors::AppError naming the file, which is then unchanged: when it is not
// a regular file, when it holds a line that is not a setting (that line would be lost), when
// it is too large to be one of ours, or when the new file cannot be written.
void scriviImpostazioni(const QString &file, const QList<QPair<QString, QString>> &valori);

} // namespace core
