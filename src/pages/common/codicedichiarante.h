#pragma once

#include <QString>
#include <QVariantMap>

namespace core {
class Archivio;
}

// The fiscal-code box of a module's header line (SY001001). The register writes the
// declarant's own code there when it creates a module; that code is no extraordinary operation,
// so the page shows it empty, and a box left empty keeps it.
namespace pages {

// What the box shows for a stored code.
QString codiceMostrato(const QString &stored, const QString &dichiarante);

// Drops the cell from a row to be saved when its box is empty and the stored row holds the
// declarant's code, so that the save keeps it.
void conservaCodiceDichiarante(const core::Archivio &archivio, const QString &table,
                               const QString &cell, qint32 key, int modulo, QVariantMap &row);

} // namespace pages
