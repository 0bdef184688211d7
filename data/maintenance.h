#pragma once
// The database tools of the main window, without their windows: the repair
// and re-keying of the open day, the counter reset, the emptying of the
// posted history, the trigger drops, the database services of the
// validation window and the SQL console's statement run.
//
// Questions and messages go through ui::dialogs(); every statement takes its
// values as bound parameters.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "data/db/fbservices.h"
#include "platform/outcome.h"

class Dataset;
namespace db {
class Connection;
struct Result;
}  // namespace db

namespace maintenance {

// --- "Maintenance With New SN" -------------------------------------------
// The day header's new id: "SIBm", yesterday as a day number (days since
// 30 December 1899) and the till's code `sn`.
QString newHeaderId(QDate today, const QString& sn);
// Deletes every day header row but one (the one the day's bills carry, else
// the earliest); how many went.
int keepOneDayHeader(db::Connection& pos);
// Keeps one day header, asks "Are you SURE to do The Maintenance?", then in
// one transaction resets wild quantities, packs and discounts, re-keys the
// day header, the bills' FNO and the lines (posted invoices waiting for the
// transfer keep their ids); then the second currency's rate for posted
// invoices without one, "The Maintenance is Done." and the posting procedure
// again. A failed repair is rolled back and returned.
Outcome withNewSN(db::Connection& pos, const QString& sn, QDate today);

// --- "Maintenance Of Next Invoice" -----------------------------------------
// The next bill id := 1 + the highest bill id of the open day and of the
// last closed day (in the history); the line generator := the sum of
// the highest line ids of ITEMS and ITEMS3. Each step on its own.
Outcome resetCounters(db::Connection& pos);

// --- "Empty Pos data" ------------------------------------------------------
// The day's access code.
int accessCode(QDate today);
// A safety copy's file (a local path) for a run at `now`: named after the
// date and time, and never the name of an existing file.
QString newSafetyCopyFile(const QDateTime& now);
// A new safety copy of `database` (a backup made through the services) for
// the run at `now`; its file in `made`. Refused when it cannot be made.
Outcome makeSafetyCopy(const QString& database, const QDateTime& now, QString* made);
// Deletes the posted history in one transaction, rolled back on failure.
Outcome deleteHistory(db::Connection& pos, QDate today);
// The whole command: the user's UDESIGN (current row of `users`), the
// access code typed in "ENTER THE PASSWORD", the safety copy, the deletion
// and its message.
Outcome emptyPosData(db::Connection& pos, const Dataset& users, QDate today);

// --- "Update Performance" --------------------------------------------------
// Drops ITEMSTRIGGER4, then ITEMSTRIGGER5; true when both went.
bool updatePerformance(db::Connection& pos);

// --- the validation window's services ----------------------------------
// "c:\mybrask1.bcp", as a local path.
QString backupFile();
// The services below can be stopped through `stop` (asked about once a
// second); a stopped one fails and says so.
Outcome validateDatabase(const QString& database, QStringList* output, const db::StopFlag& stop = {});
// A fresh backup of `database` into backupFile(); a damaged database that
// nobody else has attached is read past checksums and limbo transactions.
Outcome backupDatabase(const QString& database, QStringList* output, const db::StopFlag& stop = {});
// Copies the database file under a new name (returned in `safetyCopy`),
// restores backupFile() into a new file, and puts that file in the
// database's place only when the restore finished and every table holds the
// rows the restore reported. Otherwise the database is left as it was and
// the failure says why. Refused without a backup file or when the copy
// cannot be made.
Outcome restoreDatabase(const QString& database, QStringList* output, QString* safetyCopy = nullptr,
                        const db::StopFlag& stop = {});
// Makes the till's database account known to the server that serves
// `database`, logging in as its administrator.
Outcome addDatabaseUser(const QString& database);

// --- SQL console ----------------------------------------------------------
// Runs one statement in a transaction: a text beginning with "S"/"s" is a
// query whose rows land in `rows`, anything else is executed. Rolled back
// and failed with "Error" on any error, an empty text included.
Outcome runStatement(db::Connection& pos, const QString& text, db::Result* rows);

}  // namespace maintenance
