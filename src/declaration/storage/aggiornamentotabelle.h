#pragma once

#include <QString>

namespace core {
class AggiornamentoArchivio;
}

// The steps of the start's update that the declaration tables take, each run as a step of
// `aggiornamento` (logged, skipped when it fails, left to the next start with the rest).
namespace declaration::aggiornamento {

// The columns of the creation mark (Creaz) and of the date of change of `tabella`.
void aggiungiColonneAudit(core::AggiornamentoArchivio &aggiornamento, const QString &tabella);
// Creaz filled with "A" where blank.
void riempiAudit(core::AggiornamentoArchivio &aggiornamento, const QString &tabella);
// An extended signature of the front page (a text of 50), and its cells made blank where empty.
void aggiungiColonnaFirma(core::AggiornamentoArchivio &aggiornamento, const QString &colonna);
void riempiFirma(core::AggiornamentoArchivio &aggiornamento, const QString &colonna);
// The start-up's Null replacement over the program's own tables.
void sostituisciNull(core::AggiornamentoArchivio &aggiornamento);
// `colonna` of the front page is 0 for persons, whatever the letter case of their type.
void azzeraPerPersone(core::AggiornamentoArchivio &aggiornamento, const QString &colonna);
// TipoSostituto is 1 on every declaration.
void impostaTipoSostituto(core::AggiornamentoArchivio &aggiornamento);

} // namespace declaration::aggiornamento
