/*
 * Installs on a QLineEdit a filter that swallows key presses of the letters a to z and inserts
 * their capitals itself. Any other event, and a letter typed with Ctrl, Alt or Meta, reaches the
 * box unchanged.
 */
#include "core/maiuscole.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace core {
namespace {

class FiltroMaiuscole : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!box || text.size() != 1 || text.at(0) < u'a' || text.at(0) > u'z' ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return QObject::eventFilter(watched, event);
        // On a read-only box the letter is still consumed, so nothing is typed.
        if (!box->isReadOnly())
            box->insert(text.toUpper());
        return true;
    }
};

} // namespace

void filtroMaiuscole(QLineEdit *box)
{
    box->installEventFilter(new FiltroMaiuscole(box));
}

} // namespace core
