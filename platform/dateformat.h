#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The till shows and reads dates in one fixed form, whatever the machine's locale.
namespace platform {

inline constexpr const char* kDateFormat = "dd/MM/yyyy";
inline constexpr const char* kDateTimeFormat = "dd/MM/yyyy hh:mm:ss";

QString formatDate(QDate date);
// Accepts "dd/MM/yyyy" and the short forms "d/M/yyyy"; an invalid date for anything else.
QDate parseDate(const QString& text);
QString formatDateTime(const QDateTime& moment);

// Makes the program's default locale one whose short date format is "dd/MM/yyyy" (with '.' as
// decimal point), so that date edits and QLocale().toString() follow the till's format.
void applyDateFormat();

}  // namespace platform
