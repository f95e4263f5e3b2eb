#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace core {

class Archivio;

// The start's update of the archive, one step at a time: the audit and signature columns that an
// older file lacks, the Null replacement, and the values that the program normalises. A step that
// fails costs nothing but its time: it is logged, and the next one runs. When another workstation
// keeps the archive busy every step would wait as long in vain: the rest is left, logged, to the
// next start (rinviato()). Shows nothing.
class AggiornamentoArchivio
{
public:
    explicit AggiornamentoArchivio(Archivio &archivio);

    // Whether the archive can be written now: one bounded wait, where every step would wait
    // again. False when it is busy: then no step runs.
    bool inizia();
    bool rinviato() const { return m_rinviato; }

    // Runs `azione` as the step `nome` (for the log), unless the update was left to the next
    // start; so do the steps below.
    void passo(const QString &nome, const std::function<void()> &azione);

    // Runs `riparazioni`, the steps that rewrite or delete rows, only while no other instance
    // has the archive open (another workstation may show a row they would change, or a new module
    // still empty): with the archive's in-use mark held alone, shared again afterwards. When
    // another instance holds the mark they are left, logged, to a later start; False then.
    bool daSolo(const std::function<void()> &riparazioni);

    // The columns of the creation mark (Creaz) and of the date of change of `tabella`.
    void aggiungiColonneAudit(const QString &tabella);
    // Creaz filled with "A" where blank.
    void riempiAudit(const QString &tabella);
    // An extended signature of the front page (a text of 50), and its cells made blank where empty.
    void aggiungiColonnaFirma(const QString &colonna);
    void riempiFirma(const QString &colonna);
    // The start-up's Null replacement over the program's own tables.
    void sostituisciNull();
    // `colonna` of the front page is 0 for persons, whatever the letter case of their type.
    void azzeraPerPersone(const QString &colonna);
    // TipoSostituto is 1 on every declaration.
    void impostaTipoSostituto();

private:
    void rinvia(const std::exception &error);
    bool haColonna(const QString &tabella, const QString &colonna);
    void aggiungiColonna(const QString &tabella, const QString &colonna, const QString &tipo);
    void riempiVuoti(const QString &tabella, const QString &colonna, const QString &valore);

    Archivio &m_archivio;
    bool m_rinviato = false;
};

} // namespace core
