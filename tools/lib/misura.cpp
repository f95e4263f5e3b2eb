/*
 * QuietUi records each message and answers at once without waiting for anyone, and milliseconds
 * times one call of `work` with a QElapsedTimer.
 */
#include "lib/misura.h"

#include <QElapsedTimer>

#include <cstdlib>

namespace bench {

QuietUi::QuietUi(bool yesToQuestions)
    : m_yes(yesToQuestions)
{
}

int QuietUi::msgBox(const QString &text, int style, const QString &)
{
    messages << text;
    // The low four bits of `style` hold the button set, and only a Yes/No set can be answered Yes.
    const bool question = (style & 0xF) == platform::vbYesNo;
    return m_yes && question ? platform::vbYes : platform::vbOK;
}

void QuietUi::endProgram(int exitCode)
{
    std::exit(exitCode);
}

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace bench
