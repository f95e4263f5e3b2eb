#include "pages/sy/frmpagsy.h"

#include "core/columns.h"
#include "masterdata/maiuscole.h"
#include "pages/sy/cellesy.h"

#include <QLineEdit>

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
    // A fiscal code is typed in capitals, and no blank takes one of its 16 characters.
    for (const PageDescription &page : setup().pages)
        for (const PageBox &box : page.boxes)
            if (core::columns::fiscalCodeCell(box.column))
                masterdata::regolaCasella(qobject_cast<QLineEdit *>(controllo(box.name())),
                                          masterdata::Digitazione::MaiuscoleSenzaSpazi,
                                          box.maxLength);
}

void frmPagSY::leggiPagina(PageModel &page, const QVariantMap &riga)
{
    sy::riempiDaRigaIntera(archivio(), page, riga, chiave());
}

void frmPagSY::completaRiga(QVariantMap &row) const
{
    row = sy::rigaDaPagina(archivio(), chiave(), moduloCorrente(), modello());
}

} // namespace pages
