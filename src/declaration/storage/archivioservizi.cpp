/*
 * Reads and writes the one-row service tables of the main archive through core::exec: each read
 * uses only the first row returned, and each write targets row 1. The writes to MsgCircolari and
 * MyParametri run outside any unit of work and then call archivio.annuncia on the table touched,
 * whether or not a row matched. svuotaArchivio instead puts all its deletes in one
 * core::UnitaDiLavoro that commits only after every DELETE has run.
 */
#include "declaration/storage/archivioservizi.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"

namespace declaration::servizi {

std::optional<double> versioneArchivio(const core::Archivio &archivio)
{
    // ORDER BY rowid fixes which row is read when Accesso holds more than one: the one with the
    // lowest rowid.
    core::db::Reader rows = core::exec(archivio, "SELECT [versione] FROM [" +
                                                     core::columns::Accesso + "] ORDER BY rowid");
    if (!rows.next())
        return std::nullopt;
    const QVariant versione = rows.value(0);
    // Any non-Null version goes through core::db::number, so an old archive's Null and a stored
    // version both come back as a double.
    return versione.isNull() ? 3 : core::db::number(versione);
}

std::optional<MessaggioCircolare> messaggioCircolare(const core::Archivio &archivio)
{
    core::db::Reader row = core::exec(archivio,
                                      "SELECT [idMsg], [nrVedi], [nrVisto], [Testo] FROM [" +
                                          core::columns::MsgCircolari + "] WHERE [myKey] = ?",
                                      {1});
    if (!row.next())
        return std::nullopt;
    // Each count goes through core::db::number and is then cut to int by the cast, so a fractional
    // value loses its fraction.
    return MessaggioCircolare{int(core::db::number(row.value(0))),
                              int(core::db::number(row.value(1))),
                              int(core::db::number(row.value(2))), core::db::text(row.value(3))};
}

bool salvaMessaggioCircolare(core::Archivio &archivio, int id, int nrVedi, const QString &testo)
{
    // nrVisto goes back to 0 with the new message, so its showings are counted afresh;
    // numRowsAffected is what tells whether row 1 existed.
    const bool scritto = core::exec(archivio,
                                    "UPDATE [" + core::columns::MsgCircolari +
                                        "] SET [idMsg] = ?, [nrVedi] = ?, [nrVisto] = 0, "
                                        "[Testo] = ? WHERE [myKey] = 1",
                                    {id, nrVedi, testo})
                             .numRowsAffected() > 0;
    archivio.annuncia({core::columns::MsgCircolari});
    return scritto;
}

bool contaMessaggioVisto(core::Archivio &archivio)
{
    // COALESCE makes a Null count start from 0: without it Null + 1 stays Null and the first
    // showing would never be counted.
    const bool scritto = core::exec(archivio, "UPDATE [" + core::columns::MsgCircolari +
                                                  "] SET [nrVisto] = COALESCE([nrVisto], 0) + 1 "
                                                  "WHERE [myKey] = 1")
                             .numRowsAffected() > 0;
    archivio.annuncia({core::columns::MsgCircolari});
    return scritto;
}

std::optional<ParametriInvio> parametriInvio(const core::Archivio &archivio)
{
    core::db::Reader row = core::exec(archivio,
                                      "SELECT [DataInvioDB], [MessaggioInvioDB] FROM [" +
                                          core::columns::MyParametri + "] WHERE [mykey] = ?",
                                      {1});
    if (!row.next())
        return std::nullopt;
    // Any nonzero MessaggioInvioDB counts as an upload made.
    return ParametriInvio{core::db::text(row.value(0)), core::db::number(row.value(1)) != 0};
}

void registraInvioDB(core::Archivio &archivio, const QString &data)
{
    // Unlike the message writes, the number of rows written is not returned, so a missing row 1
    // goes unreported to the caller.
    core::exec(archivio,
               "UPDATE [" + core::columns::MyParametri +
                   "] SET [DataInvioDB] = ?, [MessaggioInvioDB] = 1 WHERE [mykey] = 1",
               {data});
    archivio.annuncia({core::columns::MyParametri});
}

void svuotaArchivio(core::Archivio &archivio, bool ancheFornitori)
{
    // The list is complete before the unit of work opens, so the unit covers every table deleted;
    // Forn is put first only when ancheFornitori asks for it.
    QStringList tables = core::columns::declarationTables();
    tables << core::columns::TelematicoDettaglio << core::columns::TelematicoTestata;
    if (ancheFornitori)
        tables.prepend(core::columns::Forn);
    core::UnitaDiLavoro lavoro(archivio, tables);
    // A DELETE without WHERE removes every row; if one throws, lavoro never reaches commit.
    for (const QString &table : tables)
        core::exec(archivio, "DELETE FROM [" + table + "]");
    lavoro.commit();
}

} // namespace declaration::servizi
