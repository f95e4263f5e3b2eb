#pragma once

#include <QString>
#include <QtGlobal>

namespace core {
class Archivio;
}

namespace printing {
class ArchivioRapporti;
}

// Printing a declaration: its rows are copied into the report database, a report template is
// drawn to a PDF file in 770_PDF/<declaration folder>/, and the PDF folder is opened.
namespace printing {

// The stem of the PDF of a report name of the PDF export ("" outside the map).
QString radicePDF(const QString &nome);

// A file or folder name made from data: letters, digits, blanks and . - _ ' stay, any other
// character becomes "_"; "" for a name that is empty, "." or "..", which is refused.
QString nomeFileSicuro(const QString &nome);
// The declaration's folder: fiscal code, name without "*", key, "_Versione_", sending number,
// joined by "_" and made safe. The name is shortened, by whole characters, so that the name of
// every PDF inside stays within 255 bytes and its path within 4095.
QString cartellaDichiarazione(const core::Archivio &archivio, qint32 key);
// The PDF file of a report name of the PDF export for the declaration ("" outside the map).
QString percorsoPDF(const core::Archivio &archivio, qint32 key, const QString &nome);

// Refreshes the table `tabella` (a name of TabelleDB) of `rapporti` with the declaration's
// rows. False after any failure, without a message; the table then holds no rows at all. A page
// table is refused when the archive lacks one of its columns, holds a module twice or an amount
// that is not a number its field can hold: `rifiuto` then says which.
bool copiaPerStampa(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key,
                    const QString &tabella, QString *rifiuto = nullptr);
// Draws the template of a report name of the PDF export (a name of TabelleDB for one prospetto,
// "770Master" for the whole declaration) into the declaration's PDF file, owner-only. False,
// after its messages, on a failure; the preview then offered first refreshes every table.
bool esportaPDF(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key,
                const QString &nomeReport);
// Opens a folder in the desktop's file manager; False when none could be started.
bool apriCartella(const QString &cartella);

// The register's print buttons: one prospetto (0 ST Erario .. 4 SY) and the whole declaration.
// Key 0 (nothing selected) does nothing.
void stampaProspetto(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key,
                     int indice);
void stampa770(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key);

} // namespace printing
