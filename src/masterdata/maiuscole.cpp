#include "masterdata/maiuscole.h"

#include "platform/ui.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFormLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <memory>

namespace masterdata {
namespace {

bool maiuscole(Digitazione regola)
{
    return regola != Digitazione::Libera;
}

class RegolaCasella : public QObject
{
public:
    RegolaCasella(QLineEdit *parent, Digitazione regola, int limite)
        : QObject(parent)
        , m_box(parent)
        , m_regola(regola)
        , m_limite(limite)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box being destroyed is no longer a line edit.
        if (qobject_cast<QLineEdit *>(watched) != m_box || m_box->isReadOnly())
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::KeyPress)
            return tasto(static_cast<QKeyEvent *>(event));
        return testoInUnaVolta(m_box, event, [this](const QString &text) { inserisci(text); });
    }

private:
    bool tasto(QKeyEvent *key)
    {
        if (key->matches(QKeySequence::Paste)) {
            inserisci(QApplication::clipboard()->text());
            return true;
        }
        const QString text = key->text();
        if (!maiuscole(m_regola) || text.size() != 1 ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        if (m_regola == Digitazione::MaiuscoleSenzaSpazi && text.at(0) == u' ')
            return true;
        if (text.at(0) < u'a' || text.at(0) > u'z')
            return false;
        // The capital goes through the box's own typing, which keeps its limit.
        QKeyEvent maiuscola(QEvent::KeyPress, key->key(), key->modifiers(), text.toUpper(),
                            key->isAutoRepeat(), ushort(key->count()));
        QCoreApplication::sendEvent(m_box, &maiuscola);
        return true;
    }

    void inserisci(const QString &text)
    {
        const QString ammesso = testoAmmesso(text, m_regola);
        if (entraNellaCasella(m_box, ammesso, m_limite > 0 ? m_limite : m_box->maxLength()))
            m_box->insert(ammesso);
    }

    QLineEdit *m_box;
    Digitazione m_regola;
    int m_limite;
};

} // namespace

bool testoInUnaVolta(QLineEdit *box, QEvent *event,
                     const std::function<void(const QString &)> &inserisci)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        // The middle button pastes the selection clipboard where the system has one.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton)
            return false;
        if (QApplication::clipboard()->supportsSelection()) {
            box->deselect();
            inserisci(QApplication::clipboard()->text(QClipboard::Selection));
        }
        return true;
    case QEvent::Drop: {
        // A text moved within the box holds only what the box took already.
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->source() == box || !drop->mimeData()->hasText())
            return false;
        box->setCursorPosition(box->cursorPositionAt(drop->position().toPoint()));
        inserisci(drop->mimeData()->text());
        drop->acceptProposedAction();
        box->setFocus(Qt::MouseFocusReason);
        return true;
    }
    case QEvent::ContextMenu: {
        std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
        // The line edit names none of its actions: its paste is the one wired to its paste slot,
        // or else the one that bears its text ("&Paste", "&Incolla" in Italian) before the
        // shortcut that may follow a tab.
        const QString incolla = QLineEdit::tr("&Paste");
        for (QAction *action : menu->actions()) {
            if (!QObject::disconnect(action, &QAction::triggered, box, &QLineEdit::paste) &&
                action->text().section(u'\t', 0, 0) != incolla)
                continue;
            QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
            QObject::connect(action, &QAction::triggered, box,
                             [inserisci] { inserisci(QApplication::clipboard()->text()); });
        }
        menu->exec(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    case QEvent::InputMethod: {
        auto *metodo = static_cast<QInputMethodEvent *>(event);
        if (metodo->commitString().isEmpty())
            return false;
        // What the method composed is put in as a paste is.
        QInputMethodEvent componendo(metodo->preeditString(), metodo->attributes());
        QCoreApplication::sendEvent(box, &componendo);
        inserisci(metodo->commitString());
        return true;
    }
    default:
        return false;
    }
}

QString testoAmmesso(const QString &text, Digitazione regola)
{
    QString ammesso;
    ammesso.reserve(text.size());
    for (QChar c : text.trimmed()) {
        // A line break or a tab cannot be typed into a box.
        if (!c.isPrint())
            continue;
        if (c == u' ' && regola == Digitazione::MaiuscoleSenzaSpazi)
            continue;
        if (maiuscole(regola) && c >= u'a' && c <= u'z')
            c = c.toUpper();
        ammesso += c;
    }
    return ammesso;
}

bool entraNellaCasella(QLineEdit *box, const QString &text, int limite)
{
    const qsizetype restano = box->text().size() - box->selectedText().size();
    if (text.size() <= limite - restano)
        return true;
    // Cut, a code would lose its last characters unseen. What the box keeps beside the paste is
    // said too: the paste alone may be shorter than the box.
    QString tenuti;
    if (restano > 0)
        tenuti = (box->hasSelectedText() ? QStringLiteral(" e ne ha già %1 fuori dalla selezione")
                                         : QStringLiteral(" e ne ha già %1"))
                     .arg(restano);
    platform::msgBox(QStringLiteral("\"%1\": il testo incollato (%2 caratteri) non entra "
                                    "nella casella, che ne contiene al massimo %3%4. "
                                    "Nulla è stato incollato.")
                         .arg(nomeCasella(box))
                         .arg(text.size())
                         .arg(limite)
                         .arg(tenuti),
                     platform::vbExclamation);
    box->setFocus(Qt::OtherFocusReason);
    return false;
}

QString nomeCasella(const QLineEdit *box)
{
    if (const QString nome = box->property(nomeNeiMessaggi).toString(); !nome.isEmpty())
        return nome;
    const QLabel *label = nullptr;
    for (const QLabel *candidata : box->window()->findChildren<QLabel *>())
        if (candidata->buddy() == box)
            label = candidata;
    for (const QFormLayout *form : box->window()->findChildren<QFormLayout *>())
        if (!label)
            label = qobject_cast<const QLabel *>(form->labelForField(const_cast<QLineEdit *>(box)));
    if (label) {
        QString nome = label->text();
        nome.remove(u'&');
        nome = nome.trimmed();
        if (nome.endsWith(u':'))
            nome.chop(1);
        return nome.trimmed();
    }
    if (!box->accessibleName().isEmpty())
        return box->accessibleName();
    return box->objectName();
}

void applicaDigitazione(QLineEdit *box, Digitazione regola, int limite)
{
    box->installEventFilter(new RegolaCasella(box, regola, limite));
}

} // namespace masterdata
