// The data module on a real demo till: start-up, log-in, the day header,
// bills and lines with their defaults and numbering, the settings row and
// the copy of the database at exit.

#include <QProcess>
#include <QSerialPort>
#include <QtTest>

#include "data/db/fbconnection.h"
#include "data/db/sqliteconnection.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/paths.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

using db::Value;

namespace {
// Heading that every failed start-up message must open with; the failure tests expect a newline
// after it and then the reason below.
const QString kFailure = QStringLiteral("Execute Upgrade to 2018 && Database maintenance");

// Runs a statement on the till's POS database while no module is attached.
void posExec(const TillTestFolder& f, const QString& sql, const QList<Value>& params = {}) {
    // Opens its own embedded attachment on the till's file and closes it again. Call it only while
    // no Tposmodule is alive: before one is built, or after its scope has ended.
    db::FbConnection c(f.file(QStringLiteral("POSLUMERIA.gdb")));
    c.open();
    c.exec(sql, params);
    c.close();
}
}  // namespace

class TestPosmodule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // A database made before the external companies had a key gets one at
    // start-up: the old rows numbered, new rows numbered by a trigger.
    void externalCompanyKeyOnOldDatabase() {
        TillTestFolder till;
        QVERIFY(till.isValid());
        // Rebuilding EXTCOMP without an ID column stands in for the older layout. The expected
        // result below shows the two existing rows numbered 1 and 2 at start-up.
        posExec(till, "drop table EXTCOMP");
        posExec(till,
                "create table EXTCOMP (CODE varchar(20) not null, MYTYPE varchar(10), COMPANY varchar(50))");
        posExec(till, "insert into EXTCOMP values ('990001', 'ITEM', 'Gift Cards')");
        posExec(till, "insert into EXTCOMP values ('2799999', 'BARCODE', 'Mall Voucher')");
        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        // The insert names no ID, so the value 3 expected below can only come from the trigger
        // that the start-up added.
        m.pos().exec("insert into EXTCOMP (CODE, MYTYPE, COMPANY) values ('77', 'ITEM', 'Lottery')");
        const db::Result r = m.pos().query("select CODE, ID from EXTCOMP order by ID");
        QCOMPARE(int(r.rows.size()), 3);
        QStringList rows;
        for (const db::Row& row : r.rows) rows << row[0].toString() + "=" + row[1].toString();
        QCOMPARE(rows, QStringList({"990001=1", "2799999=2", "77=3"}));
        // The module's own dataset, opened after the upgrade, must see all three rows, the one
        // added through SQL included.
        m.EXTCOMP->open();
        QCOMPARE(m.EXTCOMP->recordCount(), 3);
    }

    // Lines of an older database learn that they need their bill.
    void linesNeedTheirBillOnOldDatabase() {
        TillTestFolder till;
        QVERIFY(till.isValid());
        // Dropping NOT NULL on CURRFAC stands in for the older layout. The start-up must restore
        // the constraint, which the loop below reads back from the column info.
        posExec(till, "alter table ITEMS alter CURRFAC drop not null");
        {
            ScriptedDialogs dlg;
            dlg.ok("keypad", "1234");
            Tposmodule m;
            QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
            // Starts as true, so a CURRFAC column that has vanished also fails the check.
            bool nullable = true;
            for (const db::ColumnInfo& c : m.pos().tableColumns("ITEMS"))
                if (c.name == "CURRFAC") nullable = c.nullable;
            QVERIFY(!nullable);
        }
    }

    void firstStartInsertsHeaderLaterStartEditsIt() {
        TillTestFolder till;
        QVERIFY(till.isValid());
        QString headerId;
        {
            ScriptedDialogs dlg;
            // The keypad is answered twice. With dialogs asked two times and no message shown, a
            // wrong password is expected to bring the keypad back silently, with no error box.
            dlg.ok("keypad", "9999").ok("keypad", "1234");  // a wrong password asks again
            Tposmodule m;
            QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
            QCOMPARE(dlg.asked.size(), 2);
            QVERIFY(dlg.messages().isEmpty());
            QCOMPARE(m.CurrentUserName, QString("Manager"));
            QCOMPARE(m.invoice->recordCount(), 1);
            // The header's ID is kept so the second start can show that it edits this same row
            // rather than inserting a new one.
            headerId = (*m.invoice)["ID"].asString();
            QVERIFY2(headerId.startsWith("SI") && headerId.endsWith("001"), qPrintable(headerId));
            QCOMPARE((*m.invoice)["USER_"].asString(), QString("Manager"));
            QCOMPARE((*m.invoice)["FDATE"].asDate(), QDate::currentDate());
            // Both values come from the demo till's rows. The rate is read from currency 2, since
            // deleting that currency in secondCurrencyMissingGivesZero turns it into zero.
            QCOMPARE(m.SecondCurrencyRate, M("1500"));
            QCOMPARE(m.ScaleBarcodePrefix, QString("27"));
        }
        // This runs after the first module's scope has closed. It backdates the header and changes
        // its user, so the second start, logging in as Cashier with 1111, must move the same row
        // to today and to the new user.
        posExec(till, "update invoice set fdate = ?, user_ = 'Nobody'", {Value(QDate(2020, 1, 2))});
        ScriptedDialogs dlg;
        dlg.ok("keypad", "1111");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        QCOMPARE(m.invoice->recordCount(), 1);
        QCOMPARE((*m.invoice)["ID"].asString(), headerId);
        QCOMPARE((*m.invoice)["FDATE"].asDate(), QDate::currentDate());
        QCOMPARE((*m.invoice)["USER_"].asString(), QString("Cashier"));
    }

    // Each row breaks one thing the start-up needs. All of them must fail before anybody is asked
    // to log in.
    void startFailures_data() {
        QTest::addColumn<QString>("breakage");
        QTest::newRow("ipm.txt missing") << "ipm";
        QTest::newRow("ip.txt missing") << "ip";
        QTest::newRow("local user table missing") << "user";
        QTest::newRow("POS database unreachable") << "ip2";
    }
    void startFailures() {
        QFETCH(QString, breakage);
        TillTestFolder till;
        if (breakage == "ipm") QFile::remove(till.file("ipm.txt"));
        if (breakage == "ip") QFile::remove(till.file("ip.txt"));
        if (breakage == "user") QFile::remove(till.file("user_.db"));
        if (breakage == "ip2") {
            QFile f(till.file("ip2.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // ip2.txt names a file in a folder that does not exist. The last check shows that the
            // failed start-up did not create it.
            f.write(till.file("nowhere/none.gdb").toUtf8() + "\r\n");
        }
        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Failed);
        // The message, and below it what failed.
        QCOMPARE(dlg.messages().size(), 1);
        QVERIFY2(dlg.messages()[0].startsWith(kFailure + "\n"), qPrintable(dlg.messages()[0]));
        QVERIFY(m.CurrentUserName.isEmpty());
        for (const auto& q : dlg.asked) QVERIFY(q.kind != "keypad");  // nobody was asked to log in
        QVERIFY(!QFile::exists(till.file("nowhere/none.gdb")));
    }

    void cancelledLogInEndsTheProgram() {
        TillTestFolder till;
        ScriptedDialogs dlg;
        // Cancelling the log-in must give Quit rather than Failed, ask for termination, and leave
        // the day header dataset unopened.
        dlg.cancel("keypad");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Quit);
        QVERIFY(m.terminateRequested());
        QVERIFY(!m.invoice->isActive());
    }

    void shiftedPasswordLogsInWhenTypedPlainly() {
        TillTestFolder till;
        // The password is stored in shifted form. Typing the plain digits must still log in that
        // user.
        till.storePassword("Waiter", users::shiftPassword("4321"));
        ScriptedDialogs dlg;
        dlg.ok("keypad", "4321");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        QCOMPARE(m.CurrentUserName, QString("Waiter"));
    }

    // An MMM value shorter than two characters gives way to the prefix 27, whether empty or one
    // character; a two-character value such as 26 is used as it is.
    void settingsPatchesAndPrefix_data() {
        QTest::addColumn<QString>("mmm");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("empty") << ""
                               << "27";
        QTest::newRow("one character") << "2"
                                       << "27";
        QTest::newRow("26") << "26"
                            << "26";
    }
    void settingsPatchesAndPrefix() {
        QFETCH(QString, mmm);
        QFETCH(QString, prefix);
        TillTestFolder till;
        // A table that has jobid but lacks departid keeps lacking it.
        posExec(till, "alter table configs drop departid");
        // An OVERPRICE of 12.5 is expected back as myover 0.125, which is the stored percentage
        // divided by 100.
        posExec(till, "update configs set mmm = ?, overprice = 12.5", {Value(mmm)});
        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        QVERIFY(dlg.messages().isEmpty());
        QCOMPARE(m.ScaleBarcodePrefix, prefix);
        QCOMPARE(m.myover, M("0.125"));
        QVERIFY(m.CONFIGS->findField("JOBID"));
        QVERIFY(!m.CONFIGS->findField("DEPARTID"));
    }

    void billsAndLines() {
        TillTestFolder till;
        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        // A new bill in an empty day first makes the day header.
        m.invoice->first();
        m.invoice->remove();
        QVERIFY(m.invoice->isEmpty());
        m.CURRFAC->open();
        m.CURRFAC->append();
        QCOMPARE(m.invoice->recordCount(), 1);
        Dataset& bill = *m.CURRFAC;
        const int64_t firstId = bill["ID"].asInt();
        // FNO ties the bill to the day header's ID. A new bill starts closed ("False"), and its
        // CURRVALLC takes the second currency rate of 1500.
        QCOMPARE(bill["FNO"].asString(), (*m.invoice)["ID"].asString());
        QCOMPARE(bill["IACTIVE"].asString(), QString("False"));
        QCOMPARE(bill["CURRVALLC"].asMoney(), M("1500"));
        bill["TABLENO"].setValue("Take Away");
        bill["IACTIVE"].setValue("C");
        // The bill discount of 10 set here becomes the default DISCOUNT of every line appended
        // under this bill, as the check on the new line shows.
        bill["SDISC"].setValue(Money::fromInt(10));
        bill.post();
        QCOMPARE(bill["CHEF"].asString(), QString("Manager"));  // an empty chef becomes the user

        Dataset& lines = *m.items;
        // The lines are a detail of the current bill. They are already open once the bill has been
        // posted, and their CURRFAC defaults to that bill's ID.
        QVERIFY(lines.isActive());
        lines.append();
        const int64_t firstLine = lines["ID"].asInt();
        QCOMPARE(lines["CURRFAC"].asInt(), firstId);
        QCOMPARE(lines["DISCOUNT"].asMoney(), Money::fromInt(10));
        QCOMPARE(lines["PACK"].asMoney(), Money::fromInt(1));
        QCOMPARE(lines["PRN"].asString(), QString("False"));
        lines["ITEM"].setValue("1001");
        lines["QTY"].setValue(Money::fromInt(2));
        lines["CONTACT"].setValue(77);
        lines.post();
        QCOMPARE(lines["CONTACT"].asInt(), 0);  // lines carry no customer during the day
        lines.append();
        // Line IDs go up by one. The cancel throws this second line away, so the first bill keeps
        // exactly one line, as the check at the end expects.
        QCOMPARE(lines["ID"].asInt(), firstLine + 1);
        lines.cancel();

        // Posting keeps the posted bill current among several.
        bill.append();
        const int64_t second = bill["ID"].asInt();
        QCOMPARE(second, firstId + 1);
        bill["IACTIVE"].setValue("True");
        bill["USER_"].setValue("Waiter");
        bill.post();
        QCOMPARE(bill.recordCount(), 2);
        QCOMPARE(bill["ID"].asInt(), second);
        QCOMPARE(bill["USER_"].asString(), QString("Waiter"));  // an open table keeps its owner
        // The lines follow the current bill. The new bill has none yet, while the first bill's
        // line shows up again after first().
        QCOMPARE(lines.recordCount(), 0);
        bill.edit();
        bill["IACTIVE"].setValue("False");
        bill.post();
        QCOMPARE(bill["USER_"].asString(), QString("Manager"));  // a closed bill gets its closer
        bill.first();
        QCOMPARE(lines.recordCount(), 1);
    }

    void secondCurrencyMissingGivesZero() {
        TillTestFolder till;
        // Without currency 2, start-up still succeeds. Both the module's rate and the header's
        // CURRVALLC fall to zero Money.
        posExec(till, "delete from curr where currid = 2");
        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        QCOMPARE(m.SecondCurrencyRate, Money());
        QCOMPARE((*m.invoice)["CURRVALLC"].asMoney(), Money());
    }

    void poleDisplayPortFollowsSettingsRow() {
        TillTestFolder till;
        QProcess socat;
        const QString a = till.file("ttyA"), b = till.file("ttyB");
        // socat links two pseudo-terminals. Mapping port number 3 to one end lets the module's
        // MYCOM = 3 open a real device, and QTRY_VERIFY waits until both links exist.
        socat.start("socat", {"-d", "-d", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
        QTRY_VERIFY(QFile::exists(a) && QFile::exists(b));
        platform::SerialPort::setPortDevice(3, a);
        // DISPLAYSET's "Baud 2400" is expected to set the pole display port's speed.
        posExec(till, "update configs set mycom = 3, displayset = 'Baud 2400'");
        {
            ScriptedDialogs dlg;
            dlg.ok("keypad", "1234");
            Tposmodule m;
            QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
            QVERIFY(m.ccc.isOpen());
            QCOMPARE(m.ccc.device(), a);
            QCOMPARE(m.ccc.baud(), 2400);
            // The port follows the settings dataset: closing CONFIGS closes the port, and
            // reopening CONFIGS opens it again.
            m.CONFIGS->close();
            QVERIFY(!m.ccc.isOpen());
            m.CONFIGS->open();
            QVERIFY(m.ccc.isOpen());
        }
        // With MYCOM = 0 the next start-up must leave the pole display port closed.
        posExec(till, "update configs set mycom = 0");
        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        QVERIFY(!m.ccc.isOpen());
        // The port mapping is cleared and socat stopped, so later tests in this process find
        // neither the device nor the mapping.
        platform::SerialPort::setPortDevice(3, QString());
        socat.terminate();
        socat.waitForFinished();
    }

    void exitCopiesTheDatabase_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("copy");
        // The day of the month picks the copy's name: an odd day gives the suffix "U", an even day
        // gives "p".
        QTest::newRow("7th: odd") << QDate(2026, 12, 7) << "c:\\POSLUMERIA.gdbU";
        QTest::newRow("8th: even") << QDate(2026, 12, 8) << "c:\\POSLUMERIA.gdbp";
    }
    void exitCopiesTheDatabase() {
        QFETCH(QDate, day);
        QFETCH(QString, copy);
        TillTestFolder till;
        // The Windows-style target is turned into a local path before the existence checks.
        const QString target = platform::mapLocalPath(copy);
        {
            ScriptedDialogs dlg;
            dlg.ok("keypad", "1234");
            Tposmodule m;
            // The injected clock fixes the day's parity. It also sets the header's FDATE, which is
            // read back from the copy at the end.
            m.today = [day] { return day; };
            QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
            // No copy exists while the module is alive; it only appears after the module's scope
            // has closed.
            QVERIFY(!QFile::exists(target));
        }
        QVERIFY(QFile::exists(target));
        // The copy is a sound database holding the day's header.
        db::FbConnection c(target);
        c.open();
        QCOMPARE(c.scalar("select fdate from invoice").toDate(), day);
    }
};

QTEST_GUILESS_MAIN(TestPosmodule)
#include "tst_posmodule.moc"
