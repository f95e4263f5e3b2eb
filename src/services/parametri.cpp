/*
 * Holds the upload state for the whole process in one static State. leggiParametri fills it from
 * the stored parameters, and avvisoInvioDB updates it after an upload that succeeded. Until
 * leggiParametri has run, dataInvioDB is empty and messaggioInvioDB is false.
 */
#include "services/servizi.h"

#include "declaration/storage/archivioservizi.h"
#include "platform/ui.h"

namespace services {
namespace {

struct State
{
    bool invioDBInCorso = false;
    QString dataInvioDB;
    bool messaggioInvioDB = false;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

bool invioDBInCorso()
{
    return state().invioDBInCorso;
}

void setInvioDBInCorso(bool running)
{
    state().invioDBInCorso = running;
}

QString dataInvioDB()
{
    return state().dataInvioDB;
}

bool messaggioInvioDB()
{
    return state().messaggioInvioDB;
}

void leggiParametri(const core::Archivio &archivio)
{
    const auto parametri = declaration::servizi::parametriInvio(archivio);
    // With no stored parameters, the date is empty and the flag is false.
    state().dataInvioDB = parametri ? parametri->dataInvioDB : QString();
    state().messaggioInvioDB = parametri && parametri->messaggioInvioDB;
}

void avvisoInvioDB(core::Archivio &archivio, int giorni, const QString &oggi)
{
    QString testo =
        QStringLiteral("Salvare il database periodicamente (almeno ogni 1 giorni) nell'area"
                       " riservata sul nostro sito è una garanzia contro infortuni e "
                       "guasti del vostro PC.\r\n");
    // A giorni of 0 adds the never-sent line, a positive value adds the overdue line, and a
    // negative value adds nothing.
    if (giorni == 0)
        testo += QStringLiteral("Non hai mai inviato il db sul nostro sito.\r\n");
    else if (giorni > 0)
        testo += QStringLiteral("Non invii il database da più di 1 giorni.\r\n");
    if (platform::msgBox(testo + QStringLiteral("Vuoi inviare il db adesso?"), platform::vbYesNo) ==
        platform::vbNo)
        return;
    // The date of the last upload is stored only for an upload that really happened.
    if (!inviadatabase())
        return;
    // The date is stored and also mirrored in memory, so later calls see today's date without
    // reading the archive again.
    declaration::servizi::registraInvioDB(archivio, oggi);
    state().dataInvioDB = oggi;
    state().messaggioInvioDB = true;
}

} // namespace services
