/*
 * Tests the till's sales export and table import from start to finish, using a Till fixture that
 * holds a test folder, a started module and a clock fixed to kToday. Each slot builds its own
 * Till, so no database or file state carries over between slots. Export checks restore the archive
 * with TBackupFile and read the packed Paradox tables back. Import checks read the local SQLite
 * user table before and after. The window slots drive Tf_impexp by key and mouse, then check the
 * messages that ScriptedDialogs collected.
 */
#include "exchange/impexp.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "app/p_pospr.h"
#include "data/db/sqliteconnection.h"
#include "data/p_posmodule.h"
#include "exchange/backupfile.h"
#include "exchange/p_impexp.h"
#include "exchange/paradoxtable.h"
#include "platform/paths.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

namespace {

// Every Till pins the module's day to this value, so the expected archive names and window dates
// follow from it. For example, "00114032026.bsz" ends with its day, month and year digits.
const QDate kToday(2026, 3, 14);

struct Till {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    std::unique_ptr<Tposmodule> m;
    bool ready = false;
    // The scripted keypad answer is set before the module is built, so it is already in place when
    // DataModuleCreate runs.
    Till() {
        dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        m = std::make_unique<Tposmodule>();
        ready = m->DataModuleCreate() == Tposmodule::StartResult::Ready;
        // The clock is replaced only after a successful or failed start, so anything
        // DataModuleCreate itself dates still uses the real clock.
        m->today = [] { return kToday; };
    }
};

// Lists plain files only, sorted by name, so callers can compare against alphabetical lists.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Matches names exactly and case-sensitively, which is why callers ask for "qty", "fidate" or
// "fDATE" in the export's own casing. Returns -1 when the name is absent.
int column(const db::Result& r, const QString& name) {
    for (size_t i = 0; i < r.columns.size(); ++i)
        if (r.columns[i].name == name) return int(i);
    return -1;
}

// Reads the user table straight from the SQLite file in the given folder, bypassing the module, so
// a failed import can be checked against the file itself.
QStringList localUsers(const QString& folder) {
    db::SqliteConnection c(platform::localFile(QDir(folder).filePath(QStringLiteral("user_.db"))));
    c.open();
    QStringList names;
    for (const db::Row& row : c.query(QStringLiteral("select USERNAME from user_ order by USERNAME")).rows)
        names << row[0].toString();
    return names;
}

}  // namespace

class tst_impexp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }
    void exportOfTodayOnly();
    void exportFailureWritesNoArchive();
    void closeExportTakesEveryDayNotExported();
    void importReplacesTheLocalTables();
    void windowByKeyboardAndTouch();
    void openedFromTheMainWindow();
};

// Today has one invoice with two lines of item A1; yesterday has one invoice with one line of item
// B2. Only today's rows may appear in the archive.
void tst_impexp::exportOfTodayOnly() {
    Till t;
    QVERIFY(t.ready);
    db::Connection& pos = t.m->pos();
    pos.exec(QStringLiteral("delete from ITEMS2"));
    pos.exec(QStringLiteral("delete from INVOICE2"));
    const QDate yesterday = kToday.addDays(-1);
    const QString insertInvoice =
        QStringLiteral("insert into INVOICE2 (ID, FDATE, NET, USER_) values (?, ?, ?, ?)");
    pos.exec(insertInvoice, {"SI7001", kToday, Money::parse("12.5"), "Manager"});
    pos.exec(insertInvoice, {"SI6999", yesterday, Money::parse("99"), "Manager"});
    const QString insertLine = QStringLiteral(
        "insert into ITEMS2 (ID, MID, ITEM, QTY, PRICE, TOTAL, FDATE, FIDATE, SALESMAN) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    pos.exec(insertLine, {1, "SI7001", "A1", Money::parse("2"), Money::parse("3.2501"),
                          Money::parse("6.5002"), kToday, QTime(9, 30), 4});
    pos.exec(insertLine, {2, "SI7001", "A1", Money::parse("1"), Money::parse("3.2501"),
                          Money::parse("3.2501"), kToday, QTime(9, 31), 4});
    pos.exec(insertLine, {3, "SI6999", "B2", Money::parse("5"), Money::parse("1"), Money::parse("5"),
                          yesterday, QTime(20, 0), 4});
    // A table of an earlier export does not travel again.
    QVERIFY(QDir().mkpath(impexp::exportFolder()));
    // An empty file left in the export folder must not end up in the archive, as the file list
    // below shows.
    QFile stale(QDir(impexp::exportFolder()).filePath("OLD.db"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    QVERIFY(QDir().mkpath(t.folder.file("out")));
    TBackupFile back;
    impexp::ExportRequest request{kToday, kToday, true, t.folder.file("out")};
    QString archive;
    const Outcome done = impexp::exportSales(*t.m, back, request, &archive);
    QVERIFY2(done.ok(), qPrintable(done.text()));
    // The archive is named after the request's day and placed in the requested folder.
    QCOMPARE(archive, t.folder.file("out/00114032026.bsz"));

    QVERIFY(back.Restore(archive, t.folder.file("check")));
    QCOMPARE(filesIn(t.folder.file("check")), (QStringList{"INVOICE.db", "ITEMS.db", "ITEMS2.db"}));
    const QString cp = QStringLiteral("windows-1256");
    const db::Result inv = exchange::readParadoxTable(t.folder.file("check/INVOICE.db"), cp);
    // Even with one row, the exported invoice table carries 20 columns.
    QCOMPARE(inv.columns.size(), size_t(20));
    QCOMPARE(inv.rows.size(), size_t(1));
    QCOMPARE(inv.rows[0][size_t(column(inv, "ID"))].toString(), QStringLiteral("SI7001"));
    QCOMPARE(inv.rows[0][size_t(column(inv, "NET"))].toMoney(), Money::parse("12.5"));
    QCOMPARE(inv.rows[0][size_t(column(inv, "FDATE"))].toDate(), kToday);

    const db::Result grouped = exchange::readParadoxTable(t.folder.file("check/ITEMS.db"), cp);
    // The two A1 lines fold into one row: qty 2 + 1 = 3 and total 6.5002 + 3.2501 = 9.7503.
    // Yesterday's B2 line stays out.
    QCOMPARE(grouped.rows.size(), size_t(1));
    // The grouped table has no salesman column, even though both lines had salesman 4.
    QCOMPARE(column(grouped, "SALESMAN"), -1);
    QCOMPARE(grouped.rows[0][size_t(column(grouped, "qty"))].toMoney(), Money::parse("3"));
    QCOMPARE(grouped.rows[0][size_t(column(grouped, "total"))].toMoney(), Money::parse("9.7503"));

    const db::Result single = exchange::readParadoxTable(t.folder.file("check/ITEMS2.db"), cp);
    QCOMPARE(single.rows.size(), size_t(2));
    // The line table keeps the time column directly after the date column.
    QCOMPARE(column(single, "fidate"), column(single, "fDATE") + 1);
    // Row 1 is the second A1 line, the one entered at 9:31.
    QCOMPARE(single.rows[1][size_t(column(single, "fidate"))].toTime(), QTime(9, 31));

    // Without "One By One" the lines one by one stay out, also those of the export before.
    request.oneByOne = false;
    // Same day, so the same archive name. Restoring it shows that ITEMS2.db from the first run is
    // gone.
    QVERIFY(impexp::exportSales(*t.m, back, request).ok());
    QDir(t.folder.file("check")).removeRecursively();
    QVERIFY(back.Restore(archive, t.folder.file("check")));
    QCOMPARE(filesIn(t.folder.file("check")), (QStringList{"INVOICE.db", "ITEMS.db"}));

    // The end-of-day close exports today's sales to the folder the window offers ("d:\data").
    QVERIFY(runCloseExport(*t.m));
    // The close writes to the "d:\data" the window offers, which lands under the test folder's
    // drive_d subfolder.
    QVERIFY(QFileInfo::exists(t.folder.file("drive_d/data/00114032026.bsz")));
}

void tst_impexp::exportFailureWritesNoArchive() {
    Till t;
    QVERIFY(t.ready);
    TBackupFile back;
    // No such folder for the archive.
    const Outcome o = impexp::exportSales(*t.m, back, {kToday, kToday, true, QStringLiteral("q:\\nowhere")});
    // A folder that does not exist fails the export with the fixed error text.
    QVERIFY(o.isFailed());
    QCOMPARE(o.message(), QStringLiteral("Error to export.."));
    // A table that cannot be read: nothing is packed.
    QVERIFY(QDir().mkpath(t.folder.file("out")));
    // The procedure is dropped first because it reads FIDATE, which the next line removes.
    t.m->pos().exec(QStringLiteral("drop procedure DOEMPTY"));  // it reads the column
    t.m->pos().exec(QStringLiteral("alter table ITEMS2 drop FIDATE"));
    const Outcome broken = impexp::exportSales(*t.m, back, {kToday, kToday, true, t.folder.file("out")});
    QVERIFY(broken.isFailed());
    // The read failure is caught before packing, so the out folder stays empty instead of holding
    // a partial archive.
    QVERIFY(filesIn(t.folder.file("out")).isEmpty());
}

// The close exports every posted row not exported yet: a day whose export
// failed goes with the next one, and a row goes once. A failed close export
// is shown, says the sales stay, and the program still ends.
void tst_impexp::closeExportTakesEveryDayNotExported() {
    Till t;
    QVERIFY(t.ready);
    db::Connection& pos = t.m->pos();
    pos.exec(QStringLiteral("delete from ITEMS2"));
    pos.exec(QStringLiteral("delete from INVOICE2"));
    // Posts one invoice with one line on the given day.
    const auto posted = [&](const char* id, const QDate& day, int line) {
        pos.exec(QStringLiteral("insert into INVOICE2 (ID, FDATE, NET) values (?, ?, 10)"), {id, day});
        pos.exec(QStringLiteral(
                     "insert into ITEMS2 (ID, MID, ITEM, QTY, TOTAL, FDATE) values (?, ?, 'A1', 1, 10, ?)"),
                 {line, id, day});
    };
    posted("SI6999", kToday.addDays(-3), 1);  // the close of that day could not export
    posted("SI7001", kToday, 2);
    TBackupFile back;
    impexp::ExportRequest pending{kToday, kToday, true, QStringLiteral("q:\\nowhere")};
    pending.pendingOnly = true;
    // This export fails, so both days stay pending for the next run.
    QVERIFY(impexp::exportSales(*t.m, back, pending).isFailed());

    QVERIFY(QDir().mkpath(t.folder.file("out")));
    pending.archiveFolder = t.folder.file("out");
    // On failure, the outcome text is returned in place of ids so the comparison shows it. Ids
    // come from INVOICE.db first, then ITEMS2.db, whose first column holds the invoice id
    // according to the expected lists.
    const auto exportedIds = [&] {
        QString archive;
        const Outcome o = impexp::exportSales(*t.m, back, pending, &archive);
        QStringList ids;
        if (!o.ok()) return QStringList{o.text()};
        QDir(t.folder.file("check")).removeRecursively();
        if (!back.Restore(archive, t.folder.file("check"))) return QStringList{"not restored"};
        const QString cp = QStringLiteral("windows-1256");
        for (const char* table : {"check/INVOICE.db", "check/ITEMS2.db"}) {
            const db::Result r = exchange::readParadoxTable(t.folder.file(table), cp);
            for (const db::Row& row : r.rows) ids << row[0].toString();
        }
        return ids;
    };
    // The earlier day and today go out together, listed once from each table.
    QCOMPARE(exportedIds(), (QStringList{"SI6999", "SI7001", "SI6999", "SI7001"}));
    // A second run finds nothing left, so rows are marked exported after a success.
    QCOMPARE(exportedIds(), QStringList());  // nothing twice
    posted("SI7002", kToday, 3);
    // Only the newly posted invoice is pending.
    QCOMPARE(exportedIds(), (QStringList{"SI7002", "SI7002"}));

    // The close's own export into "d:\data", which cannot be made here.
    posted("SI7003", kToday, 4);
    QDir(t.folder.file("drive_d")).removeRecursively();
    QVERIFY(QDir().mkpath(t.folder.file("drive_d")));
    // A plain file named data sits where the close needs a folder, so the close cannot create its
    // export folder.
    QFile blocker(t.folder.file("drive_d/data"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The close reports failure; exactly one message is shown, holding both the error text and
    // kCloseExportKept.
    QVERIFY(!runCloseExport(*t.m));
    QVERIFY2(t.dlg.messages().size() == 1 &&
                 t.dlg.messages().first().contains(QStringLiteral("Error to export..")) &&
                 t.dlg.messages().first().contains(kCloseExportKept),
             qPrintable(t.dlg.messages().join(u'|')));
}

void tst_impexp::importReplacesTheLocalTables() {
    Till t;
    QVERIFY(t.ready);
    // The users are read before anything changes, so the failed import can be checked against
    // them.
    const QStringList before = localUsers(t.folder.path());
    QVERIFY(before.contains("Manager"));

    // The back office's tables, as Paradox files in an archive.
    const QString bo = t.folder.file("bo");
    QVERIFY(QDir().mkpath(bo));
    db::Result users;
    users.columns = {
        {"USERNAME", db::Type::Text, 30}, {"PASS", db::Type::Text, 20}, {"POSCLOSE", db::Type::Text, 5}};
    users.rows = {{QStringLiteral("\u0633\u0627\u0645\u064a"), "777", "True"}, {"Boss", "4321", "True"}};
    // The user table is written with an upper-case name and the other table in lower case; both
    // are picked up by the wildcard backup below.
    exchange::writeParadoxTable(bo + "/USER_.DB", users, "windows-1256");
    db::Result sub;
    sub.columns = {{"SUBID", db::Type::Int}, {"PRICE", db::Type::Money}};
    sub.rows = {{7, Money::parse("1.25")}};
    exchange::writeParadoxTable(bo + "/sub.db", sub, "windows-1256");
    TBackupFile back;
    QVERIFY(back.Backup({bo + "/*.*"}, t.folder.file("in.bsz")));

    // A damaged archive changes nothing: the till keeps its users.
    QFile good(t.folder.file("in.bsz"));
    QVERIFY(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QFile bad(t.folder.file("bad.bsz"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // Dropping the last 30 bytes gives an archive that cannot be restored.
    bad.write(bytes.left(bytes.size() - 30));
    bad.close();
    const Outcome failed = impexp::importTables(*t.m, back, t.folder.file("bad.bsz"));
    QCOMPARE(failed.message(), QStringLiteral("Error to Import.."));
    // The failed import leaves the user table exactly as before.
    QCOMPARE(localUsers(t.folder.path()), before);
    // A path of only spaces is refused before any archive is opened.
    QCOMPARE(impexp::importTables(*t.m, back, "  ").message(), QStringLiteral("Import file incorrect!!!"));

    const Outcome done = impexp::importTables(*t.m, back, t.folder.file("in.bsz"));
    QVERIFY2(done.ok(), qPrintable(done.text()));
    // The local users are replaced, not merged, so "Manager" is gone. The names come back sorted
    // by USERNAME.
    QCOMPARE(localUsers(t.folder.path()), (QStringList{"Boss", QStringLiteral("\u0633\u0627\u0645\u064a")}));
    db::SqliteConnection c(platform::localFile(t.folder.file("sub.db")));
    c.open();
    // The imported Paradox table becomes a local SQLite file that keeps its money value.
    QCOMPARE(c.scalar("select PRICE from sub").toMoney(), Money::parse("1.25"));
    // No ".import-*" entry, hidden or not, is left in the till folder after the import.
    QVERIFY(QDir(t.folder.path()).entryList({".import-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());

    // An archive without a user table leaves the till's users alone.
    QVERIFY(back.Backup({bo + "/sub.db"}, t.folder.file("sub.bsz")));
    // This archive has no user table, so the two imported users stay.
    QVERIFY(impexp::importTables(*t.m, back, t.folder.file("sub.bsz")).ok());
    QCOMPARE(localUsers(t.folder.path()).size(), 2);
}

void tst_impexp::windowByKeyboardAndTouch() {
    Till t;
    QVERIFY(t.ready);
    QFile dpath(t.folder.file("dpath.txt"));
    QVERIFY(dpath.open(QIODevice::WriteOnly));
    // The line ending is written on purpose; the window must show the folder without it.
    dpath.write(t.folder.file("out").toUtf8() + "\r\n");
    dpath.close();
    QVERIFY(QDir().mkpath(t.folder.file("out")));

    int ended = 0;
    // Each window counts its endProgram calls in ended, so the test can tell which actions end the
    // program.
    auto open = [&] {
        auto w = std::make_unique<Tf_impexp>(*t.m);
        w->endProgram = [&] { ++ended; };
        w->show();
        w->activateWindow();
        QCoreApplication::processEvents();
        return w;
    };
    {
        auto w = open();
        QCOMPARE(w->windowTitle(), QStringLiteral("backup"));
        QCOMPARE(w->fromdate->date(), kToday);
        QCOMPARE(w->fff->text(), t.folder.file("out"));
        QVERIFY(w->CheckBox1->isChecked());
        // Setting TILL_SHOTS saves a picture of the window; without it this step is skipped.
        const QString shots = qEnvironmentVariable("TILL_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QVERIFY(w->grab().save(shots + "/impexp.png"));
        }
        // Esc closes the window and imports nothing.
        QTest::keyClick(w->fomcomp, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QVERIFY(t.dlg.messages().isEmpty());
    }
    {
        // A tap on import without a file says so and stays.
        auto w = open();
        // BitBtn3 is the import button here; with no file chosen it shows the refusal and keeps
        // the window open.
        QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
        QCOMPARE(t.dlg.messages(), QStringList{"Import file incorrect!!!"});
        QVERIFY(w->isVisible());
        QCOMPARE(ended, 0);
        // Enter runs the export: the default button. A day without posted sales says so.
        t.m->pos().exec(QStringLiteral("delete from ITEMS2"));
        t.m->pos().exec(QStringLiteral("delete from INVOICE2"));
        // Return on the date field presses the default button, which runs the export.
        QTest::keyClick(w->fromdate, Qt::Key_Return);
        QCOMPARE(
            t.dlg.messages().last(),
            QStringLiteral("Nothing was exported: there are no posted sales from 14/03/2026 to 14/03/2026."));
        // Even with nothing to export, an archive is written and the program is told to end.
        QCOMPARE(ended, 1);
        QVERIFY(QFileInfo::exists(t.folder.file("out/00114032026.bsz")));
    }
    {
        t.m->pos().exec(QStringLiteral("insert into INVOICE2 (ID, FDATE, NET, USER_) values (?, ?, ?, ?)"),
                        {"SI7001", kToday, Money::parse("12.5"), "Manager"});
        auto w = open();
        // With one posted invoice, the same key path reports success and ends the program a second
        // time.
        QTest::keyClick(w->fromdate, Qt::Key_Return);
        QCOMPARE(t.dlg.messages().last(), QStringLiteral("Export To File Is Done.."));
        QCOMPARE(ended, 2);
    }
}

void tst_impexp::openedFromTheMainWindow() {
    Till t;
    QVERIFY(t.ready);
    Tf_pospr main(*t.m);
    // The menu entry is found by its text and must carry F11.
    QAction* item = main.action(QStringLiteral("Import/Export To Files"));
    QVERIFY(item);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F11));
    QString shown;
    // The zero-delay timer fires inside the modal loop that trigger starts. It records the
    // dialog's name and title, then closes it with Esc. If no modal is active, shown stays empty
    // and the comparison fails.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        shown = modal->objectName() + " " + modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    item->trigger();
    QCOMPARE(shown, QStringLiteral("f_impexp backup"));
    // After the dialog closes, the global f_impexp pointer is back to null.
    QVERIFY(!f_impexp);  // freed after showing
}

QTEST_MAIN(tst_impexp)
#include "tst_impexp.moc"
