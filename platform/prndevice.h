#pragma once
// The DOS printer device "prn": raw bytes for the printer that the cash
// drawer hangs on, written to the device named by till.conf's prn_device
// (a relative name is a file in the working folder).

#include <QByteArray>
#include <QString>
#include <chrono>

#include "platform/outcome.h"

namespace platform {

// How long a device may take to accept the bytes before the write is given up.
inline constexpr std::chrono::milliseconds kPrnWriteLimit{3000};

// The path "prn" stands for.
QString prnDevicePath();

// Writes `bytes` to "prn". The path must name a character device (a printer
// port) or a named pipe; a missing one is a failure and nothing is created in
// its place, and anything else there (a regular file, a folder) is refused,
// saying what it is. Neither the opening nor the writing waits for ever: a
// pipe without a reader fails at once, a device that does not take every
// byte within kPrnWriteLimit (a printer offline) fails then.
Outcome writeToPrn(const QByteArray& bytes);

}  // namespace platform
