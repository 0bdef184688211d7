#pragma once
// Users and passwords.

#include <QString>

namespace users {

// Stored passwords may be kept in a shifted form: every character's code
// raised by a fixed amount, wrapping within a byte. Typed text is compared
// as typed first and in this form second.
inline constexpr int kPasswordShift = 7;
QString shiftPassword(const QString& typed);

}  // namespace users
