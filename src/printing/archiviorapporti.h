#pragma once

#include "core/connection.h"

#include <QSqlRecord>
#include <QString>

// The printouts' scratch archive: Rap770stampe.mdb in the program folder, the copy of the
// shipped Rap770.mdb made afresh at every start. A print copies a declaration's rows into it and
// the report engine draws them from there; the payments list is rebuilt in it. Nothing in it has
// to outlive the run.
namespace printing {

// Made by the program's start, which copies and opens it, and passed to whatever prints; closed
// on the ways out of the program.
class ArchivioRapporti
{
public:
    ArchivioRapporti();
    ~ArchivioRapporti();
    ArchivioRapporti(const ArchivioRapporti &) = delete;
    ArchivioRapporti &operator=(const ArchivioRapporti &) = delete;

    // Replaces `target` by a copy of `source`. A copy that fails is said in two boxes and the
    // start goes on (with the copy left in place, if any); a copy that was made but is not there
    // is said and ends the program (platform::programEnding()).
    static void copiaRapporti(const QString &source, const QString &target);
    // Opens Rap770stampe.mdb of the program folder; False, after its message, when it cannot.
    bool apri();
    void chiudi();
    bool aperto() const;

    // The connection under it, for the printouts' own statements.
    const core::db::Connection &connection() const { return m_connessione; }
    // The columns of `tabella`; none for a table it lacks.
    QSqlRecord campi(const QString &tabella) const;

private:
    core::db::Connection m_connessione;
};

} // namespace printing
