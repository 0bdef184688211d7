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

// Writes `bytes` to "prn", appending where it is a file. The device must be
// there: a missing one is a failure and nothing is created in its place. The
// opening does not wait (a pipe without a reader, a line without a peer fail
// at once); failed too when the device does not take every byte.
Outcome writeToPrn(const QByteArray& bytes);

}  // namespace platform
