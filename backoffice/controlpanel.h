#pragma once
// What the control panel does, without the window: the searches of its
// bill lists, closing and reopening bills, force-closing every bill that is
// not an open table, and printing a bill of the day.

#include <QString>

#include "data/db/value.h"
#include "platform/outcome.h"

class Dataset;
class Tposmodule;
namespace db {
class Connection;
}
namespace report {
class Report;
}

namespace control {

// A search typed into a list's search field: the query line that narrows
// the list and the value bound to its parameter. A text that is not a
// number (or no text) gives the blank line: every bill.
struct Search {
    QString line = QStringLiteral(" ");
    QString param;  // the parameter's name; empty for the blank line
    db::Value value;
    bool narrows() const { return !param.isEmpty(); }
};
Search billNumberSearch(const QString& typed);  // "Where autono=:autono"
Search amountSearch(const QString& typed);      // "Where total=:total"
Search closedBillSearch(const QString& typed);  // " AND AUTOCURRFAC=:autono"

// Reopens `query` with the search on its line `line`. When the query cannot
// open so narrowed, the line goes back to blank and the query opens again.
void applySearch(Dataset& query, int line, const Search& s);

// The two warnings every change of a bill asks; true only for OK to both.
bool askTwice(const QString& first);
inline const QString kCloseQuestion = QStringLiteral("Are You Sure To Close The Active Invoice???");
inline const QString kOpenQuestion = QStringLiteral("Are You Sure To Open The 0 Invoice???");
inline const QString kSecondQuestion = QStringLiteral("Are You Realy Sure ???");

// Sets the state of the bill `billId` ("False": closed; "D": an open
// delivery order) in one transaction. Refused when no bill has that ID any
// more.
Outcome setBillState(db::Connection& pos, int billId, const QString& state);
// Closes every bill that is not an open table ("True").
Outcome forceCloseTemporary(db::Connection& pos);

// Moves the data module's bills query to the bill `billId`, reopening the
// query when it does not hold it; refused when the bill is gone.
Outcome moveToBill(Tposmodule& m, int billId);

// "Print Current Invoice ": with "hash.exe" in the till's folder, writes the
// bill's ID into "inv.txt", runs it and waits; otherwise prints "posinv.fr3"
// on the report's printer and then closes the bill. Either way the data
// module's bills query ends on its last row. A bill that is gone prints
// nothing and closes nothing; a failed print closes nothing.
Outcome printCurrentInvoice(Tposmodule& m, report::Report& r, int billId);
bool hashProgramPresent();

}  // namespace control
