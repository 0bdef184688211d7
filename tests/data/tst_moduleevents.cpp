// The data module's other events on a real demo till: the pole display
// through a socat pair, the quantity mirror in the demo back office, the
// events that look at other windows and the in-memory tables.

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include "data/db/fbconnection.h"
#include "data/moduleevents.h"
#include "data/p_posmodule.h"
#include "platform/paths.h"
#include "platform/serialport.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

using db::Value;

namespace {

// Drives a demo till's Tposmodule through its data events and checks what each event changes
// outside the dataset it fires on. Each test builds a Till, may change the till's configs table
// through posExec first, then starts the module with a queued keypad answer and posts an empty
// bill. poleDisplay maps the module's serial port onto one end of a socat pty pair and reads the
// bytes at the other end with a QSerialPort. The other tests check the back office's POSITEM
// table, the module's window hooks and its in-memory datasets.
constexpr int kPolePort = 5;

// Writes through a separate connection to the till's POSLUMERIA.gdb and closes it again, so a
// change made before Till::start() is already in the database when the module starts.
void posExec(const TillTestFolder& f, const QString& sql, const QList<Value>& params = {}) {
    db::FbConnection c(f.file(QStringLiteral("POSLUMERIA.gdb")));
    c.open();
    c.exec(sql, params);
    c.close();
}

// A module on the till, logged in as the Manager, with a new bill posted.
struct Till {
    // Declared before m so that, with members destroyed in reverse order, the module goes first
    // while its folder and scripted dialogs still exist.
    TillTestFolder folder;
    ScriptedDialogs dlg;
    std::unique_ptr<Tposmodule> m;

    // The keypad answer is queued before the module is built so it is ready when DataModuleCreate
    // asks for it; only StartResult::Ready counts as a started till.
    bool start() {
        dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        m = std::make_unique<Tposmodule>();
        return m->DataModuleCreate() == Tposmodule::StartResult::Ready;
    }
    // Opens CURRFAC, posts one row with IACTIVE set to C, and returns the same dataset still on
    // that row, so callers can edit it or add item lines under it.
    Dataset& newBill() {
        Dataset& bill = *m->CURRFAC;
        bill.open();
        bill.append();
        bill[QStringLiteral("IACTIVE")].setValue(QStringLiteral("C"));
        bill.post();
        return bill;
    }
};

}  // namespace

class TestModuleEvents : public QObject {
    Q_OBJECT

private slots:
    // Fails the whole run rather than skipping, since poleDisplay cannot build its pty pair
    // without socat.
    void initTestCase() {
        initTestEnvironment();
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            QFAIL("socat is not installed");
    }

    // The expected bytes for each DISPLAYSET are as the row names state, with the total set to
    // -1234.5; with MYCOM 0 the peer must receive nothing at all.
    void poleDisplay_data() {
        QTest::addColumn<int>("mycom");
        QTest::addColumn<QString>("displaySet");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Baud 2400: the plain number")
            << kPolePort << "Baud 2400" << QByteArray("\x1b@-1234.5");
        QTest::newRow("ESC QA line") << kPolePort << "#27+#81+#65+text+#13"
                                     << QByteArray("\x1b@\x1bQA-1,234.50\r");
        QTest::newRow("ESC @ choice: name, then total")
            << kPolePort << "#$1b#$40" << QByteArray("\x1b@Demo Till\n\r-1,234.50");
        QTest::newRow("no choice: name, then total")
            << kPolePort << "" << QByteArray("\x1b@Demo Till\n\r-1,234.50");
        QTest::newRow("MYCOM 0 sends nothing") << 0 << "#$1b#$40" << QByteArray();
    }
    void poleDisplay() {
        QFETCH(int, mycom);
        QFETCH(QString, displaySet);
        QFETCH(QByteArray, expected);

        // socat links A and B to the two ends of one pty pair inside a temporary directory, so
        // bytes the module writes to A can be read at B.
        QTemporaryDir ptys;
        const QString a = ptys.filePath(QStringLiteral("A")), b = ptys.filePath(QStringLiteral("B"));
        QProcess socat;
        socat.start(QStringLiteral("socat"),
                    {QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0,link=") + a,
                     QStringLiteral("pty,raw,echo=0,link=") + b});
        QVERIFY(socat.waitForStarted(5000));
        // The links exist only once socat has set them up, which can be after waitForStarted
        // returns, so both paths are polled for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(a) && QFileInfo::exists(b), 10000);
        // The mapping must be in place before till.start(), because the ccc check right after
        // start expects the port to be open already.
        platform::SerialPort::setPortDevice(kPolePort, a);
        // Undoes the mapping and stops socat on every exit, a failed QVERIFY included, so later
        // rows do not reach a pty that is gone.
        auto stop = qScopeGuard([&] {
            platform::SerialPort::setPortDevice(kPolePort, QString());
            socat.terminate();
            socat.waitForFinished(5000);
        });
        QSerialPort peer;
        peer.setPortName(b);
        QVERIFY2(peer.open(QIODevice::ReadWrite), qPrintable(peer.errorString()));

        Till till;
        // MYCOM and DISPLAYSET go in before start, so the module starts with this row's port and
        // display choice.
        posExec(till.folder, QStringLiteral("update configs set mycom = ?, displayset = ?"),
                {Value(mycom), Value(displaySet)});
        QVERIFY(till.start());
        // ccc must be open exactly when MYCOM is non-zero.
        QCOMPARE(till.m->ccc.isOpen(), mycom != 0);

        Dataset& bill = till.newBill();
        bill.edit();
        // The bytes read below follow this change of TOTAL on the bill in edit; the row is never
        // posted, and the cancel at the end drops the change.
        bill[QStringLiteral("TOTAL")].setValue(M("-1234.5"));

        QByteArray got;
        // With nothing expected, the loop runs the full 500 ms, so any stray byte lands in got and
        // fails the compare; otherwise it stops once at least expected.size() bytes have arrived,
        // or after ten seconds.
        const QDeadlineTimer deadline(expected.isEmpty() ? 500 : 10000);
        while (got.size() < expected.size() || expected.isEmpty()) {
            if (deadline.hasExpired()) break;
            if (peer.bytesAvailable() == 0) peer.waitForReadyRead(int(deadline.remainingTime()));
            got += peer.readAll();
        }
        QCOMPARE(got, expected);
        bill.cancel();
    }

    // Of these rows only CCD 100 turns the mirror on; 5 and empty must leave POSITEM untouched.
    void quantityMirror_data() {
        QTest::addColumn<QString>("ccd");
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("CCD 100") << "100" << true;
        QTest::newRow("CCD 5") << "5" << false;
        QTest::newRow("CCD empty") << "" << false;
    }
    void quantityMirror() {
        QFETCH(QString, ccd);
        QFETCH(bool, mirrored);
        Till till;
        posExec(till.folder, QStringLiteral("update configs set ccd = ?"), {Value(ccd)});
        QVERIFY(till.start());
        Tposmodule& m = *till.m;
        db::Connection& bo = m.server();
        // Queries the back office again on every call, so each count below sees the table as it is
        // after the latest change.
        auto positem = [&] {
            return bo.query(QStringLiteral("select ID, MID, ITEM, QTY, FDATE from POSITEM"));
        };

        till.newBill();
        Dataset& line = *m.items;
        line.append();
        // The expected mirror ID joins the new line's ID with the till's SN setting, read right
        // after append and before any post.
        const QString id = line[QStringLiteral("ID")].asString() + m.setting(QStringLiteral("SN"));
        line[QStringLiteral("ITEM")].setValue(QStringLiteral("1001"));
        line[QStringLiteral("QTY")].setValue(Money::fromInt(2));
        line[QStringLiteral("ALLQTY")].setValue(Money::fromInt(2));
        line.post();
        // Posting the same line again, now with QTY 3, must update its mirrored row rather than
        // add a second one.
        line.edit();
        line[QStringLiteral("QTY")].setValue(Money::fromInt(3));
        line[QStringLiteral("ALLQTY")].setValue(Money::fromInt(3));
        line.post();

        db::Result rows = positem();
        if (!mirrored) {
            QCOMPARE(rows.rows.size(), size_t(0));
            return;
        }
        QCOMPARE(rows.rows.size(), size_t(1));  // two posts, one row
        const db::Row& r = rows.rows[0];
        QCOMPARE(r[0].toString(), id);
        QCOMPARE(r[1].toString(), (*m.invoice)[QStringLiteral("ID")].asString());
        QCOMPARE(r[2].toString(), QStringLiteral("1001"));
        QCOMPARE(r[3].toMoney(), Money::fromInt(3));
        QCOMPARE(r[4].toDate(), (*m.invoice)[QStringLiteral("FDATE")].asDate());

        // Removing the line must also delete its mirrored row.
        line.remove();
        QCOMPARE(positem().rows.size(), size_t(0));

        // The transfer's clean-up takes this till's rows up to a day.
        line.append();
        line[QStringLiteral("ITEM")].setValue(QStringLiteral("1002"));
        line.post();
        // A cut-off of yesterday leaves today's row, a different SN (999) leaves it too, and only
        // today's date with this till's SN deletes it.
        deleteMirroredQuantities(bo, m.today().addDays(-1), m.setting(QStringLiteral("SN")));
        QCOMPARE(positem().rows.size(), size_t(1));
        deleteMirroredQuantities(bo, m.today(), QStringLiteral("999"));
        QCOMPARE(positem().rows.size(), size_t(1));
        deleteMirroredQuantities(bo, m.today(), m.setting(QStringLiteral("SN")));
        QCOMPARE(positem().rows.size(), size_t(0));
    }

    // The back office file is deleted before start, yet the module must still start, post and
    // remove a line, and show no message.
    void mirrorIgnoresUnreachableBackOffice() {
        Till till;
        posExec(till.folder, QStringLiteral("update configs set ccd = '100'"));
        QFile::remove(till.folder.file(QStringLiteral("backoffice.fdb")));
        QVERIFY(till.start());
        till.newBill();
        Dataset& line = *till.m->items;
        line.append();
        line[QStringLiteral("ITEM")].setValue(QStringLiteral("1001"));
        line.post();  // the sale goes on
        QCOMPARE(line.recordCount(), 1);
        line.remove();
        QVERIFY(line.isEmpty());
        QVERIFY(till.dlg.messages().isEmpty());
    }

    void eventsLookingAtOtherWindows() {
        Till till;
        QVERIFY(till.start());
        Tposmodule& m = *till.m;
        // The hooks capture this test's locals by reference, so they are cleared on exit, before
        // those locals are gone and before a later module could call them.
        auto reset = qScopeGuard([] { moduleWindowHooks() = {}; });

        // The cash invoice's item picture follows the current line while it shows.
        bool cashInvoiceShowing = false;
        moduleWindowHooks().cashInvoiceShowing = [&] { return cashInvoiceShowing; };
        till.newBill();
        Dataset& line = *m.items;
        for (const char* item : {"1001", "1002"}) {
            line.append();
            line[QStringLiteral("ITEM")].setValue(QString::fromLatin1(item));
            line.post();
        }
        // While the hook reports false, moving along the lines leaves qitinfo closed.
        line.first();
        QVERIFY(!m.qitinfo->isActive());
        cashInvoiceShowing = true;
        // The cursor moves away and back, so that arriving on the first line happens after the
        // hook has turned true.
        line.last();
        line.first();
        QVERIFY(m.qitinfo->isActive());
        QCOMPARE(m.qitinfo->recordCount(), 1);
        QCOMPARE((*m.qitinfo)[QStringLiteral("SID")].asString(), QStringLiteral("1001"));
        line.last();
        QVERIFY(m.qitinfo->isEmpty());  // 1002 has no picture row

        // Another hall reloads the tables board's cards.
        int reloads = 0;
        m.ZALE->first();
        // The hook is set only after the move to the first hall, so only the step made by next()
        // is counted.
        moduleWindowHooks().reloadTableCards = [&] { ++reloads; };
        m.ZALE->next();
        QCOMPARE(reloads, 1);
    }

    void memoryTables() {
        Till till;
        QVERIFY(till.start());
        Tposmodule& m = *till.m;
        m.MYTEL->open();
        m.MYTEL->append();
        // The 22-character number is cut on post to the 20 characters the check below expects of
        // TEL.
        m.MYTEL->fieldByName(QStringLiteral("TEL")).setValue(QStringLiteral("0123456789012345678999"));
        m.MYTEL->post();
        QCOMPARE(m.MYTEL->fieldByName(QStringLiteral("TEL")).asString().size(), 20);
        m.MYTEL->close();
        m.MYTEL->open();
        QVERIFY(m.MYTEL->isEmpty());  // closing empties it

        // A label row is numbered like a bill line and looks its item up.
        Dataset& labels = *m.sttmp;
        labels.open();
        labels.append();
        // Label IDs come from the same numbering as bill lines, so the next append is one higher;
        // cancel drops that unposted row and first() returns to the 1001 label.
        const int64_t first = labels[QStringLiteral("ID")].asInt();
        labels[QStringLiteral("ITEM")].setValue(QStringLiteral("1001"));
        labels.post();
        labels.append();
        QCOMPARE(labels[QStringLiteral("ID")].asInt(), first + 1);
        labels.cancel();
        labels.first();
        // locstock is put on item 1001 to read the values the label should have looked up; the
        // non-empty check keeps two empty strings from passing as equal.
        m.locstock->locate(QStringLiteral("ITEM"), Value(QStringLiteral("1001")));
        QCOMPARE(labels[QStringLiteral("descr1")].asString(),
                 (*m.locstock)[QStringLiteral("DESCR1")].asString());
        QCOMPARE(labels[QStringLiteral("posprice1")].asMoney(),
                 (*m.locstock)[QStringLiteral("POSPRICE1")].asMoney());
        QVERIFY(!labels[QStringLiteral("descr1")].asString().isEmpty());
    }
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestModuleEvents)
#include "tst_moduleevents.moc"
