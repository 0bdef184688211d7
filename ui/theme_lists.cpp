/*
 * Returns one fixed colour, built anew on each call, for the item lists' price column.
 */
#include "ui/theme_lists.h"

namespace ui::theme {

QColor priceColumnGround() {
    return QColor(0xdc, 0xf0, 0xe0);
}

}  // namespace ui::theme
