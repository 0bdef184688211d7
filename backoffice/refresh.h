#pragma once
// The refreshes of the till's copies of the back office's master data, and
// the upload of the contacts entered at the till.
//
// Every copy runs in one transaction of its target: a copy that fails
// leaves the till's previous copy whole, and the failure is reported (the
// other copies still run). Each command returns an Outcome:
//  - done: everything was refreshed; the window says "The Refresh Is
//    Complete" where the command does;
//  - refused with an empty message: the command does nothing here (a
//    waiter, a till that exports, a question answered Cancel); nothing to
//    show;
//  - failed: what was not refreshed and why; the rest was.

#include <QString>
#include <functional>

#include "data/stockrefresh.h"
#include "platform/outcome.h"

class Tposmodule;

namespace backoffice {

inline const QString kRefreshComplete = QStringLiteral("The Refresh Is Complete");
inline const QString kRefreshQuestion = QStringLiteral("Are You Sure to Refresh  The Stock List?");
inline const QString kStockRefreshError = refresh::kStockRefreshError;
inline const QString kAccountRefreshError = QStringLiteral("Acc# Refresh Error!!");

// Shows the FTP exchange window modally (the full refreshes run it first
// when the settings' FTPAUTO is "AUTO").
using FtpExchange = std::function<void()>;

// "Stock Refresh" (F10) and the cash invoice's "Refresh Stock list": the
// items again from the back office, the price increase on them, no
// question asked. Nothing on a till that exports (EXTYESNO "YES").
Outcome refreshStock(Tposmodule& m);

// "Refresh Stock Only": currencies, items (and those of the second back
// office), per-site quantities, barcodes, assemblies, descriptions, the
// price increase. Asks kRefreshQuestion first.
Outcome refreshStockOnly(Tposmodule& m, const FtpExchange& ftp = {});

// "Refresh ALl": accounts, companies, contacts (the till's up, then all
// down; those not sent yet stay at the till), users, currencies, sites and
// quantities; the current user stays the current user, and one no longer
// among the users logs off: the password keypad asks until a password finds
// a user, who becomes the current user.
Outcome refreshAll(Tposmodule& m, const FtpExchange& ftp = {});

// "Copy Stock": the back office's item list into the till's MYSTOCK.
Outcome copyStock(Tposmodule& m);

// "Load Images": the item pictures and notes ("itinfo.db").
Outcome loadImages(Tposmodule& m);

// The contacts entered at the till (FAX "POS") up to the back office, each
// once: a contact without an ID takes the back office's next number first
// and keeps it, and a contact the back office holds under its ID is not sent
// again. A contact the back office refuses is named in the failure and the
// others are still sent; it stays at the till for the next time. Done at
// once when there is nothing to send.
inline const QString kContactsNotSent = QStringLiteral(
    "%1 contacts entered at this till were not sent to the back office; "
    "they stay at the till and are sent next time.");
Outcome uploadTillContacts(Tposmodule& m);

}  // namespace backoffice
