#pragma once

class QWidget;

// Where windows open and how large: never beyond the available screen.
namespace platform {

// Before a window is shown: a window larger than the available screen is made to fit it (its
// page scrolls inside), and a window not placed by its own code opens centred on its parent,
// or on the screen.
void fitToScreen(QWidget *form);
// From now on every window of the program is fitted and placed so when it is first shown
// (dialogs are placed by Qt itself). The program calls it once at start.
void fitWindowsWhenShown();

} // namespace platform
