#pragma once
// Users, rights and passwords.
//
// A right is a text column of the user's row. It is read in one of two ways,
// and each caller says which:
//  - exactly: only "True" grants (also "NO" / "False" tests compare exactly);
//  - yes/no: grants when the text begins with "T", "t", "Y" or "y".

#include <QString>

class Dataset;

namespace users {

enum class Reading { Exact, YesNo };

bool isTrue(const QString& value);  // exactly "True"
bool isYes(const QString& value);   // begins with T, t, Y or y
bool grants(const QString& value, Reading how);

// The right `column` of the row on which `userTable` stands; false when the
// table is closed, empty or lacks the column.
bool hasRight(const Dataset& userTable, const QString& column, Reading how = Reading::Exact);

// Stored passwords may be kept in a shifted form: every character's code
// raised by a fixed amount, wrapping within a byte. Typed text is compared
// as typed first and in this form second (log-in, change of user, log-off,
// "Free Item").
inline constexpr int kPasswordShift = 7;
QString shiftPassword(const QString& typed);

}  // namespace users
