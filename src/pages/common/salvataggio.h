#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include <array>
#include <optional>

namespace core {
class Archivio;
}

// The two steps around every save by hand: the double confirmation, which tells how the row was
// last made and when, and the audit stamp (Creaz "M", dataVariaz now) after the write.
namespace pages {

// The declaration table of a TabelleDB name ("770STERARIO" .. "770TESTA", any letter case);
// throws core::errors::AppError 3078 (table not found) for any other name.
QString tabellaDaTabelleDB(const QString &tabella);

// Asks the two questions; True only when both are answered Yes. Database errors reach the caller.
bool confermaModifica(const core::Archivio &archivio, qint32 chiave, int modulo,
                      const QString &tabella);
// The same, telling the stamp of `riga`, the row already read whole
// (declaration::pagine::leggiRigaIntera; none when there is no row), in place of a read of its
// own: what a save that has just read the row asks.
bool confermaModifica(const std::optional<QVariantMap> &riga);
// valori[0]: Creaz trimmed ("A" when no row, blank or Null); valori[1]: dataVariaz as
// "dd/mm/yyyy hh:mm:ss" (the time left out at midnight), "" when Null or no row. Always True.
bool leggiCreazione(const core::Archivio &archivio, std::array<QString, 2> &valori,
                    const QString &tabella, qint32 chiave, int modulo);

} // namespace pages
