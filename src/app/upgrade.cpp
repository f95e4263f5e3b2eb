#include "app/upgrade.h"

#include "core/aggiornamentoarchivio.h"
#include "core/columns.h"
#include "declaration/controlloperiodi.h"
#include "declaration/moduli.h"
#include "platform/ui.h"

namespace app {

void aggiornaStruttura(core::Archivio &archivio)
{
    core::AggiornamentoArchivio aggiornamento(archivio);
    if (!aggiornamento.inizia())
        return;
    aggiornamento.aggiungiAudit(core::columns::STErario);
    aggiornamento.aggiungiAudit(core::columns::STRegioni);
    aggiornamento.aggiungiAudit(core::columns::Testa);
    aggiornamento.aggiungiAudit(core::columns::SVComuni);
    for (const char *firma : {"firmaIncaEstesa", "firmaConformEstesa"})
        aggiornamento.aggiungiFirma(QLatin1String(firma));
    aggiornamento.aggiungiAudit(core::columns::SX);
    aggiornamento.aggiungiAudit(core::columns::SY);

    aggiornamento.sostituisciNull();
    for (int quadro = core::columns::ProspettoSTErario; quadro <= core::columns::ProspettoSY;
         ++quadro)
        aggiornamento.passo(QStringLiteral("empty modules"), [&archivio, quadro] {
            declaration::checks::eliminaModuliVuoti(archivio, quadro,
                                                    declaration::Domande{platform::chiedi});
        });
    aggiornamento.passo(QStringLiteral("module renumbering"),
                        [&archivio] { declaration::checks::rinumeraModuli(archivio); });
    aggiornamento.passo(QStringLiteral("payment dates"), [&archivio] {
        declaration::checks::controllaDateVersamenti(archivio,
                                                     declaration::Domande{platform::chiedi});
    });
    for (const char *colonna : {"Stato", "NaturaGiuridica", "Situazione"})
        aggiornamento.azzeraPerPersone(QLatin1String(colonna));
    aggiornamento.passo(QStringLiteral("periods of ST Erario"),
                        [&archivio] { declaration::checks::correggiPeriodiSTErario(archivio); });
    aggiornamento.passo(QStringLiteral("periods of ST Regioni"),
                        [&archivio] { declaration::checks::correggiPeriodiSTRegioni(archivio); });
    aggiornamento.passo(QStringLiteral("periods of SV"),
                        [&archivio] { declaration::checks::correggiPeriodiSV(archivio); });
    aggiornamento.impostaTipoSostituto();
}

} // namespace app
