#pragma once
// The grounds of the item lists' columns, a part of the program's one look:
// the price column stands out on a light green, as a figure to read first.

#include <QColor>

namespace ui::theme {

// The "Price" column of an item list.
QColor priceColumnGround();

}  // namespace ui::theme
