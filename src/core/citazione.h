#pragma once

#include <QString>

namespace core::errors {

// A value as a message quotes it: whole up to a few dozen characters; a longer one is cut there
// and said with its length ("XXXX… (10000000 caratteri)"), so that no stored or typed value can
// swell a message box or a log line.
inline QString citazione(const QString &valore)
{
    constexpr qsizetype massimo = 40;
    if (valore.size() <= massimo)
        return valore;
    // Never half of a character outside the basic plane.
    const qsizetype taglio = valore.at(massimo - 1).isHighSurrogate() ? massimo - 1 : massimo;
    return valore.left(taglio) + QStringLiteral("… (%1 caratteri)").arg(valore.size());
}

} // namespace core::errors
