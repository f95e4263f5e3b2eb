/*
 * Routines that act on one widget: focus colouring, telling a real move between boxes from a
 * window switch, and reading a control's Tag snapshot.
 */
#include "pages/common/controllosingolo.h"

#include "masterdata/interfaccia.h"

#include <QColor>
#include <QLineEdit>
#include <QVariant>

namespace pages {
namespace {

const QColor verde(0x00, 0xFF, 0x00);
const QColor bianco(0xFF, 0xFF, 0xFF);

} // namespace

bool cambioDiCasella(Qt::FocusReason reason)
{
    // Every other reason, Tab and mouse included, counts as moving between boxes.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void coloraFocus(QLineEdit *box, bool attivo)
{
    coloraFocusOggetto(box, attivo);
}

void coloraFocusOggetto(QWidget *control, bool attivo)
{
    masterdata::coloraSfondo(control, attivo ? verde : bianco);
}

QString tagControllo(const QWidget *control)
{
    return control->property("Tag").toString();
}

} // namespace pages
