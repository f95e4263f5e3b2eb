/*
 * Registers a screen that shows the register and selects the row whose second column holds the
 * fixture's first sending key. It emits a click on that row's fifth column, saves the form and
 * deletes it.
 */
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "screenshots/screens.h"

#include "lib/fixture_archive.h"
#include "registry/frmscelta770.h"
#include "registry/registro.h"

#include <QTableView>

// The register with a declaration chosen, so that its module lists show their modules.
TELVARO_SCREEN(frmScelta770)
{
    registry::mostraScelta770(testing::archivio(), testing::rapporti());
    registry::frmScelta770 *form = registry::scelta770();
    auto *grid = form->findChild<QTableView *>(QStringLiteral("grid770"));
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        // Stops at the first match; with no match nothing is selected or clicked before the
        // picture.
        if (grid->model()->index(row, 1).data().toInt() == testing::fixture::AlfaPrimoInvio) {
            grid->selectRow(row);
            emit grid->clicked(grid->model()->index(row, 4));
            break;
        }
    }
    screenshots::save(form, QStringLiteral("frmScelta770"));
    delete form;
}
