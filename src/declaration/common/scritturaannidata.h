#pragma once

#include "core/archivio.h"
#include "core/sql.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace declaration {

// A write that may run on its own or inside a transaction that its caller holds open. On its
// own it is a unit of work (core::UnitaDiLavoro): it takes the write lock as it begins, so that
// what it reads first cannot change before it writes, and after its commit the listeners hear
// that `tabelle` changed. Inside a caller's transaction it is a savepoint of it: the caller holds
// the lock, and its commit is the one to announce. Rolls back unless committed.
class ScritturaAnnidata
{
public:
    // `nome`: an identifier of the code, for the savepoint.
    ScritturaAnnidata(core::Archivio &archivio, const QStringList &tabelle, const QString &nome);
    ScritturaAnnidata(const ScritturaAnnidata &) = delete;
    ScritturaAnnidata &operator=(const ScritturaAnnidata &) = delete;

    void commit();

private:
    std::optional<core::UnitaDiLavoro> m_unita;
    std::optional<core::db::Savepoint> m_savepoint;
};

// The archive as this connection sees it: the commits of other connections (SQLite's data
// version) and this connection's own changes. Equal before and after means nothing changed: what
// was read in between still holds, and a write that read it first need not read it again.
struct VersioneArchivio
{
    qint64 altrui = -1;
    qint64 proprie = -1;
    bool operator==(const VersioneArchivio &) const = default;
};
VersioneArchivio versioneArchivio(const core::Archivio &archivio);

} // namespace declaration
