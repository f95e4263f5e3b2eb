#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "screenshots/screens.h"

#include "app/percgene.h"

// The chooser is modal: it is pictured under its own name while it is shown.
TELVARO_SCREEN(Percgene)
{
    app::mostraPercgene(testing::archivio(), testing::rapporti());
}
