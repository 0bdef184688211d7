#pragma once
// Showing the touch cash screen for the bill the main window's launcher
// prepared (the launcher itself narrows the bills query, appends the "Take
// Away" bill and saves or drops it afterwards).

class QWidget;
class Tposmodule;

// Creates the screen with its tender dialog and closing commands, hides
// "Print", shows it maximised and modal, and frees it. True when it returned
// OK. With `multiPrice` the multi-price screen is shown instead, with its own
// closings.
bool showTouchCashScreen(Tposmodule& m, QWidget* parent, bool multiPrice = false);
