#include "pages/common/apripagina.h"

#include "core/errors.h"
#include "pages/common/moduleeditor.h"
#include "pages/common/routinepagina.h"
#include "platform/ui.h"

#include <QComboBox>

namespace pages {

// Opens a page editor for one declaration. With title "T", name "D" and fiscal code "C", both Tag
// and caption become "T Ditta: D (C)", and the key is set before any check, so an editor that is
// not opened still holds them. For a module editor the module codes of every list entry go with
// the chosen position; then the editor loads, is snapshotted, locked if processed, focused and
// shown modally. Any std::exception on the way ends in a message box instead of lasciato.
void apriPagina(const QString &denominazione, const QString &codiceFiscale, qint32 chiave,
                PageEditor &maschera, const QString &titolo, QComboBox *listaModuli, int numeroVoci)
{
    try {
        const QString base = titolo + QStringLiteral(" Ditta: ") + denominazione +
                             QStringLiteral(" (") + codiceFiscale + ')';
        maschera.setTag(base);
        maschera.setDidascalia(base);
        maschera.setChiave(chiave);
        // A key of 0 leaves the editor titled and keyed, but unloaded and not shown.
        if (chiave == 0)
            return;
        if (listaModuli) {
            const int scelto = listaModuli->currentIndex();
            if (scelto < 0)
                return;
            // A selected entry whose item data is 0 (or not a number) opens nothing.
            if (numeroVoci == 0 || listaModuli->itemData(scelto).toInt() == 0)
                return;
            // Read from the item data: the selection of the register's list is not touched.
            QList<int> lista;
            for (int i = 0; i < numeroVoci; ++i)
                lista << listaModuli->itemData(i).toInt();
            // An editor that is no ModuleEditor still loads and opens, without the list.
            if (auto *editore = qobject_cast<ModuleEditor *>(&maschera))
                editore->setModuliPagina(lista, scelto);
        }
        maschera.caricadati();
        confrontaTag(&maschera, true);
        maschera.bloccaSeElaborato();
        maschera.focusIniziale();
        platform::showModal(&maschera);
        // Emitted only once the modal window has closed.
        emit maschera.lasciato(chiave);
    } catch (const std::exception &error) {
        platform::msgBox(core::errors::numeroEDescrizione(error, QStringLiteral(" - ")));
    }
}

} // namespace pages
