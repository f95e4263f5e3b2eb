/*
 * Keeps the one UserInterface that the program asks through, as a pointer it does not own. When
 * none is installed it falls back to SenzaUtente, which aborts with the question's text but still
 * pauses, stays silent on a beep and exits the event loop. endProgram records its call and code in
 * shared state that installing an interface resets, so programEnding describes only the current
 * interface. The file also holds the wait-cursor guard, event pumping and the glibc memory trim.
 */
#include "platform/ui.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform {
namespace {

// Where nothing was installed (a tool that asks nobody), a question is the program's fault: it
// stops and says what it would have asked, rather than wait on an answer that never comes.
class SenzaUtente : public UserInterface
{
public:
    int msgBox(const QString &text, int, const QString &) override
    {
        // qFatal aborts the program, so the function needs no return value.
        qFatal("No user interface to show the message: %s", qPrintable(text));
    }
    InputBoxResult inputBox(const InputBoxOptions &options) override
    {
        qFatal("No user interface to ask: %s", qPrintable(options.prompt));
    }
    void showModal(QWidget *) override { qFatal("No user interface to show a form"); }
    QString openFileName(const QString &caption, const QString &, const QString &) override
    {
        qFatal("No user interface to choose a file: %s", qPrintable(caption));
    }
    bool openFolder(const QString &path) override
    {
        qFatal("No user interface to open the folder %s", qPrintable(path));
    }
    bool startProgram(const QString &program, const QStringList &) override
    {
        qFatal("No user interface to start %s", qPrintable(program));
    }
    // Blocks the thread, and a negative wait is clamped to zero.
    void pause(int milliseconds) override { QThread::msleep(qMax(0, milliseconds)); }
    void beep() override {}
    void endProgram(int exitCode) override { QCoreApplication::exit(exitCode); }
};

UserInterface &senzaUtente()
{
    static SenzaUtente instance;
    return instance;
}

// Not owned; null makes ui() use senzaUtente.
UserInterface *current = nullptr;

struct Fine
{
    bool chiamata = false;
    int codice = 0;
};

Fine &fine()
{
    static Fine stato;
    return stato;
}

} // namespace

OverrideCursor::OverrideCursor(Qt::CursorShape shape)
{
    // Only a QGuiApplication has a cursor; under a plain QCoreApplication, or with no application,
    // the guard stays inactive.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(shape));
        m_active = true;
    }
}

OverrideCursor::~OverrideCursor()
{
    restore();
}

void OverrideCursor::restore()
{
    // Clearing m_active means a second restore, or the destructor after an explicit restore, pops
    // nothing more from Qt's override-cursor stack.
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
    m_active = false;
}

QString testoATutte()
{
    return QStringLiteral("Dai la stessa risposta a tutte le ditte rimanenti");
}

// The default makes no offer: offriATutte is ignored and aTutte stays false.
Risposta UserInterface::chiedi(const Domanda &domanda)
{
    if (domanda.beep)
        beep();
    Risposta risposta;
    risposta.risposta = msgBox(domanda.testo, domanda.stile, domanda.titolo);
    return risposta;
}

UserInterface &ui()
{
    return current ? *current : senzaUtente();
}

UserInterface *setUserInterface(UserInterface *replacement)
{
    UserInterface *previous = current;
    current = replacement;
    // Resetting Fine means a newly installed interface starts with programEnding false.
    fine() = Fine();
    return previous;
}

void endProgram(int exitCode)
{
    // Recorded before the interface is called, so programEnding is already true while the
    // interface handles the exit.
    fine() = Fine{true, exitCode};
    ui().endProgram(exitCode);
}

bool programEnding()
{
    return fine().chiamata;
}

int programExitCode()
{
    return fine().codice;
}

void processEvents()
{
    // With no application object, there are no events to process.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void restituisciMemoria()
{
#ifdef __GLIBC__
    // Returns free heap memory to the system on glibc; on other platforms the function does
    // nothing.
    malloc_trim(0);
#endif
}

} // namespace platform
