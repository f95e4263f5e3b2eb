/*
 * Registers the SX screen. It writes amounts into module 1 of the fixture's second sending, lists
 * that single module, opens the SX form on it through apriPagina and saves the picture.
 */
#include "core/archivio_sql.h"
#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "pages/common/apripagina.h"
#include "pages/sx/frmpagsx.h"

#include <QComboBox>

// The UPDATE only changes a row that already exists; without a module 1 row for the sending,
// nothing is written.
TELVARO_SCREEN(frmPagSX)
{
    using namespace testing::fixture;
    // The SX module of the fixture's second sending, which is in no supply, with amounts.
    core::exec(testing::archivio(),
               QStringLiteral("UPDATE [770SX] SET [SX001001] = 1234.5, [SX001002] = 0, "
                              "[SX001003] = 310, [SX001006] = 0, [SX004002] = 980.25, "
                              "[SX004003] = 1544.5, [SX004004] = 200, [SX004006] = 2324.75, "
                              "[SX004007] = 0, [SX032001] = 0, [SX032002] = 2324.75, "
                              "[SX033001] = 0, [SX033002] = 0, [SX047001] = 0, [SX047002] = 0, "
                              "[SX047003] = 0, [SX047004] = 0, [SX047005] = 0 "
                              "WHERE [Key770] = ? AND [Modulo] = 1"),
               {qint32(AlfaSecondoInvio)});
    QComboBox moduli;
    testing::riempiListaModuli(moduli, {1});
    moduli.setCurrentIndex(0);
    pages::sx::frmPagSX form(testing::archivio());
    // The last argument is the list's count, here 1.
    pages::apriPagina(QStringLiteral("ALFA COSTRUZIONI SRL"), CodFiscAlfa, AlfaSecondoInvio, form,
                      QStringLiteral("Quadro SX"), &moduli, moduli.count());
    screenshots::save(&form, QStringLiteral("frmPagSX"));
}
