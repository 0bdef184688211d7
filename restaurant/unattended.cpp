/*
 * Swaps itself in as the dialogs for its lifetime and back out afterwards. Every question gets a
 * default Answer, and any text is logged and kept in said.
 */
#include "restaurant/unattended.h"

#include <QDebug>

namespace restaurant {

UnattendedDialogs::UnattendedDialogs() : previous_(&ui::dialogs()) {
    ui::setDialogs(this);
}

UnattendedDialogs::~UnattendedDialogs() {
    ui::setDialogs(previous_);
}

ui::Answer UnattendedDialogs::reply(const ui::Question& q) {
    if (!q.text.isEmpty()) {
        qWarning().noquote() << "unattended:" << q.text;
        said << q.text;
    }
    return {};
}

}  // namespace restaurant
