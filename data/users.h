#pragma once
// Users, rights and passwords.
//
// Every person working at the till is a row of the users table (the local
// copy "user_.db" of the back office's USER_). A right is a text column of
// that row. It is read in one of two ways, and each caller says which:
//  - exactly: only "True" grants (also "NO" / "False" tests compare exactly);
//  - yes/no: grants when the text begins with "T", "t", "Y" or "y".
//
// Screens call these helpers instead of comparing the texts themselves.

#include <QHash>
#include <QString>
#include <optional>

#include "data/db/value.h"
#include "data/money.h"

class Dataset;
namespace db {
class Connection;
}

namespace users {

enum class Reading { Exact, YesNo };

bool isTrue(const QString& value);  // exactly "True"
bool isYes(const QString& value);   // begins with T, t, Y or y
bool grants(const QString& value, Reading how);

// --- rights read without a password, on the row where `userTable` stands ---

// The right `column` of the current row; false when the table is closed,
// empty or lacks the column.
bool hasRight(const Dataset& userTable, const QString& column, Reading how = Reading::Exact);
// Waiter mode: ALLTABLE holds exactly "NO" (a waiter sees only his own
// tables). "No", "no" or an empty value are not waiter mode.
bool isWaiter(const Dataset& userTable);
// Closing table, delivery and room bills: refused only when CLOSETABLE holds
// exactly "False"; empty or anything else grants.
bool mayCloseTables(const Dataset& userTable);
// The highest discount percent the user may give (MAXDISCOUNT); nothing when
// the column is missing or empty, in which case no limit applies. A text
// that is not a number throws MoneyParseError.
std::optional<Money> maxDiscount(const Dataset& userTable);

// --- passwords -------------------------------------------------------------

// Stored passwords may be kept in a shifted form: every character's code
// raised by a fixed amount, wrapping within a byte. Whoever writes shifted
// passwords into the users table must use the same amount.
inline constexpr int kPasswordShift = 7;
QString shiftPassword(const QString& typed);

// A typed text longer than a password column can hold (20 characters)
// becomes a single blank (change of user, log-off, control panel).
QString blankIfTooLong(const QString& typed);

// Moves `userTable` to the row whose PASS equals `typed` exactly (case
// counts). An empty text finds no row: a user without a password cannot be
// picked by pressing OK on an empty entry. The row stays where it was when
// nothing is found. Only the choice of who is logged in moves the current
// user; a password typed for one command uses `authorise` instead.
bool locatePassword(Dataset& userTable, const QString& typed);

// The check with fallback (log-in, change of user, log-off): the typed text
// as typed, then in its shifted form. Moves `userTable` to the row found and
// gives its USERNAME; empty when none.
QString findUser(Dataset& userTable, const QString& typed);

// --- a password typed to authorise one command ------------------------------
//
// A password typed for a void, a discount, the Zed and the like authorises
// that command alone. Its user's row is read without moving the users table,
// so the rights of the logged-in user hold again once the command is done,
// and whatever the command stamps with a user names the one who typed it.

enum class Match {
    AsTyped,    // the plain check
    OrShifted,  // also the shifted form, as at log-in
};

// The row of the user whose password authorised a command, as it stood when
// the password was typed.
class Authoriser {
public:
    Authoriser() = default;  // nobody
    explicit operator bool() const { return found_; }
    const QString& name() const { return name_; }  // USERNAME
    bool hasRight(const QString& column, Reading how = Reading::Exact) const;
    // MAXDISCOUNT, read as maxDiscount() reads it.
    std::optional<Money> maxDiscount() const;

private:
    friend Authoriser authorise(Dataset&, const QString&, Match);
    bool found_ = false;
    QString name_;
    QHash<QString, db::Value> row_;  // by upper-case column name
};

// The user whose PASS is `typed` (exactly, case counts; with OrShifted also
// its shifted form). An empty text or a closed table finds nobody. The
// table's current row does not move.
Authoriser authorise(Dataset& userTable, const QString& typed, Match match = Match::AsTyped);

// The plain check (every other guarded command): the typed text, exactly as
// typed, must find a row whose `right` is exactly "True". The table's
// current row does not move.
bool checkRight(Dataset& userTable, const QString& typed, const QString& right);

// Asking for the password of a guarded command.
enum class Entry {
    Keypad,  // the full-screen password keypad
    Box,     // the one-line password box ("Password Dialog")
};
struct AskOptions {
    Entry entry = Entry::Keypad;
    // The caller's own users table is closed once the check is done. Leave
    // it open for the data module's own table, whose row is the current user.
    bool closeTable = true;
    // A text longer than 20 characters counts as one blank.
    bool blankLongText = false;
};
// Asks for a password and runs the plain check of `right` on `userTable`
// (opened first when closed). False on Cancel, on a password that finds no
// row and on a right that is not exactly "True"; the caller decides what to
// say. A table that cannot be read grants nothing and is shown as a failure.
bool askRight(Dataset& userTable, const QString& right, const AskOptions& options = {});

// Before the users are copied from the back office: adds the settings right
// possett to the back office's USER_ and grants it to everybody, only when
// the column was missing. A back office out of reach throws; a column that
// cannot be added is logged.
void patchBackOfficeUsers(db::Connection& server);

}  // namespace users
