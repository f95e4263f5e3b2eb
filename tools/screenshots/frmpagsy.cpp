/*
 * Registers a screen that replaces the SY modules of the fixture's second sending with two. Module
 * 1 holds only the declarant's code, and module 2 is filled from moduloSYCompilato. In each layout
 * the screen opens the SY editor on module 2 through apriPagina, saves the first tab, switches to
 * the second tab and saves again. It restores the layout flag at the end.
 */
#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "core/archivio_sql.h"
#include "core/globals.h"
#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "lib/modulo_sy.h"
#include "pages/common/apripagina.h"
#include "pages/sy/frmpagsy.h"

#include <QComboBox>
#include <QTabWidget>

// The SY editor on the second of two modules of a fixture declaration, on both of its pages, in
// both layouts.
TELVARO_SCREEN(frmPagSY)
{
    using namespace testing::fixture;
    const bool prima = core::schermoPiccolo();
    // Clearing first means the two inserts start from no SY rows, whatever earlier screens left.
    core::exec(testing::archivio(), QStringLiteral("DELETE FROM [770SY] WHERE [Key770] = ?"),
               {AlfaSecondoInvio});
    testing::inserisciModuloSY(AlfaSecondoInvio, 1, {{"SY001001", CodFiscAlfa}});
    testing::inserisciModuloSY(AlfaSecondoInvio, 2, testing::moduloSYCompilato());
    for (const bool piccolo : {false, true}) {
        core::setSchermoPiccolo(piccolo);
        // Without the suffix the small layout's pictures would be skipped, since save ignores a
        // name already saved.
        const QString dopo = piccolo ? QStringLiteral("-piccolo") : QString();
        QComboBox moduli;
        testing::riempiListaModuli(moduli, {1, 2});
        moduli.setCurrentIndex(1);
        pages::frmPagSY editor(testing::archivio());
        pages::apriPagina(QStringLiteral("ALFA COSTRUZIONI SRL"), CodFiscAlfa, AlfaSecondoInvio,
                          editor, QStringLiteral("Prospetto SY"), &moduli, 2);
        screenshots::save(&editor, QStringLiteral("frmPagSY") + dopo);
        editor.findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        screenshots::save(&editor, QStringLiteral("frmPagSY-2") + dopo);
    }
    core::setSchermoPiccolo(prima);
}
