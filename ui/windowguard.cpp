/*
 * Installs one application-wide event filter that adapts top-level windows to touch use. In
 * dialogs, Escape and the window-system close box go to a button marked by setEscapeButton(). When
 * a plain window shows, the filter records the window that was active before it, and when the
 * window hides, activation returns to that window. Taps that start soon after any plain window
 * shows or hides are swallowed. The marker property, the opener table and the time of the last
 * window change are the state these paths share.
 */
#include "ui/windowguard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace ui {

namespace {

const char* const kEscapeProperty = "escapeCommand";

// Milliseconds after a window change during which new taps are dropped; 0 turns this off.
int settleMs = 350;

// Windows that handle Escape themselves with a button of their own.
bool ownsEscape(const QWidget* window) {
    return qobject_cast<const QMessageBox*>(window) || qobject_cast<const QInputDialog*>(window);
}

bool isTap(QEvent::Type t) {
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

// A real top-level window: not a menu, tool tip or splash.
bool isPlainWindow(const QWidget* w) {
    if (!w->isWindow()) return false;
    const Qt::WindowType type = w->windowType();
    // Tool, popup and splash types fail this test, so the touch keyboard, a Qt::Tool window,
    // neither restarts the tap timer nor records an opener.
    return type == Qt::Window || type == Qt::Dialog;
}

class WindowGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sits on the application and sees every object's events; events of objects
        // that are not widgets pass untouched.
        if (!w) return false;
        const QEvent::Type type = e->type();
        // Only a bare Escape is handled; with any modifier held, it passes through.
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier)
            return escape(w->window());
        // Spontaneous closes come from the window system, such as the close box; close() calls
        // from code pass through.
        if (type == QEvent::Close && w->isWindow() && e->spontaneous()) return closeBox(w, e);
        if ((type == QEvent::Show || type == QEvent::Hide) && isPlainWindow(w)) windowChanged(w, type);
        if (isTap(type) && e->spontaneous()) return dropTap(type);
        return false;
    }

private:
    bool escape(QWidget* window) {
        // Windows that are not dialogs keep Escape; a dialog without a marked, visible and enabled
        // button swallows it.
        if (!qobject_cast<QDialog*>(window) || ownsEscape(window)) return false;
        if (QAbstractButton* b = escapeButton(window)) b->click();
        return true;  // the window keeps Escape from its default answer
    }

    bool closeBox(QWidget* window, QEvent* e) {
        if (ownsEscape(window)) return false;
        if (QAbstractButton* b = escapeButton(window)) {
            e->ignore();
            b->click();
            return true;
        }
        const Qt::WindowFlags f = window->windowFlags();
        // Frameless windows, and customized windows without the close button hint, have no close
        // box: dialogFlags(false, true, x) builds such a window, so its window-system close is
        // ignored.
        const bool hasCloseBox = !(f & Qt::FramelessWindowHint) &&
                                 (!(f & Qt::CustomizeWindowHint) || (f & Qt::WindowCloseButtonHint));
        if (hasCloseBox) return false;
        e->ignore();
        return true;
    }

    void windowChanged(QWidget* w, QEvent::Type type) {
        changed_.start();
        if (type == QEvent::Show) {
            QWidget* active = QApplication::activeWindow();
            // With no window active (the keyboard went nowhere after the
            // last window closed), the window below this one is its parent's.
            if (!active && w->parentWidget()) active = w->parentWidget()->window();
            // Nothing is recorded when the window being shown is already the active one.
            if (active && active != w) openers_.insert(w, active);
            return;
        }
        // Back to the window that opened this one, once the hiding is done.
        const QPointer<QWidget> opener = openers_.take(w);
        const QPointer<QWidget> closed(w);
        // Runs after the hide has finished and Qt has chosen a new active window; activation is
        // restored only if the opener still exists and is visible, the closed window has not come
        // back, and no other visible window is active.
        QTimer::singleShot(0, qApp, [opener, closed] {
            if (!opener || !opener->isVisible()) return;
            if (closed && closed->isVisible()) return;
            QWidget* active = QApplication::activeWindow();
            if (active && active != closed && active->isVisible()) return;
            opener->activateWindow();
            if (QWidget* focus = opener->focusWidget()) focus->setFocus(Qt::ActiveWindowFocusReason);
        });
    }

    bool dropTap(QEvent::Type type) {
        const bool starts = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                            type == QEvent::TouchBegin;
        // The decision is made when a tap starts and kept until it ends, so a press 100 ms after a
        // window shows is dropped along with its release, even when the release comes after
        // settleMs; a timer that was never started drops nothing.
        if (starts) dropping_ = settleMs > 0 && changed_.isValid() && changed_.elapsed() < settleMs;
        const bool drop = dropping_;
        if (!starts && (type == QEvent::MouseButtonRelease || type == QEvent::TouchEnd)) dropping_ = false;
        return drop;
    }

    QHash<const QWidget*, QPointer<QWidget>> openers_;
    QElapsedTimer changed_;
    bool dropping_ = false;
};

}  // namespace

void setEscapeButton(QAbstractButton* button) {
    button->setProperty(kEscapeProperty, true);
}

QAbstractButton* escapeButton(const QWidget* window) {
    // Returns the first marked button that belongs to this window itself rather than to a child
    // window, and that is visible and enabled.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->property(kEscapeProperty).toBool() && b->window() == window && b->isVisible() &&
            b->isEnabled())
            return b;
    return nullptr;
}

void installWindowGuard() {
    QCoreApplication* app = QCoreApplication::instance();
    // Only a widget application gets the guard, and the property turns later calls into no-ops.
    if (!qobject_cast<QApplication*>(app) || app->property("tillWindowGuard").toBool()) return;
    app->setProperty("tillWindowGuard", true);
    app->installEventFilter(new WindowGuard(app));
}

void setTapSettleTime(int ms) {
    settleMs = ms;
}

}  // namespace ui
