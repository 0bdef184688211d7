#pragma once
// Caller ID: the caller-ID modem's serial line cut into lines (each ended
// by CR LF), the caller's number taken from the "NMBR" report, and the
// number kept as the last caller in the data module's MYTEL (one row at
// most), where the customer window finds it.

#include <QByteArray>
#include <QString>
#include <QStringList>

class Tposmodule;

namespace restaurant {

// What the modem is told when its port opens: report the caller's number.
inline const QByteArray kCallerIdOn = QByteArrayLiteral("AT+VCID=1\r");

class CallerIdParser {
public:
    // Feeds received bytes, in order; gives the callers' numbers of the
    // lines the bytes complete. A CR that is not followed by LF is dropped;
    // an LF alone does not end a line.
    QStringList feed(const QByteArray& bytes);

private:
    QByteArray buffer_;
    int terminatorPos_ = 0;  // the terminator character expected next
};

// The caller's number of a complete modem line: the line trimmed, its
// first five characters ("NMBR=") dropped, trimmed again. Null for a line
// without "NMBR" (rings, dates, times, modem answers).
QString callerNumber(const QString& line);

// Keeps `number` as the last caller in MYTEL. True when it is a new number
// (it replaced the one held); false when it is the one already held.
bool rememberCaller(Tposmodule& m, const QString& number);

// The last caller's number; empty when none.
QString lastCaller(Tposmodule& m);

}  // namespace restaurant
