#include "screenshots/screens.h"

#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "pages/common/apripagina.h"
#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/database.h"
#include "shell/globals.h"

#include <QComboBox>

namespace {

// The test editor opened through apriPagina on the second of two modules, in one layout.
void editoreProva(bool compatto, const QString &name)
{
    using namespace testing::fixture;
    const bool prima = shell::schermoPiccolo();
    shell::setSchermoPiccolo(compatto);
    db::exec(shell::cnArchivio(),
             QStringLiteral("INSERT OR IGNORE INTO [770STerario] ([Key770], [Modulo]) VALUES (?, 4)"),
             {AlfaSecondoInvio});
    testing::riempiModuloProva(AlfaSecondoInvio, 4);
    QComboBox moduli;
    testing::riempiListaModuli(moduli, {2, 4});
    moduli.setCurrentIndex(1);
    testing::EditoreProva editor;
    pagine::apriPagina(QStringLiteral("ALFA COSTRUZIONI SRL"), CodFiscAlfa, AlfaSecondoInvio,
                       editor, QStringLiteral("Quadro di prova"), &moduli, 2);
    screenshots::save(&editor, name);
    shell::setSchermoPiccolo(prima);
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
