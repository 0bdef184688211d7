#include "ui/windowkeys.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

bool matches(const QList<QKeySequence>& keys, QKeyCombination key) {
    const QKeySequence wanted(key);
    for (const QKeySequence& k : keys)
        if (k.matches(wanted) == QKeySequence::ExactMatch) return true;
    return false;
}

// The widget is part of `window` and its shortcuts reach it: a menu's own
// actions work only while the menu is open, so a menu does not count.
bool inWindow(const QWidget* w, const QWidget* window) {
    return w->window() == window && !qobject_cast<const QMenu*>(w) && (w == window || w->isVisible());
}

}  // namespace

bool windowBindsKey(const QWidget* window, QKeyCombination key) {
    if (!window) return false;
    QList<const QWidget*> widgets{window};
    for (const QWidget* w : window->findChildren<QWidget*>()) widgets << w;
    for (const QWidget* w : widgets) {
        if (!inWindow(w, window)) continue;
        for (const QAction* a : w->actions())
            if (a->isEnabled() && a->isVisible() && a->shortcutContext() != Qt::WidgetShortcut &&
                matches(a->shortcuts(), key))
                return true;
    }
    for (const QShortcut* s : window->findChildren<QShortcut*>()) {
        const auto* owner = qobject_cast<const QWidget*>(s->parent());
        if (s->isEnabled() && owner && inWindow(owner, window) && matches(s->keys(), key)) return true;
    }
    return false;
}

bool receiverWindowBindsKey(QObject* receiver, QKeyCombination key) {
    if (auto* w = qobject_cast<QWidget*>(receiver)) return windowBindsKey(w->window(), key);
    // Keys reach a window of the platform first, on their way to its widget.
    if (auto* window = qobject_cast<QWindow*>(receiver)) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window) return windowBindsKey(w, key);
    }
    return false;
}

}  // namespace ui
