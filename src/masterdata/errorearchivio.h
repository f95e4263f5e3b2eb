#pragma once

#include <exception>

// How the master-data forms report a database error (style 0): a row or table locked by another
// user gives "Data base occupato da altro utente: operazione non eseguibile. errore n. N", any
// other error "Errore nr. N description".
namespace masterdata {

void mostraErroreArchivio(const std::exception &error);

} // namespace masterdata
