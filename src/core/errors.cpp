#include "core/errors.h"

#include "platform/ui.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace core::errors {

namespace {

// The name that SQLite's "no such table: X" or "no such column: X" names.
QString nomeMancante(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1String(": "));
    return at < 0 ? QString() : text.mid(at + 2).section(QLatin1Char(' '), 0, 0);
}

// What the user reads for a database error: the Italian description, with the name of a
// missing table or column; SQLite's own words follow in brackets for the assistance (a refusal
// of the database may carry a reason of its own).
QString descriptionOfDb(int number, const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    switch (number) {
    case TableNotFound:
        return QStringLiteral("Impossibile trovare la tabella di input '%1'.")
            .arg(nomeMancante(text));
    case ItemNotFound:
        return descriptionOf(number) + QStringLiteral(" (%1)").arg(nomeMancante(text));
    case CouldNotSaveLocked:
        return descriptionOf(number); // SQLite's "database is locked" tells a clerk nothing
    case ReadOnlyDatabase:
        // A replaced archive is said in words of its own: no right is missing.
        if (error.nativeErrorCode() == QLatin1String("1032")) // SQLITE_READONLY_DBMOVED
            return text;
        return text.isEmpty() ? descriptionOf(number)
                              : descriptionOf(number) + QStringLiteral(" (") + text + ')';
    case DuplicateKey:
        // A refusal raised by the archive itself carries its own words, not SQLite's.
        if (!text.isEmpty() && !text.contains(QLatin1String("constraint failed")))
            return text;
        return descriptionOf(number) + QStringLiteral(" (") + text + ')';
    default:
        return text.isEmpty() ? descriptionOf(number)
                              : descriptionOf(number) + QStringLiteral(" (") + text + ')';
    }
}

// Whether the system refused a file for want of rights (or on a read-only file system).
bool negato(int errore)
{
    return errore == EACCES || errore == EPERM || errore == EROFS;
}

// Whether `cartella` refuses this process a new or removed file, asked with its effective rights.
// The errno that SQLite keeps is not always the failing call's: a failed commit is followed by a
// rollback of its own.
bool cartellaRifiuta(const QString &cartella)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(cartella).constData(), W_OK, AT_EACCESS) != 0 &&
           negato(errno);
}

} // namespace

DbError::DbError(const QSqlError &error)
    : AppError(numberOf(error), descriptionOfDb(numberOf(error), error))
{
}

QString descriptionOf(int number)
{
    switch (number) {
    case Overflow:
        return QStringLiteral("Overflow");
    case TypeMismatch:
        return QStringLiteral("Tipo non corrispondente");
    case FileNotFound:
        return QStringLiteral("Impossibile trovare il file");
    case FileAlreadyOpen:
        return QStringLiteral("File già aperto");
    case FileAlreadyExists:
        return QStringLiteral("File già esistente");
    case DiskFull:
        return QStringLiteral("Disco pieno");
    case PermissionDenied:
        return QStringLiteral("Permesso negato");
    case PathFileAccess:
        return QStringLiteral("Errore di accesso al percorso/file");
    case PathNotFound:
        return QStringLiteral("Impossibile trovare il percorso");
    case InvalidUseOfNull:
        return QStringLiteral("Utilizzo non valido di Null");
    case NoCurrentRecord:
        return QStringLiteral("Nessun record corrente.");
    case DuplicateKey:
        return QStringLiteral("Le modifiche non sono riuscite perché creerebbero valori "
                              "duplicati nell'indice o nella chiave primaria.");
    case CouldNotFindFile:
        return QStringLiteral("Impossibile trovare il file.");
    case DiskError:
        return QStringLiteral("Errore del disco o disco pieno.");
    case ReadOnlyDatabase:
        return QStringLiteral("Impossibile aggiornare: il database è di sola lettura.");
    case TableNotFound:
        return QStringLiteral("Impossibile trovare la tabella di input.");
    case CouldNotSaveLocked:
        return QStringLiteral("L'archivio è in uso da un'altra postazione: riprovare tra "
                              "poco.");
    case CouldNotReadLocked:
        return QStringLiteral("Impossibile leggere: dati attualmente bloccati da un altro "
                              "utente.");
    case LockedBySession:
        return QStringLiteral("Impossibile aggiornare: dati bloccati da un'altra sessione su "
                              "questo computer.");
    case TableLocked:
        return QStringLiteral("Tabella bloccata da un altro utente.");
    case ItemNotFound:
        return QStringLiteral("Elemento non trovato nell'insieme.");
    case UnrecognizedFormat:
        return QStringLiteral("Formato di database non riconosciuto.");
    default:
        return QStringLiteral("Errore del database.");
    }
}

int numberOfErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return 0;
    case ENOENT:
        return FileNotFound;
    case ENOTDIR:
        return PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return PermissionDenied;
    case EEXIST:
        return FileAlreadyExists;
    case ENOSPC:
    case EDQUOT:
        return DiskError; // the number and words of a full disk under the archive, too
    default:
        return PathFileAccess;
    }
}

bool discoPieno(int errnoValue)
{
    return errnoValue == ENOSPC || errnoValue == EDQUOT;
}

QString descriptionOfErrno(int errnoValue)
{
    return descriptionOf(numberOfErrno(errnoValue));
}

AppError erroreDiSistema(int errnoValue, const QString &what)
{
    const int number = numberOfErrno(errnoValue);
    return AppError(number, what + QStringLiteral(": ") + descriptionOf(number));
}

AppError fileError(const QFileDevice &file, const QString &what)
{
    // Qt keeps the system's reason only as English text: the number carries it here.
    int number = numberOf(file.error());
    // NoError: the file was opened by hand (see leggiFinoA), and only errno knows why it failed.
    if (file.error() == QFileDevice::NoError || file.error() == QFileDevice::OpenError ||
        file.error() == QFileDevice::PermissionsError || file.error() == QFileDevice::WriteError ||
        file.error() == QFileDevice::ReadError || file.error() == QFileDevice::CopyError ||
        file.error() == QFileDevice::RenameError)
        number = errno != 0 ? numberOfErrno(errno) : number;
    return AppError(number, what + QStringLiteral(": ") + descriptionOf(number));
}

int numberOfSqlite(int code)
{
    if (code == 1544) // SQLITE_READONLY_DIRECTORY: the folder refuses the journal
        return PermissionDenied;
    switch (code & 0xff) { // the primary result code
    case 3:
    case 23:
        return PermissionDenied; // SQLITE_PERM, SQLITE_AUTH
    case 5:
        return CouldNotSaveLocked; // SQLITE_BUSY
    case 6:
        return TableLocked; // SQLITE_LOCKED
    case 8:
        return ReadOnlyDatabase; // SQLITE_READONLY
    case 10:
        return DiskError; // SQLITE_IOERR
    case 11:
        return UnrecognizedFormat; // SQLITE_CORRUPT
    case 13:
        return DiskError; // SQLITE_FULL
    case 14:
        return CouldNotFindFile; // SQLITE_CANTOPEN
    case 19:
        return DuplicateKey; // SQLITE_CONSTRAINT
    case 20:
        return TypeMismatch; // SQLITE_MISMATCH
    case 26:
        return UnrecognizedFormat; // SQLITE_NOTADB
    default:
        return Unspecified;
    }
}

QSqlError erroreSqlite(const QString &what, int code, int extended, int systemErrno,
                       const QString &file, const QString &words)
{
    const int primary = code & 0xff;
    const QString cartella = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
    if (!file.isEmpty()) {
        // A journal that cannot be made, written or removed beside the file is a folder that may
        // not be written (a share turned read-only), not a missing file or a failing disk.
        if (extended == SQLITE_READONLY_DIRECTORY ||
            ((primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) && negato(systemErrno)) ||
            (primary == SQLITE_IOERR && cartellaRifiuta(cartella)))
            return QSqlError(
                what, QStringLiteral("la cartella %1 non permette di scrivere").arg(cartella),
                QSqlError::StatementError, QString::number(SQLITE_READONLY_DIRECTORY));
        // The file was renamed over or removed under the connection: a colleague's backup put a
        // new archive in its place, which this connection never sees.
        if (extended == SQLITE_READONLY_DBMOVED)
            return QSqlError(what,
                             QStringLiteral("L'archivio %1 è stato sostituito (da un salvataggio "
                                            "fatto da un'altra postazione) mentre questa lo teneva "
                                            "aperto: la modifica non è stata salvata. Chiudere il "
                                            "programma, avviarlo di nuovo e ripetere la modifica.")
                                 .arg(file),
                             QSqlError::StatementError, QString::number(SQLITE_READONLY_DBMOVED));
        if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && discoPieno(systemErrno)))
            return QSqlError(what, QStringLiteral("il disco è pieno, lavorando su %1").arg(file),
                             QSqlError::StatementError, QString::number(SQLITE_FULL));
        if (primary == SQLITE_IOERR)
            return QSqlError(what, words + QStringLiteral(", file ") + file,
                             QSqlError::StatementError, QString::number(code));
    }
    return QSqlError(what, words, QSqlError::StatementError, QString::number(code));
}

int numberOf(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt();
    const QString text = error.databaseText();
    if (const int number = numberOfSqlite(code); number != Unspecified)
        return number;
    // An error that carries SQLite's words without its code is known by them.
    if (text.contains(QLatin1String("database is locked")))
        return CouldNotSaveLocked;
    if (text.contains(QLatin1String("no such table")))
        return TableNotFound;
    if (text.contains(QLatin1String("no such column")))
        return ItemNotFound;
    return Unspecified;
}

int numberOf(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::NoError:
        return 0;
    case QFileDevice::OpenError:
        return FileNotFound;
    case QFileDevice::PermissionsError:
        return PermissionDenied;
    case QFileDevice::RemoveError:
    case QFileDevice::RenameError:
    case QFileDevice::CopyError:
        return PathFileAccess;
    default:
        return PathFileAccess;
    }
}

int numberOf(const std::exception &error)
{
    if (auto *app = dynamic_cast<const AppError *>(&error))
        return app->number();
    return Unspecified;
}

QString numeroEDescrizione(const std::exception &error, const QString &separatore)
{
    return QString::number(numberOf(error)) + separatore + descriptionOf(error);
}

QString testoErrore(const std::exception &error)
{
    return QStringLiteral("Errore nr. ") + numeroEDescrizione(error, QStringLiteral(" "));
}

void mostraErrore(const std::exception &error, int style)
{
    platform::msgBox(testoErrore(error), style);
}

bool eseguiMostrando(const std::function<void()> &comando, int style)
{
    return eseguiMostrando(comando,
                           [style](const std::exception &error) { mostraErrore(error, style); });
}

bool eseguiMostrando(const std::function<void()> &comando,
                     const std::function<void(const std::exception &)> &mostra)
{
    try {
        comando();
        return true;
    } catch (const std::exception &error) {
        mostra(error);
        return false;
    }
}

Q_LOGGING_CATEGORY(lcAvvio, "telvaro.startup")
Q_LOGGING_CATEGORY(lcSito, "telvaro.site")
Q_LOGGING_CATEGORY(lcDati, "telvaro.data")

void registraFallimento(const QLoggingCategory &categoria, const QString &passo,
                        const std::exception &error)
{
    registraFallimento(categoria, passo, testoErrore(error));
}

void registraFallimento(const QLoggingCategory &categoria, const QString &passo,
                        const QString &motivo)
{
    qCWarning(categoria).noquote() << passo << "failed:" << motivo;
}

QString descriptionOf(const std::exception &error)
{
    if (auto *app = dynamic_cast<const AppError *>(&error))
        return app->description();
    return QString::fromLocal8Bit(error.what());
}

} // namespace core::errors
