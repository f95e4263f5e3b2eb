/*
 * Registers two screens: the new-declaration form, saved once filled for a person and again after
 * switching the type to a company, and the password input box.
 */
#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "platform/opzioniinputbox.h"
#include "platform/qt_ui.h"
#include "registry/frmnuovo770.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <memory>

TELVARO_SCREEN(frmNuovo770)
{
    registry::frmNuovo770 form(testing::archivio());
    form.show();
    form.findChild<QLineEdit *>("txtCFiscale")->setText("RSSMRA80A01H501U");
    form.findChild<QLineEdit *>("txtCognomeDenominazione")->setText("ROSSI");
    form.findChild<QLineEdit *>("txtNome")->setText("MARIO");
    screenshots::save(&form, QStringLiteral("frmNuovo770"));

    // A company: the first name is hidden and keeps its room.
    auto *tipo = form.findChild<QComboBox *>("cbTipo");
    tipo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, so the signal is raised by hand to make the form
    // react as to a user's choice.
    emit tipo->activated(1);
    form.findChild<QLineEdit *>("txtCFiscale")->setText("01234567890");
    form.findChild<QLineEdit *>("txtCognomeDenominazione")->setText("ALFA COSTRUZIONI SRL");
    screenshots::save(&form, QStringLiteral("frmNuovo770-ditta"));
}

TELVARO_SCREEN(inputBoxPassword)
{
    std::unique_ptr<QDialog> box(platform::createInputBox(platform::opzioniPassword()));
    box->show();
    screenshots::save(box.get(), QStringLiteral("inputBoxPassword"));
}
