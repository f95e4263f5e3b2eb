#pragma once

#include <QString>

#include <functional>

class QImage;
class QWidget;

// The screens that `screenshots OUTDIR` renders. Each screen lives in a file of its own beside
// this one and registers itself with TELVARO_SCREEN; the screens run in order of name, on one
// program folder with the fixture archive and the real municipalities, opened through the
// program's start-up routines.
namespace screenshots {

// Saves the screen with the window as OUTDIR/<name>.png, with the message boxes that were asked
// for since the previous picture drawn over it.
void save(QWidget *window, const QString &name);
// Saves a picture that is no window (a printed page) as OUTDIR/<name>.png, dropping the message
// boxes asked for since the previous picture; `note` follows the file's name in the tool's output.
void saveImage(const QImage &image, const QString &name, const QString &note = {});

using Screen = std::function<void()>;

struct Registration
{
    Registration(const char *name, Screen screen);
};

} // namespace screenshots

#define TELVARO_SCREEN(Id)                                                                         \
    static void screen_##Id();                                                                     \
    static const screenshots::Registration registration_##Id(#Id, screen_##Id);                    \
    static void screen_##Id()
