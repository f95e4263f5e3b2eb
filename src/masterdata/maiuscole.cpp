#include "masterdata/maiuscole.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace masterdata {
namespace {

class FiltroMaiuscole : public QObject
{
public:
    FiltroMaiuscole(QObject *parent, bool senzaSpazi)
        : QObject(parent)
        , m_senzaSpazi(senzaSpazi)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!box || text.size() != 1 ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return QObject::eventFilter(watched, event);
        if (m_senzaSpazi && text.at(0) == u' ')
            return true;
        if (text.at(0) < u'a' || text.at(0) > u'z')
            return QObject::eventFilter(watched, event);
        // The capital goes through the box's own typing, which keeps its rules and its limit.
        QKeyEvent maiuscola(QEvent::KeyPress, key->key(), key->modifiers(), text.toUpper(),
                            key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(box, &maiuscola);
        return true;
    }

private:
    bool m_senzaSpazi;
};

} // namespace

void filtroMaiuscole(QLineEdit *box, bool senzaSpazi)
{
    box->installEventFilter(new FiltroMaiuscole(box, senzaSpazi));
}

} // namespace masterdata
