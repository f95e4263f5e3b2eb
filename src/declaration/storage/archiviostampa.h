#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace core {
class Archivio;
}

// What the printouts read of the main archive.
namespace declaration::stampa {

// The declaration's rows in the table of `prospetto` (a number of
// core::columns::declarationTable), every column, in order of module; the front page has one
// row. `campi` names the columns even when there is no row.
struct RigheDichiarazione
{
    QSqlRecord campi;
    QList<QSqlRecord> righe; // each with its values
};
// Throws core::errors::DbError.
RigheDichiarazione righeDichiarazione(const core::Archivio &archivio, int prospetto, qint32 key);

// The firm as the payments list names it: its company name, or, when that is blank, surname and
// name; none when the declaration is not in the archive. Throws core::errors::DbError.
std::optional<QString> descrizioneDitta(const core::Archivio &archivio, qint32 key);

} // namespace declaration::stampa
