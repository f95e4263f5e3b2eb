#pragma once

#include "platform/ui.h"

#include <QString>

#include <functional>

// The extended input box, which can raise an error on Cancel, and the access-code prompt built on
// it; their look is platform::opzioniInputBoxEsteso.
namespace core {

// The error that the box raises on Cancel when asked to: the first user error number.
constexpr int errUtenteAnnulla = int(0x80040001);

// The input box with the caller's look (platform::opzioniInputBoxEsteso). The help file and
// context are accepted and unused: the program has no help. Returns the text, "" on Cancel; with
// `erroreSuAnnulla` a Cancel throws core::errors::AppError(errUtenteAnnulla, "User Pressed
// \"Cancel\"").
QString inputBoxEsteso(const QString &prompt, const QString &titolo, const QString &predefinito,
                       double posizioneX, double posizioneY, const QString &fileGuida,
                       qint32 contestoGuida, qint32 coloreTesto, qint32 coloreSfondo,
                       const QString &nomeCarattere, qint32 dimensioneCarattere,
                       const QString &carattereMaschera, bool erroreSuAnnulla);

// Asks for the access code. True when it matches; otherwise "Password non corretta!
// Impossibile procedere." (error style) and False. The box comes from `inserisci` and the
// refusal goes to `avvisa` (text, style), so that the rules ask through what their screen passes
// in; without them, through the message seam.
bool chiediPassword(
    const std::function<platform::InputBoxResult(const platform::InputBoxOptions &)> &inserisci,
    const std::function<void(const QString &, int)> &avvisa);
bool chiediPassword();

} // namespace core
