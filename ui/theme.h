#pragma once
// The program's one look: a light palette and one application style sheet,
// set once at start-up (and by the test helpers). Dialogs take their look
// from here and from their own style sheets only.
//
// The dark screens (the main window, the touch sale screens) never put a
// style sheet on the window itself: a window's sheet reaches every dialog it
// opens. Each dark panel styles its own subtree instead, with the colours
// below, so white text stays on the dark panels.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

namespace ui::theme {

// Colours of the dark screens.
inline const QColor kScreen{0x2b, 0x34, 0x40};     // behind the panels
inline const QColor kPanel{0x3a, 0x47, 0x56};      // the line column
inline const QColor kDeep{0x11, 0x18, 0x20};       // figure boxes
inline const QColor kInk{0x1b, 0x22, 0x2b};        // text on light ground
inline const QColor kPaper{0xee, 0xf1, 0xf5};      // dialogs
inline const QColor kDimInk{0xae, 0xb8, 0xc3};     // captions on dark ground
inline const QColor kFigureRed{0xff, 0x5a, 0x4f};  // totals on dark ground

// The family of every font of the program.
QString fontFamily();
// A font of the program's family at `pixels`.
QFont font(int pixels, bool bold = false);

QPalette palette();
QString styleSheet();
// The sheet of the light list windows (search boxes, grids, a green
// command "RzBitBtn2"/"RzBitBtn3"), whatever screen opens them.
QString listWindowStyle();

// Sets the style, the palette, the font and the style sheet of the running
// QApplication. Does nothing without one (a console program); a second call
// changes nothing.
void apply();

// WCAG contrast ratio of two colours (1 to 21).
double contrast(const QColor& a, const QColor& b);
// Dark or white text, whichever reads better on `back`.
QColor readableOn(const QColor& back);

// Gives `label` the largest font up to `pixels` (and down to `minPixels`)
// at which its text fits its width, so a figure is never cut.
void fitText(QLabel* label, int pixels, int minPixels = 8);

}  // namespace ui::theme
