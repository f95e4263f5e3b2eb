#include "declaration/scritturaannidata.h"

#include <sqlite3.h>

namespace declaration {

bool inTransazione(const core::Archivio &archivio)
{
    sqlite3 *handle = archivio.handle();
    return handle && sqlite3_get_autocommit(handle) == 0;
}

VersioneArchivio versioneArchivio(const core::Archivio &archivio)
{
    return {archivio.scalar(QStringLiteral("PRAGMA data_version")).toLongLong(),
            archivio.scalar(QStringLiteral("SELECT total_changes()")).toLongLong()};
}

ScritturaAnnidata::ScritturaAnnidata(core::Archivio &archivio, const QStringList &tabelle,
                                     const QString &nome)
{
    // A closed archive goes the unit's way, whose BEGIN then fails.
    if (inTransazione(archivio))
        m_savepoint.emplace(archivio.connessione(), nome);
    else
        m_unita.emplace(archivio, tabelle);
}

void ScritturaAnnidata::commit()
{
    if (m_savepoint)
        m_savepoint->release();
    else
        m_unita->commit();
}

} // namespace declaration
