#pragma once

#include "platform/ui.h"

#include <QStringList>

#include <functional>

// What the benchmarks share: a user who answers without being there, and a stopwatch.
namespace bench {

// Answers every message at once and keeps its text: OK, or Yes to a question when asked to.
// Nothing else is expected of the user in a benchmark.
class QuietUi : public platform::UserInterface
{
public:
    explicit QuietUi(bool yesToQuestions = false);

    QStringList messages;

    int msgBox(const QString &text, int style, const QString &title) override;
    platform::InputBoxResult inputBox(const platform::InputBoxOptions &) override { return {}; }
    void showModal(QWidget *) override {}
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }
    bool openFolder(const QString &) override { return false; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
    void pause(int) override {}
    void beep() override {}
    [[noreturn]] void endProgram(int exitCode) override;

private:
    bool m_yes;
};

// How long `work` takes, in milliseconds.
double milliseconds(const std::function<void()> &work);

} // namespace bench
