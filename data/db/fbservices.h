#pragma once
// The Firebird services a till's database tools use: validation, backup,
// restore and adding a database user, through the client library's services
// API. A local file goes to the embedded engine's service manager, a
// "host:path" or "host/port:path" target to that server's.
//
// The tools behind these services end "successfully" even when they report
// errors, so a result is ok only when the service raised no error and its
// output names none.
//
// A service may run for long, or hang inside the engine on a damaged file:
// its output is read with a wait of a second at a time, and between two
// reads the caller's stop flag is asked; a stopped service is left (the
// engine's service manager is detached) and the result says it was stopped.
// A server that does not answer the attach is given up after
// kServiceConnectSeconds.

#include <QString>
#include <QStringList>
#include <functional>

namespace db {

struct ServiceResult {
    bool ok = false;
    bool stopped = false;  // the caller's stop flag ended it
    QStringList lines;     // the service's output, line by line
    QString error;         // why it is not ok
};

// Asked between two reads of a service's output; true ends the service.
using StopFlag = std::function<bool()>;

inline constexpr int kServiceConnectSeconds = 10;

class FbServices {
public:
    FbServices(QString user, QString password);

    // Full validation without changing the database (checksums ignored,
    // shadows dropped).
    ServiceResult validate(const QString& database, const StopFlag& stop = {}) const;
    // A verbose backup into `backupFile`, which must not exist, without
    // garbage collection. `salvage` also ignores checksums and limbo
    // transactions, for a damaged database nobody else has attached.
    ServiceResult backup(const QString& database, const QString& backupFile, bool salvage = false,
                         const StopFlag& stop = {}) const;
    // Restores `backupFile` over `database` (replacing it, using all space);
    // ok only when the restore reached its end.
    ServiceResult restore(const QString& backupFile, const QString& database,
                          const StopFlag& stop = {}) const;
    // Adds a user to the security database of the server that serves
    // `database`; an existing user gets the password instead.
    ServiceResult addUser(const QString& database, const QString& name, const QString& password) const;

private:
    QString user_, password_;
};

}  // namespace db
