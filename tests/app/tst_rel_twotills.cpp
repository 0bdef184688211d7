// Tills as separate processes on one Firebird server (a private one on
// 127.0.0.1): each rings up and closes cash bills on the shared open bills
// through the sale layer (tests/helpers/till_trial, mode "ring"), the way
// the touch screen does. Then the shared database must show every bill
// closed once, by one till, with its lines' total and one points movement.
// And a till whose new bill cannot get its number, held by another
// connection, refuses it and puts no line on another till's bill.

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>
#include <map>
#include <memory>

#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "fbserver.h"
#include "testenv.h"
#include "tilltestfolder.h"

using db::Value;

namespace {

// A till program on its own folder, whose output is read line by line.
struct TillProcess {
    QProcess process;
    QByteArray out;
    QStringList lines;

    void start(const QString& folder, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TILL_BINARY_DIR "/tests/till_trial"),
                      QStringList{"ring", folder} + args);
    }
    void read() {
        out += process.readAllStandardOutput();
        for (int nl; (nl = out.indexOf('\n')) >= 0; out.remove(0, nl + 1))
            lines << QString::fromUtf8(out.left(nl));
    }
    // Waits for a line starting with `prefix` after line `from`; its index or -1.
    int waitFor(const QString& prefix, int from = 0, int ms = 60000) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            read();
            for (int i = from; i < lines.size(); ++i)
                if (lines[i].startsWith(prefix)) return i;
            if (clock.elapsed() > ms || process.state() == QProcess::NotRunning) return -1;
            process.waitForReadyRead(200);
        }
    }
    QStringList starting(const QString& prefix) const {
        QStringList found;
        for (const QString& l : lines)
            if (l.startsWith(prefix)) found << l.mid(prefix.size());
        return found;
    }
    QString log() { return lines.join('\n') + '\n' + QString::fromUtf8(process.readAllStandardError()); }
};

// Databases of one shop on the server, and till folders that use them.
struct Shop {
    QTemporaryDir shared;
    std::vector<std::unique_ptr<TillTestFolder>> tills;
    std::unique_ptr<db::FbConnection> pos, backOffice;
    bool ready = false;

    Shop(const FbTestServer& server, int tillCount) {
        for (int i = 0; i < tillCount; ++i) tills.push_back(std::make_unique<TillTestFolder>());
        const QString posFile = shared.filePath("pos.fdb");
        const QString bo = shared.filePath("backoffice.fdb"), bo2 = shared.filePath("backoffice2.fdb");
        const TillTestFolder& first = *tills.front();
        if (!QFile::copy(first.file("POSLUMERIA.gdb"), posFile) ||
            !QFile::copy(first.file("backoffice.fdb"), bo) ||
            !QFile::copy(first.file("backoffice2.fdb"), bo2))
            return;
        for (const auto& till : tills) {
            const std::pair<const char*, QString> ips[] = {
                {"ip2.txt", posFile}, {"ip.txt", bo}, {"ipm.txt", bo2}};
            for (const auto& [name, file] : ips) {
                QFile f(till->file(name));
                if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
                f.write(server.connectionString(file).toUtf8() + "\r\n");
            }
        }
        pos = std::make_unique<db::FbConnection>(server.connectionString(posFile), server.user(),
                                                 server.password());
        backOffice =
            std::make_unique<db::FbConnection>(server.connectionString(bo), server.user(), server.password());
        pos->open();
        backOffice->open();
        // No receipt or ticket printers: the closings go straight through.
        pos->exec("update CONFIGS set MYPRN = 'OFF', ORDERCHEF = '', KITCHEN = '', BAR = '', PIZZA = ''");
        ready = true;
    }

    // A touch item at 12,000 (two points a bill of two).
    void addItem(const QString& item) {
        pos->exec(
            "insert into STOCK (ITEM, DESCR1, POSPRICE1, STYPE, CATEGORY, VAT, QTY, YESNO) "
            "values (?, ?, 12000, 19, '1', 0, 500, 'ALL')",
            {Value(item), Value("Item " + item)});
    }
    int64_t count(const QString& sql, const QList<Value>& params = {}) {
        return pos->scalar(sql, params).toInt();
    }
};

}  // namespace

class TestTwoTills : public QObject {
    Q_OBJECT
    FbTestServer server;

private slots:
    void initTestCase() {
        initTestEnvironment();
        server.setPassword(QString::fromLatin1(kDatabasePassword));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
    }

    // Three tills ring and close bills at once on the shared open bills.
    void tillsCloseTheirOwnBillsOnce() {
        Shop shop(server, 3);
        QVERIFY(shop.ready);
        const QStringList items{"8101", "8102", "8103"};
        for (const QString& item : items) shop.addItem(item);
        const int bills = 12;
        std::vector<std::unique_ptr<TillProcess>> tills;
        for (int i = 0; i < 3; ++i) {
            tills.push_back(std::make_unique<TillProcess>());
            tills.back()->start(shop.tills[i]->path(), {items[i], QString::number(bills)});
        }
        QSet<QString> closed;
        int closings = 0;
        for (int i = 0; i < 3; ++i) {
            TillProcess& t = *tills[i];
            QVERIFY2(t.waitFor("DONE", 0, 120000) >= 0, qPrintable(t.log()));
            QVERIFY(t.process.waitForFinished(20000));
            QCOMPARE(t.process.exitCode(), 0);
            QVERIFY2(t.starting("SAID ").isEmpty() && t.starting("NOTCLOSED ").isEmpty(),
                     qPrintable(t.log()));
            const QStringList mine = t.starting("CLOSED ");
            QCOMPARE(mine.size(), bills);
            closings += mine.size();
            for (const QString& id : mine) {
                closed.insert(id);
                // Closed, with this till's two lines only.
                QCOMPARE(shop.pos
                             ->scalar("select IACTIVE from CURRFAC where ID = ?",
                                      {Value(int64_t(id.toLongLong()))})
                             .toString(),
                         QString("False"));
                QCOMPARE(shop.count("select count(*) from ITEMS where CURRFAC = ? and ITEM = ?",
                                    {Value(int64_t(id.toLongLong())), Value(items[i])}),
                         int64_t(2));
            }
        }
        QCOMPARE(closed.size(), closings);  // no bill closed by two tills
        // No bill rung by two tills, no line without its bill, and every
        // closed bill's total is its lines'.
        QCOMPARE(shop.count("select count(*) from (select CURRFAC from ITEMS group by CURRFAC "
                            "having count(distinct ITEM) > 1)"),
                 int64_t(0));
        QCOMPARE(shop.count("select count(*) from ITEMS i where not exists "
                            "(select 1 from CURRFAC f where f.ID = i.CURRFAC)"),
                 int64_t(0));
        QCOMPARE(
            shop.count("select count(*) from CURRFAC f where f.IACTIVE = 'False' and f.TOTAL is distinct "
                       "from (select sum(i.TOTAL) from ITEMS i where i.CURRFAC = f.ID)"),
            int64_t(0));
        QCOMPARE(shop.count("select count(*) from CURRFAC where IACTIVE = 'False' and TOTAL = 24000"),
                 int64_t(closings));
        // One points movement per closed bill.
        const db::Result points = shop.backOffice->query(
            "select CURRFAC, count(*), sum(POINTIN) from CONTACTDET where MID = 1 "
            "group by CURRFAC");
        std::map<QString, std::pair<int64_t, Money>> byBill;
        for (const db::Row& r : points.rows) byBill[r[0].toString()] = {r[1].toInt(), r[2].toMoney()};
        QCOMPARE(int(byBill.size()), closings);
        for (const QString& id : closed) {
            QVERIFY2(byBill.count(id), qPrintable(id));
            QCOMPARE(byBill[id].first, int64_t(1));
            QCOMPARE(byBill[id].second, Money::fromInt(2));
        }
        // The customer's balance is the sum of the movements.
        QCOMPARE(shop.backOffice->scalar("select POINTIN from CONTACTLIST where ID = 1").toMoney(),
                 shop.backOffice->scalar("select sum(POINTIN) from CONTACTDET where MID = 1").toMoney());
    }

    // Another connection holds the bill numbering longer than a till waits
    // for it, while another till's bill is open. After its close the till
    // refuses the new bill and stands on none: the items tapped then go
    // nowhere, "New" is refused too while the numbering is held, and works
    // once it is free.
    void numberingHeldElsewhere() {
        Shop shop(server, 1);
        QVERIFY(shop.ready);
        shop.addItem("8201");
        TillProcess till;
        till.start(shop.tills[0]->path(), {"8201", "3", "step"});
        const int first = till.waitFor("BILL ");
        QVERIFY2(first >= 0, qPrintable(till.log()));
        const QString bill = till.lines[first].mid(5);

        // Another till's open bill, and the numbering locked.
        db::FbConnection otherTill(shop.pos->databaseName(), server.user(), server.password());
        otherTill.open();
        const int64_t theirs = 990001;
        otherTill.exec(
            "insert into CURRFAC (ID, TABLENO, IACTIVE, HELDBY) values (?, 'Take Away', 'C', "
            "CURRENT_CONNECTION)",
            {Value(theirs)});
        db::FbConnection numbering(shop.pos->databaseName(), server.user(), server.password());
        numbering.open();
        numbering.begin();
        numbering.exec("update NEXTC set NEXT_ = NEXT_ + 1");

        till.process.write("\n");
        const int second = till.waitFor("BILL ", first + 1);
        QVERIFY2(second >= 0, qPrintable(till.log()));
        QVERIFY2(till.lines[second] == "BILL none", qPrintable(till.log()));
        const QStringList between = till.lines.mid(first + 1, second - first - 1);
        QVERIFY2(between.contains("CLOSED " + bill), qPrintable(till.log()));
        // Refused after the close and at "New", and the taps in between.
        QVERIFY2(between.filter(QRegularExpression("^SAID .*A new bill could not be started")).size() == 2,
                 qPrintable(till.log()));
        QCOMPARE(between.filter("ENTRY ").size(), 2);
        QCOMPARE(shop.count("select count(*) from ITEMS where CURRFAC = ?", {Value(theirs)}), int64_t(0));
        QCOMPARE(
            shop.count("select count(*) from ITEMS where CURRFAC <> ?", {Value(int64_t(bill.toLongLong()))}),
            int64_t(0));
        QCOMPARE(shop.count("select count(*) from CURRFAC where ID <> ? and ID <> ?",
                            {Value(int64_t(bill.toLongLong())), Value(theirs)}),
                 int64_t(0));

        // The numbering is free again: "New" starts a bill.
        numbering.rollback();
        till.process.write("\n");
        const int third = till.waitFor("BILL ", second + 1);
        QVERIFY2(third >= 0, qPrintable(till.log()));
        const QString next = till.lines[third].mid(5);
        QVERIFY(next != "none" && next != bill && next != QString::number(theirs));
        till.process.write("\n");
        QVERIFY2(till.waitFor("DONE", third + 1) >= 0, qPrintable(till.log()));
        QVERIFY(till.process.waitForFinished(20000));
        QCOMPARE(till.starting("CLOSED "), QStringList({bill, next}));
        QCOMPARE(
            shop.count("select count(*) from ITEMS where CURRFAC = ?", {Value(int64_t(next.toLongLong()))}),
            int64_t(2));
        // The other till's bill is still open, its own, and empty.
        QCOMPARE(shop.pos->scalar("select IACTIVE from CURRFAC where ID = ?", {Value(theirs)}).toString(),
                 QString("C"));
        QCOMPARE(shop.count("select count(*) from ITEMS where CURRFAC = ?", {Value(theirs)}), int64_t(0));
        QCOMPARE(shop.count("select count(*) from ITEMS i where not exists "
                            "(select 1 from CURRFAC f where f.ID = i.CURRFAC)"),
                 int64_t(0));
    }
};

QTEST_GUILESS_MAIN(TestTwoTills)
#include "tst_rel_twotills.moc"
