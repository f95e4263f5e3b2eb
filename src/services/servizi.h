#pragma once

#include <QString>

namespace core {
class Archivio;
}

// What the application needs of the services: the parameters row, the site transfers, the backup
// and the upload reminder of the exit road.
namespace services {

// Program-wide values of the services.
bool invioDBInCorso();
void setInvioDBInCorso(bool running);
QString dataInvioDB();
bool messaggioInvioDB();

// Reads row mykey = 1 of MyParametri; no error handling of its own.
void leggiParametri(const core::Archivio &archivio);

// Site transfers at start-up and on the main window's load.
void leggiDatiFTP();
void scaricaAggiorna(core::Archivio &archivio);
// True when it ended through its error path; ends the program (closing `archivioDB`) when the
// update was handed to the unpacker.
bool AggiornaDaWeb(core::Archivio &archivioDB);
void scaricaMessaggio(core::Archivio &archivio);
void mostraMessaggio(core::Archivio &archivio);

// The backup of the exit road; True when a backup was made.
bool mostraSerSaveDB(core::Archivio &archivio);
// The upload reminder of the exit road.
void avvisoInvioDB(core::Archivio &archivio, int giorni, const QString &oggi);
// The upload itself; True when the database reached the site.
bool inviadatabase();

class Servizi;

// Shows the services screen of the main window's menu and returns it; nullptr when it could not
// be shown.
Servizi *mostraServizi(core::Archivio &archivio);

} // namespace services
