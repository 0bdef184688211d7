#pragma once
// The grounds of a bill's lines in the line lists, a part of the program's
// one look: a line held back from the kitchen, and on the table bill every
// line of a bill printed for the guests, stands out on a light rose; any
// other line is white.

#include <QColor>

namespace ui::theme {

// A held-back line, or a line of a printed bill.
QColor heldLineGround();
// Any other line.
QColor lineGround();

}  // namespace ui::theme
