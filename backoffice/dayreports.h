#pragma once
// The reports of the working day that a manager prints from the main window:
// the X report (the day so far), the detail report, the chef report (sales
// per waiter), the old Z report (the last closed day) and the receipt of one
// bill found by its number.
//
// Each asks for a password on the keypad and needs a right of the user the
// password finds in the main window's own users table ("user_.db"). A
// cancelled keypad ends the command quietly; a password that finds nobody,
// or a user without the right, is told so.

#include <QString>

#include "platform/outcome.h"

class Dataset;
class QWidget;
class Tposmodule;
namespace report {
class Report;
}

namespace dayreports {

enum class DayReport { X, Detail, Chef, OldZ };

inline const QString kReportRight = QStringLiteral("posreport");
inline const QString kOldInvoiceRight = QStringLiteral("posoldinvoice");
inline const QString kWrongPassword = QStringLiteral("Wrong password.");
inline const QString kNoPermission = QStringLiteral("You dont Have permission!!!");

// The template each report previews and the right it needs.
QString templateOf(DayReport which);
QString rightOf(DayReport which);

// The local table the X report reads: every line of the day at the moment
// of printing.
inline const QString kSnapshotFile = QStringLiteral("items.db");

// Asks the password on the keypad and checks `right` (exactly "True") of
// the user it finds in `users`, opened on "user_.db" when closed and closed
// again. Done when granted; refused with an empty message on Cancel (nothing
// to say), with kWrongPassword when nobody has the password, with
// kNoPermission when the user lacks the right; failed when the table cannot
// be read. When granted, `authorisedBy` (if given) takes the user's name.
Outcome askReportRight(Tposmodule& m, Dataset& users, const QString& right, QString* authorisedBy = nullptr);

// Replaces the local "items.db" by every line of the day's bills (open
// tables included), in one transaction: a failed copy leaves the old table
// as it was and is a failure.
Outcome snapshotDayLines(Tposmodule& m);

// The whole command of a report: the password and its right, for the X
// report the snapshot, then the template previewed in `r`. A missing
// template is refused with its name; a failed snapshot previews nothing.
// The report's user ("frxuser_") is the one whose password printed it.
Outcome previewDayReport(Tposmodule& m, Dataset& users, report::Report& r, DayReport which,
                         QWidget* parent = nullptr);

// "Print Invoice By No": the password and `posreport`, then the bill number
// asked in a number box; the bill of the day with that AUTONO is printed
// with "posinv.fr3" on the settings' PINVOICE (the template's own printer
// when PINVOICE is empty), without a dialog. A number that finds no bill is
// refused and prints nothing. The bills query is opened without its filter
// for the search and closed afterwards, with its lines.
Outcome printInvoiceByNumber(Tposmodule& m, Dataset& users, report::Report& r);
inline const QString kInvoiceTemplate = QStringLiteral("posinv.fr3");

}  // namespace dayreports
