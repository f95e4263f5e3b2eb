/*
 * Builds the InputBoxOptions of the extended input box from classic arguments. Positions in twips
 * become pixels, and 0x00BBGGRR colours become QColor. The defaults (MS Sans Serif at 8, and the
 * system's button colours when a GUI application exists) are replaced only by arguments that carry
 * a value. opzioniPassword uses this for a centred prompt that masks what is typed.
 */
#include "platform/opzioniinputbox.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace platform {
namespace {

// A fixed conversion: 1500 twips become 100 pixels.
constexpr int twipsPerPixel = 15;

QColor coloreClassico(qint32 bgr)
{
    // The low byte is red: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

int pixel(double twips)
{
    // -1 passes through unchanged so that the box stays centred on that axis. Other values are
    // rounded: 1510 twips gives 100.67, which becomes 101.
    return twips == -1 ? -1 : int(std::lround(twips / twipsPerPixel));
}

} // namespace

InputBoxOptions opzioniInputBoxEsteso(const QString &prompt, const QString &titolo,
                                      const QString &predefinito, double posizioneX,
                                      double posizioneY, qint32 coloreTesto, qint32 coloreSfondo,
                                      const QString &nomeCarattere, qint32 dimensioneCarattere,
                                      const QString &carattereMaschera)
{
    InputBoxOptions options;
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
    // Zero and negative values keep the default colour.
    if (coloreTesto > 0)
        options.textColor = coloreClassico(coloreTesto);
    if (coloreSfondo > 0)
        options.backColor = coloreClassico(coloreSfondo);
    if (!carattereMaschera.isEmpty()) {
        options.password = true;
        // Only the first character of the mask is used.
        options.passwordCharacter = carattereMaschera.at(0);
    }
    return options;
}

InputBoxOptions opzioniPassword()
{
    // -1, -1 centres the box, the colours 0 keep the defaults, and "*" masks the typing.
    return opzioniInputBoxEsteso(QStringLiteral("Inserisci la password"),
                                 QStringLiteral("In contruzione..."), QStringLiteral("password"),
                                 -1, -1, 0, 0, QStringLiteral("Courier New"), 10,
                                 QStringLiteral("*"));
}

} // namespace platform
