#pragma once
// The Firebird services a till's database tools use: validation, backup,
// restore and adding a database user, through the client library's services
// API. A local file goes to the embedded engine's service manager, a
// "host:path" or "host/port:path" target to that server's.
//
// The tools behind these services end "successfully" even when they report
// errors, so a result is ok only when the service raised no error and its
// output names none.

#include <QString>
#include <QStringList>

namespace db {

struct ServiceResult {
    bool ok = false;
    QStringList lines;  // the service's output, line by line
    QString error;      // why it is not ok
};

class FbServices {
public:
    FbServices(QString user, QString password);

    // Full validation without changing the database (checksums ignored,
    // shadows dropped).
    ServiceResult validate(const QString& database) const;
    // A verbose backup into `backupFile`, which must not exist, without
    // garbage collection. `salvage` also ignores checksums and limbo
    // transactions, for a damaged database nobody else has attached.
    ServiceResult backup(const QString& database, const QString& backupFile, bool salvage = false) const;
    // Restores `backupFile` over `database` (replacing it, using all space);
    // ok only when the restore reached its end.
    ServiceResult restore(const QString& backupFile, const QString& database) const;
    // Adds a user to the security database of the server that serves
    // `database`; an existing user gets the password instead.
    ServiceResult addUser(const QString& database, const QString& name, const QString& password) const;

private:
    QString user_, password_;
};

}  // namespace db
