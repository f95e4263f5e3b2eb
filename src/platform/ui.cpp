#include "platform/ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QUrl>

#include <cstdlib>

namespace platform {
namespace {

// A message without a title of its own carries the program's name.
const QString kProgramTitle = QStringLiteral("770/2017 semplificato");

// Ends a local event loop when the watched form is hidden or closed.
class HideWatcher : public QObject
{
public:
    explicit HideWatcher(QEventLoop *loop)
        : m_loop(loop)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *m_loop;
};

} // namespace

MessageBox creaMessageBox(const QString &text, int style, const QString &title, QWidget *parent)
{
    MessageBox message;
    message.box = std::make_unique<QMessageBox>(parent);
    QMessageBox &box = *message.box;
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? kProgramTitle : title);
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button
    {
        QString caption;
        int answer;
    };
    QList<Button> buttons;
    switch (style & 0x7) {
    case 1: buttons = {{"OK", vbOK}, {"Annulla", vbCancel}}; break;
    case 2: buttons = {{"Interrompi", vbAbort}, {"Riprova", vbRetry}, {"Ignora", vbIgnore}}; break;
    case 3: buttons = {{"Sì", vbYes}, {"No", vbNo}, {"Annulla", vbCancel}}; break;
    case 4: buttons = {{"Sì", vbYes}, {"No", vbNo}}; break;
    case 5: buttons = {{"Riprova", vbRetry}, {"Annulla", vbCancel}}; break;
    default: buttons = {{"OK", vbOK}}; break;
    }
    for (const Button &b : buttons) {
        message.buttons << box.addButton(b.caption, QMessageBox::AcceptRole);
        message.answers << b.answer;
    }
    const int defaultIndex = qMin<int>((style & 0x300) >> 8, int(buttons.size()) - 1);
    box.setDefaultButton(message.buttons.at(defaultIndex));
    return message;
}

namespace {

class QtUserInterface : public UserInterface
{
public:
    int msgBox(const QString &text, int style, const QString &title) override
    {
        MessageBox message = creaMessageBox(text, style, title, QApplication::activeWindow());
        message.box->exec();
        const qsizetype clicked = message.buttons.indexOf(
            qobject_cast<QPushButton *>(message.box->clickedButton()));
        if (clicked < 0) // closed with Esc or the title bar: the cancel-like answer
            return message.answers.size() == 1 ? vbOK : message.answers.last();
        return message.answers.at(clicked);
    }

    InputBoxResult inputBox(const InputBoxOptions &options) override
    {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(options.title.isEmpty() ? kProgramTitle : options.title);
        dialog.setLabelText(options.prompt);
        dialog.setTextValue(options.defaultText);
        dialog.setTextEchoMode(options.password ? QLineEdit::Password : QLineEdit::Normal);
        dialog.setOkButtonText("OK");
        dialog.setCancelButtonText("Annulla");
        InputBoxResult result;
        result.accepted = dialog.exec() == QDialog::Accepted;
        if (result.accepted)
            result.text = dialog.textValue();
        return result;
    }

    void showModal(QWidget *form) override
    {
        if (auto *dialog = qobject_cast<QDialog *>(form)) {
            dialog->exec();
            return;
        }
        QPointer<QWidget> guard(form);
        QEventLoop loop;
        HideWatcher watcher(&loop);
        form->installEventFilter(&watcher);
        QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        if (form->isVisible())
            loop.exec(QEventLoop::DialogExec);
        if (guard) {
            guard->removeEventFilter(&watcher);
            guard->setWindowModality(Qt::NonModal);
        }
    }

    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override
    {
        return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
    }

    QString folderName(const QString &caption, const QString &folder) override
    {
        return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
    }

    bool openFolder(const QString &path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }

    void pause(int milliseconds) override { QThread::msleep(qMax(0, milliseconds)); }

    void beep() override { QApplication::beep(); }

    [[noreturn]] void endProgram(int exitCode) override
    {
        // Open files and databases are closed by the caller; nothing else must run after this.
        std::exit(exitCode);
    }
};

QtUserInterface &qtInterface()
{
    static QtUserInterface instance;
    return instance;
}

UserInterface *current = nullptr;

} // namespace

UserInterface &ui()
{
    return current ? *current : qtInterface();
}

UserInterface *setUserInterface(UserInterface *replacement)
{
    UserInterface *previous = current;
    current = replacement;
    return previous;
}

void processEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace platform
