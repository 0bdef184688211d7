#include "ui/widgetdialogs.h"

namespace ui {

// The password keypad and the one-line password box.
void registerUserDialogs(WidgetDialogs&) {}

}  // namespace ui
