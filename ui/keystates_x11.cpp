// The lock states read from the X server. Kept apart: the X11 headers
// define names (KeyPress, None, Bool) that clash with Qt's.

#include <QGuiApplication>
#include <optional>

#include "ui/keystates.h"

#ifdef TILL_HAVE_X11
#include <X11/XKBlib.h>
#endif

namespace ui {

std::optional<LockStates> readLockStates() {
#ifdef TILL_HAVE_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    auto lit = [display](const char* name) -> std::optional<bool> {
        const Atom atom = XInternAtom(display, name, True);
        Bool on = False;
        if (atom == 0 || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            return std::nullopt;
        return on != False;
    };
    const std::optional<bool> caps = lit("Caps Lock"), num = lit("Num Lock");
    if (!caps || !num) return std::nullopt;
    return LockStates{*caps, *num};
#else
    return std::nullopt;
#endif
}

}  // namespace ui
