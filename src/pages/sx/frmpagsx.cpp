#include "pages/sx/frmpagsx.h"

#include "pages/sx/controllosx.h"
#include "pages/sx/paginasx.h"
#include "shell/common/columns.h"

namespace sx {
namespace {

pagine::EditorSetup impostazione()
{
    pagine::EditorSetup setup;
    setup.formName = QStringLiteral("frmPagSX");
    setup.pages = {paginaSX()};
    setup.prospetto = columns::ProspettoSX;
    setup.saveUnchanged = true;
    return setup;
}

} // namespace

frmPagSX::frmPagSX(QWidget *parent)
    : pagine::ModuleEditor(impostazione(), parent)
{
}

bool frmPagSX::controllaDati(const pagine::PageModel &page)
{
    pagine::PageModel ricalcolata = page;
    sx::controllaDati(ricalcolata, chiave());
    mostraModello(ricalcolata);
    return true;
}

} // namespace sx
