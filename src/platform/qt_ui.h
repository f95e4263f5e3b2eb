#pragma once

#include "platform/ui.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QDialog;
class QFileDialog;
class QMessageBox;
class QPushButton;
class QWidget;

// The Qt side of the seam: the dialogs that the program shows, and what the screens use of them.
namespace platform {

// The interface of Qt dialogs; the program installs it at start (setUserInterface).
UserInterface &qtUserInterface();

// The input box as the program draws it (a prompt, the text box named "testo", OK and
// "Annulla"); the Qt interface shows it, the screenshots draw it.
QDialog *createInputBox(const InputBoxOptions &options, QWidget *parent = nullptr);

// Hides a form that is shown modally without ending its modal show, for as long as it lives:
// the form waits hidden while it opens another modal form, and shows itself again afterwards.
class HiddenWhileWaiting
{
public:
    explicit HiddenWhileWaiting(QWidget *form);
    ~HiddenWhileWaiting();
    HiddenWhileWaiting(const HiddenWhileWaiting &) = delete;
    HiddenWhileWaiting &operator=(const HiddenWhileWaiting &) = delete;

private:
    QPointer<QWidget> m_form;
    Qt::WindowStates m_stato;
};

// Which events of the X server ask back a form that is shown modally and minimised: a press of
// a key or a mouse button on a window of the program (Qt keeps those on a window under the form
// to itself), and the window manager activating a window that the form blocks, as a task bar or
// `xdotool windowactivate` does: the focus put on it from outside the program, or its
// WM_TAKE_FOCUS when it holds the focus already. The focus that the window manager hands to a
// window of the program right after the form was minimised, with its WM_TAKE_FOCUS, asks
// nothing: it would undo the minimise.
class RichiamoDaRidotta
{
public:
    // `modulo`: the form's X window; `presaFuoco`: the server's atom WM_TAKE_FOCUS (0: none).
    RichiamoDaRidotta(quint32 modulo, quint32 presaFuoco)
        : m_modulo(modulo)
        , m_presaFuoco(presaFuoco)
    {
    }
    // An xcb event, as Qt's native event filters receive it; True when it asks the form back.
    bool richiama(const void *evento);

private:
    enum class Attesa {
        Nessuna,
        Fuoco, // the form was unmapped: the window manager may hand the focus on
        Presa, // it has handed it: its WM_TAKE_FOCUS follows
    };
    quint32 m_modulo;
    quint32 m_presaFuoco;
    Attesa m_attesa = Attesa::Nessuna;
    bool m_fuocoAlModulo = false; // the form holds the X focus
};

// The box that msgBox shows for `text` and `style` (the program's name as title when `title` is
// empty), not yet shown: its buttons in order, and the answer of each.
struct MessageBox
{
    std::unique_ptr<QMessageBox> box;
    QList<QPushButton *> buttons;
    QList<int> answers;
};
// The open-file dialog that openFileName shows (`folder` may name a file, which it proposes),
// not yet shown; Qt's own dialog tells a file's size, kind and date in Italian.
std::unique_ptr<QFileDialog> creaDialogoFile(const QString &caption, const QString &folder,
                                             const QString &filter, QWidget *parent = nullptr);

MessageBox creaMessageBox(const QString &text, int style, const QString &title,
                          QWidget *parent = nullptr);

} // namespace platform
