// Placeholders for the master data until they are built.
#include "masterdata/anagrafiche.h"

#include "shell/mainwindow.h"

namespace masterdata {

void caricaMesiProvince() {}

bool mostraFrmforni()
{
    shell::schermataNonDisponibile(QStringLiteral("Fornitori 770"));
    return false;
}

} // namespace masterdata
