/*
 * Registers two screens that picture the test editor on the second of two modules of the fixture's
 * second sending, one per layout. The helper adds and fills module 4, lists modules 2 and 4 with
 * the second one chosen, opens the editor through apriPagina and saves the picture.
 */
#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/globals.h"
#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "pages/common/apripagina.h"

#include <QComboBox>

namespace {

// The test editor opened through apriPagina on the second of two modules, in one layout.
void editoreProva(bool compatto, const QString &name)
{
    using namespace testing::fixture;
    // Kept so the layout flag can be put back at the end, and later screens are drawn in the
    // layout the run started with.
    const bool prima = core::schermoPiccolo();
    core::setSchermoPiccolo(compatto);
    // INSERT OR IGNORE adds the module 4 row only when it is missing, so a run that already has it
    // keeps it.
    core::exec(
        testing::archivio(),
        QStringLiteral("INSERT OR IGNORE INTO [770STerario] ([Key770], [Modulo]) VALUES (?, 4)"),
        {AlfaSecondoInvio});
    testing::riempiModuloProva(AlfaSecondoInvio, 4);
    QComboBox moduli;
    testing::riempiListaModuli(moduli, {2, 4});
    // Index 1 selects module 4, the second of the two entries just listed.
    moduli.setCurrentIndex(1);
    testing::EditoreProva editor(testing::archivio());
    pages::apriPagina(QStringLiteral("ALFA COSTRUZIONI SRL"), CodFiscAlfa, AlfaSecondoInvio, editor,
                      QStringLiteral("Quadro di prova"), &moduli, 2);
    screenshots::save(&editor, name);
    core::setSchermoPiccolo(prima);
}

} // namespace

TELVARO_SCREEN(frmPagProva)
{
    editoreProva(false, QStringLiteral("frmPagProva"));
}

TELVARO_SCREEN(frmPagProvaCompatto)
{
    editoreProva(true, QStringLiteral("frmPagProvaCompatto"));
}
