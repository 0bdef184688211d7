#include "ui/widgetdialogs.h"

namespace ui {

// The shared keypads, pickers and small dialogs.
void registerSharedDialogs(WidgetDialogs&) {}

}  // namespace ui
