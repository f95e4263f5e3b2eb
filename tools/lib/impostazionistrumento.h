#pragma once

#include <QString>

namespace testing {

// The settings file that a tool reads for an archive, as the program would read them: the one
// named on the command line (`indicato`, when not empty), else the impostazioni.ini of the program
// folder that the archive belongs to. A program folder holds the archive when its config.dat names
// the archive's folder, as the program's start reads it; the folders asked are the current one
// and the one above the archive's folder (where an installation keeps its data folder). So the
// tool reads the same settings from wherever it is started.
struct ImpostazioniStrumento
{
    QString file;              // the settings file to read; empty when there is none
    QString cartellaProgramma; // the program folder found; empty when named or none
    QString detto;             // one line saying which file is read, or why none
    QString errore;            // set when `indicato` cannot be read: the tool stops
};

ImpostazioniStrumento impostazioniStrumento(const QString &archivio, const QString &indicato);

} // namespace testing
