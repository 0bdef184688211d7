/*
 * Keeps this site's back office in step with others through an FTP server. A download fetches a
 * set's archive with ftp::runTransfer, restores it with TBackupFile into a staging folder, and
 * swaps the set's Paradox tables into the download folder. mergeTables then converts each table to
 * a local SQLite file and merges it with batch::move, all inside one back-office transaction; a
 * stock download then replaces SITES.db. An upload queries five tables for a date range, writes
 * them as Paradox tables into a fresh ftpexport folder, packs them into an archive named from
 * ip.txt and sends it. The Progress hooks bracket each transfer and name each table as it is
 * handled.
 */
#include "exchange/ftpexchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

#include "data/batchmove.h"
#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/db/sqliteconnection.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "exchange/archivenames.h"
#include "exchange/backupfile.h"
#include "exchange/paradoxtable.h"
#include "platform/paths.h"

namespace ftpx {

namespace {

// kDownloadError heads failures of the merge; kRestoreError heads failures in restoring the
// archive and keeping its tables in the download folder.
const QString kDownloadError = QStringLiteral("The download was not merged into the back office.");
const QString kRestoreError = QStringLiteral("The downloaded archive could not be restored.");

// One table of a set: its file in the download folder, the back-office table it is merged
// into, the columns moved (empty: every column both have) and whether a refused row is skipped
// (the move goes on) instead of ending the merge.
struct SetTable {
    // Matched without regard to case against the files of the restored and download folders; also
    // the name the table is kept under in the download folder.
    QString file;
    // Empty only for the sitesftp.db entry, which is kept with a stock download but never merged.
    QString table;
    QStringList columns;
    bool skipBadRows = false;
};

// Names stem+from through stem+to inclusive, e.g. ("PACK", 1, 4) gives PACK1, PACK2, PACK3, PACK4;
// from greater than to gives an empty list.
QStringList numbered(const QString& stem, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << stem + QString::number(i);
    return out;
}

// A listed column that either table lacks is dropped by sharedColumns rather than failing the
// merge.
QStringList stockColumns() {
    QStringList c = {"ITEM",     "DESCR1", "DESCR2", "CATEGORY",  "SUBCAT1",    "SUBCAT2",
                     "SUPPLIER", "MASDAR", "PACK",   "POSPRICE1", "SALESCURRID"};
    for (const char* p : {"PRICEA", "PRICEB", "PRICEC", "PRICED", "PRICEE", "PRICEF"})
        c << QString::fromLatin1(p);
    c << numbered(QStringLiteral("BARCODE"), 1, 4) << numbered(QStringLiteral("PACK"), 1, 4)
      << numbered(QStringLiteral("PRICE"), 1, 4);
    c << QStringList{"MINSTOCK",  "MAXSTOCK", "GWEIGHT", "NWEIGHT", "VOLUME", "SALESDISC",
                     "PURCHDISC", "SUNIT",    "VAT",     "YESNO",   "STYPE",  "MIZANE"};
    c << numbered(QStringLiteral("MIZANE"), 1, 4) << QStringList{"LCOST", "COSTUS"};
    return c;
}

// The mixed case of some names does not matter on the back office's side: sharedColumns
// upper-cases each name before matching it there.
QStringList subColumns() {
    return {"SID",       "SNAME",   "MID",      "SMAIN",    "SCURRID", "SLEVEL",   "CREDITLIMIT",
            "PRICETYPE", "MGROUP",  "ADDRESS1", "ADDRESS2", "tel1",    "TEL2",     "FAX",
            "EMAIL",     "CONTACT", "SALESMAN", "JOB",      "DAYS",    "DISCOUNT", "STARTDATE",
            "ENTYPE",    "ENMTYPE", "cid",      "attention"};
}

// The tables of a set, in the order they are merged.
QList<SetTable> setTables(Download what) {
    // Used by more than one set. Barcodes and DETDESCR name no columns, so every column both
    // tables share is moved.
    const SetTable stock{QStringLiteral("stock.db"), QStringLiteral("STOCK"), stockColumns()};
    const SetTable barcodes{QStringLiteral("barcodes.db"), QStringLiteral("BARCODES"), {}};
    const SetTable detdescr{QStringLiteral("DETDESCR.db"), QStringLiteral("DETDESCR"), {}};
    switch (what) {
        // Only SUB skips refused rows; a refused row in any other table ends the whole merge.
        case Download::AllStockAccounts:
            return {stock,
                    barcodes,
                    {QStringLiteral("sub.db"), QStringLiteral("SUB"), subColumns(), true},
                    {QStringLiteral("user_.db"), QStringLiteral("USER_"), {}},
                    detdescr};
        case Download::Stock:
            return {stock, barcodes, detdescr};
        case Download::Jobs:
            return {{QStringLiteral("job.db"), QStringLiteral("JOB"), {"id", "job"}},
                    {QStringLiteral("mgroup.db"), QStringLiteral("MGROUP"), {"id", "mgroup"}},
                    {QStringLiteral("CONTACTLIST.db"), QStringLiteral("CONTACTLIST"), {"id", "name"}},
                    {QStringLiteral("ALLSTOCK.db"), QStringLiteral("ALLSTOCK"), {}},
                    {QStringLiteral("CURRDATE.db"), QStringLiteral("CURRDATE"), {}}};
    }
    // Reached only for a value outside the enumeration; the empty list makes a merge do nothing.
    return {};
}

// The site-quantity table a stock set brings for the till's own SITES.db.
const QString kSitesFile = QStringLiteral("sitesftp.db");

// The file of a folder whose name matches `name` without regard to case; empty when none.
QString fileIn(const QString& folder, const QString& name) {
    // The folder is listed on each call. The first case-insensitive match in the listing wins.
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0) return QDir(folder).filePath(f);
    return {};
}

// The columns moved: the wanted ones (all when none are named) that both tables have,
// under the back office's names.
QList<batch::ColumnMap> sharedColumns(const Dataset& source, db::Connection& server, const SetTable& t) {
    // Upper-cased so the match below ignores case on the back office's side.
    QStringList target;
    for (const auto& c : server.tableColumns(t.table)) target << c.name.toUpper();
    // A table with no columns is taken as absent, and the merge ends instead of moving nothing.
    if (target.isEmpty())
        throw std::runtime_error(
            QStringLiteral("The back office has no table %1.").arg(t.table).toStdString());
    QStringList wanted = t.columns;
    // With no list given, every field of the source is tried under its own name.
    if (wanted.isEmpty())
        for (const auto& f : source.fields()) wanted << f->name();
    QList<batch::ColumnMap> out;
    for (const QString& w : wanted) {
        const Field* f = source.findField(w);
        // A name that the source or the target lacks is left out without a word. The map goes from
        // the source's spelling to the upper-cased target name, e.g. "tel1" to "TEL1".
        if (f && target.contains(w.toUpper())) out.append({f->name(), w.toUpper()});
    }
    return out;
}

// Merges one Paradox table of the download folder into its back-office table, inside the
// caller's transaction.
void mergeTable(db::Connection& server, const QString& paradox, const SetTable& t, const QString& staging) {
    // The SQLite copy is named after the table's file, e.g. stock.db in the staging folder, so
    // each table of one merge gets a file of its own.
    const QString local = QDir(staging).filePath(QFileInfo(t.file).fileName());
    // Converts the Paradox file, using the archive's code page, into a SQLite file the Dataset can
    // read.
    exchange::paradoxToLocalTable(paradox, local, exchange::archiveCodePage());
    db::SqliteConnection conn(local);
    conn.open();
    Dataset source(QFileInfo(t.file).completeBaseName());
    source.setConnection(&conn);
    source.setTableName(QFileInfo(t.file).completeBaseName());
    source.setReadOnly(true);
    source.open();
    batch::Options o;
    o.mode = batch::Mode::AppendUpdate;
    o.columns = sharedColumns(source, server, t);
    // Only a table marked skipBadRows lets the move go on past a refused row; the messages of the
    // rows it skipped are logged below.
    o.abortOnProblem = !t.skipBadRows;
    const batch::Result r = batch::move(source, server, t.table, o);
    for (const QString& problem : r.problemMessages)
        qWarning("FTP merge into %s skipped a row: %s", qPrintable(t.table), qPrintable(problem));
    // The dataset is closed before the connection it reads through.
    source.close();
    conn.close();
}

// Puts the stock set's site quantities in place of the till's SITES.db: converted beside it
// first, then renamed over it.
void replaceSites(Tposmodule& m, const QString& folder) {
    // With no sitesftp.db in the folder, SITES.db is left as it was.
    const QString from = fileIn(folder, kSitesFile);
    if (from.isEmpty()) return;
    const QString target = platform::localFile(QStringLiteral("SITES.db"));
    // Removed with whatever it still holds when this function returns; after a successful rename
    // the converted file is no longer in it.
    QTemporaryDir work(QDir(platform::workingFolder()).filePath(QStringLiteral(".sites-XXXXXX")));
    if (!work.isValid()) throw std::runtime_error("no folder to convert sitesftp.db in");
    const QString converted = work.filePath(QFileInfo(target).fileName());
    exchange::paradoxToLocalTable(from, converted, exchange::archiveCodePage());
    // The till's SITES table is closed before its file is replaced, and it is not reopened here.
    if (m.TOSITES) m.TOSITES->close();
    // The conversion is finished before the rename, so a failed conversion leaves SITES.db as it
    // was.
    if (std::rename(QFile::encodeName(converted).constData(), QFile::encodeName(target).constData()) != 0)
        throw std::runtime_error("cannot replace " + target.toStdString());
}

// Calls an optional hook only when it is set.
void say(const std::function<void(const QString&)>& f, const QString& text) {
    if (f) f(text);
}

}  // namespace

bool hasSettingsFile() {
    return QFileInfo::exists(platform::localFile(QStringLiteral("ftp.txt")));
}

Outcome readSettings(db::Connection& server, Settings* s) {
    *s = {};
    // *s was reset to defaults first, so a failure leaves no values from an earlier read.
    const QString what = QStringLiteral("The FTP settings could not be read.");
    QFile f(platform::localFile(QStringLiteral("ftp.txt")));
    // A missing ftp.txt fails before CONFIGS is read.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return Outcome::failed(what, f.errorString());
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd()) lines << in.readLine().trimmed();
    // Padding to six entries lets a short file read as blank fields, and lines after the sixth are
    // dropped. The third line, the password, is never used: CONFIGS gives it.
    lines.resize(6);
    // A host written "name:port" replaces the default port of 21.
    ftp::splitHost(lines[0], &s->account.host, &s->account.port);
    s->account.user = lines[1];
    s->account.folder = lines[3];
    s->stockSet = lines[4];
    s->jobSet = lines[5];
    return attempt(what, [&] {
        const db::Result c =
            server.query(QStringLiteral("select FTPPASS, FTPFILEST, FTPFILEJOB from CONFIGS order by ID"));
        // With no CONFIGS row, the password stays blank and the set names from ftp.txt stand.
        if (c.rows.empty()) return;
        const db::Row& row = c.rows.front();
        s->account.password = row[0].toString();
        // A blank column keeps the name from ftp.txt; a non-blank one is used trimmed.
        if (!row[1].toString().trimmed().isEmpty()) s->stockSet = row[1].toString().trimmed();
        if (!row[2].toString().trimmed().isEmpty()) s->jobSet = row[2].toString().trimmed();
    });
}

// A query error is logged and read as 0, as is a CONFIGS table with no rows.
int ftpDays(db::Connection& server) {
    try {
        const db::Result c = server.query(QStringLiteral("select FTPDAYS from CONFIGS order by ID"));
        if (!c.rows.empty()) return int(c.rows.front()[0].toInt());
    } catch (const std::exception& e) {
        qWarning("FTP window: the back office's settings could not be read: %s", e.what());
    }
    return 0;
}

db::Result ftpJobs(db::Connection& server) {
    // Unlike ftpDays, an error here reaches the caller.
    return server.query(QStringLiteral("select * from detdescr where mid = 15 order by mid, descr"));
}

Outcome uploadArchiveName(QString* name) {
    try {
        // A missing ip.txt and any error while reading it give the same refusal.
        if (!QFileInfo::exists(platform::localFile(QStringLiteral("ip.txt"))))
            return Outcome::refused(kNoIpFile);
        QString line = platform::readFirstLine(QStringLiteral("ip.txt"));
        // "C:\data\host:shop.fdb" becomes "C:/data/host:shop.fdb", then "host:shop.fdb", then
        // "shop.fdb", giving "shop.fdb.bsz". A line that ends in '/' or ':' leaves an empty part
        // and is refused.
        line.replace(u'\\', u'/');
        const QString file = line.mid(line.lastIndexOf(u'/') + 1);
        const QString part = file.mid(file.lastIndexOf(u':') + 1);  // "host:file.fdb"
        if (part.isEmpty()) return Outcome::refused(kNoIpFile);
        *name = part + QStringLiteral(".bsz");
        return Outcome::done();
    } catch (const std::exception& e) {
        qWarning("FTP window: ip.txt: %s", e.what());
        return Outcome::refused(kNoIpFile);
    }
}

QString leftOutMessage(const QStringList& files) {
    // e.g. {"DEPOSIT.db", "DDEPOSIT.db"} reads "The transactions went without DEPOSIT.db and
    // DDEPOSIT.db: ...".
    return QStringLiteral("The transactions went without %1: the back office could not give them.")
        .arg(files.join(QStringLiteral(" and ")));
}

QString downloadedArchive() {
    // The path is mapped by platform::mapLocalPath, and every download is written to this one
    // file.
    return platform::mapLocalPath(QStringLiteral("c:\\myquenmar.bsz"));
}

QString downloadFolder(Download what) {
    // AllStockAccounts and Stock share "import", so each of them empties what the other left
    // there.
    return QDir(platform::workingFolder())
        .filePath(what == Download::Jobs ? QStringLiteral("exportjob") : QStringLiteral("import"));
}

Outcome download(Tposmodule& m, TBackupFile& back, Download what, const Settings& settings,
                 const Progress& progress) {
    // The right is checked before anything is fetched or changed.
    if (!users::hasRight(*m.touser, QStringLiteral("FTPDSTOCK"))) return Outcome::refused(kNoRight);
    const QString remote = what == Download::Jobs ? settings.jobSet : settings.stockSet;
    const QString archive = downloadedArchive();
    if (!QDir().mkpath(QFileInfo(archive).path()))
        return Outcome::failed(kDownloadError,
                               QStringLiteral("The folder of %1 cannot be made.").arg(archive));

    // transferring(true) is paired with transferring(false) below, which runs before the fetch's
    // outcome is checked, so a window's busy state is cleared even when the fetch fails.
    if (progress.transferring) progress.transferring(true);
    // The account and the names are captured by value, as ftp::Runner asks that the transfer own
    // what it uses. progress.transfer takes the place of the Control's own progress.
    const Outcome fetched = ftp::runTransfer(
        progress.run,
        [account = settings.account, remote, archive](ftp::Control& c) {
            return ftp::download(account, remote, archive, {}, &c);
        },
        progress.transfer);
    if (progress.transferring) progress.transferring(false);
    // A failed fetch is returned unchanged, refused login included.
    if (!fetched) return fetched;

    // Restored into a staging folder first: a damaged archive changes nothing.
    const QString folder = downloadFolder(what);
    if (!QDir().mkpath(folder))
        return Outcome::failed(kRestoreError, QStringLiteral("The folder %1 cannot be made.").arg(folder));
    // Removed with everything left in it when download returns, restored files that were not kept
    // included.
    QTemporaryDir staging(QDir(platform::workingFolder()).filePath(QStringLiteral(".ftp-XXXXXX")));
    if (!staging.isValid()) return Outcome::failed(kRestoreError, staging.errorString());
    const QString restored = staging.filePath(QStringLiteral("restored"));
    Outcome restore = attempt(kRestoreError, [&]() -> Outcome {
        if (!back.Restore(archive, restored))
            return Outcome::failed(kRestoreError, QStringLiteral("The archive %1 is damaged.").arg(remote));
        return Outcome::done();
    });
    if (!restore) return restore;

    // Only the set's own tables are kept, each under its own name in the set's folder, and
    // only this download's: what an earlier download left there goes first, so a table the
    // archive does not hold is never merged from an older copy.
    QList<SetTable> wanted = setTables(what);
    // sitesftp.db comes with the stock set only to be kept. It names no target table and is not in
    // setTables, so mergeTables never merges it.
    if (what == Download::Stock) wanted.append({kSitesFile, {}, {}});
    Outcome kept = attempt(kRestoreError, [&] {
        // Every file is checked before the folder is emptied, so an archive with a non-table under
        // a set name leaves the earlier download's tables in place.
        for (const SetTable& t : wanted) {
            const QString from = fileIn(restored, t.file);
            if (!from.isEmpty() && !exchange::isParadoxTable(from))
                throw std::runtime_error(t.file.toStdString() + " in the archive is no table");
        }
        // Hidden files are removed too. A file that cannot be removed stops the step, which leaves
        // the folder without the new download's tables.
        for (const QString& old : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (!QFile::remove(QDir(folder).filePath(old)))
                throw std::runtime_error("cannot remove " + QDir(folder).filePath(old).toStdString());
        // Each table is kept under the set's spelling of its name, e.g. a restored STOCK.DB
        // becomes stock.db.
        for (const SetTable& t : wanted) {
            const QString from = fileIn(restored, t.file);
            if (from.isEmpty()) continue;
            const QString target = QDir(folder).filePath(t.file);
            if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(target).constData()) != 0)
                throw std::runtime_error("cannot keep " + target.toStdString());
        }
    });
    if (!kept) return kept;
    // The merge reads back from the download folder, the same path that a call to mergeTables on
    // its own takes.
    return mergeTables(m, what, progress);
}

Outcome mergeTables(Tposmodule& m, Download what, const Progress& progress) {
    const QString folder = downloadFolder(what);
    // Holds the SQLite copies of the tables and is removed on return.
    QTemporaryDir staging(QDir(platform::workingFolder()).filePath(QStringLiteral(".ftp-XXXXXX")));
    if (!staging.isValid()) return Outcome::failed(kDownloadError, staging.errorString());
    db::Connection& server = m.server();
    // Holds the table being merged when a failure comes, so the message can name it.
    QString current;
    Outcome merged = attempt(kDownloadError, [&] {
        // One transaction over all the tables: a failure in any of them rolls back those merged
        // before it.
        db::inTransaction(server, [&] {
            for (const SetTable& t : setTables(what)) {
                const QString paradox = fileIn(folder, t.file);
                // A table the download folder lacks is skipped, not treated as an error.
                if (paradox.isEmpty()) continue;
                current = t.table;
                say(progress.file, t.file);
                mergeTable(server, paradox, t, staging.path());
            }
        });
    });
    // The message leads with the table at fault, e.g. "STOCK: <reason>". current is empty when the
    // failure came before any table was started.
    if (!merged)
        return Outcome::failed(
            kDownloadError,
            QStringLiteral("%1: %2\nNothing of the download was merged.").arg(current, merged.error()));
    // Sites are replaced only after the merge succeeded, so a failure here leaves the merged
    // tables in place.
    if (what == Download::Stock) {
        Outcome sites = attempt(QStringLiteral("The site quantities (SITES.db) were not replaced."),
                                [&] { replaceSites(m, folder); });
        if (!sites) return sites;
    }
    return Outcome::done();
}

Outcome uploadTransactions(Tposmodule& m, TBackupFile& back, const QDate& from, const QDate& to,
                           const Settings* settings, const Progress& progress, QStringList* leftOut) {
    // Cleared first, so a refusal or an early failure names nothing left out.
    if (leftOut) leftOut->clear();
    if (!users::hasRight(*m.touser, QStringLiteral("FTPUTRANS"))) return Outcome::refused(kNoRight);
    QString name;
    Outcome named = uploadArchiveName(&name);
    if (!named) return named;

    // A fresh folder, so the archive never carries a table left from an earlier upload.
    const QString folder = QDir(platform::workingFolder()).filePath(QStringLiteral("ftpexport"));
    QDir dir(folder);
    // An old folder that cannot be emptied ends the upload before any query runs.
    if (dir.exists() && !dir.removeRecursively())
        return Outcome::failed(kExportError, QStringLiteral("The folder %1 cannot be emptied.").arg(folder));
    if (!QDir().mkpath(folder))
        return Outcome::failed(kExportError, QStringLiteral("The folder %1 cannot be made.").arg(folder));

    struct Source {
        const char* table;
        const char* dateColumn;
        const char* file;
        bool needed;  // without it nothing goes up; the deposits are sent when they can be
    };
    const Source sources[] = {{"paym", "pdate", "paym.db", true},
                              {"invoice", "fdate", "invoice.db", true},
                              {"items", "fdate", "items.db", true},
                              {"deposit", "ddate", "DEPOSIT.db", false},
                              {"ddeposit", "ddate", "DDEPOSIT.db", false}};
    for (const Source& s : sources) {
        const QString file = QString::fromLatin1(s.file);
        Outcome copied = attempt(kExportError, [&] {
            say(progress.file, file);
            // between includes both ends of the range; the dates are bound as parameters.
            const db::Result rows =
                m.server().query(QStringLiteral("select * from %1 where %2 between ? and ?")
                                     .arg(QString::fromLatin1(s.table), QString::fromLatin1(s.dateColumn)),
                                 {from, to});
            exchange::writeParadoxTable(dir.filePath(file), rows, exchange::archiveCodePage());
        });
        // A needed table that fails ends the upload. An optional one has its partial file removed,
        // so the archive does not carry it, and is named in leftOut.
        if (copied) continue;
        if (s.needed) return copied;
        QFile::remove(dir.filePath(file));
        if (leftOut) leftOut->append(file);
    }

    const QString archive = QDir(platform::workingFolder()).filePath(name);
    Outcome packed = attempt(kExportError, [&]() -> Outcome {
        // Any archive from an earlier upload is removed first. The pattern packs every file of the
        // fresh folder.
        QFile::remove(archive);
        if (!back.Backup({dir.filePath(QStringLiteral("*.*"))}, archive))
            return Outcome::failed(kExportError,
                                   QStringLiteral("The archive %1 was not written.").arg(archive));
        return Outcome::done();
    });
    // Without settings the archive is only written locally; the packing outcome is returned either
    // way.
    if (!packed || !settings) return packed;

    if (progress.transferring) progress.transferring(true);
    const Outcome sent = ftp::runTransfer(
        progress.run,
        [account = settings->account, archive, name](ftp::Control& c) {
            return ftp::upload(account, archive, name, {}, &c);
        },
        progress.transfer);
    if (progress.transferring) progress.transferring(false);
    // The upload's outcome is returned as it came; the local archive stays in the working folder.
    return sent;
}

}  // namespace ftpx
