#include "pages/sy/frmpagsy.h"

#include "pages/sy/cellesy.h"
#include "shell/common/columns.h"
#include "shell/database.h"

namespace pagine {

frmPagSY::frmPagSY(QWidget *parent)
    : ModuleEditor({.formName = QStringLiteral("frmPagSY"),
                    .pages = sy::pagineSY(),
                    .tabCaptions = {QStringLiteral("P1"), QStringLiteral("P2")},
                    .prospetto = columns::ProspettoSY,
                    .pictureInFrame = {30, 120, 0, 0},
                    .normalWidth = 17370,
                    .exitButtons = false,
                    .leaveOnFailedMove = true,
                    .warnMissingModule = true},
                   parent)
{}

bool frmPagSY::leggiPagina(PageModel &page)
{
    return sy::leggiModulo(shell::cnArchivio(), chiave(), moduloDaCaricare(), page);
}

void frmPagSY::completaRiga(QVariantMap &row) const
{
    row = sy::rigaDaPagina(chiave(), moduloCorrente(), modello());
}

} // namespace pagine
