#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>

// The repair passes that keep Null values out of the main database's tables.
namespace core {

class Archivio;

// Replaces Null values of every user table of `archivio` (numbers 0, texts one blank; dates,
// Booleans and memos stay Null) through its connection, which stays open; nothing is shown. Each
// table changes whole or not at all. A table that fails is passed over and the pass goes on, unless
// another workstation holds the archive (every other table would wait as long): the pass then
// ends. The first failure is thrown (core::errors::AppError) once the pass has ended, for the
// caller to tell, once (testoRiparazioneFallita). `conferma` (the services screen) is asked
// first: False from it changes nothing and returns False.
bool ripristinaDatabase(Archivio &archivio, const std::function<bool()> &conferma = {});

// A part of a table's rows: those within the rowid bounds given, and of the declarations given.
struct RigheDaRiparare
{
    std::optional<qint64> finoA;     // only the rows up to this rowid
    std::optional<qint64> dopo;      // only the rows after this rowid
    QString chiavi;                  // a JSON array of keys: only the rows whose Key770 it holds
    std::optional<qint64> ancheDopo; // and, besides those, every row after this rowid
};

// ripristinaDatabase() over only the tables named in `parti` (in any case), each only in its
// part of the rows: for a caller that knows where its Nulls can be, and that must leave every
// other row as it is. Throws as ripristinaDatabase() does.
void ripristinaParti(Archivio &archivio, const QHash<QString, RigheDaRiparare> &parti);

// What a command shows, once, when the repair failed: "Codice Errore: ", the number, CR LF and
// the description.
QString testoRiparazioneFallita(const std::exception &error);

// The highest rowid of every table of `archivio` (0 for an empty one), for ripristinaParti:
// a row added later has a higher one while no row is deleted (SQLite may give a new row the rowid
// of the highest one deleted). A table without rowids, or near their end, has none.
QHash<QString, qint64> ultimeRighe(const Archivio &archivio);

// What ripristinaDatabase writes for a Null of a column of the declared type; none when the
// Null stays.
std::optional<QVariant> valoreRipristinato(const QString &declaredType);

// The start-up twin, on the file at `path` while the main database is open, over the program's
// own tables and columns: numbers 0, texts as many blanks as the size the program declares,
// memos "". Errors are skipped without a message; a busy archive (another workstation writing)
// ends the pass and is thrown as core::errors::DbError 3186.
void sostituisciNull(const QString &path);

} // namespace core
