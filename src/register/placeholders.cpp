// Placeholders until the page-editor frame is built.
#include "register/placeholders.h"

#include "shell/interfaccia.h"
#include "shell/mainwindow.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace registro {
namespace {

// Colours a line edit green while it has the focus and white once it loses it, letting every event
// through.
class FocusColour : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (box && event->type() == QEvent::FocusIn) {
            shell::coloraSfondo(box, QColor(0, 255, 0));
            // Runs on a later event-loop turn, once the focus change has been handled.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
        } else if (box && event->type() == QEvent::FocusOut) {
            shell::coloraSfondo(box, QColor(255, 255, 255));
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void apriPaginaPlaceholder(const QString &, const QString &, qint32 key, const QString &,
                           const QString &titolo, QComboBox *moduli, int conteggio)
{
    // Nothing opens for key 0. When a module list is given, nothing opens for an empty count, no
    // selection, or a selected item whose data reads as 0.
    if (key == 0)
        return;
    if (moduli && (moduli->currentIndex() < 0 || conteggio == 0
                   || moduli->currentData().toInt() == 0))
        return;
    shell::schermataNonDisponibile(titolo);
}

void ripristinaDatabasePlaceholder() {}

void coloraFocusPlaceholder(QLineEdit *box)
{
    // Parented to the box, the filter is deleted along with it.
    box->installEventFilter(new FocusColour(box));
}

} // namespace registro
