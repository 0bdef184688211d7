#pragma once
// The accounts a bill can be charged to: the till's accounts in the local
// copy "sub.db" (its group is the settings' ATTENTION), and the back office's
// accounts and member cards for the card entry. The closing reads them here
// and hands the look-ups to the account picker and the card entry.
//
// Every look-up throws on a database error. Typed text only ever travels as
// a bound parameter.

#include <QList>
#include <QString>
#include <optional>

#include "ui/accountlookup.h"

class Tposmodule;

namespace sale {

// The account group the till lists: the settings' ATTENTION, "POS" when empty.
QString accountAttention(const QString& setting);
// A LIKE pattern matching names that contain `typed` literally ('!' escapes
// '%', '_' and '!').
QString likeContains(const QString& typed);

// The till's accounts of the group `attentionSetting` names whose names
// contain `typed` (all of them when it is empty), highest SID first, read
// from the local copy "sub.db".
QList<ui::AccountRow> findAccounts(Tposmodule& m, const QString& attentionSetting, const QString& typed);
// The same with the till's own group, as the account picker's look-up.
ui::AccountSearch accountSearch(Tposmodule& m);

// The back office's account that `typed` names, as an account number or as
// a member card of an account that is not a main account. Account and card
// numbers are at most 20 characters: a longer text names nothing.
std::optional<ui::CardAccount> lookUpCard(Tposmodule& m, const QString& typed);
// The same as the card entry's look-up.
ui::CardLookUp cardLookUp(Tposmodule& m);

}  // namespace sale
