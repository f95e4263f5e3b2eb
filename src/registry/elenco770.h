#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The declarations that the register lists for a search text, read from 770Testa.
namespace registry {

struct Dichiarazione
{
    qint32 key = 0;
    int numInvio = 0;
    QString codFisc; // CodFiscDichiarante as stored
    // The name the list shows: Denominazione as stored, or Cognome, a blank and Nome when
    // Denominazione is blank.
    QString nome;
    QString tipodit;
};

// Empty text: every declaration with a key above 0. Otherwise the declarations whose
// Denominazione contains the text, any letter case; only when none does, those whose Cognome or
// Nome contains it. What the user typed is matched literally ('%', '_', quotes included).
// In key order, into `righe`. A row whose Key770 or NumInvio is out of its range is left out and
// described in `scartate` (name, fiscal code, key, field and error), and the others are read.
// Database errors reach the caller, with the rows read before the failing one left in `righe`.
void dichiarazioniPerRicerca(const QString &ricerca, std::vector<Dichiarazione> &righe,
                             QStringList &scartate);

} // namespace registry
