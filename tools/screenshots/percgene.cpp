#include "screenshots/screens.h"

#include "shell/datafolder.h"

// The chooser is modal: it is pictured under its own name while it is shown.
TELVARO_SCREEN(Percgene)
{
    shell::mostraPercgene();
}
