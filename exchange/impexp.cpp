/*
 * Exports the till's posted sales as Paradox tables packed into one archive, and imports an
 * archive's tables into the working folder. On export, exportSales empties the export folder and
 * builds each table's query from invoiceTable, groupedLines and singleLines. It writes the tables
 * through writeTable inside one transaction, packs every *.db file with TBackupFile::Backup, and
 * only then records the exported posting IDs through markExported; ensureExportLog first makes
 * sure the log table those IDs go into exists. On import, importTables restores into a staging
 * folder, converts or moves each file into a ready folder, closes the module's datasets, and
 * renames each ready file over its local counterpart. Every stage returns early on failure, so a
 * later stage never works from partial input.
 */
#include "exchange/impexp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "data/schema.h"
#include "data/upgrade.h"
#include "exchange/archivenames.h"
#include "exchange/backupfile.h"
#include "exchange/paradoxtable.h"
#include "platform/paths.h"

namespace impexp {

namespace {

// Outcome titles: a failed export, a failed import, and a blank import path.
const QString kExportError = QStringLiteral("Error to export..");
const QString kImportError = QStringLiteral("Error to Import..");
const QString kNoImportFile = QStringLiteral("Import file incorrect!!!");

// One export table: its file, the query and the names its columns get.
struct ExportTable {
    QString file;
    QString sql;
    // Names given to the result's columns by position; writeTable renames only as many as both
    // lists hold.
    QStringList columns;
};

// The two placeholders are bound to request.from and request.to in that order; the spaces at both
// ends let the clause sit between "from invoice2" and the order clause.
const QString kRange = QStringLiteral(" where fdate between ? and ? ");
// Rows and lines not exported yet.
const QString kPendingRows =
    QStringLiteral(" where not exists (select 1 from EXPORTEDPOSTINGS e where e.ID = invoice2.ID) ");
// Lines whose posting row (MID) is not yet in the log, so the lines chosen always match the rows
// kPendingRows chooses; this clause binds no parameters.
const QString kPendingLines = QStringLiteral(
    " where MID in (select i.ID from invoice2 i where not exists "
    "(select 1 from EXPORTEDPOSTINGS e where e.ID = i.ID)) ");
const QString kExportLog = QStringLiteral("EXPORTEDPOSTINGS");

// The where clause is pasted between the table name and "order by id", so it must start and end
// with a space; with kRange the query ends "from invoice2 where fdate between ? and ? order by
// id".
ExportTable invoiceTable(const QString& where) {
    const QStringList cols = {"ID",    "FDATE", "FIDATE", "CURRID",   "CURRVAL",  "JOB",      "SID",
                              "SITE",  "SSID",  "VATSID", "SUBTOTAL", "DISCOUNT", "VAT",      "NET",
                              "NETLC", "USER_", "YESNO",  "FTYPE",    "STOTAL",   "CURRVALLC"};
    return {QStringLiteral("INVOICE.db"),
            QStringLiteral("select ") + cols.join(u',') + QStringLiteral(" from invoice2") + where +
                QStringLiteral("order by id"),
            cols};
}

// Folds together lines that agree on MID, ITEM, SITE, STTYPE, PACK, PRICE, DISCOUNT, VAT, BARCODE
// and TSITE: quantities and amounts are summed, the other fields take their maximum. The 21 names
// follow the select list's order.
ExportTable groupedLines(const QString& where) {
    return {
        QStringLiteral("ITEMS.db"),
        QStringLiteral("select MID, ITEM, SITE, STTYPE, sum(QTY), sum(FRAC), PACK, PRICE, DISCOUNT, VAT, "
                       "sum(VATAMOUNT), BARCODE, max(YESNO), sum(TOTAL), max(FDATE), sum(ALLQTY), max(JOB), "
                       "max(SID), max(CONTACT), TSITE, max(AUTOCURRFAC) from items2") +
            where +
            QStringLiteral("group by MID, ITEM, SITE, STTYPE, PACK, PRICE, DISCOUNT, VAT, BARCODE, TSITE "
                           "order by MID"),
        {"MID",   "ITEM",     "SITE", "STTYPE",    "qty",     "frac",  "PACK",
         "PRICE", "DISCOUNT", "VAT",  "VATAMOUNT", "BARCODE", "yesno", "total",
         "fDATE", "allqty",   "job",  "sid",       "CONTACT", "tsite", "AUTOCURRFAC"}};
}

// Every line as stored, one file row per items2 row in line-id order, with FIDATE added: 22
// columns against the grouped file's 21.
ExportTable singleLines(const QString& where) {
    return {
        QStringLiteral("ITEMS2.db"),
        QStringLiteral("select MID, ITEM, SITE, STTYPE, QTY, FRAC, PACK, PRICE, DISCOUNT, VAT, VATAMOUNT, "
                       "BARCODE, YESNO, TOTAL, FDATE, FIDATE, ALLQTY, JOB, SID, CONTACT, TSITE, AUTOCURRFAC "
                       "from items2") +
            where + QStringLiteral("order by id"),
        {"MID",      "ITEM", "SITE",      "STTYPE",  "qty",   "frac",       "PACK",  "PRICE",
         "DISCOUNT", "VAT",  "VATAMOUNT", "BARCODE", "yesno", "total",      "fDATE", "fidate",
         "allqty",   "job",  "sid",       "CONTACT", "tsite", "AUTOCURRFAC"}};
}

// Runs the query on the POS connection, gives the columns the listed names so the file's fields
// carry them, and writes the file into the export folder in the archive code page. The rows are
// returned so the caller can count them and collect IDs.
db::Result writeTable(Tposmodule& m, const ExportTable& t, const QList<db::Value>& params) {
    db::Result rows = m.pos().query(t.sql, params);
    // Stops at the shorter list: extra result columns keep the names the query gave them, and
    // extra names are ignored.
    for (size_t i = 0; i < rows.columns.size() && i < size_t(t.columns.size()); ++i)
        rows.columns[i].name = t.columns[qsizetype(i)];
    exchange::writeParadoxTable(QDir(exportFolder()).filePath(t.file), rows, exchange::archiveCodePage());
    return rows;
}

// The record of exported rows, made on a database that predates it.
void ensureExportLog(db::Connection& pos) {
    // The table is created from the POS schema script's definition only when it is absent, so
    // repeated exports leave an existing log as it is.
    if (pos.tableExists(kExportLog)) return;
    pos.exec(upgrade::definition(schema::posScript(), QStringLiteral("TABLE"), kExportLog));
}

// Records the posting rows of a written archive as exported, all or none.
void markExported(db::Connection& pos, const QStringList& ids) {
    // Every ID is written inside one transaction. "update or insert ... matching (ID)" makes an ID
    // that is already logged refresh its timestamp instead of failing.
    db::inTransaction(pos, db::TransactionOptions{false, 5}, [&] {
        for (const QString& id : ids)
            pos.exec(QStringLiteral("update or insert into EXPORTEDPOSTINGS (ID, EXPORTED) "
                                    "values (?, current_timestamp) matching (ID)"),
                     {id});
    });
}

// The local file a restored file replaces: an existing file of the same name in any case.
QString localTarget(const QString& name) {
    return platform::localFile(name);
}

}  // namespace

QString exportFolder() {
    return QDir(platform::workingFolder()).filePath(QStringLiteral("export"));
}

// A folder starting with '/' is a local one, and the name is joined to it directly. Any other
// folder is taken as a Windows path: it is joined with a backslash and the result goes through
// mapLocalPath. The ddMMyyyy day always gives eight digits.
QString exportArchiveName(const QString& folder, const QString& tillCode, const QDate& day) {
    const QString name = tillCode + day.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".bsz");
    if (folder.startsWith(u'/')) return QDir(folder).filePath(name);  // a folder of this machine
    return platform::mapLocalPath(folder + u'\\' + name);
}

// Falls back to d:\data when dpath.txt is absent, when its first line is empty, or when reading it
// throws; a throw is only logged.
QString defaultArchiveFolder() {
    if (!QFileInfo::exists(platform::localFile(QStringLiteral("dpath.txt"))))
        return QStringLiteral("d:\\data");
    try {
        const QString line = platform::readFirstLine(QStringLiteral("dpath.txt"));
        if (!line.isEmpty()) return line;
    } catch (const std::exception& e) {
        qWarning("export folder: %s", e.what());
    }
    return QStringLiteral("d:\\data");
}

Outcome exportSales(Tposmodule& m, TBackupFile& back, const ExportRequest& request, QString* archivePath,
                    int* exportedRows) {
    // Zeroed first, so every early return leaves 0 in it.
    if (exportedRows) *exportedRows = 0;
    const QString folder = exportFolder();
    // Start from an empty folder, so the archive holds this export's tables only.
    QDir dir(folder);
    // Tables left from an earlier export would otherwise be packed by the "*.db" pattern below.
    if (dir.exists() && !dir.removeRecursively())
        return Outcome::failed(kExportError, QStringLiteral("The folder %1 cannot be emptied.").arg(folder));
    if (!QDir().mkpath(folder))
        return Outcome::failed(kExportError, QStringLiteral("The folder %1 cannot be made.").arg(folder));

    // exported gathers the posting IDs for the log. rows counts posting rows plus grouped lines;
    // ITEMS2.db is not counted.
    QStringList exported;
    int rows = 0;
    Outcome tables = attempt(kExportError, [&] {
        db::Connection& pos = m.pos();
        ensureExportLog(pos);
        // With pendingOnly both clauses have no placeholders and range stays empty; otherwise both
        // clauses bind the same from/to pair.
        const QString where = request.pendingOnly ? kPendingRows : kRange;
        const QString lines = request.pendingOnly ? kPendingLines : kRange;
        QList<db::Value> range;
        if (!request.pendingOnly) range = {request.from, request.to};
        // One snapshot: lines posted meanwhile do not travel without their row.
        db::inTransaction(pos, db::TransactionOptions{true, 0}, [&] {
            const db::Result written = writeTable(m, invoiceTable(where), range);
            // Column 0 is ID in invoiceTable's column list.
            for (const db::Row& row : written.rows) exported << row[0].toString();
            rows += int(written.rows.size());
            rows += int(writeTable(m, groupedLines(lines), range).rows.size());
            if (request.oneByOne) writeTable(m, singleLines(lines), range);
        });
    });
    // A table that fails stops the export here, before anything is packed.
    if (!tables) return tables;

    // The archive is named after the "SN" setting and the module's today, not after the requested
    // range.
    const QString archive =
        exportArchiveName(request.archiveFolder, m.setting(QStringLiteral("SN")), m.today());
    if (archivePath) *archivePath = archive;
    return attempt(kExportError, [&]() -> Outcome {
        if (!back.Backup({QDir(folder).filePath(QStringLiteral("*.db"))}, archive))
            return Outcome::failed(kExportError,
                                   QStringLiteral("The archive %1 was not written.").arg(archive));
        // Marking comes only after the archive is written. If it fails, the rows stay pending and
        // a pendingOnly export sends them again.
        try {
            markExported(m.pos(), exported);
        } catch (const std::exception& e) {
            return Outcome::failed(
                QStringLiteral("The archive %1 was written, but the till could not record it: "
                               "the next export sends these sales again.")
                    .arg(archive),
                e);
        }
        // Set only on full success, so a failure reports 0.
        if (exportedRows) *exportedRows = rows;
        return Outcome::done();
    });
}

Outcome importTables(Tposmodule& m, TBackupFile& back, const QString& archive) {
    // A blank path is refused before any staging folder is made.
    if (archive.trimmed().isEmpty()) return Outcome::refused(kNoImportFile);
    const QString source = platform::mapLocalPath(archive.trimmed());

    // Staging lives in the working folder, so the files are renamed into place, never copied.
    QTemporaryDir staging(QDir(platform::workingFolder()).filePath(QStringLiteral(".import-XXXXXX")));
    if (!staging.isValid())
        return Outcome::failed(kImportError,
                               QStringLiteral("No staging folder: %1").arg(staging.errorString()));
    const QString restored = staging.filePath(QStringLiteral("restored"));
    const QString ready = staging.filePath(QStringLiteral("ready"));
    QDir().mkpath(ready);

    Outcome restore = attempt(kImportError, [&]() -> Outcome {
        // Checked before Restore so that a missing file gets its own message.
        if (!QFileInfo(source).isFile())
            return Outcome::failed(kImportError,
                                   QStringLiteral("The archive %1 does not exist.").arg(source));
        if (!back.Restore(source, restored))
            return Outcome::failed(kImportError,
                                   QStringLiteral("The archive %1 was not restored.").arg(source));
        return Outcome::done();
    });
    if (!restore) return restore;

    // Every restored file made ready beside the others: Paradox tables become local tables.
    const QFileInfoList files = QDir(restored).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    Outcome convert = attempt(kImportError, [&] {
        for (const QFileInfo& f : files) {
            const QString target = QDir(ready).filePath(f.fileName());
            // Only a .db file (in any case) that carries a Paradox table is converted, and the
            // converted table is written straight into ready. Every other file, including a .db
            // that is not a Paradox table, is moved unchanged.
            if (f.suffix().compare(QStringLiteral("db"), Qt::CaseInsensitive) == 0 &&
                exchange::isParadoxTable(f.filePath())) {
                exchange::paradoxToLocalTable(f.filePath(), target, exchange::archiveCodePage());
            } else if (!QFile::rename(f.filePath(), target)) {
                // The throw ends staging; no local table has been touched yet.
                throw std::runtime_error("cannot stage " + f.fileName().toStdString());
            }
        }
    });
    if (!convert) return convert;

    // The module lets go of the tables before they are replaced.
    for (Dataset* ds : {m.stock, m.locstock, m.tosub, m.tocomp, m.tocontact, m.touser, m.tostock, m.tocurr,
                        m.todescr, m.tobar}) {
        try {
            if (ds) ds->close();
        } catch (const std::exception& e) {
            qWarning("import: closing %s: %s", qPrintable(ds->name()), e.what());
        }
    }
    // A user table that comes in replaces the old one together with its side file.
    for (const QString& name : QDir(ready).entryList(QDir::Files))
        if (name.compare(QStringLiteral("user_.db"), Qt::CaseInsensitive) == 0)
            QFile::remove(platform::localFile(QStringLiteral("user_.val")));
    return attempt(kImportError, [&] {
        for (const QFileInfo& f : QDir(ready).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            // localTarget may find the local file under a name that differs only in case; that
            // file is removed so that only the arriving one remains.
            const QString existing = localTarget(f.fileName());
            const QString target = QDir(platform::workingFolder()).filePath(f.fileName());
            if (existing != target) QFile::remove(existing);  // "USER_.db" gives way to "user_.db"
            // std::rename is used because QFile::rename will not overwrite an existing file. A
            // throw stops the loop, and files already moved stay in place.
            if (std::rename(QFile::encodeName(f.filePath()).constData(),
                            QFile::encodeName(target).constData()) != 0)
                throw std::runtime_error("cannot replace " + target.toStdString());
        }
    });
}

}  // namespace impexp
