#include "ui/theme_lines.h"

#include "ui/theme.h"

namespace ui::theme {

namespace {
// The colour as the screens store it: blue in the high byte, red in the
// low byte (0x00BBGGRR).
constexpr int kHeldLine = 13421823;
}  // namespace

QColor heldLineGround() {
    return stored(kHeldLine);
}

QColor lineGround() {
    return kBase;
}

}  // namespace ui::theme
