#include "screenshots/screens.h"

#include "services/frmdownload.h"
#include "services/inviodb.h"

#include <QLabel>
#include <QLineEdit>

TELVARO_SCREEN(InvioDB)
{
    // No site in the picture's settings: the log shows the steps up to the transfer.
    services::InvioDB window;
    window.show();
    window.inviadatabase();
    screenshots::save(&window, QStringLiteral("InvioDB"));
}

TELVARO_SCREEN(frmDownload)
{
    services::frmDownload window;
    window.Labsca->setText(QStringLiteral("Scarico l'aggiornamento del 770/2017 del 01/06/2017"));
    window.url->setText(QStringLiteral("https://www.telvaro.example/Download/770/7702017/"
                                       "Agg_170601.zip"));
    window.show();
    screenshots::save(&window, QStringLiteral("frmDownload"));
}
