#pragma once
// Driving the modal windows of the modal-question seam from a test.

#include <QApplication>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "platform/dialogs.h"

// Runs `fn` on the modal window of type W once it is up. A window left open
// by a failed check, or any other window, is closed so that a failing test
// cannot hang.
template <class W>
void whenShown(std::function<void(W&)> fn) {
    QTimer::singleShot(0, [fn] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* w = qobject_cast<W*>(top)) {
            fn(*w);
            if (w->isVisible()) w->close();
        } else {
            qWarning("the expected window is not showing");
            if (top) top->close();
        }
    });
}

// A question of `kind` with its extra values.
inline ui::Question question(const QString& kind, const QVariantMap& extra = {}) {
    ui::Question q;
    q.kind = kind;
    q.extra = extra;
    return q;
}
