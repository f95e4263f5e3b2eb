#pragma once

#include <QString>

namespace platform {

// Whether Qt lays `text` out as one run of plain letters: Latin-1 without control characters,
// no blank at either end (which the layout counts or not by its own rules) and no soft hyphen at
// its end (which the layout shows, as at a line's break). Text drawn for less than Qt's own layout
// costs is drawn that way only when it is such a line.
inline bool rigaSemplice(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace() ||
        text.back() == QChar::SoftHyphen)
        return false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c > 0xff)
            return false;
    }
    return true;
}

} // namespace platform
