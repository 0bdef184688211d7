#include "ui/theme_lines.h"

namespace ui::theme {

namespace {
// The colour as the screens store it: blue in the high byte, red in the
// low byte (0x00BBGGRR).
constexpr int kHeldLine = 13421823;
}  // namespace

QColor heldLineGround() {
    return QColor(kHeldLine & 0xff, (kHeldLine >> 8) & 0xff, (kHeldLine >> 16) & 0xff);
}

QColor lineGround() {
    return QColor(Qt::white);
}

}  // namespace ui::theme
