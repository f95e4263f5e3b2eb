/*
 * Runs a write either as a savepoint inside the archive's open transaction or as its own unit over
 * the given tables, and reads a version pair that shows whether the archive changed.
 */
#include "declaration/common/scritturaannidata.h"

#include "core/archivio_sql.h"

namespace declaration {

// SQLite's data_version moves when another connection commits, and total_changes counts this
// connection's own writes, so the pair differs after a write from either side.
VersioneArchivio versioneArchivio(const core::Archivio &archivio)
{
    return {core::scalar(archivio, QStringLiteral("PRAGMA data_version")).toLongLong(),
            core::scalar(archivio, QStringLiteral("SELECT total_changes()")).toLongLong()};
}

ScritturaAnnidata::ScritturaAnnidata(core::Archivio &archivio, const QStringList &tabelle,
                                     const QString &nome)
{
    // A closed archive goes the unit's way, whose BEGIN then fails.
    if (archivio.inTransazione())
        m_savepoint.emplace(core::connection(archivio), nome);
    else
        m_unita.emplace(archivio, tabelle);
}

// The constructor sets exactly one of the two, so one of the branches always has an object.
void ScritturaAnnidata::commit()
{
    if (m_savepoint)
        m_savepoint->release();
    else
        m_unita->commit();
}

} // namespace declaration
