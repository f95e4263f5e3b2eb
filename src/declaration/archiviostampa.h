#pragma once

#include <QSqlQuery>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace core {
class Archivio;
}

// What the printouts read of the main archive.
namespace declaration::stampa {

// Every column of the declaration's rows in the table of `prospetto` (a number of
// core::columns::declarationTable), in order of module; the front page has one row. The caller
// reads the rows from the query. Throws core::errors::DbError.
QSqlQuery righeDichiarazione(const core::Archivio &archivio, int prospetto, qint32 key);

// The firm as the payments list names it: its company name, or, when that is blank, surname and
// name; none when the declaration is not in the archive. Throws core::errors::DbError.
std::optional<QString> descrizioneDitta(const core::Archivio &archivio, qint32 key);

} // namespace declaration::stampa
