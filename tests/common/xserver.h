#pragma once
// A test of windows run on an X server without a window manager, as a
// kiosk till runs: activation, focus and stacking are then the X server's
// own, not the offscreen platform's.

// When the environment variable TILL_TEST_X_SERVER is set, starts a private
// X server (Xvfb, 1280x1024, no window manager, no TCP) for this process and
// points DISPLAY and QT_QPA_PLATFORM ("xcb") at it; the server ends with the
// process. Does nothing otherwise (the test runs on the platform it is
// given, offscreen under ctest). Call before the QApplication is made.
// Ends the process with a message when the server cannot be started.
void useOwnXServerWhenAsked();

// Whether the test runs on an X server.
bool onXServer();

class QWidget;
#include <QPoint>
#include <Qt>

// A tap at `pos` in `widget` (its centre when `pos` is null), as a finger
// taps: on an X server a real pointer click through the server (xdotool,
// so the server's own activation and focus follow it); elsewhere a Qt Test
// click through the widget's window (where a modal window blocks the
// others). Events are processed for a moment after it. False when the tap
// could not be made.
bool realTap(QWidget* widget, QPoint pos = {});

// A key typed on the keyboard (digits, F1-F12, Escape, Return), to wherever
// the keyboard is: on an X server a real key through the server; elsewhere
// to the active window. False when the key could not be typed.
bool realKey(Qt::Key key);
