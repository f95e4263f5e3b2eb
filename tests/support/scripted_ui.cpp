#include "platform/placement.h"
#include "support/scripted_ui.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace testing {

ScriptedUi::ScriptedUi()
    : m_previous(setUserInterface(this))
{
}

ScriptedUi::~ScriptedUi()
{
    setUserInterface(m_previous);
}

void ScriptedUi::expectMessage(const QString &textPart, int answer)
{
    m_messages.enqueue({textPart, answer});
}

void ScriptedUi::expectInput(const QString &text, bool accepted)
{
    m_inputs.enqueue({text, accepted});
}

void ScriptedUi::expectModal(std::function<void(QWidget *)> user)
{
    m_modals.enqueue({std::move(user), {}});
}

void ScriptedUi::expectModalShown(QList<std::function<void(QWidget *)>> steps)
{
    m_modals.enqueue({{}, std::move(steps)});
}

void ScriptedUi::expectOpenFile(const QString &path)
{
    m_files.enqueue(path);
}

bool ScriptedUi::allConsumed() const
{
    return unexpected.isEmpty() && m_messages.isEmpty() && m_inputs.isEmpty() &&
           m_modals.isEmpty() && m_files.isEmpty();
}

QString ScriptedUi::pendingDescription() const
{
    QStringList parts = unexpected;
    for (const ExpectedMessage &m : m_messages)
        parts << QStringLiteral("expected message not shown: \"%1\"").arg(m.textPart);
    if (!m_inputs.isEmpty())
        parts << QStringLiteral("%1 input box(es) not shown").arg(m_inputs.size());
    if (!m_modals.isEmpty())
        parts << QStringLiteral("%1 modal form(s) not shown").arg(m_modals.size());
    if (!m_files.isEmpty())
        parts << QStringLiteral("file dialog not shown");
    return parts.join('\n');
}

void ScriptedUi::fail(const QString &what)
{
    unexpected << what;
    throw UnexpectedInteraction(what.toStdString());
}

int ScriptedUi::msgBox(const QString &text, int style, const QString &title)
{
    messages.append({text, style, title});
    if (m_messages.isEmpty() || !text.contains(m_messages.head().textPart))
        fail(QStringLiteral("unexpected message (style %1): \"%2\"").arg(style).arg(text));
    return m_messages.dequeue().answer;
}

platform::InputBoxResult ScriptedUi::inputBox(const platform::InputBoxOptions &options)
{
    inputs.append(options);
    if (m_inputs.isEmpty())
        fail(QStringLiteral("unexpected input box: \"%1\"").arg(options.prompt));
    return m_inputs.dequeue();
}

void ScriptedUi::showModal(QWidget *form)
{
    if (m_modals.isEmpty())
        fail(QStringLiteral("unexpected modal form: %1").arg(form->objectName()));
    const ExpectedModal expected = m_modals.dequeue();
    if (!expected.steps.isEmpty()) {
        showModalShown(form, expected.steps);
        return;
    }
    const auto &user = expected.user;
    QPointer<QWidget> guard(form);
    platform::fitToScreen(form);
    form->show();
    user(form);
    if (guard)
        guard->close();
}

void ScriptedUi::showModalShown(QWidget *form,
                                const QList<std::function<void(QWidget *)>> &steps)
{
    QPointer<QWidget> guard(form);
    const QString name = form->objectName();
    QObject context; // pending steps die with the show
    qsizetype next = 0;
    std::function<void()> step = [&] {
        if (!guard)
            return;
        try {
            steps.at(next++)(guard);
        } catch (const std::exception &error) {
            unexpected << QString::fromStdString(error.what());
        }
        if (next < steps.size()) {
            QTimer::singleShot(0, &context, step);
        } else if (guard && guard->isVisible()) {
            // The user's last step did not leave (a failed check returned early): the show
            // ends here rather than wait for a user who is gone.
            unexpected << QStringLiteral("%1 still open after its last step").arg(name);
            guard->hide();
        }
    };
    QTimer::singleShot(0, &context, step);
    // The program's own show, while the answers to its questions still come from here.
    platform::UserInterface *self = platform::setUserInterface(nullptr);
    platform::UserInterface &qt = platform::ui();
    platform::setUserInterface(self);
    qt.showModal(form);
    if (next < steps.size())
        unexpected << QStringLiteral("the modal show of %1 ended after step %2 of %3")
                          .arg(name)
                          .arg(next)
                          .arg(steps.size());
    if (guard && guard->isVisible()) {
        unexpected << QStringLiteral("%1 still open after its last step").arg(name);
        guard->hide();
    }
}

QString ScriptedUi::openFileName(const QString &caption, const QString &, const QString &)
{
    if (m_files.isEmpty())
        fail(QStringLiteral("unexpected file dialog: %1").arg(caption));
    return m_files.dequeue();
}

bool ScriptedUi::openFolder(const QString &path)
{
    openedFolders << path;
    return folderOpens;
}

bool ScriptedUi::startProgram(const QString &program, const QStringList &arguments)
{
    startedPrograms << (QStringList{program} + arguments).join(' ');
    return true;
}

void ScriptedUi::pause(int) {}

void ScriptedUi::beep()
{
    ++beeps;
}

void ScriptedUi::endProgram(int exitCode)
{
    throw platform::ProgramEnded(exitCode);
}

} // namespace testing
