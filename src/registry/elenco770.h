#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// The declarations that the register lists for a search text, read from 770Testa.
namespace registry {

// Where a text's UTF-8 bytes stand in the buffer of its list.
struct Pezzo
{
    quint32 inizio = 0;
    quint32 byte = 0;
};

struct Dichiarazione
{
    qint32 key = 0;
    int numInvio = 0;
    Pezzo codFisc; // CodFiscDichiarante as stored
    // The name the list shows: Denominazione as stored, or Cognome, a blank and Nome when
    // Denominazione is blank.
    Pezzo nome;
    Pezzo tipodit;
};

// The text at `pezzo` of a list's buffer.
inline QByteArrayView utf8(const QByteArray &testi, Pezzo pezzo)
{
    return QByteArrayView(testi.constData() + pezzo.inizio, pezzo.byte);
}
inline QString testo(const QByteArray &testi, Pezzo pezzo)
{
    return QString::fromUtf8(utf8(testi, pezzo));
}

// The declarations of one search. Their texts stay the archive's UTF-8, one after the other in
// one buffer: a long list makes a string only of the few texts that are shown.
struct Dichiarazioni
{
    std::vector<Dichiarazione> righe;
    QByteArray testi;

    QByteArrayView utf8(Pezzo pezzo) const { return registry::utf8(testi, pezzo); }
    QString testo(Pezzo pezzo) const { return registry::testo(testi, pezzo); }
};

// Empty text: every declaration with a key above 0. Otherwise the declarations whose
// Denominazione contains the text, any letter case; only when none does, those whose Cognome or
// Nome contains it. What the user typed is matched literally ('%', '_', quotes included).
// In key order, into `elenco`. A row whose Key770 or NumInvio is out of its range is left out and
// described in `scartate` (name, fiscal code, key, field and error), and the others are read.
// Database errors reach the caller, with the rows read before the failing one left in `elenco`.
void dichiarazioniPerRicerca(const QString &ricerca, Dichiarazioni &elenco, QStringList &scartate);

} // namespace registry
