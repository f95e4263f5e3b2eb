/*
 * Builds the SX editor on its one drawn page, with a setup that also saves an unchanged module,
 * and sends the editor's check through the SX recomputation.
 */
#include "pages/sx/frmpagsx.h"

#include "core/columns.h"
#include "pages/sx/controllosx.h"
#include "pages/sx/paginasx.h"

namespace pages::sx {
namespace {

pages::EditorSetup impostazione()
{
    pages::EditorSetup setup;
    setup.formName = QStringLiteral("frmPagSX");
    setup.pages = {paginaSX()};
    setup.prospetto = core::columns::ProspettoSX;
    setup.saveUnchanged = true;
    return setup;
}

} // namespace

frmPagSX::frmPagSX(core::Archivio &archivio, QWidget *parent)
    : pages::ModuleEditor(archivio, impostazione(), parent)
{
}

bool frmPagSX::controllaDati(const pages::PageModel &page)
{
    // The recomputation works on a copy, so a thrown failure leaves the shown boxes as they were.
    pages::PageModel ricalcolata = page;
    pages::sx::controllaDati(archivio(), ricalcolata, chiave());
    mostraModello(ricalcolata);
    return true;
}

} // namespace pages::sx
