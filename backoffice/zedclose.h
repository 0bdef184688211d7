#pragma once
// The end-of-day close ("Zed"): recompute the bills, refuse while a cash or
// delivery bill is in progress, check a manager's password and the date,
// stamp the day header, queue the mall documents, print the Z report, post
// the day in one transaction (DOEMPTY), send the mall documents, then hand
// over to the back-office transfer, the till export or the FTP exchange.
// Without widgets: the main window fills the hooks and acts on the result.

#include <QDate>
#include <QString>
#include <functional>

#include "platform/outcome.h"

class Dataset;
class Tposmodule;
namespace db {
class Connection;
}
namespace report {
class Report;
}

namespace zed {

inline const QString kOpenBills = QStringLiteral("Please Close All Invoices!!!!");
inline const QString kCheckDate = QStringLiteral("Check The Date Of System!!!!");
inline const QString kPostingFailed = QStringLiteral("Error To local Posting Try Again Later !!!");
inline const QString kZNotPrinted = QStringLiteral(
    "The Z report was not printed: %1\nThe day is posted; \"Print Old Z-Report\" shows it again.");
inline const QString kMallNotSent = QStringLiteral("The mall files were not all sent: %1");
inline const QString kMallNotPrepared =
    QStringLiteral("The mall files of the day could not be prepared, so the day was not closed: %1");
inline const QString kTillBusy = QStringLiteral(
    "Another till is still working on the day's bills, so the day was not closed. Close it again "
    "when that till has finished.");

// Seconds the posting waits for a row another till holds before it gives up.
inline constexpr int kLockWaitSeconds = 5;

enum class Result {
    Stopped,        // refused or cancelled, or the posting refused; nothing posted
    PostingFailed,  // the posting was rolled back and said so: run "Maintenance With New SN"
    Exported,       // the till export ran; it ends the program itself
    Closed,         // the day is closed: close the main window, which ends the program
};

// What runs after the posting, filled by the main window. An empty hook is
// left out (a missing FTP exchange window is logged).
struct Hooks {
    std::function<void()> transfer;     // to the back office, when TRSERVER reads yes
    std::function<void()> exportSales;  // the till export, when EXTYESNO is "YES"
    std::function<void()> ftpWindow;    // the FTP exchange window, when FTPAUTO is "AUTO"
};

// The mall documents a posting queues with the bills it closes.
struct MallDay {
    QString cashName;
    QDate dayDate;  // the day header's date
    QDate today;
};

// Posts the working day: DOEMPTY in one snapshot transaction of its own,
// committed whole or rolled back whole. Inside it, before anything is
// written: a cash or delivery bill in progress refuses the posting
// (kOpenBills), so that a bill another till is selling is never closed
// under it; with `mall`, the documents of exactly the bills posted are
// queued, and a day whose documents cannot be queued is not posted
// (refused with kMallNotPrepared).
// A row another till holds is waited for kLockWaitSeconds, then the
// posting is refused with kTillBusy. Any other error fails it with
// kPostingFailed.
Outcome postDay(db::Connection& pos, const MallDay* mall = nullptr);

// The close. `users` is the main window's own users table ("user_.db",
// opened here when closed, closed again before the posting); `zReport` is
// the report every document prints through (null: no Z report).
Result run(Tposmodule& m, Dataset& users, report::Report* zReport, const Hooks& hooks = {});

}  // namespace zed
