/*
 * Implements the widget-free bill session of a touch sale screen. The constructor binds the
 * screen's pending quantity and point balance by reference, so the session and the screen always
 * read the same values. say, pendingChanged and totals forward to callbacks that a screen may
 * leave empty, so each one is checked before it is called.
 */
#include "sale/touchsession.h"

#include <QDebug>

#include "data/dataset.h"
#include "data/p_posmodule.h"
#include "sale/sounds.h"

namespace sale {

TouchSession::TouchSession(Tposmodule& module, Money& pendingQuantity, Money& customerPointBalance,
                           BillKind kind)
    : BillSession(module, kind),
      PendingQuantity(pendingQuantity),
      CustomerPointBalance(customerPointBalance) {}

TouchSession::~TouchSession() = default;

void TouchSession::say(const QString& text, int colour, bool blinking) {
    if (onMessage) onMessage(text, colour, blinking);
}

void TouchSession::play(const QString& sound) {
    sounds::play(sound);
}

void TouchSession::pendingChanged() {
    if (onPending) onPending();
}

TouchTotals TouchSession::totals() {
    const TouchTotals t = sumBill(totalsOptions);
    if (onTotals) onTotals(t);
    return t;
}

Dataset& TouchSession::screenUsers() {
    // The dataset is created on first use only. It is closed before its table and connection are
    // set, since both follow entry.users, and it is reopened on each call so that rows saved since
    // the last call are read.
    if (!users_) users_ = std::make_unique<Dataset>(QStringLiteral("touser"));
    users_->close();
    if (entry.users == EntryOptions::Users::PosTable) {
        users_->setTableName(QStringLiteral("USER_"));
        users_->setConnection(&m.pos());
    } else {
        users_->setTableName(QStringLiteral("user_"));
        users_->setConnection(&m.local(QStringLiteral("USER_.db")));
    }
    users_->open();
    return *users_;
}

int TouchSession::level() const {
    // A screen's priceLevel callback, when set, wins over the PRICE setting.
    return priceLevel ? priceLevel() : m.settingInt(QStringLiteral("PRICE"));
}

}  // namespace sale
