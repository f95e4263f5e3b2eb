/*
 * A borderless splash window shows the title, the archive's version, the program's date and a
 * status line that the start rewrites through stato. Once closed, by any key or by its owner, it
 * deletes itself.
 */
#include "app/frmsplash.h"

#include "core/globals.h"
#include "core/values.h"
#include "platform/ui.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

namespace app {

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen)
{
    setObjectName(QStringLiteral("frmSplash"));
    // After close the widget is freed, so whoever keeps a pointer to it must check that it still
    // exists.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QGridLayout(this);
    auto big = [this](const QString &text) {
        auto *label = new QLabel(text, this);
        QFont font = label->font();
        // A 9-point label font becomes 18 points.
        font.setPointSize(font.pointSize() * 2);
        font.setBold(true);
        label->setFont(font);
        return label;
    };
    layout->addWidget(big(QStringLiteral("770/2017")), 0, 0, 1, 2);
    layout->addWidget(big(QStringLiteral("SEMPLIFICATO")), 1, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Versione"), this), 2, 0);
    lbversione = new QLabel(this);
    // Markup in the version text is shown as plain characters, never rendered.
    lbversione->setTextFormat(Qt::PlainText); // read from the archive
    lbversione->setObjectName(QStringLiteral("lbversione"));
    layout->addWidget(lbversione, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("del"), this), 3, 0);
    lbdataagg = new QLabel(this);
    lbdataagg->setObjectName(QStringLiteral("lbdataagg"));
    layout->addWidget(lbdataagg, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("Avviso"), this), 4, 0, 1, 2);
    lbstato = new QLabel(this);
    lbstato->setObjectName(QStringLiteral("lbstato"));
    layout->addWidget(lbstato, 5, 0, 1, 2);

    lbversione->setText(core::versioneDB());
    lbdataagg->setText(core::values::shortDate(core::dataProgramma()));
}

void frmSplash::stato(const QString &testo)
{
    lbstato->setText(testo);
    // The start runs without returning to the event loop, so the new text is painted only if
    // events are processed here.
    platform::processEvents();
}

void frmSplash::keyPressEvent(QKeyEvent *)
{
    close();
}

} // namespace app
