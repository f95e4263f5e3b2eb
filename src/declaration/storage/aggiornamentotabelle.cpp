/*
 * Schema and data steps that the archive update applies to the declaration tables. They add the
 * audit columns (Creaz, dataVariaz) and an extended signature column and fill their empty cells,
 * replace Nulls, zero a front-page column for persons and set TipoSostituto. The filling steps
 * work on columns that the adding steps create, so those must have run first.
 */
#include "declaration/storage/aggiornamentotabelle.h"

#include "core/aggiornamentoarchivio.h"
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/riparazione.h"

namespace declaration::aggiornamento {

void aggiungiColonneAudit(core::AggiornamentoArchivio &aggiornamento, const QString &tabella)
{
    aggiornamento.aggiungiColonna(tabella, QStringLiteral("Creaz"), QStringLiteral("TEXT(1)"));
    aggiornamento.aggiungiColonna(tabella, QStringLiteral("dataVariaz"),
                                  QStringLiteral("DATETIME"));
}

void riempiAudit(core::AggiornamentoArchivio &aggiornamento, const QString &tabella)
{
    aggiornamento.riempiVuoti(tabella, QStringLiteral("Creaz"), QStringLiteral("A"));
}

void aggiungiColonnaFirma(core::AggiornamentoArchivio &aggiornamento, const QString &colonna)
{
    aggiornamento.aggiungiColonna(core::columns::Testa, colonna, QStringLiteral("TEXT(50)"));
}

void riempiFirma(core::AggiornamentoArchivio &aggiornamento, const QString &colonna)
{
    // A single space, not an empty text, is what empty signature cells receive.
    aggiornamento.riempiVuoti(core::columns::Testa, colonna, QStringLiteral(" "));
}

void sostituisciNull(core::AggiornamentoArchivio &aggiornamento)
{
    aggiornamento.passo(QStringLiteral("Null replacement"), [&aggiornamento] {
        // Works on the archive through its path rather than through the update's own queries.
        core::sostituisciNull(aggiornamento.archivio().percorso());
    });
}

void azzeraPerPersone(core::AggiornamentoArchivio &aggiornamento, const QString &colonna)
{
    // Letter case plays no part in the comparison, as it never did for these codes.
    aggiornamento.passo(colonna + QStringLiteral(" of persons"), [&] {
        // Only rows whose Tipodit is "P" or "p" change; other types keep their value.
        core::exec(aggiornamento.archivio(),
                   QStringLiteral("UPDATE [%1] SET [%2] = 0 WHERE [Tipodit] = ? COLLATE NOCASE")
                       .arg(core::columns::Testa, colonna),
                   {QStringLiteral("P")});
    });
}

void impostaTipoSostituto(core::AggiornamentoArchivio &aggiornamento)
{
    aggiornamento.passo(QStringLiteral("withholding-agent type"), [&aggiornamento] {
        // No WHERE clause: every front-page row gets 1, whatever it held before.
        core::exec(aggiornamento.archivio(),
                   QStringLiteral("UPDATE [%1] SET [TipoSostituto] = 1").arg(core::columns::Testa));
    });
}

} // namespace declaration::aggiornamento
