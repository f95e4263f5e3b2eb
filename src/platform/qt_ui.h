#pragma once

#include "platform/ui.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QDialog;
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

// The box that msgBox shows for `text` and `style` (the program's name as title when `title` is
// empty), not yet shown: its buttons in order, and the answer of each.
struct MessageBox
{
    std::unique_ptr<QMessageBox> box;
    QList<QPushButton *> buttons;
    QList<int> answers;
};
MessageBox creaMessageBox(const QString &text, int style, const QString &title,
                          QWidget *parent = nullptr);

} // namespace platform
