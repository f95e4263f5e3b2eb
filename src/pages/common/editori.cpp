#include "pages/common/editori.h"

#include "pages/common/editorepagina.h"
#include "pages/frontespizio/frmpagfrontespizio.h"
#include "pages/sx/frmpagsx.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/st_regioni/frmpagstregioni.h"
#include "pages/sv/frmpagsv.h"
#include "pages/sy/frmpagsy.h"
#include "shell/common/columns.h"

namespace pagine {

std::unique_ptr<PageEditor> creaEditore(int prospetto)
{
    switch (prospetto) {
    case columns::ProspettoSTErario:
        return std::make_unique<PaymentLinesEditor>(descrizioneSTErario());
    case columns::ProspettoSTRegioni:
        return std::make_unique<PaymentLinesEditor>(descrizioneSTRegioni());
    case columns::ProspettoSV:
        return std::make_unique<PaymentLinesEditor>(descrizioneSV());
    case columns::ProspettoSX:
        return std::make_unique<sx::frmPagSX>();
    case columns::ProspettoSY:
        return std::make_unique<frmPagSY>();
    case columns::Frontespizio:
        return std::make_unique<frontespizio::frmPagFrontespizio>();
    default:
        return nullptr;
    }
}

QString titoloPagina(int prospetto)
{
    switch (prospetto) {
    case columns::ProspettoSTErario:
        return QStringLiteral("Quadro ST Erario");
    case columns::ProspettoSTRegioni:
        return QStringLiteral("Quadro ST Regioni");
    case columns::ProspettoSV:
        return QStringLiteral("Quadro SV");
    case columns::ProspettoSX:
        return QStringLiteral("Quadro SX");
    case columns::ProspettoSY:
        return QStringLiteral("Prospetto SY");
    default:
        return QStringLiteral("Frontespizio");
    }
}

} // namespace pagine
