#pragma once
// What the account picker and the card entry show, and the look-ups that
// give it to them. The windows only show rows; the caller that closes a bill
// hands them the look-up (sale/accounts.h), so the reading of the accounts
// stays with the sale layer.
//
// Both look-ups throw on a database error; the windows show it.

#include <QList>
#include <QMetaType>
#include <QString>
#include <functional>
#include <optional>

#include "data/money.h"

namespace ui {

// One account of the picker.
struct AccountRow {
    QString sid;   // SID
    QString name;  // SNAME
};
// The accounts whose names contain `typed` (all of them when it is empty),
// in the order the picker lists them.
using AccountSearch = std::function<QList<AccountRow>(const QString& typed)>;

// The account a typed account or member-card number names.
struct CardAccount {
    QString sid;     // SID
    QString name;    // SNAME
    Money discount;  // DISCOUNT, in percent
    Money balance;   // SBALANCE
};
// The account of a typed number; nothing when it names none.
using CardLookUp = std::function<std::optional<CardAccount>(const QString& typed)>;

}  // namespace ui

// They travel in a question's `extra` (keys "search" and "lookUp").
Q_DECLARE_METATYPE(ui::AccountSearch)
Q_DECLARE_METATYPE(ui::CardLookUp)
