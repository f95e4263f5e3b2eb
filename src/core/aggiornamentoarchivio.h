#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace core {

class Archivio;

// How the start's update of the archive runs, one step at a time (the steps themselves are the
// declaration's). A step that fails costs nothing but its time: it is logged, and the next one
// runs. When another workstation keeps the archive busy every step would wait as long in vain:
// the rest is left, logged, to the next start (rinviato()). Shows nothing.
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

    // The step that adds `colonna` of SQL type `tipo` to `tabella` where the file lacks it.
    void aggiungiColonna(const QString &tabella, const QString &colonna, const QString &tipo);
    // The step that writes `valore` into the Null or blank cells of `tabella`.`colonna`.
    void riempiVuoti(const QString &tabella, const QString &colonna, const QString &valore);

    Archivio &archivio() const { return m_archivio; }

private:
    void rinvia(const std::exception &error);
    bool haColonna(const QString &tabella, const QString &colonna);

    Archivio &m_archivio;
    bool m_rinviato = false;
};

} // namespace core
