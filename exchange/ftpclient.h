#pragma once
// One file to or from an FTP account: log in, change to the account's folder, set the transfer
// type "TYPE L 8" (8-bit bytes), move the file in passive mode, log out.
//
// A download is written beside its target and an upload under a name of its own; each takes
// its name only once the whole file arrived, so a dropped connection never leaves a cut-off
// file under the target's name.

#include <QString>
#include <functional>

#include "platform/outcome.h"

namespace ftp {

struct Account {
    QString host;  // "name" or "name:port"
    int port = 21;
    QString user;
    QString password;
    QString folder;  // changed to after logging in; empty: the login folder; "/x": absolute
};

// Called with 0..100 while a file moves.
using Progress = std::function<void(int percent)>;

// The account's host and port: a host written "name:port" gives its own port.
void splitHost(const QString& text, QString* host, int* port, int defaultPort = 21);

// Fetches `remoteName` from the account's folder into `localPath`.
Outcome download(const Account& account, const QString& remoteName, const QString& localPath,
                 const Progress& progress = {});

// Sends `localPath` as `remoteName` into the account's folder, replacing a file of that name.
// The file travels under a name of its own and is renamed to `remoteName` only once it all
// arrived, so a cut transfer leaves the file already there as it was; the part that arrived is
// removed when the server still answers.
Outcome upload(const Account& account, const QString& localPath, const QString& remoteName,
               const Progress& progress = {});

}  // namespace ftp
