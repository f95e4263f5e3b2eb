/*
 * Binds the two SY page descriptions to the generic module editor. Reading a module's row and
 * building the row to save are handed to the cellesy functions, which receive the declaration key
 * and, on save, the current module number.
 */
#include "pages/sy/frmpagsy.h"

#include "core/columns.h"
#include "pages/sy/cellesy.h"

namespace pages {

frmPagSY::frmPagSY(core::Archivio &archivio, QWidget *parent)
    : ModuleEditor(archivio,
                   {.formName = QStringLiteral("frmPagSY"),
                    .pages = sy::pagineSY(),
                    .tabCaptions = {QStringLiteral("P1"), QStringLiteral("P2")},
                    .prospetto = core::columns::ProspettoSY,
                    .pictureInFrame = {30, 120, 0, 0},
                    .normalWidth = 17370,
                    .exitButtons = false,
                    .leaveOnFailedMove = true,
                    .warnMissingModule = true},
                   parent)
{
}

void frmPagSY::leggiPagina(PageModel &page, const QVariantMap &riga)
{
    sy::riempiDaRigaIntera(archivio(), page, riga, chiave());
}

void frmPagSY::completaRiga(QVariantMap &row, const PageModel &page) const
{
    // The map built from the page replaces whatever the row held before.
    row = sy::rigaDaPagina(archivio(), chiave(), moduloCorrente(), page);
}

} // namespace pages
