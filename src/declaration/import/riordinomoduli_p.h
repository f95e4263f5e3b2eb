#pragma once

// The tidy of the import's own rows before they are written: a firm's modules numbered and its
// payment lines put in the order that the tidy after the import would give them, so that the
// tidy finds them as it would leave them.

#include "declaration/import/tabelleimportazione_p.h"

#include <vector>

namespace declaration::supply {

class RiordinoModuli
{
public:
    // Finds the lines in the columns that `tabelle` knows, which must outlive it.
    explicit RiordinoModuli(TabelleImportazione &tabelle)
        : m_tabelle(tabelle)
    {
    }

    // A firm's modules of ST Erario, ST Regioni, SV and SY numbered from 1 in the order of the
    // file's numbers, as the tidy's rebuild numbers those of ST and SV.
    void numeraDaUno(std::vector<RigaModulo> &moduli);
    // A firm's only module of ST Erario, ST Regioni or SV gets its lines in the order that the
    // tidy's rebuild gives them (by period, then withheld amount), where that rebuild would
    // change nothing else and the purge and the SX computation before it would find the same.
    // True when every payment module of the firm is then as the rebuild leaves it.
    bool ordinaLinee(std::vector<RigaModulo> &moduli);

private:
    TabelleImportazione &m_tabelle;
};

} // namespace declaration::supply
