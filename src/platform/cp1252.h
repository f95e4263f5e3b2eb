#pragma once

#include <QByteArray>
#include <QString>

// The Windows-1252 code page of the telematic file, independent of the machine's locale and of
// the code pages that Qt happens to carry.
namespace platform::cp1252 {

// The byte of one character; -1 when the code page lacks it.
int byteOf(QChar character);
// Encodes `text`; returns the index of the first character that the code page lacks, or -1
// when the whole text was encoded into `out` (which then holds one byte per character).
qsizetype encode(const QString &text, QByteArray &out);
// Decodes bytes; the five bytes that the code page leaves unassigned become U+FFFD.
QString decode(const QByteArray &bytes);

} // namespace platform::cp1252
