#pragma once

#include <QString>
#include <QtGlobal>

class QComboBox;

// The one road into a page editor: it titles the editor, hands it the declaration's key and, on
// a module editor, the register's module list with the position chosen in it, has it load, takes
// the snapshot, shows it modally (a module editor on a processed declaration says so first and
// takes no typing) and, when the user has left it, has it say so (PageEditor::lasciato).
namespace pages {

class PageEditor;

// listaModuli: the register's module list, or nullptr for the front page (numeroVoci 0). Opens
// nothing when the key is 0, no entry is selected, the count is 0 or the selected entry's module
// is 0. An error on the way is shown as its number, " - " and its description.
void apriPagina(const QString &denominazione, const QString &codiceFiscale, qint32 chiave,
                PageEditor &maschera, const QString &titolo, QComboBox *listaModuli,
                int numeroVoci);

} // namespace pages
