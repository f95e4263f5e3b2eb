
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"

namespace testing {

printing::ArchivioRapporti &rapporti()
{
    // Never destroyed, as the process's archive: Qt SQL keeps its connections until the end.
    static printing::ArchivioRapporti *rapporti = new printing::ArchivioRapporti;
    return *rapporti;
}

void apriRapporti(const ProgramFolder &folder)
{
    printing::ArchivioRapporti::copiaRapporti(folder.file(QStringLiteral("Rap770.mdb")),
                                              folder.file(QStringLiteral("Rap770stampe.mdb")));
    rapporti().apri();
}

} // namespace testing
