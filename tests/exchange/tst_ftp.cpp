// The FTP exchange between sites and the sales sheet, against a real FTP server on 127.0.0.1,
// the demo till's real back-office database and real archive files.

#include <sys/stat.h>

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "data/db/fbconnection.h"
#include "data/db/sqliteconnection.h"
#include "exchange/backupfile.h"
#include "exchange/ftpexchange.h"
#include "exchange/p_ftp.h"
#include "exchange/paradoxtable.h"
#include "exchange/salessheet.h"
#include "exchange/xlsxtemplate.h"
#include "ftpserver.h"
#include "platform/paths.h"
#include "silentserver.h"
#include "tests/backoffice/backofficetill.h"
#include "xlsxcells.h"

#include <xlsxwriter.h>
#include <QDesktopServices>

using ftpx::Download;

namespace {

// The login the test FTP servers accept. writeFtpTxt puts kUser into ftp.txt but stores kPass in
// CONFIGS.FTPPASS, so the settings the client reads join both sources.
const QString kUser = QStringLiteral("site");
const QString kPass = QStringLiteral("pw123");
// The till's "today" in every test (set in FtpTill). It makes the date ranges fixed and the sales
// sheet's file name predictable, ending in _20240305_hhmm.
const QDate kDay(2024, 3, 5);

// The other site's FTP server, serving `root`; "sets" is the remote folder.
struct SiteFtp : FtpServer {
    // makeSets runs inside the base-class initializer, so the "sets" folder exists under the root
    // before FtpServer starts serving it; it returns the root unchanged.
    explicit SiteFtp(const QString& dir) : FtpServer(makeSets(dir), kUser, kPass) {}
    static QString makeSets(const QString& dir) {
        QDir().mkpath(dir + "/sets");
        return dir;
    }
    // The local disk path of a file in the remote "sets" folder. Tests use it to drop set archives
    // onto the server and to read back what an upload left there.
    QString file(const QString& name) const { return root + "/sets/" + name; }
};

// A BackOfficeTill whose clock reads kDay and whose CONFIGS row holds the test password with no
// set names of its own. readSettings then takes the stock and jobs set names from ftp.txt.
struct FtpTill : BackOfficeTill {
    FtpTill() {
        // When the base till could not be set up there is nothing to configure; every test checks
        // `ready` right after construction.
        if (!ready) return;
        m->today = [] { return kDay; };
        // FTPFILEST and FTPFILEJOB are cleared because settingsFromFileAndBackOffice shows that a
        // non-blank FTPFILEST overrides the name in ftp.txt.
        server().exec("update CONFIGS set FTPPASS = ?, FTPFILEST = null, FTPFILEJOB = null", {kPass});
    }
    db::Connection& server() { return m->server(); }
    // ftp.txt for a server on `port` (0: nothing listens there).
    void writeFtpTxt(int port, const QString& password = kPass) {
        // The lines hold: host:port, user, a third line readSettings never uses, the remote
        // folder, the stock set and the jobs set. The password goes to CONFIGS, where the back
        // office keeps it.
        QFile f(folder.file("ftp.txt"));
        // A QVERIFY inside a helper records the failure and returns from the helper only; the
        // calling test goes on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("127.0.0.1:%1\n%2\nignored\nsets\nstock.bsz\njobs.bsz\n")
                    .arg(port)
                    .arg(kUser)
                    .toUtf8());
        // An empty `password` leaves FTPPASS blank, which the window treats as "ask the user" (see
        // windowAndMissingIpFile and refusedPasswordIsAskedAgain).
        server().exec("update CONFIGS set FTPPASS = ?", {password});
    }
    ftpx::Settings settings() {
        ftpx::Settings s;
        // The settings are returned even when readSettings fails, with only a warning. A test of a
        // failing path then still gets whatever readSettings filled in.
        const Outcome o = ftpx::readSettings(server(), &s);
        if (!o) qWarning("%s", qPrintable(o.text()));
        return s;
    }
};

// Builds an in-memory result, column descriptions and rows, for writing as a Paradox table or
// comparing against.
db::Result table(const QList<db::ColumnInfo>& columns, const std::vector<db::Row>& rows) {
    db::Result r;
    r.columns.assign(columns.begin(), columns.end());
    r.rows = rows;
    return r;
}

// A set archive holding the named Paradox tables.
void makeSet(const QString& archive, const QList<std::pair<QString, db::Result>>& tables) {
    // The tables are written into a scratch folder that is deleted when the function returns,
    // after Backup has packed them.
    QTemporaryDir dir;
    // Each pair's first member is the Paradox file name inside the set. The windows-1256 encoding
    // is the same one transactionsUploadAndRetry uses to read tables back.
    for (const auto& [file, rows] : tables)
        exchange::writeParadoxTable(dir.filePath(file), rows, "windows-1256");
    TBackupFile back;
    // "*.*" packs every table just written into the one archive at `archive`, usually a path
    // inside the server's sets folder.
    QVERIFY(back.Backup({dir.filePath("*.*")}, archive));
}

// FTP1 is always in the set, with a new name and price, so a seeded 'old name' shows whether an
// update merged. The second item varies (FTP2, FTP3) so successive sets can be told apart.
db::Result stockRows(const QString& secondItem) {
    return table(
        {{"ITEM", db::Type::Text, 20}, {"DESCR1", db::Type::Text, 50}, {"POSPRICE1", db::Type::Money}},
        {{"FTP1", "new name", Money::parse("7.5")}, {secondItem, "added", Money::parse("2")}});
}

// The first column of the first row of `sql`, as text, for short QCOMPAREs.
QString text(db::Connection& c, const QString& sql, const QList<db::Value>& p = {}) {
    return c.scalar(sql, p).toString();
}

// A database value as a spreadsheet program reads its cell back (see xlsxcells.h).
QJsonValue asCell(const db::Value& v) {
    // Maps each database type to the JSON that xlsxRows gives back for its cell. Numbers become
    // doubles; a date gets a midnight time, so 2024-03-05 becomes "2024-03-05T00:00:00"; times
    // become HH:mm:ss.
    switch (v.type()) {
        case db::Type::Null:
            return QJsonValue::Null;
        case db::Type::Int:
        case db::Type::Money:
        case db::Type::Double:
            return v.toDouble();
        case db::Type::Date:
            return v.toDate().toString(Qt::ISODate) + QStringLiteral("T00:00:00");
        case db::Type::Time:
            return v.toTime().toString(QStringLiteral("HH:mm:ss"));
        case db::Type::Timestamp:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        case db::Type::Text:
        // Text and blobs fall out of the switch to the string case below.
        case db::Type::Blob:
            break;
    }
    // An empty string compares as null, because an empty cell reads back as null and not as "".
    return v.toString().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(v.toString());
}

// The sheet in `file` holds exactly `lines` (ordered by ID), one row each after the title and
// the column names, every cell of an ITEMS3 column equal to the line's value.
void sheetHoldsLines(const QString& file, const db::Result& lines) {
    QString error;
    // xlsxRows gives one JSON array of cell values per sheet row, for the sheet named
    // salessheet::kSheet.
    const QJsonArray rows = xlsxRows(file, salessheet::kSheet, &error);
    // At least the title row and the header row must be there; `error` says why reading failed
    // when they are not.
    QVERIFY2(rows.size() >= 2, qPrintable(error));
    QCOMPARE(rows.at(0).toArray().at(0).toString(), salessheet::kTitle);
    const QJsonArray header = rows.at(1).toArray();
    // One row per line after the two top rows: for example, 2 lines call for 4 rows in all.
    QCOMPARE(rows.size() - 2, qsizetype(lines.rows.size()));
    // Every column of the query must be in the header. The header may hold more, which the loop
    // below skips.
    for (const db::ColumnInfo& c : lines.columns)
        QVERIFY2(header.contains(QJsonValue(c.name)), qPrintable(c.name));
    for (size_t r = 0; r < lines.rows.size(); ++r) {
        const QJsonArray cells = rows.at(qsizetype(r) + 2).toArray();
        for (qsizetype c = 0; c < header.size(); ++c) {
            // The header's column c is matched to the line's column by name, so the sheet's column
            // order need not follow the query's.
            const int column = lines.indexOf(header.at(c).toString());
            if (column < 0) continue;  // a contact's field or a calculated one
            const QJsonValue expected = asCell(lines.rows[r][column]);
            // The failure message names the line by its ID and the column by its caption, with
            // both values.
            QVERIFY2(
                cells.at(c) == expected,
                qPrintable(QStringLiteral("line %1, %2: the sheet shows %3, the line holds %4")
                               .arg(lines.rows[r][lines.indexOf("ID")].toString(), header.at(c).toString(),
                                    cells.at(c).toVariant().toString(), expected.toVariant().toString())));
        }
    }
}

// A layout as another spreadsheet writer saves it (shared strings, a sheet before the
// layout's): a title, column captions, a row of fields with a fixed cell, and a total below.
void writeLayout(const QString& path) {
    // A libxlsxwriter workbook at `path`, encoded for the file system.
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    QVERIFY(book);
    // A "Notes" sheet comes first, so the reader must find the layout sheet by its name and not by
    // its position.
    workbook_add_worksheet(book, "Notes");
    // "Quenmar" is the sheet name salesSheetTemplateFaults expects a template to have.
    lxw_worksheet* ws = workbook_add_worksheet(book, "Quenmar");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* three = workbook_add_format(book);
    format_set_num_format(three, "0.000");
    // Row 0 holds a bold title, row 1 is left empty, and row 2 holds the captions.
    worksheet_write_string(ws, 0, 0, "Weekly sales", bold);
    worksheet_write_string(ws, 2, 0, "Item", bold);
    worksheet_write_string(ws, 2, 1, "Total", bold);
    // Row 3 is the row of fields. "[ TOTAL ]" has inner spaces and "[cradno]" is lower case, yet
    // salesSheetFollowsItsTemplate expects them filled with TOTAL and the contact's CRADNO. "each"
    // is a fixed cell repeated on every line.
    worksheet_write_string(ws, 3, 0, "[ITEM]", nullptr);
    worksheet_write_string(ws, 3, 1, "[ TOTAL ]", three);
    worksheet_write_string(ws, 3, 2, "[cradno]", nullptr);
    worksheet_write_string(ws, 3, 3, "each", nullptr);
    // Row 4 lies below the row of fields; the finished sheet must show it moved down under the
    // last line.
    worksheet_write_string(ws, 4, 0, "End of sheet", nullptr);
    worksheet_write_number(ws, 4, 1, 7, nullptr);
    // Column A is widened so that salesSheetFollowsItsTemplate can check that widths carry over
    // into the sheet.
    worksheet_set_column(ws, 0, 0, 30, nullptr);
    // Closing writes the file; any libxlsxwriter error code fails the test.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

// Opens file URLs in place of the desktop's programs.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to the handler, in order.
    QList<QUrl> opened;
public slots:
    // The slot name matches the "open" method named in QDesktopServices::setUrlHandler.
    void open(const QUrl& url) { opened << url; }
};

}  // namespace

// Each slot builds its own till, temporary folders and servers, so no test depends on another's
// leftovers.
class tst_ftp : public QObject {
    Q_OBJECT
private slots:
    void downloadsMerge_data();
    void downloadsMerge();
    void failedDownloadsLeaveTheBackOffice_data();
    void failedDownloadsLeaveTheBackOffice();
    void laterDownloadMergesOnlyItsOwnTables();
    void uploadCutMidwayKeepsTheServersFile();
    void cutUploadLeavesNoPartOnAServerThatAnswers();
    void settingsFromFileAndBackOffice();
    void transactionsUploadAndRetry();
    void depositsThatCannotBeReadAreLeftOutAndNamed();
    void salesSheetSentOnceAndReopened();
    void salesSheetsOfTwoTillsNeverShareLines();
    void salesSheetFollowsItsTemplate();
    void salesSheetTemplateFaults_data();
    void salesSheetTemplateFaults();
    void designExcelOpensTheTemplate();
    void windowAndMissingIpFile();
    void windowWithoutTheBackOffice();
    void windowShowsTheTransfersProgress();
    void silentServerLeavesTheWindowLive_data();
    void silentServerLeavesTheWindowLive();
    void refusedPasswordIsAskedAgain();
};

void tst_ftp::downloadsMerge_data() {
    // The Download kind is carried as int for QFETCH, then cast back with Download(what).
    QTest::addColumn<int>("what");
    QTest::newRow("all stock and accounts") << int(Download::AllStockAccounts);
    QTest::newRow("stock") << int(Download::Stock);
    QTest::newRow("jobs") << int(Download::Jobs);
}

void tst_ftp::downloadsMerge() {
    QFETCH(int, what);
    FtpTill t;
    QVERIFY(t.ready);
    QTemporaryDir root;
    SiteFtp ftp(root.path());
    QVERIFY(ftp.running());
    t.writeFtpTxt(ftp.port);
    // DESCR2 'kept' shows that merging an existing key rewrites only the columns the set holds.
    t.server().exec("insert into STOCK (ITEM, DESCR1, DESCR2) values ('FTP1', 'old name', 'kept')");
    // JOB 1 exists beforehand, so the jobs set must update it (to "chef") and add job 2.
    t.server().exec("insert into JOB (ID, JOB) values (1, 'old job')");

    // The second SID has 29 characters against a 20-character column. In the full download that
    // row is skipped while S-OK still merges.
    const db::Result sub = table({{"SID", db::Type::Text, 20}, {"SNAME", db::Type::Text, 50}},
                                 {{"S-OK", "good"}, {"S-TOO-LONG-FOR-THE-COLUMN-SID", "skipped"}});
    // Site quantities, which a stock download turns into the till's local SITES.db.
    const db::Result sites =
        table({{"ITEM", db::Type::Text, 20}, {"QTY", db::Type::Money}}, {{"FTP1", Money::parse("3")}});
    makeSet(ftp.file("stock.bsz"),
            {{"stock.db", stockRows("FTP2")}, {"sub.db", sub}, {"sitesftp.db", sites}});
    // The set's columns are lower case (id, job), yet they merge into JOB's ID and JOB.
    makeSet(ftp.file("jobs.bsz"), {{"job.db", table({{"id", db::Type::Int}, {"job", db::Type::Text, 50}},
                                                    {{1, "chef"}, {2, "waiter"}})}});

    // The temporary TBackupFile from make_unique lives until the end of the full expression, long
    // enough for the call.
    const Outcome o = ftpx::download(*t.m, *std::make_unique<TBackupFile>(), Download(what), t.settings());
    QVERIFY2(o.ok(), qPrintable(o.text()));
    db::Connection& s = t.server();
    // A jobs download must leave STOCK as it was; only JOB changes.
    if (Download(what) == Download::Jobs) {
        QCOMPARE(text(s, "select JOB from JOB where ID = 1"), QStringLiteral("chef"));
        QCOMPARE(text(s, "select JOB from JOB where ID = 2"), QStringLiteral("waiter"));
        QCOMPARE(text(s, "select DESCR1 from STOCK where ITEM = 'FTP1'"), QStringLiteral("old name"));
        return;
    }
    // New keys added, existing keys updated in the moved columns only.
    QCOMPARE(text(s, "select DESCR1 || '/' || DESCR2 from STOCK where ITEM = 'FTP1'"),
             QStringLiteral("new name/kept"));
    QCOMPARE(text(s, "select DESCR1 from STOCK where ITEM = 'FTP2'"), QStringLiteral("added"));
    // The unpacked stock table stays in the till's import folder after a stock download.
    QVERIFY(QFileInfo::exists(t.folder.file("import/stock.db")));
    // Accounts only with the full set, where a bad row is skipped and the rest goes on.
    const bool all = Download(what) == Download::AllStockAccounts;
    // SUB only gains S-OK when the accounts come too; a plain stock download leaves SUB alone.
    QCOMPARE(s.scalar("select count(*) from SUB where SID = 'S-OK'").toInt(), all ? 1 : 0);
    // The stock set's site quantities become the till's SITES.db.
    if (Download(what) == Download::Stock) {
        // Checked only for the Stock case: the local SQLite file must hold the set's FTP1 row.
        db::SqliteConnection local(platform::localFile("SITES.db"));
        local.open();
        QCOMPARE(local.scalar("select ITEM from SITES").toString(), QStringLiteral("FTP1"));
    }
}

void tst_ftp::failedDownloadsLeaveTheBackOffice_data() {
    // Each fault goes with the Outcome kind it must give. Only the missing right gives Refused;
    // the others fail.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("kind");
    QTest::newRow("no right") << "right" << int(Outcome::Kind::Refused);
    QTest::newRow("login refused") << "password" << int(Outcome::Kind::Failed);
    QTest::newRow("no server") << "down" << int(Outcome::Kind::Failed);
    QTest::newRow("no such set") << "missing" << int(Outcome::Kind::Failed);
    QTest::newRow("corrupt archive") << "garbage" << int(Outcome::Kind::Failed);
    QTest::newRow("cut-off archive") << "truncated" << int(Outcome::Kind::Failed);
    QTest::newRow("bad row after a merged table") << "badrow" << int(Outcome::Kind::Failed);
}

void tst_ftp::failedDownloadsLeaveTheBackOffice() {
    QFETCH(QString, fault);
    QFETCH(int, kind);
    FtpTill t;
    QVERIFY(t.ready);
    QTemporaryDir root;
    SiteFtp ftp(root.path());
    QVERIFY(ftp.running());
    // "down" points at a loopback port where nothing listens, and "password" stores a wrong
    // password in CONFIGS.
    t.writeFtpTxt(fault == "down" ? freeLoopbackPort() : ftp.port, fault == "password" ? "wrong" : kPass);
    t.server().exec("insert into STOCK (ITEM, DESCR1) values ('FTP1', 'old name')");
    // Without FTPDSTOCK the download must stop before any transfer, with ftpx::kNoRight.
    if (fault == "right") t.setRight("FTPDSTOCK", "False");

    // A stock table that merges, then a barcode row too long for its column.
    const db::Result barcodes = table({{"BARCODE", db::Type::Text, 40}, {"ITEM", db::Type::Text, 20}},
                                      {{"123", "FTP1"}, {"1234567890123456789012345678901", "FTP1"}});
    // stock.db merges before barcodes.db fails, so the test shows that an earlier table's changes
    // are undone too.
    makeSet(ftp.file("stock.bsz"), {{"stock.db", stockRows("FTP2")}, {"barcodes.db", barcodes}});
    if (fault == "missing") QFile::remove(ftp.file("stock.bsz"));
    // "garbage" swaps the archive for 4000 'x' bytes; "truncated" keeps its first half. resize(0)
    // and seek(0) make the new bytes start at offset 0 with no old tail.
    if (fault == "garbage" || fault == "truncated") {
        QFile f(ftp.file("stock.bsz"));
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray whole = f.readAll();
        f.resize(0);
        f.seek(0);
        f.write(fault == "garbage" ? QByteArray(4000, 'x') : whole.left(whole.size() / 2));
    }

    TBackupFile back;
    // With no progress callback the download must still run.
    back.OnProgress = nullptr;
    const Outcome o = ftpx::download(*t.m, back, Download::Stock, t.settings());
    QCOMPARE(int(o.kind()), kind);
    QVERIFY(!o.text().isEmpty());
    if (fault == "right") QCOMPARE(o.message(), ftpx::kNoRight);
    // For a bad row the text must say that nothing was merged, not just that a row failed.
    if (fault == "badrow")
        QVERIFY2(o.text().contains("Nothing of the download was merged"), qPrintable(o.text()));
    // Nothing of the set reached the back office.
    QCOMPARE(text(t.server(), "select DESCR1 from STOCK where ITEM = 'FTP1'"), QStringLiteral("old name"));
    QCOMPARE(t.server().scalar("select count(*) from STOCK where ITEM = 'FTP2'").toInt(), 0);
    QCOMPARE(t.server().scalar("select count(*) from BARCODES where BARCODE = '123'").toInt(), 0);
    // A damaged archive does not reach the set's folder either.
    if (fault != "badrow") QVERIFY(!QFileInfo::exists(t.folder.file("import/stock.db")));
}

// A set without barcodes, downloaded after one with them, leaves the back office's newer
// barcodes alone; empty dates in a set merge as empty dates.
void tst_ftp::laterDownloadMergesOnlyItsOwnTables() {
    FtpTill t;
    QVERIFY(t.ready);
    QTemporaryDir root;
    SiteFtp ftp(root.path());
    QVERIFY(ftp.running());
    t.writeFtpTxt(ftp.port);
    // Barcode 123 has a null EXPDATE and 124 a real date; both must arrive as they were.
    const db::Result barcodes =
        table({{"BARCODE", db::Type::Text, 20}, {"ITEM", db::Type::Text, 20}, {"EXPDATE", db::Type::Date}},
              {{"123", "FTP1", db::Value()}, {"124", "FTP1", QDate(2027, 1, 31)}});
    makeSet(ftp.file("stock.bsz"), {{"stock.db", stockRows("FTP2")}, {"barcodes.db", barcodes}});
    Outcome o = ftpx::download(*t.m, *std::make_unique<TBackupFile>(), Download::Stock, t.settings());
    QVERIFY2(o.ok(), qPrintable(o.text()));
    db::Connection& s = t.server();
    // A null date in the set stays null in the back office and is not turned into some default
    // date.
    QVERIFY(s.scalar("select EXPDATE from BARCODES where BARCODE = '123'").isNull());
    QCOMPARE(s.scalar("select EXPDATE from BARCODES where BARCODE = '124'").toDate(), QDate(2027, 1, 31));

    // Moving barcode 123 to FTP2 gives the back office a newer value that the next download must
    // not overwrite.
    s.exec("update BARCODES set ITEM = 'FTP2' where BARCODE = '123'");
    // The second set holds stock.db alone, with FTP3 as its new item.
    makeSet(ftp.file("stock.bsz"), {{"stock.db", stockRows("FTP3")}});
    o = ftpx::download(*t.m, *std::make_unique<TBackupFile>(), Download::Stock, t.settings());
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QCOMPARE(s.scalar("select count(*) from STOCK where ITEM = 'FTP3'").toInt(), 1);
    // BARCODES kept the back office's change, so a table missing from the set is not touched.
    QCOMPARE(text(s, "select ITEM from BARCODES where BARCODE = '123'"), QStringLiteral("FTP2"));
    // After the second download no barcodes.db is left in import, although the first set had one.
    QVERIFY(!QFileInfo::exists(t.folder.file("import/barcodes.db")));
}

// The server dies while an upload runs: the set that was on the server stays whole under its
// name; a later upload replaces it.
void tst_ftp::uploadCutMidwayKeepsTheServersFile() {
    QTemporaryDir root;
    QTemporaryDir local;
    // The server's earlier set: 13 bytes × 1000 = 13,000 bytes.
    const QByteArray good = QByteArray("the good set ").repeated(1000);
    // 24 MiB (25,165,824 bytes), large enough for the upload to report percentages between 0 and
    // 100.
    QByteArray big(24 * 1024 * 1024, Qt::Uninitialized);
    // Each byte is (i × 7919) >> 3 cut to a char; for i = 1 that is 989, stored as 221. A partial
    // or shifted copy then fails the byte-wise comparison.
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char((i * 7919) >> 3);
    QFile f(local.filePath("set.bsz"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(big);
    f.close();
    // The whole server file, or an empty array when it cannot be opened.
    const auto onServer = [&](const SiteFtp& ftp) {
        QFile r(ftp.file("set.bsz"));
        return r.open(QIODevice::ReadOnly) ? r.readAll() : QByteArray();
    };
    {
        // This server lives in an inner scope, so it is gone before the second server starts on
        // the same root.
        SiteFtp ftp(root.path());
        QVERIFY(ftp.running());
        QFile g(ftp.file("set.bsz"));
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(good);
        g.close();
        // Host, port, user, password and remote folder, in that order.
        const ftp::Account account{"127.0.0.1", ftp.port, kUser, kPass, "sets"};
        bool killed = false;
        // At the first progress report strictly between 0 and 100, the server process is killed,
        // with up to 3 s for it to end, so the upload breaks midway.
        const Outcome o = ftp::upload(account, f.fileName(), "set.bsz", [&](int percent) {
            if (percent > 0 && percent < 100 && !killed) {
                killed = true;
                ftp.process.kill();
                ftp.process.waitForFinished(3000);
            }
        });
        QVERIFY(killed);
        QVERIFY(o.isFailed());
        // The server's copy is still the 13,000 good bytes, so the broken upload did not overwrite
        // the file under its name.
        QCOMPARE(onServer(ftp), good);
    }
    // A fresh server on the same root; its port may differ, so the account is built again.
    SiteFtp ftp(root.path());
    QVERIFY(ftp.running());
    const ftp::Account account{"127.0.0.1", ftp.port, kUser, kPass, "sets"};
    int last = -1;
    // `last` keeps the latest percentage, which must end at 100.
    const Outcome o = ftp::upload(account, f.fileName(), "set.bsz", [&](int percent) { last = percent; });
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QCOMPARE(last, 100);
    QVERIFY(onServer(ftp) == big);
}

// The file being sent shrinks midway (the transfer is cut while the server goes on
// answering): the part that arrived is removed from the server, the old file stays.
void tst_ftp::cutUploadLeavesNoPartOnAServerThatAnswers() {
    QTemporaryDir root;
    QTemporaryDir local;
    QFile f(local.filePath("set.bsz"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 8 MiB of 'x' to send.
    f.write(QByteArray(8 * 1024 * 1024, 'x'));
    f.close();
    SiteFtp ftp(root.path());
    QVERIFY(ftp.running());
    QFile old(ftp.file("set.bsz"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the old set");
    old.close();
    const ftp::Account account{"127.0.0.1", ftp.port, kUser, kPass, "sets"};
    bool cut = false;
    const Outcome o = ftp::upload(account, f.fileName(), "set.bsz", [&](int percent) {
        // On the first report above 0 the local file is cut to zero length while the upload reads
        // it; `cut` records that the resize worked.
        if (percent > 0 && !cut) cut = QFile::resize(f.fileName(), 0);
    });
    QVERIFY(cut);
    QVERIFY(o.isFailed());
    // The server is still up, since the transfer broke on the client's side.
    QVERIFY(ftp.running());
    // Only set.bsz remains in the folder: no partial or temporary upload is left beside it.
    QCOMPARE(QDir(ftp.root + "/sets").entryList(QDir::Files), QStringList{"set.bsz"});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the old set"));
}

void tst_ftp::settingsFromFileAndBackOffice() {
    FtpTill t;
    QVERIFY(t.ready);
    // Port 2121 with FTPPASS blank, while ftp.txt's third line holds "ignored".
    t.writeFtpTxt(2121, QString());
    ftpx::Settings s = t.settings();
    QCOMPARE(s.account.host, QStringLiteral("127.0.0.1"));
    QCOMPARE(s.account.port, 2121);
    QCOMPARE(s.account.password, QString());  // line 3 is never used
    QCOMPARE(s.stockSet, QStringLiteral("stock.bsz"));
    // A set FTPFILEST overrides ftp.txt, a blank FTPFILEJOB (' ') falls back to ftp.txt's
    // jobs.bsz, and FTPDAYS feeds ftpx::ftpDays.
    t.server().exec("update CONFIGS set FTPFILEST = 'other.bsz', FTPFILEJOB = ' ', FTPDAYS = 3");
    s = t.settings();
    QCOMPARE(s.stockSet, QStringLiteral("other.bsz"));
    QCOMPARE(s.jobSet, QStringLiteral("jobs.bsz"));
    QCOMPARE(ftpx::ftpDays(t.server()), 3);
}

void tst_ftp::transactionsUploadAndRetry() {
    FtpTill t;
    QVERIFY(t.ready);
    // P1 falls on kDay, inside the range kDay..kDay; P2, nine days earlier, must be left out of
    // the archive.
    t.server().exec("insert into PAYM (ID, PDATE, SID, AMOUNT) values ('P1', ?, 'S1', 12.5)", {kDay});
    t.server().exec("insert into PAYM (ID, PDATE, SID, AMOUNT) values ('P2', ?, 'S1', 1)",
                    {kDay.addDays(-9)});
    QString name;
    QVERIFY(ftpx::uploadArchiveName(&name).ok());
    QCOMPARE(name, QStringLiteral("backoffice.fdb.bsz"));

    // With no settings passed, the outcome is still kNoRight, so the right refuses the upload
    // before any settings are used.
    t.setRight("FTPUTRANS", "False");
    QCOMPARE(ftpx::uploadTransactions(*t.m, *std::make_unique<TBackupFile>(), kDay, kDay, nullptr).message(),
             ftpx::kNoRight);
    t.setRight("FTPUTRANS", "True");

    // The server is not there: said so, the archive is kept, and the upload can run again.
    t.writeFtpTxt(freeLoopbackPort());
    ftpx::Settings s = t.settings();
    TBackupFile back;
    QVERIFY(ftpx::uploadTransactions(*t.m, back, kDay, kDay, &s).isFailed());
    // The archive stays in the till's folder after the failed send.
    QVERIFY(QFileInfo::exists(t.folder.file(name)));

    QTemporaryDir root;
    SiteFtp ftp(root.path());
    QVERIFY(ftp.running());
    t.writeFtpTxt(ftp.port);
    s = t.settings();
    // The same TBackupFile is used again for the retry against a running server.
    const Outcome o = ftpx::uploadTransactions(*t.m, back, kDay, kDay, &s);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QTemporaryDir out;
    // The copy on the server is unpacked to check what it holds.
    QVERIFY(back.Restore(ftp.file(name), out.path()));
    const db::Result paym = exchange::readParadoxTable(out.filePath("paym.db"), "windows-1256");
    // Only P1: the date range filtered out P2.
    QCOMPARE(int(paym.rows.size()), 1);
    QCOMPARE(paym.rows[0][paym.indexOf("ID")].toString(), QStringLiteral("P1"));
    for (const char* f : {"invoice.db", "items.db", "DEPOSIT.db", "DDEPOSIT.db"})
        QVERIFY2(QFileInfo::exists(out.filePath(f)), f);
}

void tst_ftp::depositsThatCannotBeReadAreLeftOutAndNamed() {
    FtpTill t;
    QVERIFY(t.ready);
    t.server().exec("insert into PAYM (ID, PDATE, SID, AMOUNT) values ('P1', ?, 'S1', 12.5)", {kDay});
    // Renaming DDATE makes DDEPOSIT unreadable for the upload, which must still succeed and list
    // the table in leftOut.
    t.server().exec("alter table DDEPOSIT alter column DDATE to DDATE_OLD");
    TBackupFile back;
    QStringList leftOut;
    // No settings are passed and no server runs, yet the outcome is ok; the archive is read back
    // from the till's folder below.
    const Outcome o = ftpx::uploadTransactions(*t.m, back, kDay, kDay, nullptr, {}, &leftOut);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QCOMPARE(leftOut, QStringList{"DDEPOSIT.db"});
    QVERIFY(ftpx::leftOutMessage(leftOut).contains("DDEPOSIT.db"));
    QTemporaryDir out;
    QVERIFY(back.Restore(t.folder.file("backoffice.fdb.bsz"), out.path()));
    // QDir::Name sorts by case without IgnoreCase, so DEPOSIT.db comes before the lower-case
    // names; DDEPOSIT.db is absent.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{"DEPOSIT.db", "invoice.db", "items.db", "paym.db"}));
}

void tst_ftp::salesSheetSentOnceAndReopened() {
    FtpTill t;
    QVERIFY(t.ready);
    QTemporaryDir root;
    SiteFtp ftp(root.path());
    QVERIFY(ftp.running());
    // Contact 77 gives the sheet a card number and a phone to show beside each line.
    t.server().exec(
        "update or insert into CONTACTLIST (ID, NAME, CRADNO, WPHONE) values (77, 'Rania', 'C-9', '555')");
    t.exec("delete from ITEMS3");
    // Adds a line for contact 77 totalling 4.25; a null `prn` stores a null PRN, any other value
    // stores its text.
    const auto line = [&](int id, const char* item, QDate day, const QVariant& prn) {
        t.exec(
            "insert into ITEMS3 (ID, ITEM, FDATE, FIDATE, CONTACT, PRN, TOTAL) values (?, ?, ?, ?, 77, ?, "
            "4.25)",
            {id, QString::fromLatin1(item), day, QTime(13, 45, 10),
             prn.isNull() ? db::Value() : db::Value(prn.toString())});
    };
    // Four lines: never sent (null PRN), sent before and opened again ('0'), already sent ('FTP'),
    // and one three days outside the range.
    line(1, "NEVER-SENT", kDay, QVariant());
    line(2, "OPENED", kDay, "0");
    line(3, "ALREADY", kDay, "FTP");
    line(4, "OUTSIDE", kDay.addDays(-3), QVariant());

    // A wrong password first, to show that a refused login flags nothing.
    ftp::Account account{"127.0.0.1", ftp.port, kUser, "wrong", "sets"};
    // 09:07 on kDay gives the file name's _20240305_0907.
    const QDateTime now(kDay, QTime(9, 7));
    QString path;
    // A refused login: said so, nothing flagged.
    QVERIFY(salessheet::exportSheet(*t.m, kDay, kDay, account, now, &path).isFailed());
    // Only ALREADY carries 'FTP' after the refused login.
    QCOMPARE(t.scalar("select count(*) from ITEMS3 where PRN = 'FTP'").toInt(), 1);

    account.password = kPass;
    const Outcome o = salessheet::exportSheet(*t.m, kDay, kDay, account, now, &path);
    QVERIFY2(o.ok(), qPrintable(o.text()));
    // The name is CASHNAME, then the date as yyyyMMdd and the time as hhmm.
    const QString name = t.m->setting("CASHNAME") + "_20240305_0907.xlsx";
    QCOMPARE(QFileInfo(path).fileName(), name);
    QVERIFY(QFileInfo::exists(ftp.file(name)));

    // The sheet as the organisation reads it.
    QProcess unzip;
    // unzip -p prints the listed archive members one after another, so each expected string is
    // looked for in the XML of any of them.
    unzip.start("unzip", {"-p", ftp.file(name), "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
                          "xl/workbook.xml"});
    QVERIFY(unzip.waitForFinished(10000));
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    for (const char* expected :
         {"Quenmar", "Sales", "NEVER-SENT", "OPENED", "CRADNO", "C-9", "555", "ftime", "currvallc", "4.25"})
        QVERIFY2(xml.contains(QLatin1String(expected)), expected);
    // The already-sent line and the one outside the range must not appear.
    for (const char* absent : {"ALREADY", "OUTSIDE"}) QVERIFY2(!xml.contains(QLatin1String(absent)), absent);

    // Three flagged lines: ALREADY plus the two just sent; OUTSIDE stays unflagged.
    QCOMPARE(t.scalar("select count(*) from ITEMS3 where PRN = 'FTP'").toInt(), 3);
    // Nothing is left to send in the range, so a second export gives kEmpty; no path is asked for.
    QCOMPARE(salessheet::exportSheet(*t.m, kDay, kDay, account, now).message(), salessheet::kEmpty);
    // Reopening sets PRN to '0' on the three flagged lines; OUTSIDE, with a null PRN, is not
    // counted.
    QVERIFY(salessheet::openQuarter(*t.m, kDay, kDay).ok());
    QCOMPARE(t.scalar("select count(*) from ITEMS3 where PRN = '0'").toInt(), 3);
}

// Another till is sending a sheet that holds line 1: this till's sheet waits, is refused
// whole and sends nothing; once the other till gave its lines back, they go out here.
void tst_ftp::salesSheetsOfTwoTillsNeverShareLines() {
    FtpTill t;
    QVERIFY(t.ready);
    QTemporaryDir root;
    SiteFtp ftp(root.path());
    QVERIFY(ftp.running());
    t.exec("delete from ITEMS3");
    // A line never sent (no PRN) and one sent before and opened again.
    for (const auto& [id, prn] : {std::pair{1, db::Value()}, {2, db::Value("0")}})
        t.exec("insert into ITEMS3 (ID, ITEM, FDATE, FIDATE, TOTAL, PRN) values (?, 'X', ?, '10:00', 1.5, ?)",
               {id, kDay, prn});
    db::FbConnection otherTill(t.folder.file("POSLUMERIA.gdb"));
    otherTill.open();
    otherTill.begin();
    otherTill.exec("update ITEMS3 set PRN = '~FTP' where ID = 1");

    const ftp::Account account{"127.0.0.1", ftp.port, kUser, kPass, "sets"};
    const QDateTime now(kDay, QTime(9, 7));
    QString path;
    const Outcome o = salessheet::exportSheet(*t.m, kDay, kDay, account, now, &path);
    QVERIFY2(o.isRefused(), qPrintable(o.text()));
    QCOMPARE(QDir(ftp.root + "/sets").entryList(QDir::Files), QStringList());
    QCOMPARE(t.scalar("select count(*) from ITEMS3 where PRN = 'FTP'").toInt(), 0);

    otherTill.rollback();
    // Taken before sending, so the sheet can be compared with the lines' PRN values (null and '0')
    // as they stood.
    const db::Result before = t.pos().query("select * from ITEMS3 order by ID");
    const Outcome again = salessheet::exportSheet(*t.m, kDay, kDay, account, now, &path);
    QVERIFY2(again.ok(), qPrintable(again.text()));
    // The sheet shows every line as it stood before it was sent.
    sheetHoldsLines(ftp.file(QFileInfo(path).fileName()), before);
    QCOMPARE(t.scalar("select count(*) from ITEMS3 where PRN = 'FTP'").toInt(), 2);
    // No line is left carrying the '~FTP' mark once the export has finished.
    QCOMPARE(t.scalar("select count(*) from ITEMS3 where PRN = '~FTP'").toInt(), 0);
}

// The sheet takes the layout of the till's template: its fixed cells, the lines in its row
// of fields with that row's formats, and what lies below moved down under the lines.
void tst_ftp::salesSheetFollowsItsTemplate() {
    FtpTill t;
    QVERIFY(t.ready);
    t.server().exec("update or insert into CONTACTLIST (ID, NAME, CRADNO) values (77, 'Rania', 'C-9')");
    t.exec("delete from ITEMS3");
    t.exec("insert into ITEMS3 (ID, ITEM, FDATE, CONTACT, TOTAL) values (1, 'A1', ?, 77, 4.25)", {kDay});
    t.exec("insert into ITEMS3 (ID, ITEM, FDATE, TOTAL) values (2, 'B2', ?, 1.5)", {kDay});
    writeLayout(t.folder.file(salessheet::kTemplate));
    const QString out = t.folder.file("out.xlsx");
    // writeSheet only writes the local file; no FTP is involved.
    const Outcome o = salessheet::writeSheet(*t.m, kDay, kDay, out);
    QVERIFY2(o.ok(), qPrintable(o.text()));

    QString error;
    const QJsonArray rows = xlsxRows(out, salessheet::kSheet, &error);
    const QJsonValue none;
    // Six rows of four cells: the title, the empty row, the captions, A1 and B2 filled from the
    // row of fields, then "End of sheet" and 7 moved down one row.
    const QJsonArray expected = {
        QJsonArray{"Weekly sales", none, none, none}, QJsonArray{none, none, none, none},
        QJsonArray{"Item", "Total", none, none},      QJsonArray{"A1", 4.25, "C-9", "each"},
        QJsonArray{"B2", 1.5, none, "each"},          QJsonArray{"End of sheet", 7, none, none}};
    QCOMPARE(rows, expected);
    // The formats and widths of the layout, read back.
    xlsx::Sheet sheet;
    QVERIFY(xlsx::readSheet(out, salessheet::kSheet, &sheet).ok());
    xlsx::Sheet template_;
    QVERIFY(xlsx::readSheet(t.folder.file(salessheet::kTemplate), salessheet::kSheet, &template_).ok());
    // The width written as 30 reads back above 30, so copying the width can be told apart from a
    // default.
    QVERIFY(template_.colWidths.value(0) > 30);
    QCOMPARE(sheet.colWidths.value(0), template_.colWidths.value(0));
    for (const xlsx::Cell& c : sheet.cells) {
        if (c.row == 0 && c.col == 0) QVERIFY(c.bold);
        // Row 4 is B2, the second line, so the row of fields' 0.000 format applies to every line
        // and not just the first.
        if (c.row == 4 && c.col == 1) QCOMPARE(c.numFormat, QStringLiteral("0.000"));
    }
}

void tst_ftp::salesSheetTemplateFaults_data() {
    // `why` must be found inside o.error() for the row's fault.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("why");
    QTest::newRow("no template") << "missing"
                                 << "missing";
    QTest::newRow("not a workbook") << "garbage"
                                    << "no zip archive";
    QTest::newRow("no such sheet") << "sheet"
                                   << "no sheet \"Quenmar\"";
    QTest::newRow("no row of fields") << "fields"
                                      << "no row of fields";
    // Only a regular file is a template: a pipe by its name is passed over, never waited on.
    QTest::newRow("a pipe by the template's name") << "pipe"
                                                   << "missing";
}

// A template that cannot lay out the sheet: said so, no sheet written, nothing flagged.
void tst_ftp::salesSheetTemplateFaults() {
    QFETCH(QString, fault);
    QFETCH(QString, why);
    FtpTill t;
    QVERIFY(t.ready);
    t.exec("delete from ITEMS3");
    t.exec("insert into ITEMS3 (ID, ITEM, FDATE, TOTAL) values (1, 'A1', ?, 1)", {kDay});
    const QString layout = t.folder.file(salessheet::kTemplate);
    // Removed first, so the "missing" row has no template and the others start from nothing.
    QFile::remove(layout);
    if (fault == "pipe") {
        // A named pipe with owner read and write; the export must treat it like a missing
        // template.
        QCOMPARE(mkfifo(QFile::encodeName(layout).constData(), 0600), 0);
    } else if (fault == "garbage") {
        QFile f(layout);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 3000 'x' bytes, which are no zip archive.
        f.write(QByteArray(3000, 'x'));
    } else if (fault != "missing") {
        // A real workbook holding only "Sales". "sheet" names its sheet Sheet1, so "Quenmar" is
        // missing; "fields" names it "Quenmar" but gives it no bracketed field.
        lxw_workbook* book = workbook_new(QFile::encodeName(layout).constData());
        lxw_worksheet* ws = workbook_add_worksheet(book, fault == "sheet" ? "Sheet1" : "Quenmar");
        worksheet_write_string(ws, 0, 0, "Sales", nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);
    }
    QTemporaryDir root;
    SiteFtp ftp(root.path());
    QVERIFY(ftp.running());
    const ftp::Account account{"127.0.0.1", ftp.port, kUser, kPass, "sets"};
    QString path;
    const Outcome o = salessheet::exportSheet(*t.m, kDay, kDay, account, QDateTime(kDay, QTime(9, 7)), &path);
    QVERIFY(o.isFailed());
    QCOMPARE(o.message(), salessheet::kWriteError);
    QVERIFY2(o.error().contains(why), qPrintable(o.error()));
    // No sheet file exists at whatever path the export reported.
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(QDir(ftp.root + "/sets").entryList(QDir::Files), QStringList());
    QCOMPARE(t.scalar("select count(*) from ITEMS3 where PRN = 'FTP'").toInt(), 0);
}

// "design excel" opens the till's template in the desktop's spreadsheet program, and says so
// when there is none.
void tst_ftp::designExcelOpensTheTemplate() {
    FtpTill t;
    QVERIFY(t.ready);
    Tf_ftp w(*t.m);
    QVERIFY(w.ready());
    UrlCatcher catcher;
    // File URLs now go to catcher.open instead of the desktop's programs.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    w.designexcel1Click();
    // Unset before the second click, so that click meets the real desktop with no spreadsheet
    // program.
    QDesktopServices::unsetUrlHandler("file");
    // Exactly one URL was opened: the template's path in the till's folder.
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(t.folder.file(salessheet::kTemplate))});
    QVERIFY(t.dlg.messages().isEmpty());

    w.designexcel1Click();  // no program on this headless desktop
    QVERIFY2(t.dlg.messages().value(0).contains("No spreadsheet program"),
             qPrintable(t.dlg.messages().join('\n')));
}

void tst_ftp::windowAndMissingIpFile() {
    FtpTill t;
    QVERIFY(t.ready);
    // FTPDAYS 2 makes the window's first date two days before kDay.
    t.server().exec("update CONFIGS set FTPDAYS = 2");
    // Old MID 15 rows are cleared, so jobs() can only list the two inserted here; the MID 14 row
    // must not appear.
    t.server().exec("delete from DETDESCR where MID = 15");
    for (const auto& [id, mid, descr] :
         {std::tuple{9001, 15, "stock set"}, {9002, 15, "jobs"}, {9003, 14, "other"}})
        t.server().exec("insert into DETDESCR (ID, MID, DESCR) values (?, ?, ?)", {id, mid, descr});
    {
        Tf_ftp w(*t.m);
        QVERIFY(w.ready());
        QCOMPARE(int(w.jobs().rows.size()), 2);
        // The first row is "jobs", although it was inserted after "stock set".
        QCOMPARE(w.jobs().rows[0][w.jobs().indexOf("DESCR")].toString(), QStringLiteral("jobs"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Ftp"));
        QCOMPARE(w.myfile->text(), QStringLiteral("backoffice.fdb.bsz"));
        QCOMPARE(w.DateEdit1->date(), kDay.addDays(-2));
        for (const char* name :
             {"GroupBox1", "GroupBox2", "RzBitBtn2", "RzBitBtn6", "RzBitBtn8", "RzBitBtn5", "wwww",
              "RzBitBtn1", "BitBtn1", "DateEdit1", "DateEdit2", "l_file", "prog", "Animate1", "Back"})
            QVERIFY2(w.findChild<QObject*>(name), name);
        // When TILL_SHOTS names a folder, a picture of the window is saved there.
        const QByteArray shots = qgetenv("TILL_SHOTS");
        if (!shots.isEmpty()) {
            w.resize(w.sizeHint());
            w.grab().save(QString::fromLocal8Bit(shots) + "/ftp.png");
        }
        // A blank FTP password is asked in the box, masked, once for the window.
        t.writeFtpTxt(freeLoopbackPort(), QString());
        // Queues "kPass" as the answer to a password question.
        t.dlg.ok(QStringLiteral("password"), kPass);
        w.RzBitBtn6Click();
        w.RzBitBtn6Click();
        int asked = 0;
        for (const ui::Question& q : t.dlg.asked)
            if (q.kind == QLatin1String("password")) {
                ++asked;
                QCOMPARE(q.text, QStringLiteral("Enter The Password : "));
            }
        // Two clicks, one question: the password given once is kept for the window.
        QCOMPARE(asked, 1);
        QVERIFY(t.dlg.messages().size() >= 2);  // both transfers tried (nothing listens)
        // Questions are cleared so the next check sees only what follows.
        t.dlg.asked.clear();
        // Without the right nothing is asked or moved.
        t.setRight("FTPDSTOCK", "False");
        w.RzBitBtn6Click();
        QCOMPARE(t.dlg.messages().value(0), ftpx::kNoRight);
    }
    // Without ip.txt the window is not ready and shows kNoIpFile.
    QFile::remove(t.folder.file("ip.txt"));
    Tf_ftp w(*t.m);
    QVERIFY(!w.ready());
    QVERIFY(t.dlg.messages().contains(ftpx::kNoIpFile));
}

// The back office is gone when the window opens: the window says so, does not come up, and
// nothing escapes to the till.
void tst_ftp::windowWithoutTheBackOffice() {
    FtpTill t;
    QVERIFY(t.ready);
    // The connections are closed so the database file can be renamed away.
    t.m->disconnectServers();
    QVERIFY(QFile::rename(t.folder.file("backoffice.fdb"), t.folder.file("gone.fdb")));
    bool ready = true;
    // Building the window must not throw; an exception fails the test with its text.
    try {
        Tf_ftp w(*t.m);
        ready = w.ready();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QVERIFY(!ready);
    QVERIFY2(t.dlg.messages().join('\n').contains(QStringLiteral("The back office cannot be reached.")),
             qPrintable(t.dlg.messages().join('\n')));
}

// The percentage bar follows a transfer up to 100 and stays there while "complete" is read.
void tst_ftp::windowShowsTheTransfersProgress() {
    FtpTill t;
    QVERIFY(t.ready);
    QTemporaryDir root;
    SiteFtp ftp(root.path());
    QVERIFY(ftp.running());
    t.writeFtpTxt(ftp.port);
    makeSet(ftp.file("stock.bsz"), {{"stock.db", stockRows("FTP2")}});
    Tf_ftp w(*t.m);
    QVERIFY(w.ready());
    QList<int> shown;
    // Every value the bar takes is recorded.
    connect(w.prog, &QProgressBar::valueChanged, [&](int v) { shown << v; });
    QList<int> whenComplete;
    // Every question is accepted; when it is kComplete, the bar's value at that moment is
    // recorded.
    t.dlg.fallback = [&](const ui::Question& q) {
        if (q.text == ftpx::kComplete) whenComplete << w.prog->value();
        ui::Answer a;
        a.accepted = true;
        return a;
    };
    // The transactions upload, then the stock download.
    w.RzBitBtn5Click();
    w.RzBitBtn6Click();
    QCOMPARE(t.dlg.messages(), (QStringList{ftpx::kComplete, ftpx::kComplete}));
    // The bar shows 100 while each kComplete message is on screen.
    QCOMPARE(whenComplete, (QList<int>{100, 100}));
    QVERIFY(shown.contains(100));
    // After the transfers the bar is back at 0.
    QCOMPARE(w.prog->value(), 0);
}

// A server that takes the connection and never answers: while the window waits for it, it
// stays live (the transfer shows, "Close" is there to press). "Close" stops the transfer and
// closes the window at once, without a word; left alone, the transfer is given up at the
// answer limit with a message that names the time really waited.
void tst_ftp::silentServerLeavesTheWindowLive_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("close");
    QTest::newRow("stock download, Close") << "RzBitBtn6" << true;
    QTest::newRow("stock download, waited for") << "RzBitBtn6" << false;
    QTest::newRow("transactions upload, Close") << "RzBitBtn5" << true;
    QTest::newRow("transactions upload, waited for") << "RzBitBtn5" << false;
}

void tst_ftp::silentServerLeavesTheWindowLive() {
    QFETCH(QString, button);
    QFETCH(bool, close);
    FtpTill t;
    QVERIFY(t.ready);
    // Both rights are granted, so each button reaches the server.
    t.setRight("FTPDSTOCK", "True");
    t.setRight("FTPUTRANS", "True");
    // The server takes the connection and never answers.
    SilentServer silent;
    QVERIFY(silent.port() > 0);
    t.writeFtpTxt(silent.port());
    Tf_ftp w(*t.m);
    QVERIFY(w.ready());
    // Shown, so the visibility checks below mean something.
    w.show();
    auto* start = w.findChild<QPushButton*>(button);
    QVERIFY(start);

    bool live = false;
    // This timer fires only if the event loop runs while the click below is still waiting on the
    // transfer. It then checks the busy state: transferring, animation shown, Close enabled,
    // RzBitBtn8 and GroupBox2 disabled.
    QTimer::singleShot(1000, &w, [&] {
        live = w.transferring() && w.Animate1->isVisible() && w.BitBtn1->isEnabled() &&
               !w.RzBitBtn8->isEnabled() && !w.GroupBox2->isEnabled();
        // Clicking Close (BitBtn1) in that state must stop the transfer.
        if (close) QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    });
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(start, Qt::LeftButton);
    // The click returns only when the transfer is over, so `took` is the time the transfer ran.
    const qint64 took = clock.elapsed();
    QVERIFY2(live, "the window did not answer while the transfer waited");
    QVERIFY(!w.transferring());
    const QString said = t.dlg.messages().join('\n');
    if (close) {
        // Close stops the wait within 4 s, hides the window and shows no message.
        QVERIFY2(took < 4000, qPrintable(QString::number(took)));
        QVERIFY(!w.isVisible());
        QVERIFY2(said.isEmpty(), qPrintable(said));
        return;
    }
    // Captures the seconds the message reports as waited.
    const QRegularExpression givenUp(QStringLiteral("did not answer; it was given up after (\\d+) s"));
    const QRegularExpressionMatch m = givenUp.match(said);
    QVERIFY2(m.hasMatch(), qPrintable(said));
    // The reported time must be within 1.5 s of the measured one; for instance, "20 s" against
    // 19,200 ms is off by 800 ms and passes.
    QVERIFY2(qAbs(m.captured(1).toInt() * 1000 - took) <= 1500,
             qPrintable(QStringLiteral("%1 after %2 ms").arg(said).arg(took)));
    // Given up no later than two seconds past ftp::kAnswerSeconds.
    QVERIFY2(took <= (ftp::kAnswerSeconds + 2) * 1000, qPrintable(QString::number(took)));
    QVERIFY(w.isVisible());
    // The window stays open with its controls enabled again.
    QVERIFY(w.GroupBox2->isEnabled() && w.RzBitBtn8->isEnabled());
}

// With no password in the settings, a password the server refuses is not kept: the next
// transfer asks again, and the right one, once taken, is kept for the window.
void tst_ftp::refusedPasswordIsAskedAgain() {
    FtpTill t;
    QVERIFY(t.ready);
    t.setRight("FTPDSTOCK", "True");
    QTemporaryDir root;
    SiteFtp ftp(root.path());
    QVERIFY(ftp.running());
    // A blank FTPPASS, so the window must ask for the password.
    t.writeFtpTxt(ftp.port, QString());
    makeSet(ftp.file("stock.bsz"), {{"stock.db", stockRows("FTP2")}});
    Tf_ftp w(*t.m);
    QVERIFY(w.ready());
    w.show();
    const auto passwordsAsked = [&] {
        int n = 0;
        for (const ui::Question& q : t.dlg.asked) n += q.kind == QLatin1String("password");
        return n;
    };

    // The first answer is wrong; the server refuses the login.
    t.dlg.ok(QStringLiteral("password"), QStringLiteral("wrong"));
    QTest::mouseClick(w.RzBitBtn6, Qt::LeftButton);
    QCOMPARE(passwordsAsked(), 1);
    // 530 is the FTP reply code for a refused login.
    QVERIFY2(t.dlg.messages().join('\n').contains("530"), qPrintable(t.dlg.messages().join('\n')));
    QCOMPARE(t.server().scalar("select count(*) from STOCK where ITEM = 'FTP2'").toInt(), 0);

    t.dlg.asked.clear();
    t.dlg.ok(QStringLiteral("password"), kPass);
    QTest::mouseClick(w.RzBitBtn6, Qt::LeftButton);
    // Asked again because the refused password was not kept; the right one merges FTP2.
    QCOMPARE(passwordsAsked(), 1);
    QCOMPARE(t.dlg.messages(), QStringList{ftpx::kComplete});
    QCOMPARE(t.server().scalar("select count(*) from STOCK where ITEM = 'FTP2'").toInt(), 1);

    t.dlg.asked.clear();
    QTest::mouseClick(w.RzBitBtn6, Qt::LeftButton);
    // No question this time: the accepted password was kept for the window.
    QCOMPARE(passwordsAsked(), 0);
    QCOMPARE(t.dlg.messages(), QStringList{ftpx::kComplete});
}

// QTEST_MAIN creates the application object and runs each private slot, feeding every _data slot's
// rows to the slot of the same name.
QTEST_MAIN(tst_ftp)
#include "tst_ftp.moc"
