#pragma once

#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "support/scripted_ui.h"

#include <QString>
#include <QVariantMap>

namespace core {
class Archivio;
}

// What every printing test stands on: the scripted user, a program folder with both databases
// open and the fixture archive in it.
namespace testing {

struct AmbienteStampa
{
    AmbienteStampa()
    {
        folder.open();
        testing::apriRapporti(folder);
        creaArchivioDiProva();
    }
    testing::ScriptedUi ui;
    ProgramFolder folder;
};

// Writes cells of one payment line of a module: column number -> value.
void scriviRiga(const core::Archivio &archivio, const QString &tabella, qint32 key, int modulo,
                int line, const QVariantMap &colonne);

} // namespace testing
