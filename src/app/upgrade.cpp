/*
 * Brings the archive's structure and data up to date inside a core::AggiornamentoArchivio, and
 * does nothing when inizia refuses. Audit columns for six tables and two signature columns are
 * added first, outside daSolo. The steps that change rows run inside daSolo, in a fixed order.
 * That order covers filling those columns, replacing nulls, removing empty modules for each
 * prospetto and then renumbering, resetting three columns, correcting periods and setting the
 * substitute type. Warnings gathered there are shown only after daSolo returns. The payment-date
 * check runs last, through `domande`.
 */
#include "app/upgrade.h"

#include "core/aggiornamentoarchivio.h"
#include "core/columns.h"
#include "declaration/storage/periodiarchivio.h"
#include "declaration/storage/aggiornamentotabelle.h"
#include "declaration/storage/moduli.h"
#include "platform/ui.h"

namespace app {

void aggiornaStruttura(core::Archivio &archivio)
{
    core::AggiornamentoArchivio aggiornamento(archivio);
    // When inizia fails, the function returns before any column or row is touched.
    if (!aggiornamento.inizia())
        return;
    const QString tabelle[] = {core::columns::STErario, core::columns::STRegioni,
                               core::columns::Testa,    core::columns::SVComuni,
                               core::columns::SX,       core::columns::SY};
    const QString firme[] = {QStringLiteral("firmaIncaEstesa"),
                             QStringLiteral("firmaConformEstesa")};
    // New columns change no row: they are added whoever else has the archive open.
    for (const QString &tabella : tabelle)
        declaration::aggiornamento::aggiungiColonneAudit(aggiornamento, tabella);
    for (const QString &firma : firme)
        declaration::aggiornamento::aggiungiColonnaFirma(aggiornamento, firma);

    const declaration::Domande domande{platform::chiedi};
    QStringList avvisi;
    aggiornamento.daSolo([&] {
        for (const QString &tabella : tabelle)
            declaration::aggiornamento::riempiAudit(aggiornamento, tabella);
        for (const QString &firma : firme)
            declaration::aggiornamento::riempiFirma(aggiornamento, firma);
        declaration::aggiornamento::sostituisciNull(aggiornamento);
        // Every value from ProspettoSTErario to ProspettoSY, both ends included, gets its own
        // named step.
        for (int quadro = core::columns::ProspettoSTErario; quadro <= core::columns::ProspettoSY;
             ++quadro)
            aggiornamento.passo(QStringLiteral("empty modules"), [&archivio, &avvisi, quadro] {
                // Warnings are only collected in `avvisi` here. They are shown after daSolo.
                declaration::checks::eliminaModuliVuoti(archivio, quadro, &avvisi);
            });
        // Renumbering comes after the empty modules have been removed, so it works on the modules
        // that remain.
        aggiornamento.passo(QStringLiteral("module renumbering"),
                            [&archivio] { declaration::checks::rinumeraModuli(archivio); });
        for (const char *colonna : {"Stato", "NaturaGiuridica", "Situazione"})
            declaration::aggiornamento::azzeraPerPersone(aggiornamento, QLatin1String(colonna));
        aggiornamento.passo(QStringLiteral("periods of ST Erario"), [&archivio] {
            declaration::checks::correggiPeriodiSTErario(archivio);
        });
        aggiornamento.passo(QStringLiteral("periods of ST Regioni"), [&archivio] {
            declaration::checks::correggiPeriodiSTRegioni(archivio);
        });
        aggiornamento.passo(QStringLiteral("periods of SV"),
                            [&archivio] { declaration::checks::correggiPeriodiSV(archivio); });
        declaration::aggiornamento::impostaTipoSostituto(aggiornamento);
    });
    // Told once the mark is shared again: another workstation starting meanwhile need not wait
    // on a box open here.
    for (const QString &avviso : std::as_const(avvisi))
        domande.avvisa(avviso, platform::vbExclamation);
    // This step runs after daSolo and gets `domande`, so it can put questions to the user.
    aggiornamento.passo(QStringLiteral("payment dates"), [&archivio, &domande] {
        declaration::checks::controllaDateVersamenti(archivio, domande);
    });
}

} // namespace app
