#pragma once

#include "platform/ui.h"

#include <QString>

// The look of the extended input box and of the access-code prompt.
namespace platform {

// The look of the extended input box (core::inputBoxEsteso), from its arguments: an empty title
// gives the program's title; -1 as a position (twips) centres the box on that axis; colours are
// the classic 0x00BBGGRR values, and only a value above 0 replaces the default (button text on
// button face); an empty font name and a size of 0 keep the default (MS Sans Serif, 8); a
// password character masks every typed character with it.
InputBoxOptions opzioniInputBoxEsteso(const QString &prompt, const QString &titolo,
                                      const QString &predefinito, double posizioneX,
                                      double posizioneY, qint32 coloreTesto, qint32 coloreSfondo,
                                      const QString &nomeCarattere, qint32 dimensioneCarattere,
                                      const QString &carattereMaschera);
// The box of the access-code prompt.
InputBoxOptions opzioniPassword();

} // namespace platform
