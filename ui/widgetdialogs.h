#pragma once
// The real answerer of the modal-question seam. Each kind of question is
// answered by a window registered for it; message boxes, yes/no questions
// and plain input boxes are built in.

#include <QHash>
#include <functional>

#include "platform/dialogs.h"

namespace ui {

class WidgetDialogs : public Dialogs {
public:
    using Handler = std::function<Answer(const Question&)>;
    WidgetDialogs();
    // The window that answers questions of `kind` (replaces an earlier one).
    void add(const QString& kind, Handler h) { handlers_.insert(kind, std::move(h)); }
    Answer reply(const Question& q) override;

private:
    QHash<QString, Handler> handlers_;
};

// Registration of the windows of each area (each in its own file).
void registerUserDialogs(WidgetDialogs& d);    // password keypad, password box
void registerSharedDialogs(WidgetDialogs& d);  // keypads, pickers, small dialogs

}  // namespace ui
