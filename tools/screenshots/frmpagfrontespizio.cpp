/*
 * Registers a screen that fills the header fields of the Bianchi fixture declaration and pictures
 * its front page. In the full layout it saves the page twice, the second time scrolled down; in
 * the small-screen layout it saves it once. The layout flag is saved first and restored at the
 * end, so later screens keep the run's layout.
 */
#include "screenshots/screens.h"

#include "core/globals.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "pages/common/apripagina.h"
#include "pages/frontespizio/frmpagfrontespizio.h"

#include <QScrollBar>

// The front page of a person's declaration with every section filled, in both layouts.
TELVARO_SCREEN(frmPagFrontespizio)
{
    using namespace testing;
    const qint32 key = fixture::Bianchi;
    const QVariantMap valori{
        {"ComuneNasc", "MILANO"},
        {"ProvNasc", "MI"},
        {"DataNasc", "01021975"},
        {"Sesso", "F"},
        {"CodAttivita", "692000"},
        {"Telefono", "02123456"},
        {"Email", "anna.bianchi@example.it"},
        {"DichiarCorrett", "1"},
        {"EventiEccez", "0"},
        {"rapLegaCodFisc", "RSSMRA80A01H501U"},
        {"rapLegaCodCarica", 1},
        {"rapLegaDataCarica", "01022015"},
        {"rapLegaCogn", "ROSSI"},
        {"rapLegaNome", "MARIO"},
        {"rapLegaSesso", "M"},
        {"rapLegaDatNasc", "01011980"},
        {"rapLegaComEstero", "ROMA"},
        {"rapLegaProvNasc", "RM"},
        {"CertifLavDip", "1"},
        {"firmaDichiarante", "1"},
        {"gruppo1codFisc", "VRDLCU70C05H501X"},
        {"gruppo1Soggetto", 1},
        {"gruppo1Firma", "X"},
        {"avvisoTelematicoInvio", "1"},
        {"codFiscInca", "NCRCLD70A01F205Y"},
        {"numIscralbo", 54321},
        {"impegnotrasm", "1"},
        {"dataimpegno", "10042017"},
        {"firmaInca", "1"},
        {"firmaIncaEstesa", "CLAUDIO NICORA"},
        {"AltreRitenute", "1"},
        {"TipoSostituto", 1},
    };
    // Every value is written before any form is built, so each form opened below reads them all.
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        impostaTesta(key, it.key(), it.value());

    const bool prima = core::schermoPiccolo();
    for (const bool piccolo : {false, true}) {
        core::setSchermoPiccolo(piccolo);
        // A new form on each pass, built after the flag is set, so its layout matches that pass.
        pages::frontespizio::frmPagFrontespizio form(testing::archivio());
        pages::apriPagina("BIANCHI ANNA", fixture::CodFiscBianchi, key, form, "Frontespizio",
                          nullptr, 0);
        // The suffix keeps the two layouts apart, since save skips a name already saved.
        screenshots::save(&form, piccolo ? QStringLiteral("frmPagFrontespizio-piccolo")
                                         : QStringLiteral("frmPagFrontespizio"));
        if (!piccolo) { // the lower half of the page, as the scroll bar shows it
            // The form must have a scroll bar named VScroll1; the value 4 is a position on that
            // bar.
            form.findChild<QScrollBar *>(QStringLiteral("VScroll1"))->setValue(4);
            screenshots::save(&form, QStringLiteral("frmPagFrontespizio-basso"));
        }
    }
    core::setSchermoPiccolo(prima);
}
