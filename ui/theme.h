#pragma once
// The program's one look: a light palette and one application style sheet,
// set once at start-up (and by the test helpers). Every colour the windows
// show is one of the roles below, or a colour the till's data stores (an
// item's card, a table's state, a message's colour).
//
// Windows never carry style sheets of their own. A window names its look
// with a property (`setLook`, `setState`) and the application sheet styles
// it; a sheet on a window would reach every dialog it opens. The dark
// screens (the main window, the touch sale screens, the tables board) are
// styled panel by panel, so a dialog opened over them keeps the light look.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QVariant>

class QAbstractButton;
class QLabel;
class QWidget;

namespace ui::theme {

// Light ground: dialogs, lists, forms.
inline const QColor kInk{0x1b, 0x22, 0x2b};      // text on light ground
inline const QColor kPaper{0xee, 0xf1, 0xf5};    // dialogs; text on dark ground
inline const QColor kBase{0xff, 0xff, 0xff};     // entries, grids, cards
inline const QColor kGridAlt{0xf3, 0xf5, 0xf8};  // every other row, list grounds
inline const QColor kLine{0x5c, 0x66, 0x70};     // borders, quiet text
inline const QColor kButton{0xe2, 0xe7, 0xee};   // light keys
inline const QColor kPressed{0xb9, 0xc4, 0xd0};  // a key held down
inline const QColor kHeading{0x3d, 0x5a, 0x80};  // grid headers, group titles (white text)
inline const QColor kAccent{0x2f, 0x6f, 0xb3};   // selection, focus, the main command
inline const QColor kMarker{0xf2, 0xc9, 0x4c};   // the chosen card, the focused key
inline const QColor kNote{0xff, 0xf4, 0xd0};     // tool tips, a chosen note
inline const QColor kWarning{0xb0, 0x00, 0x00};  // warnings and red figures on light ground
// Commands by meaning (white text on each).
inline const QColor kGo{0x1f, 0x7a, 0x35};    // confirm, save, sell
inline const QColor kStop{0xa8, 0x36, 0x2b};  // cancel, delete, exit
inline const QColor kWarm{0xa4, 0x52, 0x0f};  // tables, the day's close
// Dark screens.
inline const QColor kScreen{0x2b, 0x34, 0x40};     // behind the panels
inline const QColor kPanel{0x3a, 0x47, 0x56};      // the line column
inline const QColor kDeep{0x11, 0x18, 0x20};       // figure boxes, status bars
inline const QColor kCommand{0x34, 0x59, 0x7e};    // keys on dark ground
inline const QColor kDimInk{0xae, 0xb8, 0xc3};     // captions on dark ground
inline const QColor kFigureRed{0xff, 0x7b, 0x70};  // totals and alerts on dark ground

// The family of every font of the program.
QString fontFamily();
// A font of the program's family at `pixels`.
QFont font(int pixels, bool bold = false);

QPalette palette();
// The one application style sheet.
QString styleSheet();

// Sets the style, the palette, the font and the style sheet of the running
// QApplication, and the captions dialogs show where no title bar is drawn
// (ui/dialogcaptions.h). Does nothing without one (a console program); a
// second call changes nothing.
void apply();

// Gives `w` the look `look` of the application sheet ("list", "tool",
// "framed", ...), restyling it when it is already shown.
void setLook(QWidget* w, const char* look);
// Sets the state property `name` of `w` ("current", "ringing", "good", ...)
// that the application sheet colours, restyling `w` only when it changes.
void setState(QWidget* w, const char* name, const QVariant& value);

// A colour as the till's settings and tables store it: 0x00BBGGRR.
QColor stored(int bgr);
// Colours that come from data (a card, a table state, a message): `w` shows
// `back` with `ink` (readable on `back` when not given), and with
// `checkedBack` while it is a checked button. An invalid `back` gives `w`
// the sheet's colours again.
void setDataColours(QWidget* w, const QColor& back, const QColor& ink = QColor(),
                    const QColor& checkedBack = QColor());
// A text colour that comes from data (a message's colour): `w` shows its
// text in `ink` on the ground the sheet gives it.
void setInk(QWidget* w, const QColor& ink);
// Sizes of scroll bars, check boxes and drop-down rows of a touch panel
// scaled by `k` (1.0 at 1024x768).
void setTouchSizes(QWidget* w, double k);

// WCAG contrast ratio of two colours (1 to 21).
double contrast(const QColor& a, const QColor& b);
// Dark or white text, whichever reads better on `back`.
QColor readableOn(const QColor& back);

// Gives `label` the largest font up to `pixels` (and down to `minPixels`)
// at which its text fits its width, so a figure is never cut.
void fitText(QLabel* label, int pixels, int minPixels = 8);

}  // namespace ui::theme
