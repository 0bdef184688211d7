#pragma once
// Keeping the back offices of several sites in step through an FTP server: another site's
// stock set or job set (an archive of Paradox tables) is downloaded and merged into this
// site's back-office database; this site's transactions of a date range go up as an archive.
// Callable without the window.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "exchange/ftpclient.h"
#include "platform/outcome.h"

class TBackupFile;
class Tposmodule;

namespace db {
class Connection;
struct Result;
}  // namespace db

namespace ftpx {

inline const QString kNoRight = QStringLiteral("No priviligies!!");
inline const QString kComplete = QStringLiteral("complete");
inline const QString kExportError = QStringLiteral("Error to export..");
inline const QString kNoIpFile = QStringLiteral("Ftpdata.txt Not Fount");

// What ftp.txt and the back office's CONFIGS give: the account and the names of the two sets
// on the server. ftp.txt holds, one a line: host ("name" or "name:port"), user ID, password
// (always replaced by CONFIGS.FTPPASS), remote folder, stock set name, job set name.
struct Settings {
    ftp::Account account;
    QString stockSet;
    QString jobSet;
};

// Whether ftp.txt is in the working folder.
bool hasSettingsFile();

// Reads ftp.txt and the first row of the back office's CONFIGS: FTPPASS is the password,
// FTPFILEST and FTPFILEJOB (when not blank) the set names. The password may come back blank:
// the caller asks it then.
Outcome readSettings(db::Connection& server, Settings* settings);

// CONFIGS.FTPDAYS of the back office's first settings row; 0 when it cannot be read.
int ftpDays(db::Connection& server);

// The back office's list of FTP jobs: its DETDESCR rows with MID 15, by description.
// Throws when the back office cannot be read.
db::Result ftpJobs(db::Connection& server);

// The name of the transactions archive: the file part of the first line of ip.txt and ".bsz".
// Refused with "Ftpdata.txt Not Fount" when ip.txt is missing or unreadable.
Outcome uploadArchiveName(QString* name);

// The fixed local file every download is written to before it is restored.
QString downloadedArchive();

enum class Download {
    AllStockAccounts,  // "Ftp ALL Stock/Acc# Download": stock, barcodes, sub, user_, DETDESCR
    Stock,             // "Ftp Stock Download": stock, barcodes, DETDESCR, and SITES.db
    Jobs,              // job, mgroup, CONTACTLIST, ALLSTOCK, CURRDATE
};

// The folder a download's tables are kept in: "import" or "exportjob".
QString downloadFolder(Download what);

// Hooks a window gives to show the work going on; all optional.
struct Progress {
    std::function<void(int percent)> transfer;      // while a file moves
    std::function<void(bool busy)> transferring;    // true before, false after a file moves
    std::function<void(const QString& file)> file;  // the table being restored or merged
    ftp::Runner run;                                // runs the transfer itself (see ftp::Runner)
};

// Needs the right FTPDSTOCK of the current user. Downloads the set into downloadedArchive(),
// restores it into a staging folder and, only when that succeeded, empties downloadFolder(what)
// and puts the tables it held there (by their own names, nowhere else), then merges them into
// the back office in one transaction: a table the archive did not hold is not merged at all.
// Any failure rolls the whole merge back.
Outcome download(Tposmodule& m, TBackupFile& back, Download what, const Settings& settings,
                 const Progress& progress = {});

// The merge step alone, from the tables in downloadFolder(what).
Outcome mergeTables(Tposmodule& m, Download what, const Progress& progress = {});

// Needs the right FTPUTRANS. Writes paym, invoice, items, DEPOSIT and DDEPOSIT of the date
// range from the back office into a fresh "ftpexport" folder, packs them into the archive
// uploadArchiveName() in the working folder and, when `settings` is given, uploads it under
// the same name. Nothing is uploaded when paym, invoice, items or the archive could not be
// written; a deposit table that could not be copied is left out and named in `leftOut`.
Outcome uploadTransactions(Tposmodule& m, TBackupFile& back, const QDate& from, const QDate& to,
                           const Settings* settings, const Progress& progress = {},
                           QStringList* leftOut = nullptr);

// What the user reads about deposit tables an upload went without.
QString leftOutMessage(const QStringList& files);

}  // namespace ftpx
