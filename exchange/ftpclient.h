#pragma once
// One file to or from an FTP account: log in, change to the account's folder, set the transfer
// type "TYPE L 8" (8-bit bytes), move the file in passive mode, log out.
//
// A download is written beside its target and an upload under a name of its own; each takes
// its name only once the whole file arrived, so a dropped connection never leaves a cut-off
// file under the target's name.
//
// Time limits: the server has kAnswerSeconds to accept the connection and to answer each
// command (the greeting and the log-in included); a transfer that moves no data for
// kStallSeconds is given up. A failure on a limit says how long was waited, as measured.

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

inline constexpr int kAnswerSeconds = 15;
inline constexpr int kStallSeconds = 60;

// Called with 0..100 while a file moves.
using Progress = std::function<void(int percent)>;

// What a transfer can be stopped by, and what became of it beyond its outcome.
struct Control {
    std::function<bool()> stop;  // asked several times a second; true ends the transfer
    Progress progress;           // when set, used in place of the call's own progress
    bool loginRefused = false;   // the server refused the user or the password
    bool stopped = false;        // `stop` ended it
};

// Runs one transfer, given as a function of its Control, and gives its outcome: a window runs
// it on a thread of its own while it stays live (the function owns what it uses, and calls
// the Control's progress on that thread). Empty: it runs on the caller's thread.
using Runner = std::function<Outcome(const std::function<Outcome(Control&)>& transfer)>;

// Runs `transfer` through `run`, or here when there is none, with `progress` as its progress.
Outcome runTransfer(const Runner& run, const std::function<Outcome(Control&)>& transfer,
                    const Progress& progress = {});

// The account's host and port: a host written "name:port" gives its own port.
void splitHost(const QString& text, QString* host, int* port, int defaultPort = 21);

// Fetches `remoteName` from the account's folder into `localPath`.
Outcome download(const Account& account, const QString& remoteName, const QString& localPath,
                 const Progress& progress = {}, Control* control = nullptr);

// Sends `localPath` as `remoteName` into the account's folder, replacing a file of that name.
// The file travels under a name of its own and is renamed to `remoteName` only once it all
// arrived, so a cut transfer leaves the file already there as it was; the part that arrived is
// removed when the server still answers.
Outcome upload(const Account& account, const QString& localPath, const QString& remoteName,
               const Progress& progress = {}, Control* control = nullptr);

}  // namespace ftp
