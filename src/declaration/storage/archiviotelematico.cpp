/*
 * Lists the intermediaries stored in Forn and names the tables whose changes alter the list of
 * firms; that list is built once, as a function-local static.
 */
#include "declaration/storage/archiviotelematico.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"

namespace declaration::supply {

QList<Intermediario> intermediariFornitura(const core::Archivio &archivio)
{
    // ORDER BY IdeForn keeps the list in the same order from one read to the next.
    core::db::Reader q =
        core::exec(archivio, "SELECT [CodFiscIncaricato], [FirmaIncaricato] FROM [" +
                                 core::columns::Forn + "] ORDER BY [IdeForn]");
    QList<Intermediario> lista;
    while (q.next())
        lista << Intermediario{core::db::text(q.value(0)), core::db::text(q.value(1))};
    return lista;
}

// The static is built on the first call and shared by every later one, so the returned reference
// stays valid for the whole run.
const QStringList &tabelleElencoDitte()
{
    // The front page, the prospetti whose presence the list marks, the supplies and the
    // firms' contacts.
    static const QStringList tabelle =
        core::columns::declarationTables() + QStringList{core::columns::TelematicoTestata,
                                                         core::columns::TelematicoDettaglio,
                                                         core::columns::Ditte};
    return tabelle;
}

} // namespace declaration::supply
