#include "pages/sy/frmpagsy.h"

#include "core/columns.h"
#include "core/database.h"
#include "pages/sy/cellesy.h"

namespace pages {

frmPagSY::frmPagSY(QWidget *parent)
    : ModuleEditor({.formName = QStringLiteral("frmPagSY"),
                    .pages = sy::pagineSY(),
                    .tabCaptions = {QStringLiteral("P1"), QStringLiteral("P2")},
                    .prospetto = core::columns::ProspettoSY,
                    .pictureInFrame = {30, 120, 0, 0},
                    .normalWidth = 17370,
                    .exitButtons = false,
                    .leaveOnFailedMove = true,
                    .warnMissingModule = true},
                   parent)
{}

bool frmPagSY::leggiPagina(PageModel &page)
{
    return sy::leggiModulo(core::cnArchivio(), chiave(), moduloDaCaricare(), page);
}

void frmPagSY::completaRiga(QVariantMap &row) const
{
    row = sy::rigaDaPagina(chiave(), moduloCorrente(), modello());
}

} // namespace pages
