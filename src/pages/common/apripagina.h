#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class QComboBox;

// The one road into a page editor: it titles the editor, hands it the declaration and the
// module through its hidden fields and moduliPagina, has it load, takes the snapshot, shows it
// modally and, when the user has left it, has it say so (PageEditor::lasciato).
namespace pages {

class PageEditor;

// The module numbers of the register's list of the prospetto being edited, in list order.
const QList<int> &moduliPagina();
void setModuliPagina(const QList<int> &moduli);

// listaModuli: the register's module list, or nullptr for the front page (numeroVoci 0). Opens
// nothing when the key is 0, no entry is selected, the count is 0 or the selected entry's module
// is 0. An error on the way is shown as its number, " - " and its description.
void apriPagina(const QString &denominazione, const QString &codiceFiscale, qint32 chiave,
                PageEditor &maschera, const QString &titolo, QComboBox *listaModuli,
                int numeroVoci);

} // namespace pages
