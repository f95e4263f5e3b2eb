/*
 * Runs the data check of prospetto SX on the page model. It compares SX1 column 3 with the total
 * of the ST differences between withheld and paid amounts and offers to overwrite it. It then asks
 * whether a credit in SX4 column 6 is to be refunded. Finally it recomputes SX4 columns 3, 6 and 7
 * and SX32 column 2 and writes them back as text. Boxes are read through importo and written
 * through scrivi, both addressed by line and column through casellaSX.
 */
#include "pages/sx/controllosx.h"

#include "core/values.h"
#include "declaration/sx/calcolosx.h"
#include "pages/common/testipagina.h"
#include "pages/sx/paginasx.h"
#include "platform/ui.h"

namespace pages::sx {
namespace {

// Blank or unreadable text counts as 0 through value_or.
double importo(const pages::PageModel &page, int linea, int colonna)
{
    // The save has already refused a box that does not read as an amount.
    return core::values::amountFromText(page.text(casellaSX(linea, colonna))).value_or(0);
}

void scrivi(pages::PageModel &page, int linea, int colonna, const QString &testo)
{
    page.setText(casellaSX(linea, colonna), testo);
}

} // namespace

bool controllaDati(const core::Archivio &archivio, pages::PageModel &page, qint32 key770)
{
    // All of these are read before any write, so k6 is SX4 column 6 as the user left it.
    const double a = importo(page, 1, 1), b = importo(page, 1, 2), p = importo(page, 4, 2),
                 r = importo(page, 4, 4), k6 = importo(page, 4, 6);
    double c = importo(page, 1, 3);

    declaration::sx::Differenze differenze;
    // When the differences cannot be computed, c stays as typed and no question is asked. The
    // comparison is exact, so any difference at all asks, and No is the default button.
    if (declaration::sx::calcolaDifferenze(archivio, key770, differenze)) {
        const double totale = declaration::sx::totaleDifferenze(differenze);
        if (c != totale &&
            platform::msgBox(QStringLiteral("E' stata trovata una differenza tra l'importi "
                                            "ritenuti e versati (Quadri ST Erario/Regioni)!\r\n"
                                            "Vuoi forzare il quadro SX con l'importo "
                                            "calcolato (") +
                                 core::values::formatAmount(totale) + QStringLiteral(")?"),
                             platform::vbYesNo + platform::vbQuestion +
                                 platform::vbDefaultButton2) == platform::vbYes) {
            scrivi(page, 1, 3, core::values::numberText(totale));
            // c takes the forced total, so the SX4 column 3 sum below uses it.
            c = totale;
        }
    }

    bool rimborso = false;
    // With k6 = 150, Yes writes 0 to column 6 and 150 to column 7; No writes 150 to column 6 and 0
    // to column 7.
    if (k6 > 0) {
        rimborso = platform::msgBox(QStringLiteral("Trovato importo a credito in SX4 colonna 6."
                                                   "\r\nE' stato riportato in compensazione. "
                                                   "Vuoi invece chiederne il rimborso?"),
                                    platform::vbYesNo + platform::vbQuestion +
                                        platform::vbDefaultButton2) == platform::vbYes;
        scrivi(page, 4, 6, core::values::formatAmount(rimborso ? 0 : k6));
        scrivi(page, 4, 7, core::values::formatAmount(rimborso ? k6 : 0));
    }

    // No look-up of last year's credit here: its amount would take no part in the check, and
    // last year's archive is opened only where what it gives is used.
    scrivi(page, 4, 3, core::values::formatAmount(core::values::roundAmount((b + a) + c)));
    // This re-reads the rounded sum just written, e.g. a = 100, b = 50, c = 25 gives 175.
    const double t = importo(page, 4, 3);
    // A positive amount already in column 7 also counts as a refund, even when no question was
    // asked.
    rimborso = rimborso || importo(page, 4, 7) > 0;
    const declaration::sx::RipartizioneCredito credito =
        declaration::sx::ripartisciCredito(core::values::roundAmount((t + p) - r), rimborso);
    scrivi(page, 4, 6, core::values::formatAmount(credito.sx004006));
    scrivi(page, 4, 7, core::values::formatAmount(credito.sx004007));
    // With a refund this gets 0; otherwise it gets column 6 as just written by the split.
    scrivi(page, 32, 2,
           rimborso ? core::values::formatAmount(0)
                    : core::values::numberText(importo(page, 4, 6)));
    // Every path returns true.
    return true;
}

} // namespace pages::sx
