/*
 * Registers the screens of three payment-line editors, each on module 7 of the fixture's second
 * sending with eight lines filled. The shared helper adds the module row when it is missing. It
 * writes each line's cells by column number through the description's cell prefix, lists module 7
 * alone, opens a PaymentLinesEditor through apriPagina and saves the picture under the
 * description's form name. The SV screen writes the module's header row before it calls the
 * helper.
 */
#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "pages/common/apripagina.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/st_regioni/frmpagstregioni.h"
#include "pages/sv/frmpagsv.h"

#include <QComboBox>

namespace {

// A payment-line editor opened through apriPagina on a module whose lines are filled.
void editoreRighe(const pages::PaymentLinesDescription &d, const QString &tabella,
                  const QString &titolo)
{
    using namespace testing::fixture;
    // The row is added only when missing, so the UPDATEs below always have a row to change.
    core::exec(testing::archivio(),
               QStringLiteral("INSERT OR IGNORE INTO [%1] ([Key770], [Modulo]) VALUES (?, 7)")
                   .arg(tabella),
               {AlfaSecondoInvio});
    // One tax code per line. The loop reads eight lines from the description, so the description
    // needs at least eight.
    const char *tributi[] = {"1001", "1004", "1012", "1040", "1038", "1001", "3802", "1001"};
    for (int i = 0; i < 8; ++i) {
        const int line = d.lines.at(i).line;
        auto cell = [&](int column) { return core::columns::cell(d.cellPrefix, line, column); };
        // The nine strings in the first arg fill %1 to %9, and the second arg fills %10, the
        // lowest left. Column 1 gets a period, e.g. "012016" for i = 0. Columns 2 and 7 get 1250.4
        // × (i + 1), so 5001.6 on the fourth line, and column 6 gets 0. Only the fourth line (i ==
        // 3) gets 12.35, X and RAVV. in columns 8 to 10. Column 11 gets the tax code, and column
        // 14 gets a date such as "16022016" for i = 0.
        core::exec(
            testing::archivio(),
            QStringLiteral("UPDATE [%1] SET [%2] = ?, [%3] = ?, [%4] = 0, [%5] = ?, [%6] = ?, "
                           "[%7] = ?, [%8] = ?, [%9] = ?, [%10] = ? WHERE [Key770] = ? AND "
                           "[Modulo] = 7")
                .arg(tabella, cell(1), cell(2), cell(6), cell(7), cell(8), cell(9), cell(10),
                     cell(11))
                .arg(cell(14)),
            {QStringLiteral("%1%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(2016), 1250.4 * (i + 1),
             1250.4 * (i + 1), i == 3 ? 12.35 : 0.0, i == 3 ? QStringLiteral("X") : QString(),
             i == 3 ? QStringLiteral("RAVV.") : QString(), QString::fromLatin1(tributi[i]),
             QStringLiteral("16%1").arg(i + 2, 2, 10, QLatin1Char('0')) + "2016",
             AlfaSecondoInvio});
        if (d.prospetto == core::columns::ProspettoSTRegioni)
            core::exec(
                testing::archivio(),
                QStringLiteral("UPDATE [%1] SET [%2] = ? WHERE [Key770] = ? AND [Modulo] = 7")
                    .arg(tabella, cell(13)),
                {i % 3 == 0 ? 5 : 12, AlfaSecondoInvio});
    }
    QComboBox moduli;
    testing::riempiListaModuli(moduli, {7});
    pages::PaymentLinesEditor editor(testing::archivio(), d);
    pages::apriPagina(QStringLiteral("ALFA COSTRUZIONI SRL"), CodFiscAlfa, AlfaSecondoInvio, editor,
                      titolo, &moduli, 1);
    screenshots::save(&editor, d.formName);
}

} // namespace

TELVARO_SCREEN(frmPagSTErario)
{
    editoreRighe(pages::descrizioneSTErario(), QStringLiteral("770STerario"),
                 QStringLiteral("Quadro ST Erario"));
}

TELVARO_SCREEN(frmPagSTRegioni)
{
    editoreRighe(pages::descrizioneSTRegioni(), QStringLiteral("770STregioni"),
                 QStringLiteral("Quadro ST Regioni"));
}

TELVARO_SCREEN(frmPagSV)
{
    using namespace testing::fixture;
    // The header as the register writes it: the declarant's own code, shown empty.
    core::exec(
        testing::archivio(),
        QStringLiteral("INSERT OR IGNORE INTO [770SVcomuni] ([Key770], [Modulo], [SV001001], "
                       "[SV001002]) VALUES (?, 7, ?, 0)"),
        {AlfaSecondoInvio, CodFiscAlfa});
    // The header row is already there, so the helper's INSERT OR IGNORE keeps it and the UPDATEs
    // fill the lines on that same row.
    editoreRighe(pages::descrizioneSV(), QStringLiteral("770SVcomuni"),
                 QStringLiteral("Quadro SV"));
}
