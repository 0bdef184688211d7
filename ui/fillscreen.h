#pragma once
// A window that takes the whole screen, also where no window manager
// maximises windows (a till often runs without one).

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

// The screen of `parent` (else the window's own, else the primary one).
inline void fillScreen(QWidget& w, QWidget* parent = nullptr) {
    QScreen* screen = parent ? parent->screen() : w.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) w.setGeometry(screen->availableGeometry());
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
}

}  // namespace ui
