#pragma once
// The DOS printer device "prn": raw bytes for the printer that the cash
// drawer hangs on, written to the device or file named by till.conf's
// prn_device (a relative name is a file in the working folder).

#include <QByteArray>
#include <QString>

#include "platform/outcome.h"

namespace platform {

// The path "prn" stands for.
QString prnDevicePath();

// Writes `bytes` to "prn", appending to a file; failed when the device
// cannot be opened or does not take every byte.
Outcome writeToPrn(const QByteArray& bytes);

}  // namespace platform
