/*
 * Nests a write in any transaction the archive already has: a named savepoint when one is open,
 * else its own unit over the given tables, ended by commit; it also snapshots the archive's change
 * counters.
 */
#include "declaration/scritturaannidata.h"

namespace declaration {

VersioneArchivio versioneArchivio(const core::Archivio &archivio)
{
    // SQLite's data_version changes when another connection commits, and total_changes() counts
    // this connection's own writes, so the pair moves on either kind of change.
    return {archivio.scalar(QStringLiteral("PRAGMA data_version")).toLongLong(),
            archivio.scalar(QStringLiteral("SELECT total_changes()")).toLongLong()};
}

ScritturaAnnidata::ScritturaAnnidata(core::Archivio &archivio, const QStringList &tabelle,
                                     const QString &nome)
{
    // A closed archive goes the unit's way, whose BEGIN then fails.
    if (archivio.inTransazione())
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
