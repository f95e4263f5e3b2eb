#pragma once

#include <QString>

#include <optional>

namespace core {
class Archivio;
}

// What the program's start and the services read and write in the main archive: the archive's
// version, the site's circular message, the date of the last upload and the emptying of the
// archive. Every function throws core::errors::AppError when the archive refuses.
namespace declaration::servizi {

// The version of the first row of Accesso (an old archive's Null is version 3); none when the
// table has no row.
std::optional<double> versioneArchivio(const core::Archivio &archivio);

// The circular message kept in row 1 of MsgCircolari (Null numbers read as 0).
struct MessaggioCircolare
{
    int id = 0;
    int nrVedi = 0;
    int nrVisto = 0;
    QString testo;
};
// None when the row is missing.
std::optional<MessaggioCircolare> messaggioCircolare(const core::Archivio &archivio);
// A new message in row 1, not yet shown; False when there is no row 1 to write.
bool salvaMessaggioCircolare(core::Archivio &archivio, int id, int nrVedi, const QString &testo);
// One more showing of the message in row 1; False when there is no row 1.
bool contaMessaggioVisto(core::Archivio &archivio);

// Row 1 of MyParametri: the date of the last upload of the archive and whether it was made.
struct ParametriInvio
{
    QString dataInvioDB;
    bool messaggioInvioDB = false;
};
// None when the row is missing.
std::optional<ParametriInvio> parametriInvio(const core::Archivio &archivio);
// An upload made on `data`.
void registraInvioDB(core::Archivio &archivio, const QString &data);

// Empties the declarations and the supplies (and the intermediaries when asked) in one
// transaction; on a failure every table stays as it was.
void svuotaArchivio(core::Archivio &archivio, bool ancheFornitori);

} // namespace declaration::servizi
