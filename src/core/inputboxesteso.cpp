#include "core/inputboxesteso.h"

#include "core/codiceaccesso.h"
#include "core/errors.h"
#include "platform/ui.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace core {
namespace {

constexpr int twipsPerPixel = 15;

QColor coloreClassico(qint32 bgr)
{
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

int pixel(double twips)
{
    return twips == -1 ? -1 : int(std::lround(twips / twipsPerPixel));
}

} // namespace

platform::InputBoxOptions opzioniInputBoxEsteso(const QString &prompt, const QString &titolo,
                                                const QString &predefinito, double posizioneX,
                                                double posizioneY, qint32 coloreTesto,
                                                qint32 coloreSfondo, const QString &nomeCarattere,
                                                qint32 dimensioneCarattere,
                                                const QString &carattereMaschera)
{
    platform::InputBoxOptions options;
    options.prompt = prompt;
    options.title = titolo;
    options.defaultText = predefinito;
    options.left = pixel(posizioneX);
    options.top = pixel(posizioneY);
    options.fontName = QStringLiteral("MS Sans Serif");
    options.fontSize = 8;
    // The system's colours exist only with a screen; without one the colours stay unset, which
    // keeps the platform's own.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QPalette sistema = QGuiApplication::palette();
        options.textColor = sistema.color(QPalette::ButtonText);
        options.backColor = sistema.color(QPalette::Button);
    }
    if (!nomeCarattere.isEmpty())
        options.fontName = nomeCarattere;
    if (dimensioneCarattere > 0)
        options.fontSize = dimensioneCarattere;
    if (coloreTesto > 0)
        options.textColor = coloreClassico(coloreTesto);
    if (coloreSfondo > 0)
        options.backColor = coloreClassico(coloreSfondo);
    if (!carattereMaschera.isEmpty()) {
        options.password = true;
        options.passwordCharacter = carattereMaschera.at(0);
    }
    return options;
}

QString inputBoxEsteso(const QString &prompt, const QString &titolo, const QString &predefinito,
                       double posizioneX, double posizioneY, const QString &, qint32,
                       qint32 coloreTesto, qint32 coloreSfondo, const QString &nomeCarattere,
                       qint32 dimensioneCarattere, const QString &carattereMaschera,
                       bool erroreSuAnnulla)
{
    const platform::InputBoxResult result = platform::inputBox(
        opzioniInputBoxEsteso(prompt, titolo, predefinito, posizioneX, posizioneY, coloreTesto,
                              coloreSfondo, nomeCarattere, dimensioneCarattere, carattereMaschera));
    if (!result.accepted && erroreSuAnnulla)
        throw core::errors::AppError(errUtenteAnnulla, QStringLiteral("User Pressed \"Cancel\""));
    return result.accepted ? result.text : QString();
}

platform::InputBoxOptions opzioniPassword()
{
    return opzioniInputBoxEsteso(QStringLiteral("Inserisci la password"),
                                 QStringLiteral("In contruzione..."), QStringLiteral("password"),
                                 -1, -1, 0, 0, QStringLiteral("Courier New"), 10,
                                 QStringLiteral("*"));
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
    const platform::InputBoxResult risposta = inserisci(opzioniPassword());
    const QString digitato = risposta.accepted ? risposta.text : QString();
    if (codiceAccessoValido(digitato.toUpper()))
        return true;
    avvisa(QStringLiteral("Password non corretta! Impossibile procedere."), platform::vbCritical);
    return false;
}

bool chiediPassword()
{
    return chiediPassword(platform::inputBox, [](const QString &testo, int stile) {
        platform::msgBox(testo, stile);
    });
}

} // namespace core
