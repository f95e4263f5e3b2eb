#pragma once

#include "printing/archiviorapporti.h"

// The printouts' scratch archive of a test or tool process, beside the archive of its program
// folder (programfolder.h), for what prints.
namespace testing {

class ProgramFolder;

// The scratch archive of the process, as the program's start makes one.
printing::ArchivioRapporti &rapporti();
// Copies the folder's Rap770.mdb and opens the copy, as the program's start does.
void apriRapporti(const ProgramFolder &folder);

} // namespace testing
