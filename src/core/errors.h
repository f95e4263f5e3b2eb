#pragma once

#include <QFileDevice>
#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <stdexcept>

class QSqlError;

// Errors carry the classic numbers that the messages show ("Errore nr. 3021 ...").
namespace core::errors {

enum Number {
    TypeMismatch = 13,
    Overflow = 6,
    SubscriptOutOfRange = 9,
    FileNotFound = 53,
    FileAlreadyOpen = 55,
    FileAlreadyExists = 58,
    DiskFull = 61,
    PermissionDenied = 70,
    PathFileAccess = 75,
    PathNotFound = 76,
    InvalidUseOfNull = 94,
    NoCurrentRecord = 3021,
    DuplicateKey = 3022,
    CouldNotFindFile = 3024,
    DiskError = 3043,
    ReadOnlyDatabase = 3051,
    TableNotFound = 3078,
    CouldNotSaveLocked = 3186,
    CouldNotReadLocked = 3187,
    LockedBySession = 3188,
    TableLocked = 3189,
    ItemNotFound = 3265,
    UnrecognizedFormat = 3343,
    Unspecified = 3000,
};

class AppError : public std::runtime_error
{
public:
    AppError(int number, const QString &description)
        : std::runtime_error(description.toStdString())
        , m_number(number)
        , m_description(description)
    {
    }
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

class DbError : public AppError
{
public:
    explicit DbError(const QSqlError &error);
    DbError(int number, const QString &description)
        : AppError(number, description)
    {
    }
};

// The one place where SQLite and file errors become the classic numbers, with an Italian
// description for the user.
int numberOf(const QSqlError &error);
// The number of an SQLite result code (primary or extended); Unspecified for one it has none for.
int numberOfSqlite(int code);
int numberOf(QFileDevice::FileError error);
int numberOfErrno(int errnoValue);
// The Italian description of a classic number ("Permesso negato" for 70).
QString descriptionOf(int number);
QString descriptionOfErrno(int errnoValue);
// True when the system refused a write because the disk (or the user's quota) is full.
bool discoPieno(int errnoValue);
// A file that failed: its number and "<what>: <Italian description>".
AppError fileError(const QFileDevice &file, const QString &what);
// The same for a failure that the system told with `errnoValue`.
AppError erroreDiSistema(int errnoValue, const QString &what);

// SQLite's failure `code` (`extended`, the extended code) on the database file `file`, with
// SQLite's own `words` and the system's `systemErrno`, as the error that DbError turns into a
// message: a folder that refuses a write (SQLite's read-only folder, or an open, a write or a
// removal the system's permissions refused) is error 70 naming the folder, a full disk and any
// other I/O error are 3043 naming the file, all other failures keep SQLite's words. `what` says
// what failed.
QSqlError erroreSqlite(const QString &what, int code, int extended, int systemErrno,
                       const QString &file, const QString &words);

// Number and description of whatever was thrown (a foreign exception gets Unspecified).
int numberOf(const std::exception &error);
QString descriptionOf(const std::exception &error);
// The number, `separatore` and the description: every message that names a failure builds it
// here, each with the separator it has always shown (" ", " - ", "\r\n").
QString numeroEDescrizione(const std::exception &error, const QString &separatore);
// "Errore nr. " & number & " " & description: how a command shows what failed below it.
QString testoErrore(const std::exception &error);
void mostraErrore(const std::exception &error, int style = 0);

// Runs a command that the user started and shows what it throws; false when it failed. Only
// std::exception is caught: the end of the program passes through.
bool eseguiMostrando(const std::function<void()> &comando, int style = 0);
bool eseguiMostrando(const std::function<void()> &comando,
                     const std::function<void(const std::exception &)> &mostra);

// Where a failure is passed over on purpose it is logged, so that support can see it.
Q_DECLARE_LOGGING_CATEGORY(lcAvvio) // "telvaro.startup": the optional steps of the start-up
Q_DECLARE_LOGGING_CATEGORY(lcSito)  // "telvaro.site": the site's account, updates and messages
Q_DECLARE_LOGGING_CATEGORY(lcDati)  // "telvaro.data": a read that falls back to a default
// "<passo> failed: Errore nr. <number> <description>" as a warning of `categoria`.
void registraFallimento(const QLoggingCategory &categoria, const QString &passo,
                        const std::exception &error);
void registraFallimento(const QLoggingCategory &categoria, const QString &passo,
                        const QString &motivo);

} // namespace core::errors
