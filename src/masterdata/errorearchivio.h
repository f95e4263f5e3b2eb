#pragma once

#include <exception>
#include <functional>

// How the master-data forms report a database error (style 0): a row or table locked by another
// user gives "Data base occupato da altro utente: operazione non eseguibile. errore n. N", any
// other error "Errore nr. N description".
namespace masterdata {

void mostraErroreArchivio(const std::exception &error);

// Runs one step of a command that the user started; what fails below it is shown as above and the
// step ends (the end of the program passes through). False when the step failed.
bool eseguiPasso(const std::function<void()> &passo);

} // namespace masterdata
