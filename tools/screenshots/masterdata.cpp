/*
 * Registers two screens. One shows the Frmforni form as it opens; the other shows the Comuni form
 * after a search and a code lookup, saved in one picture.
 */
#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "masterdata/comuni.h"
#include "masterdata/frmforni.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

TELVARO_SCREEN(Frmforni)
{
    masterdata::Frmforni form(testing::archivio());
    form.show();
    screenshots::save(&form, QStringLiteral("Frmforni"));
}

// The municipalities of one province, and a fiscal code decoded.
TELVARO_SCREEN(Comuni)
{
    masterdata::Comuni form(testing::archivio());
    form.show();
    // Option 2 is chosen and FC typed before ric_Click runs the search with them.
    form.inmod(2)->setChecked(true);
    form.listanom()->setText(QStringLiteral("FC"));
    form.ric_Click();
    form.findChild<QLineEdit *>(QStringLiteral("anno"))->setText(QStringLiteral("80A01"));
    // Both fields are filled before SSCommand1 is clicked, so the picture shows its result.
    form.findChild<QLineEdit *>(QStringLiteral("luogo"))->setText(QStringLiteral("D704"));
    form.findChild<QPushButton *>(QStringLiteral("SSCommand1"))->click();
    screenshots::save(&form, QStringLiteral("Comuni"));
}
