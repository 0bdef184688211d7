#include "platform/dateformat.h"

#include <QLocale>

namespace platform {

QString formatDate(QDate date) {
    return date.toString(QString::fromLatin1(kDateFormat));
}

QDate parseDate(const QString& text) {
    return QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy"));
}

QString formatDateTime(const QDateTime& moment) {
    return moment.toString(QString::fromLatin1(kDateTimeFormat));
}

void applyDateFormat() {
    // British English writes short dates as dd/MM/yyyy and numbers as 1,234.56.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

}  // namespace platform
