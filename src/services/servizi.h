#pragma once

#include <QString>

// What the application needs of the services: the parameters row, the site transfers, the backup
// and the upload reminder of the exit road.
namespace services {

// Program-wide values of the services.
bool invioDBInCorso();
void setInvioDBInCorso(bool running);
QString dataInvioDB();
bool messaggioInvioDB();

// Reads row mykey = 1 of MyParametri; no error handling of its own.
void leggiParametri();

// Site transfers at start-up and on the main window's load.
void leggiDatiFTP();
void scaricaAggiorna();
bool AggiornaDaWeb(); // True when it ended through its error path
void scaricaMessaggio();
void mostraMessaggio();

// The backup of the exit road; True when a backup was made.
bool mostraSerSaveDB();
// The upload reminder of the exit road.
void avvisoInvioDB(int giorni, const QString &oggi);
// The upload itself; True when the database reached the site.
bool inviadatabase();

class Servizi;

// Shows the services screen of the main window's menu and returns it; nullptr when it could not
// be shown.
Servizi *mostraServizi();

} // namespace services
