// The database tools on real databases: the repair and re-keying of the open
// day, the counter reset, emptying the posted history behind its safety copy,
// backup, restore and validation through the services, and the SQL console's
// statement run.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include "common/scripteddialogs.h"
#include "common/testenv.h"
#include "common/tilltestfolder.h"
#include "data/dataset.h"
#include "data/db/fbconnection.h"
#include "data/db/fbservices.h"
#include "data/maintenance.h"
#include "platform/paths.h"

using db::Value;

namespace {

QString posFile(const TillTestFolder& till) {
    return till.file(QStringLiteral("POSLUMERIA.gdb"));
}

// A user table of one row whose UDESIGN is `right`.
std::unique_ptr<Dataset> userRow(const QString& right) {
    auto ds = std::make_unique<Dataset>(QStringLiteral("touser"));
    ds->setMemory();
    ds->defineField(QStringLiteral("USERNAME"), db::Type::Text, 30);
    ds->defineField(QStringLiteral("UDESIGN"), db::Type::Text, 5);
    ds->open();
    ds->append();
    (*ds)[QStringLiteral("USERNAME")].setValue(QStringLiteral("Manager"));
    (*ds)[QStringLiteral("UDESIGN")].setValue(right);
    ds->post();
    return ds;
}

}  // namespace

class TestMaintenance : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void newSerialRepairsAndRekeysTheDay() {
        TillTestFolder till;
        db::FbConnection pos(posFile(till));
        pos.open();
        const QDate today(2026, 12, 12);
        // Only this test's posted invoice (the demo till has one of its own).
        pos.exec("DELETE FROM ITEMS2");
        pos.exec("DELETE FROM INVOICE2");
        // A header duplicated by an interrupted close (the day's bill carries
        // the second row), a wild quantity, a line with a note and a posted
        // invoice with its line.
        pos.exec("INSERT INTO INVOICE (ID) VALUES ('SI6001')");
        pos.exec("INSERT INTO INVOICE (ID) VALUES ('SI5001')");
        pos.exec("INSERT INTO CURRFAC (ID, FNO) VALUES (1, 'SI5001')");
        pos.exec("INSERT INTO ITEMS (ID, CURRFAC, MID, QTY, ALLQTY) VALUES (7, 1, 'SI5001', ?, ?)",
                 {M("2000000"), M("3")});
        pos.exec("INSERT INTO ITEMSINFO (ID, DESCR) VALUES (7, 'no onions')");
        pos.exec("INSERT INTO INVOICE2 (ID, CURRVALLC) VALUES ('SI4001', 0)");
        pos.exec("INSERT INTO ITEMS2 (ID, MID, DISCOUNT) VALUES (1, 'SI4001', ?)", {M("250")});

        {
            ScriptedDialogs dlg;
            dlg.cancel("confirm");
            QVERIFY(maintenance::withNewSN(pos, "001", today).ok());
            QCOMPARE(pos.scalar("SELECT COUNT(*) FROM INVOICE").toInt(), 1);  // even on Cancel
            QCOMPARE(pos.scalar("SELECT ID FROM INVOICE").toString(), QStringLiteral("SI5001"));
            QCOMPARE(pos.scalar("SELECT QTY FROM ITEMS").toMoney(), M("2000000"));
        }
        ScriptedDialogs dlg;
        dlg.ok("confirm");
        QVERIFY(maintenance::withNewSN(pos, "001", today).ok());
        QCOMPARE(dlg.messages(), QStringList{"The Maintenance is Done."});

        const QString id = maintenance::newHeaderId(today, "001");
        QCOMPARE(id, QStringLiteral("SIBm46367001"));  // 11/12/2026 is day 46367
        QCOMPARE(pos.scalar("SELECT ID FROM INVOICE").toString(), id);
        QCOMPARE(pos.scalar("SELECT FNO FROM CURRFAC").toString(), id);
        const db::Result line = pos.query("SELECT ID, MID, QTY, ALLQTY FROM ITEMS");
        QCOMPARE(line.rows[0][1].toString(), id);
        QCOMPARE(line.rows[0][2].toMoney(), M("1"));
        QCOMPARE(line.rows[0][3].toMoney(), M("3"));
        const int64_t newLine = line.rows[0][0].toInt();
        QVERIFY(newLine != 7);
        QCOMPARE(pos.scalar("SELECT DESCR FROM ITEMSINFO WHERE ID = ?", {newLine}).toString(),
                 QStringLiteral("no onions"));
        // The posted invoice waiting for the transfer keeps its id, and its
        // line stays with it.
        QCOMPARE(pos.scalar("SELECT ID FROM INVOICE2").toString(), QStringLiteral("SI4001"));
        QCOMPARE(pos.scalar("SELECT MID FROM ITEMS2").toString(), QStringLiteral("SI4001"));
        QCOMPARE(pos.scalar("SELECT DISCOUNT FROM ITEMS2").toMoney(), M("0"));
        QCOMPARE(pos.scalar("SELECT CURRVALLC FROM INVOICE2").toMoney(),
                 pos.scalar("SELECT CURRVAL FROM CURR WHERE CURRID = 2").toMoney());
    }

    void failedRepairIsRolledBackAndReported() {
        TillTestFolder till;
        db::FbConnection pos(posFile(till));
        pos.open();
        pos.exec("INSERT INTO INVOICE (ID) VALUES ('SI5001')");
        pos.exec("INSERT INTO CURRFAC (ID) VALUES (1)");
        pos.exec("INSERT INTO ITEMS (ID, CURRFAC, QTY) VALUES (7, 1, ?)", {M("2000000")});
        // A header id too long for the bills' FNO makes the re-keying fail.
        ScriptedDialogs dlg;
        dlg.ok("confirm");
        const Outcome o = maintenance::withNewSN(pos, QString(30, u'9'), QDate(2026, 12, 12));
        QVERIFY(o.isFailed());
        QVERIFY(!dlg.messages().contains("The Maintenance is Done."));
        QCOMPARE(pos.scalar("SELECT QTY FROM ITEMS").toMoney(), M("2000000"));
        QCOMPARE(pos.scalar("SELECT ID FROM INVOICE").toString(), QStringLiteral("SI5001"));
    }

    void nextInvoiceCounters_data() {
        QTest::addColumn<int>("topBill");
        QTest::addColumn<int>("topLine");
        QTest::addColumn<int>("topHistory");
        QTest::addColumn<int>("closedBill");  // highest bill of the last closed day, 0: none
        QTest::addColumn<int>("olderBill");   // highest bill of an earlier day, 0: none
        QTest::addColumn<int>("nextBill");
        QTest::addColumn<int>("nextLine");
        QTest::newRow("highest bill 500") << 500 << 40 << 60 << 0 << 0 << 501 << 101;
        QTest::newRow("no history") << 12 << 30 << 0 << 0 << 0 << 13 << 31;
        QTest::newRow("empty day") << 0 << 0 << 0 << 0 << 0 << 1 << 1;
        // After a close only the open tables are left: the day's numbers stay taken.
        QTest::newRow("after a close") << 12 << 30 << 60 << 25 << 0 << 26 << 91;
        // An earlier day's numbers may come round again.
        QTest::newRow("earlier day") << 12 << 30 << 60 << 0 << 900 << 13 << 91;
    }
    void nextInvoiceCounters() {
        QFETCH(int, topBill);
        QFETCH(int, topLine);
        QFETCH(int, topHistory);
        QFETCH(int, closedBill);
        QFETCH(int, olderBill);
        QFETCH(int, nextBill);
        QFETCH(int, nextLine);
        TillTestFolder till;
        db::FbConnection pos(posFile(till));
        pos.open();
        pos.exec("DELETE FROM CURRFAC");
        pos.exec("DELETE FROM ITEMS3");
        if (topBill) pos.exec("INSERT INTO CURRFAC (ID) VALUES (?)", {topBill});
        if (topLine) pos.exec("INSERT INTO ITEMS (ID, CURRFAC) VALUES (?, ?)", {topLine, topBill});
        const QDate closedDay(2026, 12, 12);
        if (topHistory)
            pos.exec("INSERT INTO ITEMS3 (ID, CURRFAC, FDATE) VALUES (?, ?, ?)",
                     {topHistory, closedBill ? Value(closedBill) : Value(), closedDay});
        if (olderBill)
            pos.exec("INSERT INTO ITEMS3 (ID, CURRFAC, FDATE) VALUES (?, ?, ?)",
                     {topHistory - 1, olderBill, closedDay.addDays(-1)});
        pos.exec("UPDATE NEXTC SET NEXT_ = 3");

        QVERIFY(maintenance::resetCounters(pos).ok());
        QCOMPARE(pos.scalar("EXECUTE PROCEDURE GETNEXTC").toInt(), int64_t(nextBill));
        QCOMPARE(pos.scalar("EXECUTE PROCEDURE GETITEMS").toInt(), int64_t(nextLine));
    }

    void emptyPosDataGuardsAndCopiesFirst() {
        TillTestFolder till;
        db::FbConnection pos(posFile(till));
        pos.open();
        const QDate today = QDate::currentDate();
        const QString code = QString::number(maintenance::accessCode(today));
        pos.exec("DELETE FROM ITEMS2");
        pos.exec("DELETE FROM INVOICE2");  // the demo till's own posted bill
        pos.exec("INSERT INTO INVOICE2 (ID) VALUES ('SI1')");
        pos.exec("INSERT INTO ITEMS3 (ID, FDATE) VALUES (1, ?)", {today});
        auto posted = [&] { return pos.scalar("SELECT COUNT(*) FROM INVOICE2").toInt(); };

        {  // without the right nothing is asked
            ScriptedDialogs dlg;
            const Outcome o = maintenance::emptyPosData(pos, *userRow("False"), today);
            QCOMPARE(o.message(), QStringLiteral("You dont Have permission!!!"));
            QVERIFY(dlg.asked.isEmpty());
        }
        for (const QString& typed : {QStringLiteral("12x"), QString::number(code.toInt() + 1)}) {
            ScriptedDialogs dlg;
            dlg.ok("password", typed);
            QCOMPARE(maintenance::emptyPosData(pos, *userRow("Yes"), today).message(),
                     QStringLiteral("Not Correct Bye Bye!!"));
        }
        {  // no safety copy, no deletion: drive C: is a file here
            const QString blocker = till.file("not-a-drive");
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            platform::setDriveRoot('c', blocker);
            ScriptedDialogs dlg;
            dlg.ok("password", code);
            const Outcome o = maintenance::emptyPosData(pos, *userRow("True"), today);
            platform::setDriveRoot('c', QString());
            QVERIFY(o.isFailed());
            QCOMPARE(posted(), 1);
        }
        const QDir drive(platform::driveRoot('c'));
        auto copies = [&] { return drive.entryList({"*POSLUMERIA.gdb.fbk"}, QDir::Files, QDir::Name); };
        {
            ScriptedDialogs dlg;
            dlg.ok("password", code);
            QVERIFY(maintenance::emptyPosData(pos, *userRow("True"), today).ok());
            QCOMPARE(dlg.messages(), QStringList{"The Delete Operation Is Complete"});
            // The code is asked in the box itself and masked.
            QCOMPARE(dlg.asked.first().kind, QStringLiteral("password"));
            QCOMPARE(dlg.asked.first().text, QStringLiteral("ENTER THE PASSWORD"));
            QCOMPARE(posted(), 0);
            QCOMPARE(pos.scalar("SELECT COUNT(*) FROM ITEMS3").toInt(), 0);
            QCOMPARE(copies().size(), 1);
        }
        // Posted after the first run the same day: the second run copies it
        // before deleting it, beside the first copy.
        pos.exec("INSERT INTO INVOICE2 (ID) VALUES ('SI2')");
        ScriptedDialogs dlg;
        dlg.ok("password", code);
        QVERIFY(maintenance::emptyPosData(pos, *userRow("True"), today).ok());
        QCOMPARE(posted(), 0);
        const QStringList made = copies();
        QCOMPARE(made.size(), 2);
        const QString restoredFile = till.file("second.gdb");
        QVERIFY(db::FbServices("SYSDBA", "x").restore(drive.filePath(made.last()), restoredFile).ok);
        db::FbConnection second(restoredFile);
        second.open();
        QCOMPARE(second.scalar("SELECT ID FROM INVOICE2").toString(), QStringLiteral("SI2"));
    }

    void backupAndRestoreADemoDatabase() {
        TillTestFolder till;
        const QString file = posFile(till);
        {  // nothing to restore yet
            const Outcome o = maintenance::restoreDatabase(file, nullptr);
            QVERIFY(o.isRefused());
        }
        QString name;
        {
            db::FbConnection pos(file);
            pos.open();
            name = pos.scalar("SELECT CASHNAME FROM CONFIGS").toString();
        }
        QStringList out;
        const Outcome backup = maintenance::backupDatabase(file, &out);
        QVERIFY2(backup.ok(), qPrintable(backup.text()));
        QVERIFY(!out.isEmpty());
        QVERIFY(QFileInfo(maintenance::backupFile()).size() > 0);

        {
            db::FbConnection pos(file);
            pos.open();
            pos.exec("UPDATE CONFIGS SET CASHNAME = 'changed'");
        }
        QString copy;
        const Outcome restore = maintenance::restoreDatabase(file, &out, &copy);
        QVERIFY2(restore.ok(), qPrintable(restore.text()));
        QVERIFY(QFileInfo(copy).size() > 0);
        db::FbConnection pos(file);
        pos.open();
        QCOMPARE(pos.scalar("SELECT CASHNAME FROM CONFIGS").toString(), name);
        pos.close();
        {  // the safety copy holds the database as it was before the restore
            db::FbConnection before(copy);
            before.open();
            QCOMPARE(before.scalar("SELECT CASHNAME FROM CONFIGS").toString(), QStringLiteral("changed"));
        }

        // A backup that fails leaves no backup file behind and says so.
        const Outcome missing = maintenance::backupDatabase(till.file("nothere.gdb"), &out);
        QVERIFY(missing.isFailed());
        QVERIFY(!QFile::exists(maintenance::backupFile()));
    }

    // A service stopped midway by its caller: it ends within a few seconds of
    // the stop, fails saying it was stopped, and leaves nothing half-made (no
    // backup file, the database as it was); the database then works as before.
    void servicesStoppedMidway_data() {
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("reads");  // of the output before the stop (a validation is quiet)
        QTest::newRow("validation") << "validate" << 0;
        QTest::newRow("backup") << "backup" << 10;
        QTest::newRow("restore") << "restore" << 10;
    }
    void servicesStoppedMidway() {
        QFETCH(QString, service);
        QFETCH(int, reads);
        TillTestFolder till;
        const QString file = posFile(till);
        QStringList out;
        if (service == "restore") {
            QVERIFY(maintenance::backupDatabase(file, &out).ok());
            db::FbConnection pos(file);
            pos.open();
            pos.exec("UPDATE CONFIGS SET CASHNAME = 'changed'");
        }
        // Asked before every read of the service's output, once the service
        // has started.
        int asked = 0;
        const db::StopFlag stop = [&] { return ++asked > reads; };
        QElapsedTimer clock;
        clock.start();
        const Outcome o = service == "validate" ? maintenance::validateDatabase(file, &out, stop)
                          : service == "backup" ? maintenance::backupDatabase(file, &out, stop)
                                                : maintenance::restoreDatabase(file, &out, nullptr, stop);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(o.isFailed());
        QVERIFY2(o.error().contains("stopped before it ended"), qPrintable(o.text()));
        if (service == "backup") QVERIFY(!QFile::exists(maintenance::backupFile()));
        QTest::qWait(1000);
        QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList({"*.restoring-*"}, QDir::Files).size(), 0);
        if (service == "restore") {
            db::FbConnection pos(file);
            pos.open();
            QCOMPARE(pos.scalar("SELECT CASHNAME FROM CONFIGS").toString(), QStringLiteral("changed"));
        }
        const Outcome again = maintenance::validateDatabase(file, &out);
        QVERIFY2(again.ok(), qPrintable(again.text()));
    }

    void restoreOfACutBackupLeavesTheDatabase() {
        TillTestFolder till;
        const QString file = posFile(till);
        QStringList out;
        QVERIFY(maintenance::backupDatabase(file, &out).ok());
        {  // the backup cut at 60 %, as by a full disk or a pulled stick
            QFile backup(maintenance::backupFile());
            QVERIFY(backup.resize(backup.size() * 6 / 10));
        }
        int64_t items = 0;
        {
            db::FbConnection pos(file);
            pos.open();
            pos.exec("UPDATE CONFIGS SET CASHNAME = 'after the backup'");
            items = pos.scalar("SELECT COUNT(*) FROM STOCK").toInt();
        }
        QVERIFY(items > 0);
        const Outcome o = maintenance::restoreDatabase(file, &out);
        QVERIFY(o.isFailed());
        QCOMPARE(o.message(), QStringLiteral("Error to Restore!"));
        QVERIFY2(o.error().contains("was not changed"), qPrintable(o.error()));
        db::FbConnection pos(file);
        pos.open();
        QCOMPARE(pos.scalar("SELECT CASHNAME FROM CONFIGS").toString(), QStringLiteral("after the backup"));
        QCOMPARE(pos.scalar("SELECT COUNT(*) FROM STOCK").toInt(), items);
        QCOMPARE(pos.scalar("SELECT COUNT(*) FROM CONFIGS").toInt(), int64_t(1));
        // Nothing half-restored is left beside the database.
        QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList({"*.restoring-*"}, QDir::Files).size(), 0);
    }

    void validationReportsACorruptedCopy() {
        TillTestFolder till;
        QStringList out;
        const Outcome good = maintenance::validateDatabase(posFile(till), &out);
        QVERIFY2(good.ok(), qPrintable(good.text() + out.join('\n')));

        const QString broken = till.file("broken.gdb");
        QVERIFY(QFile::copy(posFile(till), broken));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 pageSize = 8192;
        // Scribble over the middle of every data page after the first few.
        for (qint64 page = 8; page * pageSize < f.size(); page += 3) {
            f.seek(page * pageSize + 40);
            f.write(QByteArray(64, '\x55'));
        }
        f.close();
        const Outcome bad = maintenance::validateDatabase(broken, &out);
        QVERIFY(!bad.ok());
    }

    void consoleRunsOneStatement() {
        TillTestFolder till;
        db::FbConnection pos(posFile(till));
        pos.open();
        db::Result rows;
        QVERIFY(maintenance::runStatement(pos, "select * from configs ", &rows).ok());
        QCOMPARE(int(rows.rows.size()), 1);
        QVERIFY(rows.indexOf("CASHNAME") >= 0);

        QVERIFY(maintenance::runStatement(pos, "  update configs set cashname = 'Bar 2'", &rows).ok());
        QVERIFY(rows.rows.empty());
        QCOMPARE(pos.scalar("SELECT CASHNAME FROM CONFIGS").toString(), QStringLiteral("Bar 2"));

        QCOMPARE(maintenance::runStatement(pos, "   ", &rows).message(), QStringLiteral("Error"));
        const Outcome bad = maintenance::runStatement(pos, "update configs set nosuchcolumn = 1", &rows);
        QVERIFY(bad.isFailed());
        QCOMPARE(bad.message(), QStringLiteral("Error"));
        QVERIFY(!pos.inTransaction());
    }
};

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
