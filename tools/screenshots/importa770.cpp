/*
 * Registers a screen that pictures the import form twice: first as it opens, then with both
 * options ticked and its progress frame shown halfway.
 */
#include "lib/programfolder.h"
#include "screenshots/screens.h"

#include "telematic/frmimporta770.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

TELVARO_SCREEN(frmImporta770)
{
    telematic::frmImporta770 form(testing::archivio());
    form.show();
    screenshots::save(&form, QStringLiteral("frmImporta770"));

    // Halfway through a file, both options ticked: the progress frame as a run shows it.
    form.findChild<QCheckBox *>("Chk770(0)")->setChecked(true);
    form.findChild<QCheckBox *>("Chk770(1)")->setChecked(true);
    form.findChild<QWidget *>("fraElab")->show();
    auto *barra = form.findChild<QProgressBar *>("BarElab");
    // 4563 of 9125 rounds to 50%, the figure written into lblperc by hand, since no import runs.
    barra->setRange(0, 9125);
    barra->setValue(4563);
    form.findChild<QLabel *>("lblCorrente")->setText("4563");
    form.findChild<QLabel *>("lblTutte")->setText("9125");
    form.findChild<QLabel *>("lblperc")->setText("50%");
    screenshots::save(&form, QStringLiteral("frmImporta770-elaborazione"));
}
