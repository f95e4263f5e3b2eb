#pragma once

#include <QString>

#include <optional>

namespace core {
class Archivio;
}

// The circular message of the site: stored in MsgCircolari when its number is new, shown at
// each load of the main window until it has been shown the number of times it asks for.
namespace services {

struct Messaggio
{
    bool presente = false;
    int id = -1;
    int nrVedi = -1;
    int nrVisto = -1;
    QString testo;
};

// The stored row (presente False when there is none or it cannot be read).
Messaggio leggiMessaggio(const core::Archivio &archivio);
// Writes the row: the whole new message, or (soloVisto) one more showing; True when written.
bool salvaMessaggio(core::Archivio &archivio, int id, int nrVedi, const QString &testo,
                    bool soloVisto);

// A message file: number, times to show, text. None when a line is missing or a number is not
// a whole number from 0 to 32767.
struct MessaggioSito
{
    int id = 0;
    int nrVedi = 0;
    QString testo;
};
// Only the first 64 KB of the file are read: a text that goes on past them is cut, and says so.
std::optional<MessaggioSito> leggiFileMessaggio(const QString &path);
// The same from the first bytes of a file; `oltreLimite` when the file went on past them.
std::optional<MessaggioSito> leggiMessaggioDa(const QByteArray &byte, bool oltreLimite);
// A stored text as it is shown: one longer than 64 KB is cut, and says so.
QString testoMostrabile(const QString &testo);

} // namespace services
