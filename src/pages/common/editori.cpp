/*
 * Maps a prospetto index to its page editor and its title. ST Erario, ST Regioni and SV share
 * PaymentLinesEditor, each given its own description, while SX, SY and the front page have their
 * own editor classes. The caller owns the returned editor.
 */
#include "pages/common/editori.h"

#include "core/columns.h"
#include "pages/common/pageeditor.h"
#include "pages/frontespizio/frmpagfrontespizio.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/st_regioni/frmpagstregioni.h"
#include "pages/sv/frmpagsv.h"
#include "pages/sx/frmpagsx.h"
#include "pages/sy/frmpagsy.h"

namespace pages {

std::unique_ptr<PageEditor> creaEditore(core::Archivio &archivio, int prospetto)
{
    switch (prospetto) {
    case core::columns::ProspettoSTErario:
        return std::make_unique<PaymentLinesEditor>(archivio, descrizioneSTErario());
    case core::columns::ProspettoSTRegioni:
        return std::make_unique<PaymentLinesEditor>(archivio, descrizioneSTRegioni());
    case core::columns::ProspettoSV:
        return std::make_unique<PaymentLinesEditor>(archivio, descrizioneSV());
    case core::columns::ProspettoSX:
        return std::make_unique<pages::sx::frmPagSX>(archivio);
    case core::columns::ProspettoSY:
        return std::make_unique<frmPagSY>(archivio);
    case core::columns::Frontespizio:
        return std::make_unique<pages::frontespizio::frmPagFrontespizio>(archivio);
    // Any other index yields no editor, so callers must check for nullptr.
    default:
        return nullptr;
    }
}

QString titoloPagina(int prospetto)
{
    switch (prospetto) {
    case core::columns::ProspettoSTErario:
        return QStringLiteral("Quadro ST Erario");
    case core::columns::ProspettoSTRegioni:
        return QStringLiteral("Quadro ST Regioni");
    case core::columns::ProspettoSV:
        return QStringLiteral("Quadro SV");
    case core::columns::ProspettoSX:
        return QStringLiteral("Quadro SX");
    case core::columns::ProspettoSY:
        return QStringLiteral("Prospetto SY");
    // Unlike creaEditore, any unmatched index, out-of-range ones included, is titled as the front
    // page rather than refused.
    default:
        return QStringLiteral("Frontespizio");
    }
}

} // namespace pages
