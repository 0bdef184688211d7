#pragma once
// Whether a shown top-level window fits its screen and shows every caption
// whole: a test shows the window as the program does and lists what is off
// the screen, outside its parent or cut.

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// Gives the offscreen platform one screen of `size` (no window frames, as a
// till without a window manager). Call before the QApplication is made.
void useOffscreenScreen(QSize size);

// "1280x1024" in the environment variable `name`, else `fallback`.
QSize screenSizeFromEnvironment(const char* name, QSize fallback);

// What does not fit in `window` (shown, laid out), one readable line each:
// - the window is larger than its screen or lies partly off it, or its
//   layout needs more than the screen (without a window manager the window
//   grows to that);
// - a visible widget lies partly outside its parent (the content of a
//   scroll area's viewport is exempt: it is reached by scrolling);
// - the caption of a visible button, check box, radio button, label, group
//   box or horizontal header section is wider or taller than the room the
//   widget leaves for it (icons and the style's margins allowed for); a
//   widget that scrolls or elides its text on purpose carries the property
//   "textOverflow" ("scroll", "elide") and is not measured;
// - the value a field shows (unless it has the focus: typing scrolls), the
//   choice a closed combo box shows or the caption of a tab is wider than
//   its room;
// - two visible widgets that a layout places overlap (the layout ran out of
//   room).
// Empty when everything fits.
QStringList windowFitProblems(QWidget& window);

// Saves a picture of `window` as `<folder>/<name>.png` when the environment
// variable TILL_FIT_SHOTS names a folder; does nothing otherwise.
void saveFitShot(QWidget& window, const QString& name);
