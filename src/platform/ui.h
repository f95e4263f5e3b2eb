#pragma once

#include <QList>
#include <QColor>
#include <QString>
#include <QStringList>
#include <Qt>

#include <stdexcept>

class QWidget;

// The one seam through which the program asks the user anything. In the program the answers
// come from Qt dialogs (platform/qt_ui.h, installed by main); in tests from a scripted stand-in
// (ScriptedUi). This side links no widgets: the rules below the screens ask through it.
namespace platform {

// Message-box answers, with the classic numbers.
enum Answer { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Message-box styles: the classic numbers, combined by adding them.
enum Style {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
};

// A message of a run that goes on after it: its text, its classic style, a beep before it, and,
// for a question that comes for several firms of one run, the offer to give the same answer to
// all the remaining ones (a check box under the unchanged text).
struct Domanda
{
    QString testo;
    int stile = 0;
    bool beep = false;
    bool offriATutte = false;
    QString titolo; // the program's name when empty
};

struct Risposta
{
    int risposta = vbOK; // vbYes, vbNo, ...
    bool aTutte = false; // the offer was taken
};

// The text of the offer's check box.
QString testoATutte();

struct InputBoxOptions
{
    QString prompt;
    QString title;
    QString defaultText;
    bool password = false; // masks what is typed
    // The look of the box; what is left empty keeps the platform's own.
    QChar passwordCharacter; // shown for each typed character when masked
    QString fontName;        // the prompt's font
    int fontSize = 0;        // points
    QColor textColor;        // prompt and buttons
    QColor backColor;        // the box, its prompt and its buttons
    int left = -1;           // pixels; -1 centres the box on the screen
    int top = -1;
};

struct InputBoxResult
{
    QString text;
    bool accepted = false; // OK pressed
};

class UserInterface
{
public:
    virtual ~UserInterface() = default;
    virtual int msgBox(const QString &text, int style, const QString &title) = 0;
    // The message with its beep and its offer; an interface that cannot make the offer asks
    // without it.
    virtual Risposta chiedi(const Domanda &domanda);
    virtual InputBoxResult inputBox(const InputBoxOptions &options) = 0;
    // Shows the form modally and returns when it is closed.
    virtual void showModal(QWidget *form) = 0;
    virtual QString openFileName(const QString &caption, const QString &folder,
                                 const QString &filter) = 0;
    // Starts the desktop's opener on the folder and returns at once: True when it started.
    virtual bool openFolder(const QString &path) = 0;
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
    virtual void pause(int milliseconds) = 0;
    virtual void beep() = 0;
    // Leaves the event loop with `exitCode` (tests record it); returns at once.
    virtual void endProgram(int exitCode) = 0;
};

// The given pointer (the wait pointer unless told) for as long as it lives, or until restore().
// Without a GUI application, as in the command-line tools, it does nothing.
class OverrideCursor
{
public:
    explicit OverrideCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~OverrideCursor();
    OverrideCursor(const OverrideCursor &) = delete;
    OverrideCursor &operator=(const OverrideCursor &) = delete;
    void restore();

private:
    bool m_active = false;
};

// The interface installed. With none (a tool that asks nobody), a question stops the program
// with its text.
UserInterface &ui();
// Installs another interface (nullptr: none), with no end called; returns the previous one.
UserInterface *setUserInterface(UserInterface *replacement);

inline int msgBox(const QString &text, int style = 0, const QString &title = QString())
{
    return ui().msgBox(text, style, title);
}
inline Risposta chiedi(const Domanda &domanda)
{
    return ui().chiedi(domanda);
}
inline InputBoxResult inputBox(const InputBoxOptions &options)
{
    return ui().inputBox(options);
}
inline void showModal(QWidget *form)
{
    ui().showModal(form);
}
inline void beep()
{
    ui().beep();
}
// Ends the program: the event loop is left and main returns `exitCode`. The call returns, and so
// must its callers, each at once and with no further work: they test programEnding() on the way.
void endProgram(int exitCode = 0);
// True once endProgram was called (until another interface is installed), with its code.
bool programEnding();
int programExitCode();

// Lets the interface process pending events (the design's "give the interface a turn").
void processEvents();

// Gives the system back the memory freed so far, which the allocator would otherwise keep for
// the process: called when a screen that held a long list closes.
void restituisciMemoria();

} // namespace platform
