/*
 * Scripts the user's side of the program's dialogs for tests. The constructor installs the object
 * as the user interface and the destructor puts the previous one back, so instances must nest.
 * Each message, input box, modal form and file dialog takes the head of its own queue. Anything
 * with no matching entry is added to unexpected and thrown, and allConsumed then checks that every
 * queue was emptied. Plain messages and questions share one queue and one check, mostra.
 */
#include "platform/placement.h"
#include "platform/qt_ui.h"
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
    // std::nullopt marks a plain box: mostra fails if this box offers the same answer for the
    // remaining firms.
    m_messages.enqueue({textPart, answer, std::nullopt});
}

void ScriptedUi::expectOffer(const QString &textPart, int answer, bool aTutte)
{
    // A set aTutte, even false, requires the offer, and its value becomes the aTutte that chiedi
    // returns.
    m_messages.enqueue({textPart, answer, aTutte});
}

void ScriptedUi::expectInput(const QString &text, bool accepted)
{
    m_inputs.enqueue({text, accepted});
}

void ScriptedUi::expectModal(std::function<void(QWidget *)> user)
{
    // An entry with no steps goes to the direct show in showModal; one with steps goes to
    // showModalShown.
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
    // Recorded failures come first, followed by every scripted entry still waiting.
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
    // The text is kept in unexpected before the throw, so allConsumed still reports it if the
    // exception is caught on the way.
    throw UnexpectedInteraction(what.toStdString());
}

ScriptedUi::ExpectedMessage ScriptedUi::mostra(const Message &message)
{
    // Recorded before any check, so a message that fails still appears in messages.
    messages.append(message);
    // Once the event loop is left, a box closes as it opens: nobody would ever read it.
    if (ended)
        fail(QStringLiteral("message after the end of the program: \"%1\"").arg(message.text));
    // The hook runs before matching, so its work happens while the box would be on screen, even
    // for a message that then fails.
    if (duranteMessaggio)
        duranteMessaggio(message);
    // Only the head is compared, by substring: an empty textPart matches any text, and messages
    // shown out of order fail.
    if (m_messages.isEmpty() || !message.text.contains(m_messages.head().textPart))
        fail(QStringLiteral("unexpected message (style %1): \"%2\"")
                 .arg(message.style)
                 .arg(message.text));
    // An entry from expectMessage matches only a box without the offer, and an entry from
    // expectOffer only a box with it.
    if (m_messages.head().aTutte.has_value() != message.offriATutte)
        fail(QStringLiteral("message %1 the same answer for the remaining firms: \"%2\"")
                 .arg(message.offriATutte ? QStringLiteral("offers") : QStringLiteral("lacks"))
                 .arg(message.text));
    // The entry is dequeued only after every check passes, so after a failure it stays queued and
    // pendingDescription lists it.
    return m_messages.dequeue();
}

int ScriptedUi::msgBox(const QString &text, int style, const QString &title)
{
    return mostra({text, style, title, false}).answer;
}

platform::Risposta ScriptedUi::chiedi(const platform::Domanda &domanda)
{
    if (domanda.beep)
        beep();
    const ExpectedMessage atteso =
        mostra({domanda.testo, domanda.stile, domanda.titolo, domanda.offriATutte});
    // An entry from expectMessage answers aTutte as false.
    return {atteso.answer, atteso.aTutte.value_or(false)};
}

platform::InputBoxResult ScriptedUi::inputBox(const platform::InputBoxOptions &options)
{
    inputs.append(options);
    if (duranteInput)
        duranteInput(options);
    if (m_inputs.isEmpty())
        fail(QStringLiteral("unexpected input box: \"%1\"").arg(options.prompt));
    return m_inputs.dequeue();
}

void ScriptedUi::showModal(QWidget *form)
{
    if (m_modals.isEmpty())
        fail(QStringLiteral("unexpected modal form: %1").arg(form->objectName()));
    const ExpectedModal expected = m_modals.dequeue();
    // With steps present, the program's own modal loop runs the form instead of the scripted user.
    if (!expected.steps.isEmpty()) {
        showModalShown(form, expected.steps);
        return;
    }
    const auto &user = expected.user;
    // The user callback may close and delete the form; the guard then becomes null, so close is
    // skipped.
    QPointer<QWidget> guard(form);
    platform::fitToScreen(form);
    form->show();
    user(form);
    if (guard)
        guard->close();
}

void ScriptedUi::showModalShown(QWidget *form, const QList<std::function<void(QWidget *)>> &steps)
{
    QPointer<QWidget> guard(form);
    const QString name = form->objectName();
    // Timers parented to this local object are cancelled when it is destroyed at return, so no
    // step that captures these locals by reference runs later.
    QObject context; // pending steps die with the show
    qsizetype next = 0;
    // Each step runs from a zero timer inside the program's modal event loop and schedules the
    // next one, so the program handles its events between steps.
    std::function<void()> step = [&] {
        if (!guard)
            return;
        try {
            // An exception from a step, such as UnexpectedInteraction, is recorded here instead of
            // leaving through the event loop.
            steps.at(next++)(guard);
        } catch (const std::exception &error) {
            unexpected << QString::fromStdString(error.what());
        }
        if (next < steps.size()) {
            // With two steps, the first timer runs step 0 and next becomes 1 < 2, so another timer
            // is scheduled; that timer runs step 1, next becomes 2, and only the check on the form
            // remains.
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
    platform::qtUserInterface().showModal(form);
    // next is below the count when the program's show returned before every step had run.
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

QString ScriptedUi::openFileName(const QString &caption, const QString &, const QString &filter)
{
    // The filter is recorded before the check, so it is kept even for a dialog that is unexpected.
    fileFilters << filter;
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
    // The program and its arguments are joined by spaces into one entry, e.g. "viewer a.pdf".
    startedPrograms << (QStringList{program} + arguments).join(' ');
    return true;
}

// The pause returns at once, so tests never wait.
void ScriptedUi::pause(int) {}

void ScriptedUi::beep()
{
    ++beeps;
}

void ScriptedUi::endProgram(int code)
{
    // A second end is recorded but not thrown, and exitCode takes the later code.
    if (ended)
        unexpected << QStringLiteral("the program was ended twice");
    ended = true;
    exitCode = code;
}

} // namespace testing
