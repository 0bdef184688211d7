#include "ui/keystates.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace ui {

KeyStates::KeyStates(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sbKeyStates"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    sbCaps = new QLabel(QStringLiteral("CAPS"), this);
    sbCaps->setObjectName(QStringLiteral("sbCaps"));
    sbNum = new QLabel(QStringLiteral("NUM"), this);
    sbNum->setObjectName(QStringLiteral("sbNum"));
    for (QLabel* l : {sbCaps, sbNum}) {
        l->setProperty("translate", false);
        row->addWidget(l);
    }
    // Every key of the program passes here; a lock key changes a state.
    qApp->installEventFilter(this);
    poll_ = new QTimer(this);
    poll_->setInterval(1000);
    connect(poll_, &QTimer::timeout, this, &KeyStates::refresh);
    poll_->start();
    display(readLockStates().value_or(LockStates{}));
}

KeyStates::~KeyStates() {
    qApp->removeEventFilter(this);
}

bool KeyStates::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    // A key event reaches the filter once for each object it travels
    // through; only its delivery to the widget it is meant for counts (the
    // focus widget, else the active window).
    QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (!first || watched != first) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    if (const std::optional<LockStates> read = readLockStates()) {
        display(*read);
    } else if (!k->isAutoRepeat()) {
        LockStates s = states_;
        if (k->key() == Qt::Key_CapsLock) s.caps = !s.caps;
        if (k->key() == Qt::Key_NumLock) s.num = !s.num;
        display(s);
    }
    return false;
}

void KeyStates::refresh() {
    if (const std::optional<LockStates> read = readLockStates()) display(*read);
}

void KeyStates::display(const LockStates& s) {
    states_ = s;
    // A lock that is off is dimmed.
    sbCaps->setEnabled(s.caps);
    sbNum->setEnabled(s.num);
}

}  // namespace ui
