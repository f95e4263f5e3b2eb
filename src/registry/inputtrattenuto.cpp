/*
 * Installs itself as a filter on the whole application when built, and from then on swallows mouse
 * button, wheel and key events aimed at widgets, keeping a clone of each with a guarded pointer to
 * its widget. rilascia removes the filter and posts the clones in the order they came. The
 * destructor releases as well.
 */
#include "registry/inputtrattenuto.h"

#include <QCoreApplication>
#include <QEvent>

namespace registry {

InputTrattenuto::InputTrattenuto()
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputTrattenuto::~InputTrattenuto()
{
    rilascia();
}

void InputTrattenuto::rilascia(const std::function<bool(QObject *)> &scarta)
{
    if (m_attivo) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_attivo = false;
    }
    // The held list is emptied before posting, so a later call, such as the destructor's after an
    // explicit release, posts nothing twice.
    std::vector<Trattenuto> trattenuti = std::move(m_trattenuti);
    m_trattenuti.clear();
    for (Trattenuto &t : trattenuti) {
        // A widget destroyed while its input was held leaves its QPointer null, and that event is
        // dropped with the vector. postEvent takes ownership of each released clone.
        if (t.destinatario && !(scarta && scarta(t.destinatario)))
            QCoreApplication::postEvent(t.destinatario, t.evento.release());
    }
}

bool InputTrattenuto::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // The widget is the one the input is for; its window passes it on, and is left alone.
        if (m_attivo && watched->isWidgetType()) {
            // A clone is kept because Qt owns the event it delivers. Returning true stops the
            // original here.
            m_trattenuti.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace registry
