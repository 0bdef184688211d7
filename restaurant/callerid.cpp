/*
 * Splits the modem's byte stream into CR LF lines, picks the caller's number out of "NMBR" lines,
 * and keeps one number in the MYTEL memory table. CallerIdParser holds the unfinished line and how
 * much of the terminator has been seen across feed() calls; rememberCaller() and lastCaller()
 * share the table's single row.
 */
#include "restaurant/callerid.h"

#include "data/p_posmodule.h"

namespace restaurant {

namespace {
const QByteArray kTerminator = QByteArrayLiteral("\r\n");

// Trimmed of blanks and control characters at both ends.
QString trimmed(const QString& s) {
    // A character counts as a blank when its code is 0x20 or lower, so spaces, tabs, CR and LF are
    // all cut.
    qsizetype from = 0, to = s.size();
    while (from < to && s[from].unicode() <= 0x20) ++from;
    while (to > from && s[to - 1].unicode() <= 0x20) --to;
    return s.mid(from, to - from);
}
}  // namespace

QStringList CallerIdParser::feed(const QByteArray& bytes) {
    QStringList numbers;
    for (const char c : bytes) {
        // A matching CR only advances terminatorPos_ and is not stored; a line ends only when the
        // LF that completes CR LF arrives.
        if (c == kTerminator[terminatorPos_]) {
            if (terminatorPos_ == kTerminator.size() - 1) {
                const QString n = callerNumber(QString::fromLatin1(buffer_));
                if (!n.isNull()) numbers << n;
                buffer_.clear();
                terminatorPos_ = 0;
            } else {
                ++terminatorPos_;
            }
            continue;
        }
        // Any other byte restarts the terminator search and is kept; a CR left waiting is dropped.
        terminatorPos_ = 0;
        buffer_.append(c);
    }
    return numbers;
}

QString callerNumber(const QString& line) {
    if (!line.contains(QLatin1String("NMBR"))) return QString();
    QString s = trimmed(line);
    // Blanking rather than removing the first five characters lets the second trim take any spaces
    // after them; "NMBR=5551234" becomes "     5551234" and then "5551234".
    s.replace(0, qMin<qsizetype>(5, s.size()), QString(qMin<qsizetype>(5, s.size()), QLatin1Char(' ')));
    s = trimmed(s);
    // A report with no digits gives an empty, non-null text, so feed() still counts it as a
    // caller.
    return s.isNull() ? QStringLiteral("") : s;
}

bool rememberCaller(Tposmodule& m, const QString& number) {
    // The memory table keeps 20 characters of a number.
    const QString kept = number.left(20);
    Dataset& tel = *m.MYTEL;
    if (!tel.isActive()) tel.open();
    // Compared with the 20 kept characters, so a longer number repeated is still seen as the one
    // held.
    if (!tel.isEmpty() && tel[QStringLiteral("TEL")].asString() == kept) return false;
    // Closing the memory table empties it: it never holds more than one caller.
    tel.close();
    tel.open();
    tel.append();
    tel[QStringLiteral("TEL")].setValue(kept);
    tel.post();
    return true;
}

QString lastCaller(Tposmodule& m) {
    Dataset& tel = *m.MYTEL;
    if (!tel.isActive() || tel.isEmpty()) return QString();
    return tel[QStringLiteral("TEL")].asString().trimmed();
}

}  // namespace restaurant
