#pragma once
// Captions inside dialogs where no title bar is drawn.
//
// A till often runs full screen without a window manager: nobody draws a
// title bar, so a dialog's caption ("Close Table Account", "Select
// Barcode") would go unseen and the cashier could not tell what is asked.
// There, every dialog that has a caption and would have a title bar shows
// the caption inside itself, in a band across its top in the theme's
// heading colours. Dialogs made without a title bar (no border, or a border
// without a caption bar), full-screen ones, and those whose caption is only
// the program's name show nothing more.

class QLabel;
class QWidget;

namespace ui {

// Whether a window manager draws title bars on the screen the program uses:
// not on the offscreen, minimal and framebuffer platforms, nor on an X
// server where no window manager runs (no live _NET_SUPPORTING_WM_CHECK).
bool titleBarsDrawn();

// Installs the captions on the running QApplication (once).
void installDialogCaptions();

// The caption band of `dialog` when it shows one, else null.
QLabel* dialogCaption(const QWidget* dialog);

}  // namespace ui
