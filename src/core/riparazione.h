#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// The repair passes that keep Null values out of the main database's tables.
namespace core {

// Replaces Null values of every user table (numbers 0, texts one blank; dates, Booleans and memos
// stay Null), closing the main database first and reopening it after; a failed reopen ends the
// program after its message. `avvisa` (the services screen): a warning and a confirmation before,
// a closing message after. A failing table shows "Codice Errore: " once and the pass goes on.
void ripristinaDatabase(bool avvisa);

// What ripristinaDatabase writes for a Null of a column of the declared type; none when the
// Null stays.
std::optional<QVariant> valoreRipristinato(const QString &declaredType);

// The start-up twin, on the file at `path` while the main database is open, over the program's
// own tables and columns: numbers 0, texts as many blanks as the size the program declares,
// memos "". Errors are skipped without a message; a busy archive (another workstation writing)
// ends the pass and is thrown as core::errors::DbError 3186.
void sostituisciNull(const QString &path);

} // namespace core
