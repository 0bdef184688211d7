#include "platform/hotkeys.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QtGui/QKeyEvent>

#include "platform/dialogs.h"

namespace platform {

namespace {

// The key as registered: numeric-keypad keys count as the ordinary ones.
// The modifiers are those held when the key went down (the input event's
// own state), read inline so this library needs no GUI library to link.
int combined(const QKeyEvent& e) {
    return QKeyCombination(e.QInputEvent::modifiers() & ~Qt::KeypadModifier, Qt::Key(e.key())).toCombined();
}

}  // namespace

HotKeys::HotKeys(QObject* parent) : QObject(parent) {}

HotKeys::~HotKeys() {
    uninstall();
}

void HotKeys::add(QKeyCombination key, std::function<void()> handler) {
    keys_.insert(key.toCombined(), std::move(handler));
}

void HotKeys::install() {
    if (installed_ || !QCoreApplication::instance()) return;
    QCoreApplication::instance()->installEventFilter(this);
    installed_ = true;
}

void HotKeys::uninstall() {
    if (!installed_) return;
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    installed_ = false;
}

bool HotKeys::trigger(QKeyCombination key) {
    auto it = keys_.constFind(key.toCombined());
    if (it == keys_.constEnd()) return false;
    // A hot key pressed while another one's window is open does nothing.
    if (running_ || !*it) return true;
    const auto handler = *it;
    running_ = true;
    // Keys arrive through the event loop, which an exception must not cross:
    // the failure is shown here.
    try {
        handler();
    } catch (const std::exception& e) {
        ui::show(Outcome::failed(QStringLiteral("The command of this key failed."), e));
    }
    running_ = false;
    return true;
}

bool HotKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t != QEvent::KeyPress && t != QEvent::ShortcutOverride && t != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = combined(*key);
    if (!keys_.contains(k)) return QObject::eventFilter(watched, event);
    // The open window's own command for the key comes first.
    if (windowBinds_ && windowBinds_(watched, QKeyCombination::fromCombined(k)))
        return QObject::eventFilter(watched, event);
    if (t == QEvent::ShortcutOverride) {
        // Keep menus and shortcuts of the windows from taking the key: it
        // arrives as a key press, caught below.
        event->accept();
        return true;
    }
    if (t == QEvent::KeyPress && !key->isAutoRepeat()) trigger(QKeyCombination::fromCombined(k));
    return true;
}

}  // namespace platform
