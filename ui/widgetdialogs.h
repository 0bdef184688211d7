#pragma once
// The real answerer of the modal-question seam: message boxes, yes/no
// questions, the password keypad and input boxes as windows.

#include "platform/dialogs.h"

namespace ui {

class WidgetDialogs : public Dialogs {
public:
    Answer ask(const Question& q) override;
};

}  // namespace ui
