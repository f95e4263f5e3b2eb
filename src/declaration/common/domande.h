#pragma once

#include "platform/ui.h"

#include <QString>

#include <functional>
#include <utility>

namespace declaration {

// How the rules reach the user: the screen that runs them passes one in (in the program the
// message seam's questions and input box; a tool or a test what suits it). The rules never show a
// box nor run the event loop themselves, and they ask only while they hold no lock on the archive,
// so that another workstation never waits on a box that is open here.
struct Domande
{
    // A question or a notice; its answer. Unset: every box gets its default answer.
    std::function<platform::Risposta(const platform::Domanda &)> risponde;
    // Told as a long run goes on; unset: nothing is shown.
    std::function<void(qsizetype fatte, qsizetype totale)> avanzamento = {};
    // An input box; unset: as if cancelled.
    std::function<platform::InputBoxResult(const platform::InputBoxOptions &)> inserisci = {};

    platform::Risposta poni(const platform::Domanda &domanda) const
    {
        if (risponde)
            return risponde(domanda);
        // The default button: the second one when the style says so.
        const bool secondo = (domanda.stile & platform::vbDefaultButton2) != 0;
        if ((domanda.stile & 0x7) == platform::vbYesNo)
            return {secondo ? platform::vbNo : platform::vbYes, false};
        return {platform::vbOK, false};
    }
    // A question; its answer (vbYes, vbNo, vbOK, ...).
    int chiedi(const QString &testo, int stile) const
    {
        return poni({testo, stile, false, false, QString()}).risposta;
    }
    // A notice.
    void avvisa(const QString &testo, int stile = platform::vbOKOnly, bool beep = false) const
    {
        poni({testo, stile, beep, false, QString()});
    }
    platform::InputBoxResult chiediTesto(const platform::InputBoxOptions &opzioni) const
    {
        return inserisci ? inserisci(opzioni) : platform::InputBoxResult{};
    }
    void avanza(qsizetype fatte, qsizetype totale) const
    {
        if (avanzamento)
            avanzamento(fatte, totale);
    }
};

} // namespace declaration
