/*
 * Shows the extended input box and the access-code prompt. Both hand a platform::InputBoxOptions
 * to an input-box function and get back an InputBoxResult whose text counts only when it was
 * accepted. inputBoxEsteso passes the caller's look through and can turn a Cancel into an
 * AppError. chiediPassword first checks that a code is set, then asks for it, then matches the
 * typed text in upper case, and reports each refusal through its `avvisa` callback.
 */
#include "core/inputboxesteso.h"

#include "core/codiceaccesso.h"
#include "core/errors.h"
#include "platform/opzioniinputbox.h"
#include "platform/ui.h"

namespace core {

QString inputBoxEsteso(const QString &prompt, const QString &titolo, const QString &predefinito,
                       double posizioneX, double posizioneY, const QString &, qint32,
                       qint32 coloreTesto, qint32 coloreSfondo, const QString &nomeCarattere,
                       qint32 dimensioneCarattere, const QString &carattereMaschera,
                       bool erroreSuAnnulla)
{
    const platform::InputBoxResult result = platform::inputBox(platform::opzioniInputBoxEsteso(
        prompt, titolo, predefinito, posizioneX, posizioneY, coloreTesto, coloreSfondo,
        nomeCarattere, dimensioneCarattere, carattereMaschera));
    if (!result.accepted && erroreSuAnnulla)
        throw core::errors::AppError(errUtenteAnnulla, QStringLiteral("User Pressed \"Cancel\""));
    return result.accepted ? result.text : QString();
}

bool chiediPassword(
    const std::function<platform::InputBoxResult(const platform::InputBoxOptions &)> &inserisci,
    const std::function<void(const QString &, int)> &avvisa)
{
    // Without a code in the settings file nothing could ever match: say why.
    if (!codiceAccessoImpostato()) {
        avvisa(QStringLiteral("Codice di accesso non impostato nel file delle "
                              "impostazioni. Impossibile procedere."),
               platform::vbCritical);
        return false;
    }
    const platform::InputBoxResult risposta = inserisci(platform::opzioniPassword());
    const QString digitato = risposta.accepted ? risposta.text : QString();
    // A Cancel is not an early return: it is matched as an empty code. The text is upper-cased
    // first, so a code typed in small letters is checked as its capitals.
    if (codiceAccessoValido(digitato.toUpper()))
        return true;
    avvisa(QStringLiteral("Password non corretta! Impossibile procedere."), platform::vbCritical);
    return false;
}

bool chiediPassword()
{
    // Uses the real input box and message box; the two-argument form lets a screen pass its own.
    return chiediPassword(platform::inputBox,
                          [](const QString &testo, int stile) { platform::msgBox(testo, stile); });
}

} // namespace core
