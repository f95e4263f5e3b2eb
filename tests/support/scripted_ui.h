#pragma once

#include "platform/ui.h"

#include <QList>
#include <QQueue>

#include <functional>
#include <optional>

namespace testing {

// A stand-in for the user in tests. It records every message and answers from queues that the
// test fills; a message, input box or modal form that the test did not expect is recorded as
// unexpected and thrown as UnexpectedInteraction, so that the test fails.
class ScriptedUi : public platform::UserInterface
{
public:
    struct Message
    {
        QString text;
        int style = 0;
        QString title;
        bool offriATutte = false; // the box offered the same answer for the remaining firms
    };

    struct UnexpectedInteraction : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // Installs itself for its lifetime.
    ScriptedUi();
    ~ScriptedUi() override;

    // The next message must contain `textPart` (any text when empty); it is answered `answer`.
    void expectMessage(const QString &textPart, int answer = platform::vbOK);
    // The same, a box that must make the offer of the same answer for the remaining firms; the
    // offer is taken when `aTutte`.
    void expectOffer(const QString &textPart, int answer, bool aTutte);
    // The next input box is answered with `text` (accepted) or cancelled.
    void expectInput(const QString &text, bool accepted = true);
    // The next modal form is handed to `user`, then closed.
    void expectModal(std::function<void(QWidget *)> user);
    // The next modal form is shown by the program's own modal show, whose event loop runs each
    // step in turn, as a user acts; the last step must leave the form. A show that ends while
    // the form is still open, or a form still open after the last step, is unexpected.
    void expectModalShown(QList<std::function<void(QWidget *)>> steps);
    void expectOpenFile(const QString &path);

    QList<Message> messages;                 // every message shown, in order
    QList<platform::InputBoxOptions> inputs; // every input box shown, in order
    QStringList unexpected;                  // what nobody scripted
    QStringList startedPrograms;
    QStringList openedFolders;
    QStringList fileFilters; // the filter of every open-file dialog shown, in order
    bool folderOpens = true; // what openFolder answers: False as where no file manager starts
    int beeps = 0;
    bool ended = false; // platform::endProgram was called
    int exitCode = -1;
    // Called while each message is on screen, before it is answered: what another workstation
    // does meanwhile.
    std::function<void(const Message &)> duranteMessaggio;
    // The same, while each input box is on screen.
    std::function<void(const platform::InputBoxOptions &)> duranteInput;

    // True when every scripted answer was used and nothing unexpected happened.
    bool allConsumed() const;
    QString pendingDescription() const;

    int msgBox(const QString &text, int style, const QString &title) override;
    platform::Risposta chiedi(const platform::Domanda &domanda) override;
    platform::InputBoxResult inputBox(const platform::InputBoxOptions &options) override;
    void showModal(QWidget *form) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    bool openFolder(const QString &path) override;
    bool startProgram(const QString &program, const QStringList &arguments) override;
    void pause(int milliseconds) override;
    void beep() override;
    // Records the end as the program's event loop would take it; the callers then return.
    void endProgram(int exitCode) override;

private:
    [[noreturn]] void fail(const QString &what);

    struct ExpectedMessage
    {
        QString textPart;
        int answer;
        std::optional<bool> aTutte; // set: the box must make the offer
    };
    // Records the message and takes its scripted answer.
    ExpectedMessage mostra(const Message &message);
    QQueue<ExpectedMessage> m_messages;
    QQueue<platform::InputBoxResult> m_inputs;
    struct ExpectedModal
    {
        std::function<void(QWidget *)> user;
        QList<std::function<void(QWidget *)>> steps; // the program's own show
    };
    void showModalShown(QWidget *form, const QList<std::function<void(QWidget *)>> &steps);
    QQueue<ExpectedModal> m_modals;
    QQueue<QString> m_files;
    platform::UserInterface *m_previous = nullptr;
};

} // namespace testing
