#pragma once
// How windows open and close for the cashier.
//
// A window leaves only through its own commands: Escape presses the
// window's cancel command when it has one (a button marked with
// setEscapeButton, such as a dialog's "Cancel") and does nothing otherwise.
// A close request from the window system runs the same cancel command;
// without one, a window with a close box closes as the platform closes it
// and a window without one (no border, or a border without a caption bar)
// stays. Message boxes and input boxes keep their own Escape button.
//
// A tap that arrives just after a window opened or closed was meant for the
// window that was there before: it is dropped, so a double tap on a command
// that closes its window never lands on the window below.
//
// When a window closes, the keyboard focus goes back to the window that was
// active when it opened (without a window manager nobody else does it), so
// the function keys keep working.

class QAbstractButton;
class QWidget;

namespace ui {

// Marks `button` as its window's cancel command (Escape, close box).
void setEscapeButton(QAbstractButton* button);
// The window's cancel command, or null.
QAbstractButton* escapeButton(const QWidget* window);

// Installs the rules above on the running QApplication (once).
void installWindowGuard();

// Milliseconds after a window opens or closes during which taps are dropped
// (350 by default; the test helpers set 0 for tests that tap at once).
void setTapSettleTime(int ms);

}  // namespace ui
