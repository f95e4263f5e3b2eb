/*
 * Seeds the archive for the typing tests with a declaration of kind "S" for `ditta` and one of
 * kind "P" for `persona`, then adds an SY module and the 770SX and 770STerario rows under module
 * number 1.
 */
#include "support/dichiarazionidadigitare.h"

#include "lib/fixture_archive.h"
#include "lib/modulo_sy.h"

namespace testing {

void dichiarazioniDaDigitare(qint32 ditta, qint32 persona)
{
    inserisciDichiarazione(ditta, 0, "01234567890", "S", "ALFA SRL");
    inserisciDichiarazione(persona, 0, "VRDLCU70C05H501X", "P", "", "VERDI", "LUCA");
    inserisciModuloSY(ditta, 1);
    inserisciModuloRiparato("770SX", ditta, 1, {{"SX047005", 7.0}});
    inserisciModuloRiparato(
        "770STerario", persona, 1,
        {{"ST002001", "052016"}, {"ST002007", 100.0}, {"ST002014", "16062016"}});
}

} // namespace testing
