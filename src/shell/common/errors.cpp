/*
 * Turns Qt SQL errors, Qt file errors and any std::exception into the program's error numbers and
 * texts, and shows them in a message box. The three numberOf overloads pick the number.
 * descriptionOf picks the text. testoErrore joins them as "Errore nr. <number> <text>", and
 * mostraErrore shows that text.
 */
#include "shell/common/errors.h"

#include "platform/ui.h"

#include <QSqlError>

namespace errors {

// A driver text that is empty or only blanks becomes "Errore del database". The number comes from
// numberOf on the same error.
DbError::DbError(const QSqlError &error)
    : AppError(numberOf(error),
               error.text().trimmed().isEmpty() ? QStringLiteral("Errore del database")
                                                : error.text().trimmed())
{}

int numberOf(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt();
    const QString text = error.databaseText();
    // Extended SQLite codes keep the primary code in their low byte, so 261 & 0xff = 5 maps to
    // CouldNotSaveLocked. A native code that is not a number gives 0 and falls through to the text
    // checks.
    switch (code & 0xff) { // the primary result code of SQLite
    case 5: return CouldNotSaveLocked;  // SQLITE_BUSY
    case 6: return TableLocked;         // SQLITE_LOCKED
    case 8: return ReadOnlyDatabase;    // SQLITE_READONLY
    case 10: return DiskError;          // SQLITE_IOERR
    case 11: return UnrecognizedFormat; // SQLITE_CORRUPT
    case 13: return DiskError;          // SQLITE_FULL
    case 14: return CouldNotFindFile;   // SQLITE_CANTOPEN
    case 19: return DuplicateKey;       // SQLITE_CONSTRAINT
    case 20: return TypeMismatch;       // SQLITE_MISMATCH
    case 26: return UnrecognizedFormat; // SQLITE_NOTADB
    default: break;
    }
    // These checks are reached only for codes not listed above, and they match on the driver's
    // text.
    if (text.contains(QLatin1String("no such table")))
        return TableNotFound;
    if (text.contains(QLatin1String("no such column")))
        return ItemNotFound;
    return Unspecified;
}

int numberOf(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::NoError: return 0;
    case QFileDevice::OpenError: return FileNotFound;
    case QFileDevice::PermissionsError: return PermissionDenied;
    case QFileDevice::RemoveError:
    case QFileDevice::RenameError:
    case QFileDevice::CopyError: return PathFileAccess;
    default: return PathFileAccess;
    }
}

int numberOf(const std::exception &error)
{
    // An AppError keeps its own number. Every other exception is Unspecified.
    if (auto *app = dynamic_cast<const AppError *>(&error))
        return app->number();
    return Unspecified;
}

QString testoErrore(const std::exception &error)
{
    return QStringLiteral("Errore nr. ") + QString::number(numberOf(error)) + ' '
           + descriptionOf(error);
}

void mostraErrore(const std::exception &error, int style)
{
    platform::msgBox(testoErrore(error), style);
}

QString descriptionOf(const std::exception &error)
{
    if (auto *app = dynamic_cast<const AppError *>(&error))
        return app->description();
    // A plain exception's what() is decoded with the local 8-bit encoding.
    return QString::fromLocal8Bit(error.what());
}

} // namespace errors
