// The end-of-day close on a demo till: open tables survive with the closed
// day's header while booked and mobile bills are posted, external-company
// lines reach the history only, second-back-office items land under the
// account's "R" twin, the refusals change nothing, a failed posting rolls
// back whole, the Z report prints the day's total, and a mall till's
// documents go to a real FTP server on 127.0.0.1 (one that fails halfway
// leaves the rest queued).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "backoffice/closeddays.h"
#include "backoffice/dayreports.h"
#include "backoffice/transfer.h"
#include "backoffice/zedclose.h"
#include "backofficetill.h"
#include "data/db/fbconnection.h"
#include "exchange/mallfiles.h"
#include "ftpserver.h"
#include "pdftext.h"

namespace {

// The whole day and what the close writes, as text, to compare before and after.
QString snapshot(BackOfficeTill& t) {
    QStringList out;
    const QStringList queries = {
        "select ID, AUTONO, IACTIVE, FNO, SID, TOTAL, VAT, SUBTOTAL from CURRFAC order by ID",
        "select ID, CURRFAC, MID, SID, ITEM, TOTAL, EXTYESNO from ITEMS order by ID",
        "select ID, FDATE, FIDATE, USER_ from INVOICE order by ID",
        "select ID, NET from INVOICE2 order by ID",
        "select ID, MID from ITEMS2 order by ID",
        "select count(*) from ITEMS3",
        "select FILENAME from CENTRO order by FILENAME"};
    for (const QString& sql : queries) {
        const db::Result r = t.pos().query(sql);
        for (const db::Row& row : r.rows) {
            QStringList cells;
            for (const db::Value& v : row) cells << v.toString();
            out << cells.join(u'|');
        }
        out << QStringLiteral("--");
    }
    return out.join(u'\n');
}

// One day of every kind of line and bill the posting meets: main-office,
// second-office ("NOM"), unknown (no STOCK row) and unflagged (YESNO '')
// items, external-company lines on a closed bill and on an open table,
// bill discounts, a booked and a mobile bill, and an account whose lines
// are all second-office items.
struct DayLine {
    const char* item;
    const char* total;
    const char* vat;
    bool external = false;
};
struct DayBill {
    const char* state;
    const char* sid;  // "" = the day header's account
    const char* discount;
    std::vector<DayLine> lines;
};
const std::vector<DayBill> kDay = {
    {"False", "", "2", {{"ZA", "10", "1"}, {"ZN", "5", "0.5"}, {"ZX", "7", "0.7"}, {"ZB", "3", "0.3"}}},
    {"BOOK", "7001", "1", {{"ZA", "20", "2"}}},
    {"MOB", "7001", "0", {{"ZN", "4", "0.4"}}},
    {"False", "7002", "0", {{"ZE", "8", "0", true}, {"ZA", "6", "0.6"}}},
    {"False", "7003", "3", {{"ZN", "9", "0.9"}}},
    {"False", "7004", "1.5", {{"ZE", "5", "0", true}}},
    {"True", "7005", "0", {{"ZA", "5", "0.5"}, {"ZE", "2", "0", true}}},
};

// What the back offices must receive for one account: the posted bills'
// totals (without their external-company lines), VAT and discounts.
struct Posted {
    Money total, vat, discount;
    bool operator==(const Posted& o) const {
        return total == o.total && vat == o.vat && discount == o.discount;
    }
};

// A till with an empty day, three items (main back office, second back
// office, external company) and the main window's own users table.
struct ZedTill : BackOfficeTill {
    Dataset users{QStringLiteral("touser")};
    QString printer;              // the settings' receipt printer (PINVOICE), a folder
    QString lastDocumentPrinter;  // where the report module printed last
    QString headerId;
    zed::Hooks hooks;
    QStringList ran;  // hooks run, in order

    explicit ZedTill(const QString& password = QStringLiteral("1234")) : BackOfficeTill(password) {
        if (!ready) return;
        users.setTableName(QStringLiteral("user_"));
        printer = folder.file(QStringLiteral("zprinter"));
        QDir().mkpath(printer);
        // The Z goes to the receipt printer of the settings; the report
        // module's printer is whatever the last document used.
        lastDocumentPrinter = folder.file(QStringLiteral("lastprinter"));
        QDir().mkpath(lastDocumentPrinter);
        rep->frxReport1.setPrinterName(lastDocumentPrinter);
        // Only this test's day: the demo's own posted day and history go.
        exec("delete from CURRFAC");
        exec("delete from ITEMS2");
        exec("delete from INVOICE2");
        exec("delete from ITEMS3");
        exec("insert into STOCK (ITEM, DESCR1, YESNO) values ('ZA', 'Main item', 'ALL')");
        exec("insert into STOCK (ITEM, DESCR1, YESNO) values ('ZN', 'Second office item', 'NOM')");
        exec("insert into STOCK (ITEM, DESCR1, YESNO) values ('ZE', 'Gift card', 'ALL')");
        exec(
            "update CONFIGS set TRSERVER = 'False', EXTYESNO = 'NO', FTPAUTO = 'NONE', VATTYPE = 'TTC', "
            "PINVOICE = ?",
            {printer});
        m->CONFIGS->close();
        m->CONFIGS->open();
        headerId = scalar("select first 1 ID from INVOICE").toString();
        hooks.transfer = [this] { ran << QStringLiteral("transfer"); };
        hooks.exportSales = [this] { ran << QStringLiteral("export"); };
        hooks.ftpWindow = [this] { ran << QStringLiteral("ftp"); };
    }
    int bill(const QString& state, const QString& sid = {}) {
        const int id = m->GETNEXTC();
        exec("insert into CURRFAC (ID, IACTIVE, TABLENO, SID) values (?, ?, 'Take Away', ?)",
             {id, state, sid.isEmpty() ? db::Value() : db::Value(sid)});
        return id;
    }
    int line(int billId, const QString& item, Money total, int external = 0) {
        const int id = m->GETITEMS();
        exec(
            "insert into ITEMS (ID, CURRFAC, ITEM, DESCR, QTY, PRICE, TOTAL, EXTYESNO) values (?, ?, ?, ?, "
            "1, ?, ?, ?)",
            {id, billId, item, item, total, total, external});
        return id;
    }
    // Enters kDay; returns what each account must post, and how many lines
    // and how much line total the posting carries.
    QMap<QString, Posted> enterDay(bool pricesWithVat, int* postedLines, Money* postedLineTotal) {
        exec("insert into STOCK (ITEM, DESCR1, YESNO) values ('ZB', 'Unflagged item', '')");
        const QString headerSid = scalar("select SID from INVOICE").toString();
        QMap<QString, Posted> expected;
        *postedLines = 0;
        for (const DayBill& b : kDay) {
            const QString sid = *b.sid ? QString::fromLatin1(b.sid) : headerSid;
            const int id = bill(QString::fromLatin1(b.state), sid);
            const Money discount = M(b.discount);
            exec("update CURRFAC set DISCOUNT = ? where ID = ?", {discount, id});
            const bool posted = QLatin1String(b.state) != QLatin1String("True");
            Posted& p = expected[sid];
            if (posted) {
                p.total -= discount;
                p.discount += discount;
            }
            for (const DayLine& l : b.lines) {
                const int lineId = line(id, QString::fromLatin1(l.item), M(l.total), l.external ? 1 : 0);
                exec("update ITEMS set VATAMOUNT = ? where ID = ?", {M(l.vat), lineId});
                if (!posted || l.external) continue;
                p.total += pricesWithVat ? M(l.total) : M(l.total) + M(l.vat);
                p.vat += M(l.vat);
                ++*postedLines;
                *postedLineTotal += M(l.total);
            }
            if (!posted) expected.remove(sid);
        }
        return expected;
    }
    zed::Result close(const QString& password = QStringLiteral("1234")) {
        dlg.ok(QStringLiteral("keypad"), password);
        return zed::run(*m, users, &rep->frxReport1, hooks);
    }
    int count(const QString& sql, const QList<db::Value>& params = {}) {
        return int(scalar(sql, params).toInt());
    }
    Money money(const QString& sql, const QList<db::Value>& params = {}) {
        return scalar(sql, params).toMoney();
    }
};

// The mall operator's FTP server, on 127.0.0.1, serving `root`.
struct MallFtp : FtpServer {
    explicit MallFtp(const QString& root)
        : FtpServer(root, QStringLiteral("harbol"), QStringLiteral("Vexto581")) {}
};

}  // namespace

class TestZedClose : public QObject {
    Q_OBJECT
private slots:
    void postsTheDayAndKeepsOpenTables();
    void secondOfficeItemsAndExternalLines();
    void postedCopiesCarryTheDaysStamps();
    void everySalePostedOnce_data();
    void everySalePostedOnce();
    void billOpenedJustBeforePosting();
    void billOpenedDuringPostingIsLeftAlone();
    void lockHeldByAnotherTill();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void postingFailureRollsBackWhole();
    void mallDocumentsNotPreparedKeepTheDay();
    void zReportShowsTheDay_data();
    void zReportShowsTheDay();
    void zReportNotPrinted();
    void zReportNamesWhoClosed_data();
    void zReportNamesWhoClosed();
    void zReportPrinter_data();
    void zReportPrinter();
    void xZAndOldZAgree_data();
    void xZAndOldZAgree();
    void oldZOfEachCloseOfADate();
    void afterThePosting_data();
    void afterThePosting();
    void mallDocumentsAndHalfwayUpload();
};

void TestZedClose::postsTheDayAndKeepsOpenTables() {
    ZedTill t;
    QVERIFY(t.ready);
    const int cash = t.bill("False");
    const int table = t.bill("True");
    const int booked = t.bill("BOOK");
    const int mobile = t.bill("MOB");
    t.line(cash, "ZA", M("10"));
    const int tableLine = t.line(table, "ZA", M("5"));
    t.line(table, "ZE", M("2"), 1);  // an external-company line of an open table
    t.line(booked, "ZA", M("3"));
    t.line(mobile, "ZA", M("4"));

    QCOMPARE(t.close(), zed::Result::Closed);
    QVERIFY(t.dlg.messages().isEmpty());

    // Only the open table is left, re-stamped with the closed day's header.
    QCOMPARE(t.count("select count(*) from CURRFAC"), 1);
    QCOMPARE(t.scalar("select FNO from CURRFAC where ID = ?", {table}).toString(), t.headerId);
    QCOMPARE(t.scalar("select IACTIVE from CURRFAC where ID = ?", {table}).toString(),
             QStringLiteral("True"));
    // Its external-company line stays with it until the table closes.
    QCOMPARE(t.count("select count(*) from ITEMS where CURRFAC = ?", {table}), 2);
    QCOMPARE(t.scalar("select MID from ITEMS where ID = ?", {tableLine}).toString(), t.headerId);
    QCOMPARE(t.count("select count(*) from ITEMS3 where ITEM = 'ZE'"), 0);
    QCOMPARE(t.count("select count(*) from INVOICE"), 0);

    // The cash, booked and mobile bills are posted under one row of the till's account.
    const QString mainId = t.headerId + u'-' + QString::number(mobile);
    QCOMPARE(t.count("select count(*) from INVOICE2 where FNO = ?", {t.headerId}), 1);
    QCOMPARE(t.money("select NET from INVOICE2 where ID = ?", {mainId}), M("17"));
    QCOMPARE(t.scalar("select YESNO from INVOICE2 where ID = ?", {mainId}).toString(), QStringLiteral("ALL"));
    QCOMPARE(t.count("select count(*) from INVOICE2 where FNO = ?", {"R" + t.headerId}), 0);  // no twin
    QCOMPARE(t.count("select count(*) from ITEMS2 where MID = ?", {mainId}), 3);
    QCOMPARE(t.count("select count(*) from ITEMS3 where CURRFAC in (?, ?, ?)", {cash, booked, mobile}), 3);
    QCOMPARE(t.count("select count(*) from ITEMS3 where CURRFAC = ?", {table}), 0);
}

void TestZedClose::secondOfficeItemsAndExternalLines() {
    ZedTill t;
    QVERIFY(t.ready);
    const int mixed = t.bill("False");
    t.line(mixed, "ZA", M("10"));
    t.line(mixed, "ZN", M("6"));
    const int onlyNom = t.bill("False", "7001");
    t.line(onlyNom, "ZN", M("5"));
    const int onlyExternal = t.bill("False", "7002");
    t.line(onlyExternal, "ZE", M("8"), 1);

    QCOMPARE(t.close(), zed::Result::Closed);

    const QString main = t.headerId + u'-' + QString::number(mixed);
    QCOMPARE(t.money("select NET from INVOICE2 where ID = ? and YESNO = 'ALL' and FTYPE = 1", {main}),
             M("10"));
    QCOMPARE(t.money("select NET from INVOICE2 where ID = ? and YESNO = 'NOM' and FTYPE = 2", {"R" + main}),
             M("6"));
    QCOMPARE(t.scalar("select MID from ITEMS2 where ITEM = 'ZN' and CURRFAC = ?", {mixed}).toString(),
             "R" + main);
    // An account with only second-office items keeps only its twin.
    QCOMPARE(t.count("select count(*) from INVOICE2 where SID = '7001'"), 1);
    QCOMPARE(t.scalar("select ID from INVOICE2 where SID = '7001'").toString(),
             "R" + t.headerId + u'-' + QString::number(onlyNom));
    // External-company lines reach the history only; their bill posts nothing.
    QCOMPARE(t.count("select count(*) from ITEMS3 where CURRFAC = ? and ITEM = 'ZE'", {onlyExternal}), 1);
    QCOMPARE(t.count("select count(*) from ITEMS2 where ITEM = 'ZE'"), 0);
    QCOMPARE(t.count("select count(*) from INVOICE2 where SID = '7002'"), 0);
}

// The copies a close makes carry the day's header and each bill's account
// and customer: in the history, in the posted lines, on the posting rows,
// and on an open table that stays for the next day.
void TestZedClose::postedCopiesCarryTheDaysStamps() {
    ZedTill t;
    QVERIFY(t.ready);
    t.exec("update INVOICE set SID = '5301009', CURRVALLC = 1500");
    const int noAccount = t.bill("False");
    t.exec("update CURRFAC set SID = '', CONTACT = null where ID = ?", {noAccount});
    const int noAccountLine = t.line(noAccount, "ZA", M("10"));
    const int customer = t.bill("False", "7001");
    t.exec("update CURRFAC set CONTACT = 5, CURRVALLC = 3 where ID = ?", {customer});
    const int customerLine = t.line(customer, "ZA", M("6"));
    const int table = t.bill("True");
    t.exec("update CURRFAC set SID = null, CONTACT = null where ID = ?", {table});
    const int tableLine = t.line(table, "ZA", M("4"));

    QCOMPARE(t.close(), zed::Result::Closed);
    const QDate today = t.m->today();

    const QString lineSql =
        QStringLiteral("select MID, cast(FDATE as varchar(10)), SID, CONTACT from %1 where ID = ?");
    auto stamps = [&](const char* table, int id) {
        const db::Result r = t.pos().query(lineSql.arg(QLatin1String(table)), {id});
        if (r.rows.size() != 1) return QString();
        QStringList cells;
        for (const db::Value& v : r.rows.front()) cells << v.toString();
        return cells.join(u'|');
    };
    const QString day = today.toString(Qt::ISODate);
    const QString mainRow = t.headerId + u'-' + QString::number(noAccount);
    const QString customerRow = t.headerId + u'-' + QString::number(customer);
    // A bill without an account takes the day header's; without a customer, 0.
    QCOMPARE(stamps("ITEMS3", noAccountLine), t.headerId + "|" + day + "|5301009|0");
    QCOMPARE(stamps("ITEMS2", noAccountLine), mainRow + "|" + day + "|5301009|0");
    QCOMPARE(stamps("ITEMS3", customerLine), t.headerId + "|" + day + "|7001|5");
    QCOMPARE(stamps("ITEMS2", customerLine), customerRow + "|" + day + "|7001|5");
    // Posting rows: the bills' customer, and the header's rate for accounts
    // starting with 53.
    QCOMPARE(t.money("select CURRVALLC from INVOICE2 where ID = ?", {mainRow}), M("1500"));
    QCOMPARE(t.money("select CURRVALLC from INVOICE2 where ID = ?", {customerRow}), M("3"));
    QCOMPARE(t.count("select CONTACT from INVOICE2 where ID = ?", {customerRow}), 5);
    QCOMPARE(t.money("select NET from INVOICE2 where ID = ?", {mainRow}), M("10"));
    // The open table is stamped the same way and keeps its totals.
    QCOMPARE(stamps("ITEMS", tableLine), t.headerId + "|" + day + "|5301009|0");
    QCOMPARE(
        t.scalar("select FNO || '|' || SID || '|' || CONTACT from CURRFAC where ID = ?", {table}).toString(),
        t.headerId + "|5301009|0");
    QCOMPARE(t.money("select CURRVALLC from CURRFAC where ID = ?", {table}), M("1500"));
    QCOMPARE(t.money("select TOTAL from CURRFAC where ID = ?", {table}), M("4"));
}

namespace {

// Per account: the total, VAT and discount a set of posting rows carries
// (`discount` names the column holding the bill discounts).
QMap<QString, Posted> postedBy(db::Connection& c, const QString& discount) {
    QMap<QString, Posted> by;
    const db::Result r =
        c.query(QStringLiteral("select SID, sum(NET - %1), sum(VAT), sum(%1) from INVOICE%2 group by SID")
                    .arg(discount, discount == QLatin1String("OTHER") ? QString() : QStringLiteral("2")));
    for (const db::Row& row : r.rows)
        by[row[0].toString()] = {row[1].toMoney(), row[2].toMoney(), row[3].toMoney()};
    return by;
}

QString describe(const QMap<QString, Posted>& by) {
    QStringList out;
    for (auto it = by.begin(); it != by.end(); ++it)
        out << QStringLiteral("%1: %2 / %3 / %4")
                   .arg(it.key(), it->total.toExactString(), it->vat.toExactString(),
                        it->discount.toExactString());
    return out.join(QStringLiteral("; "));
}

}  // namespace

// What the back offices receive equals the posted bills' totals less their
// external-company lines, once: after the close (in the posting rows) and
// after the transfer (in both back offices), under both VAT types.
void TestZedClose::everySalePostedOnce_data() {
    QTest::addColumn<QString>("vatType");
    QTest::addColumn<bool>("transfer");
    QTest::newRow("TTC, close") << "TTC" << false;
    QTest::newRow("TTC, transfer") << "TTC" << true;
    QTest::newRow("VAT added, close") << "HT" << false;
    QTest::newRow("VAT added, transfer") << "HT" << true;
}

void TestZedClose::everySalePostedOnce() {
    QFETCH(QString, vatType);
    QFETCH(bool, transfer);
    ZedTill t;
    QVERIFY(t.ready);
    t.exec("update CONFIGS set VATTYPE = ?", {vatType});
    t.m->CONFIGS->close();
    t.m->CONFIGS->open();
    int lines = 0;
    Money lineTotal;
    const QMap<QString, Posted> expected = t.enterDay(vatType == QLatin1String("TTC"), &lines, &lineTotal);

    QCOMPARE(t.close(), zed::Result::Closed);
    // The open table keeps both its lines, its external-company one too.
    QCOMPARE(t.count("select count(*) from ITEMS"), 2);

    if (!transfer) {
        const QMap<QString, Posted> posted = postedBy(t.pos(), QStringLiteral("DISCOUNT"));
        QVERIFY2(posted == expected, qPrintable(describe(posted) + "\nexpected " + describe(expected)));
        QCOMPARE(t.count("select count(*) from ITEMS2"), lines);
        QCOMPARE(t.money("select sum(TOTAL) from ITEMS2"), lineTotal);
        QCOMPARE(t.count("select count(*) from ITEMS2 where MID not in (select ID from INVOICE2)"), 0);
        return;
    }
    const Outcome sent = backoffice::transferToServer(*t.m);
    QVERIFY2(sent.ok(), qPrintable(sent.text()));
    QMap<QString, Posted> received = postedBy(t.m->server(), QStringLiteral("OTHER"));
    const QMap<QString, Posted> second = postedBy(t.m->server2(), QStringLiteral("OTHER"));
    for (auto it = second.begin(); it != second.end(); ++it) {
        Posted& p = received[it.key()];
        p.total += it->total;
        p.vat += it->vat;
        p.discount += it->discount;
    }
    QVERIFY2(received == expected, qPrintable(describe(received) + "\nexpected " + describe(expected)));
    QCOMPARE(t.m->server().scalar("select sum(TOTAL) from ITEMS").toMoney() +
                 t.m->server2().scalar("select sum(TOTAL) from ITEMS").toMoney(),
             lineTotal);
    QCOMPARE(t.count("select count(*) from INVOICE2"), 0);
    QCOMPARE(t.count("select count(*) from ITEMS2"), 0);
}

namespace {

// Another till on the same database.
struct OtherTill {
    db::FbConnection c;
    explicit OtherTill(ZedTill& t) : c(t.folder.file(QStringLiteral("POSLUMERIA.gdb"))) { c.open(); }
    int cashBill(ZedTill& t) {
        const int id = int(c.scalar("execute procedure GETNEXTC").toInt());
        c.exec("insert into CURRFAC (ID, IACTIVE, TABLENO) values (?, 'C', 'Take Away')", {id});
        c.exec("insert into ITEMS (ID, CURRFAC, ITEM, QTY, PRICE, TOTAL) values (?, ?, 'ZA', 2, 3, 6)",
               {t.m->GETITEMS(), id});
        return id;
    }
};

}  // namespace

// A cash bill another till starts after the close's first check but before
// the posting stops the posting whole: it is never posted in the middle of
// its sale, and the day is not repaired as after a failure.
void TestZedClose::billOpenedJustBeforePosting() {
    ZedTill t;
    QVERIFY(t.ready);
    t.line(t.bill("False"), "ZA", M("10"));
    OtherTill other(t);
    int selling = 0;
    t.dlg.fallback = [&](const ui::Question& q) {
        ui::Answer a;
        if (q.kind != QLatin1String("keypad")) return a;
        selling = other.cashBill(t);
        a.accepted = true;
        a.text = QStringLiteral("1234");
        return a;
    };
    QCOMPARE(zed::run(*t.m, t.users, &t.rep->frxReport1, t.hooks), zed::Result::Stopped);
    QCOMPARE(t.dlg.messages(), QStringList{zed::kOpenBills});
    QCOMPARE(t.scalar("select IACTIVE from CURRFAC where ID = ?", {selling}).toString(), QStringLiteral("C"));
    QCOMPARE(t.count("select count(*) from CURRFAC"), 2);
    QCOMPARE(t.count("select count(*) from ITEMS3"), 0);
    QCOMPARE(t.count("select count(*) from INVOICE"), 1);
    QVERIFY(t.ran.isEmpty());
}

// A bill another till is still writing while the day is posted is not seen
// by the posting, and stands whole once that till commits it.
void TestZedClose::billOpenedDuringPostingIsLeftAlone() {
    ZedTill t;
    QVERIFY(t.ready);
    t.line(t.bill("False"), "ZA", M("10"));
    OtherTill other(t);
    other.c.begin();
    const int selling = other.cashBill(t);
    QCOMPARE(t.close(), zed::Result::Closed);
    other.c.commit();
    QCOMPARE(t.scalar("select IACTIVE from CURRFAC").toString(), QStringLiteral("C"));
    QCOMPARE(t.count("select count(*) from ITEMS where CURRFAC = ?", {selling}), 1);
    QCOMPARE(t.count("select count(*) from ITEMS3 where CURRFAC = ?", {selling}), 0);
    QCOMPARE(t.money("select sum(NET) from INVOICE2"), M("10"));
}

// A row another till holds makes the posting wait, then give up whole with
// a message: no failure, no repair of the day.
void TestZedClose::lockHeldByAnotherTill() {
    ZedTill t;
    QVERIFY(t.ready);
    const int table = t.bill("True");
    const int tableLine = t.line(table, "ZA", M("5"));
    t.line(t.bill("False"), "ZA", M("10"));
    OtherTill other(t);
    other.c.begin();
    other.c.exec("update ITEMS set QTY = 2, TOTAL = 10 where ID = ?", {tableLine});

    QCOMPARE(t.close(), zed::Result::Stopped);
    QCOMPARE(t.dlg.messages(), QStringList{zed::kTillBusy});
    QCOMPARE(t.count("select count(*) from CURRFAC"), 2);
    QCOMPARE(t.count("select count(*) from INVOICE2 where FNO = ?", {t.headerId}), 0);

    other.c.rollback();
    QCOMPARE(t.close(), zed::Result::Closed);
    QCOMPARE(t.count("select count(*) from CURRFAC"), 1);
}

void TestZedClose::refusalsChangeNothing_data() {
    QTest::addColumn<QString>("openState");  // a bill in progress, or none
    // Its till meanwhile: "saving" (not yet committed), "between saves" (a
    // line saved, the bill's totals not yet).
    QTest::addColumn<QString>("otherTill");
    QTest::addColumn<int>("postedDaysAhead");
    QTest::addColumn<QString>("password");  // "" cancels the keypad
    QTest::addColumn<QString>("posclose");
    QTest::addColumn<QString>("message");
    QTest::newRow("cash bill open") << "C" << QString() << 0 << "1234"
                                    << "True" << zed::kOpenBills;
    QTest::newRow("cash bill being saved") << "C"
                                           << "saving" << 0 << "1234"
                                           << "True" << zed::kOpenBills;
    QTest::newRow("cash bill between saves") << "C"
                                             << "between saves" << 0 << "1234"
                                             << "True" << zed::kOpenBills;
    QTest::newRow("delivery open") << "D" << QString() << 0 << "1234"
                                   << "True" << zed::kOpenBills;
    QTest::newRow("later posted day") << QString() << QString() << 1 << "1234"
                                      << "True" << zed::kCheckDate;
    QTest::newRow("keypad cancelled") << QString() << QString() << 0 << ""
                                      << "True" << QString();
    QTest::newRow("wrong password") << QString() << QString() << 0 << "9999"
                                    << "True" << QString();
    QTest::newRow("no close right") << QString() << QString() << 0 << "1234"
                                    << "Yes" << QString();
}

void TestZedClose::refusalsChangeNothing() {
    QFETCH(QString, openState);
    QFETCH(QString, otherTill);
    const bool held = otherTill == "saving";
    QFETCH(int, postedDaysAhead);
    QFETCH(QString, password);
    QFETCH(QString, posclose);
    QFETCH(QString, message);
    ZedTill t;
    QVERIFY(t.ready);
    t.setRight(QStringLiteral("POSCLOSE"), posclose);
    t.line(t.bill("False"), "ZA", M("10"));
    const int open = openState.isEmpty() ? 0 : t.bill(openState);
    if (open) t.line(open, "ZA", M("4"));
    if (postedDaysAhead)
        t.exec("insert into INVOICE2 (ID, FDATE, NET) values ('SIlater', ?, 0)",
               {t.m->today().addDays(postedDaysAhead)});
    // A day header from yesterday, to see whether the close stamps it.
    t.exec("update INVOICE set FDATE = ?, FIDATE = ?, USER_ = 'Morning'",
           {t.m->today().addDays(-1), t.m->today().addDays(-1)});
    t.exec("execute procedure DOCHECK");
    if (otherTill == "between saves") t.line(open, "ZA", M("6"));
    const QString before = snapshot(t);
    // The open bill's till adds a line and its totals, not yet committed.
    std::optional<OtherTill> other;
    if (held) {
        other.emplace(t);
        other->c.begin();
        other->c.exec("insert into ITEMS (ID, CURRFAC, ITEM, QTY, PRICE, TOTAL) values (?, ?, 'ZA', 1, 6, 6)",
                      {t.m->GETITEMS(), open});
        other->c.exec("update CURRFAC set TOTAL = 10, SUBTOTAL = 10 where ID = ?", {open});
    }

    if (password.isEmpty()) {
        t.dlg.cancel(QStringLiteral("keypad"));
        QCOMPARE(zed::run(*t.m, t.users, &t.rep->frxReport1, t.hooks), zed::Result::Stopped);
    } else {
        QCOMPARE(t.close(password), zed::Result::Stopped);
    }
    QCOMPARE(t.dlg.messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(snapshot(t), before);
    QVERIFY(pdfFiles(t.printer).isEmpty());
    QVERIFY(t.ran.isEmpty());
    if (held) {
        other->c.commit();  // the refused close held nothing of it
        QCOMPARE(t.money("select TOTAL from CURRFAC where ID = ?", {open}), M("10"));
    }
}

void TestZedClose::postingFailureRollsBackWhole() {
    ZedTill t;
    QVERIFY(t.ready);
    const int cash = t.bill("False");
    t.line(cash, "ZA", M("10"));
    t.line(cash, "ZE", M("2"), 1);
    t.line(t.bill("BOOK"), "ZN", M("3"));
    t.line(t.bill("True"), "ZA", M("5"));
    const int late = t.line(t.bill("MOB"), "ZA", M("4"));
    // A posted line already holds the id of one of today's lines: the
    // posting fails at its last copy, after every earlier change.
    t.exec("insert into ITEMS2 (ID, MID, ITEM, TOTAL) values (?, 'SI1001', 'ZA', 1)", {late});
    t.exec("execute procedure DOCHECK");
    t.exec("update INVOICE set FDATE = ?, FIDATE = ?", {t.m->today(), t.m->today()});
    t.m->invoice->close();
    t.m->invoice->open();
    // A mall till: the documents of a posting that fails are not queued.
    t.exec("update CONFIGS set EXTYESNO = 'cto', CASHNAME = 'MALL1'");
    t.m->CONFIGS->close();
    t.m->CONFIGS->open();
    const QString before = snapshot(t);

    QCOMPARE(t.close(), zed::Result::PostingFailed);
    QCOMPARE(t.dlg.messages(), QStringList{zed::kPostingFailed});
    QCOMPARE(snapshot(t), before);
    QVERIFY(t.ran.isEmpty());
    // The Z report had printed before the posting.
    QCOMPARE(pdfFiles(t.printer).size(), 1);
}

// A mall till's day is posted only with its documents: when they cannot be
// queued, the close is refused whole and says why.
void TestZedClose::mallDocumentsNotPreparedKeepTheDay() {
    ZedTill t;
    QVERIFY(t.ready);
    t.line(t.bill("False"), "ZA", M("10"));
    t.line(t.bill("True"), "ZA", M("5"));
    t.exec("execute procedure DOCHECK");
    t.exec("update INVOICE set FDATE = ?, FIDATE = ?", {t.m->today(), t.m->today()});
    t.m->invoice->close();
    t.m->invoice->open();
    t.exec("update CONFIGS set EXTYESNO = 'cto', CASHNAME = 'MALL1'");
    t.m->CONFIGS->close();
    t.m->CONFIGS->open();
    // The queue refuses every document.
    t.exec(
        "create trigger CENTRO_REFUSES for CENTRO before insert or update as begin new.MYTEXT = 1 / 0; "
        "end");
    const QString before = snapshot(t);

    QCOMPARE(t.close(), zed::Result::Stopped);
    QCOMPARE(t.dlg.messages().size(), 1);
    QVERIFY2(t.dlg.messages().first().startsWith(zed::kMallNotPrepared.arg(QString())),
             qPrintable(t.dlg.messages().first()));
    QCOMPARE(snapshot(t), before);
    QVERIFY(t.ran.isEmpty());
}

void TestZedClose::zReportShowsTheDay_data() {
    QTest::addColumn<QString>("accrep");
    QTest::addColumn<bool>("billByBill");
    QTest::newRow("zed.fr3") << "True" << true;
    QTest::newRow("zedNO.fr3") << "False" << false;
}

void TestZedClose::zReportShowsTheDay() {
    QFETCH(QString, accrep);
    QFETCH(bool, billByBill);
    ZedTill t;
    QVERIFY(t.ready);
    t.setRight(QStringLiteral("ACCREPRATIO"), accrep);
    const int first = t.bill("False");
    t.line(first, "ZA", M("1234.5"));
    t.line(t.bill("BOOK"), "ZA", M("10"));  // a booking is no sale
    t.line(t.bill("True"), "ZA", M("77"));  // an open table stands apart

    QCOMPARE(t.close(), zed::Result::Closed);
    const QStringList pdfs = pdfFiles(t.printer);
    QCOMPARE(pdfs.size(), 1);
    const QString text = pdfText(pdfs.first());
    QVERIFY2(text.contains(QStringLiteral("Z Report")), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("NET\\s+1,234.50"))), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Bookings \\(1\\)\\s+10.00"))),
             qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Open bills and tables \\(1\\)\\s+77.00"))),
             qPrintable(text));
    QCOMPARE(text.contains(QRegularExpression(QStringLiteral("\\b%1\\s+Take Away").arg(first))), billByBill);
}

// A Z report that does not print does not stop the close; the manager is
// told where to find the day again.
void TestZedClose::zReportNotPrinted() {
    ZedTill t;
    QVERIFY(t.ready);
    QFile blocker(t.folder.file(QStringLiteral("not-a-folder")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    t.exec("update CONFIGS set PINVOICE = ?", {blocker.fileName() + QStringLiteral("/printer")});
    t.m->CONFIGS->close();
    t.m->CONFIGS->open();
    t.line(t.bill("False"), "ZA", M("10"));
    QCOMPARE(t.close(), zed::Result::Closed);
    QCOMPARE(t.count("select count(*) from CURRFAC"), 0);
    QCOMPARE(t.dlg.messages().size(), 1);
    QVERIFY2(t.dlg.messages().first().startsWith(QStringLiteral("The Z report was not printed")),
             qPrintable(t.dlg.messages().first()));
}

// With a cashier logged in, a manager's password closes the day: the day
// header and the Z report name the manager, and the logged-in user keeps
// the cashier's row. The cashier's own password closes nothing.
void TestZedClose::zReportNamesWhoClosed_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("closedBy");  // "" = not closed
    QTest::newRow("manager's password") << "1234"
                                        << "Manager";
    QTest::newRow("cashier's own password") << "1111"
                                            << "";
}

void TestZedClose::zReportNamesWhoClosed() {
    QFETCH(QString, password);
    QFETCH(QString, closedBy);
    ZedTill t(QStringLiteral("1111"));
    QVERIFY(t.ready);
    QCOMPARE(t.m->CurrentUserName, QStringLiteral("Cashier"));
    t.line(t.bill("False"), "ZA", M("10"));
    QCOMPARE(t.close(password), closedBy.isEmpty() ? zed::Result::Stopped : zed::Result::Closed);
    QCOMPARE((*t.m->touser)[QStringLiteral("USERNAME")].asString(), QStringLiteral("Cashier"));
    QCOMPARE(t.m->CurrentUserName, QStringLiteral("Cashier"));
    const QStringList pdfs = pdfFiles(t.printer);
    if (closedBy.isEmpty()) {
        QVERIFY(pdfs.isEmpty());
        QCOMPARE(t.scalar("select USER_ from INVOICE").toString(), QStringLiteral("Cashier"));
        return;
    }
    QCOMPARE(pdfs.size(), 1);
    const QString text = pdfText(pdfs.first());
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("User:\\s+%1").arg(closedBy))),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("Cashier")), qPrintable(text));
}

// The Z goes to the printer its template names, else to the settings'
// receipt printer, whatever printer the last document used.
void TestZedClose::zReportPrinter_data() {
    QTest::addColumn<bool>("templateNamesOne");
    QTest::newRow("the settings' receipt printer") << false;
    QTest::newRow("the template's printer") << true;
}

void TestZedClose::zReportPrinter() {
    QFETCH(bool, templateNamesOne);
    ZedTill t;
    QVERIFY(t.ready);
    QString expected = t.printer;
    if (templateNamesOne) {
        expected = t.folder.file(QStringLiteral("zedprinter"));
        QVERIFY(QDir().mkpath(expected));
        QFile z(t.folder.file(QStringLiteral("zed.fr3")));
        QVERIFY(z.open(QIODevice::Append));
        z.write(QStringLiteral("\nprinter \"%1\"\n").arg(expected).toUtf8());
        z.close();
    }
    t.line(t.bill("False"), "ZA", M("10"));
    QCOMPARE(t.close(), zed::Result::Closed);
    QCOMPARE(pdfFiles(expected).size(), 1);
    QVERIFY(pdfFiles(t.lastDocumentPrinter).isEmpty());
    QVERIFY(t.dlg.messages().isEmpty());
}

namespace {

// The summary figures of a day report, by their captions.
QStringList dayFigures(const QString& text, const QStringList& captions) {
    QStringList out;
    for (const QString& caption : captions) {
        const QRegularExpressionMatch m = QRegularExpression(QRegularExpression::escape(caption) +
                                                             QStringLiteral("\\s+(-?[0-9,]+\\.[0-9]{2})"))
                                              .match(text);
        out << (m.hasMatch() ? m.captured(1) : QStringLiteral("?"));
    }
    return out;
}

}  // namespace

// The X report before the close, the Z report of the close and the old Z
// report after it give the same bill discounts, VAT and total, whether line
// totals include their VAT or not. A booking's blank line adds nothing.
void TestZedClose::xZAndOldZAgree_data() {
    QTest::addColumn<QString>("vatType");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("VAT included (TTC)") << "TTC" << QStringList{"15.00", "18.05", "165.50"};
    QTest::newRow("VAT on top (HT)") << "HT" << QStringList{"15.00", "18.05", "183.55"};
}

void TestZedClose::xZAndOldZAgree() {
    QFETCH(QString, vatType);
    QFETCH(QStringList, expected);
    ZedTill t;
    QVERIFY(t.ready);
    t.exec("update CONFIGS set VATTYPE = ?", {vatType});
    t.m->CONFIGS->close();
    t.m->CONFIGS->open();
    const auto line = [&](int bill, const char* item, const char* total, const char* vat) {
        t.exec(
            "insert into ITEMS (ID, CURRFAC, ITEM, DESCR, QTY, PRICE, TOTAL, VATAMOUNT) "
            "values (?, ?, ?, ?, 1, ?, ?, ?)",
            {t.m->GETITEMS(), bill, item, item, M(total), M(total), M(vat)});
    };
    const int discounted = t.bill("False");
    line(discounted, "ZA", "100", "10");
    line(discounted, "ZA", "50", "5");
    t.exec("update CURRFAC set DISCOUNT = 15 where ID = ?", {discounted});
    line(t.bill("False"), "ZN", "30.5", "3.05");
    t.exec("insert into ITEMS (ID, CURRFAC) values (?, ?)", {t.m->GETITEMS(), t.bill("BOOK")});
    t.exec("execute procedure DOCHECK");
    const QString vatCaption =
        vatType == QLatin1String("TTC") ? QStringLiteral("VAT included") : QStringLiteral("VAT");

    t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
    QVERIFY(dayreports::previewDayReport(*t.m, t.users, t.rep->frxReport1, dayreports::DayReport::X).ok());
    const QString x = pdfText(t.previewPdfs.last());
    QCOMPARE(t.close(), zed::Result::Closed);
    QCOMPARE(pdfFiles(t.printer).size(), 1);
    const QString z = pdfText(pdfFiles(t.printer).first());
    t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
    QVERIFY(dayreports::previewDayReport(*t.m, t.users, t.rep->frxReport1, dayreports::DayReport::OldZ).ok());
    const QString oldZ = pdfText(t.previewPdfs.last());

    QStringList shown = dayFigures(x, {"Bill discounts", vatCaption, "NET"});
    shown[0].remove(u'-');  // a discount is shown as taken off
    QCOMPARE(shown, expected);
    shown = dayFigures(z, {"Bill discounts", vatCaption, "NET"});
    shown[0].remove(u'-');
    QCOMPARE(shown, expected);
    QCOMPARE(dayFigures(oldZ, {"Discount", vatCaption, "TOTAL"}), expected);
}

// Two closes on one date stay apart in the old Z report of that date, and a
// date without a close says so.
void TestZedClose::oldZOfEachCloseOfADate() {
    ZedTill t;
    QVERIFY(t.ready);
    t.line(t.bill("False"), "ZA", M("10"));
    QCOMPARE(t.close(), zed::Result::Closed);
    // The next log-in of the same day opens a new day header.
    t.m->invoice->close();
    t.m->invoice->open();
    t.m->invoice->append();
    t.m->invoice->post();
    t.line(t.bill("False"), "ZA", M("25"));
    QCOMPARE(t.close(), zed::Result::Closed);

    const Outcome o = closeddays::previewClosesOn(t.pos(), *t.rep, t.m->today());
    QVERIFY2(o.ok(), qPrintable(o.text()));
    QCOMPARE(t.previewed, (QStringList{"oldzreport.fr3", "oldzreport.fr3"}));
    const QRegularExpression total(QStringLiteral("TOTAL\\s+([0-9,.]+)"));
    QCOMPARE(total.match(pdfText(t.previewPdfs[0])).captured(1), QStringLiteral("10.00"));
    QCOMPARE(total.match(pdfText(t.previewPdfs[1])).captured(1), QStringLiteral("25.00"));

    const Outcome none = closeddays::previewClosesOn(t.pos(), *t.rep, t.m->today().addDays(-400));
    QVERIFY(none.isRefused());
    QVERIFY2(none.message().startsWith(QStringLiteral("No day was closed on")), qPrintable(none.message()));
    QCOMPARE(t.previewed.size(), 2);
}

void TestZedClose::afterThePosting_data() {
    QTest::addColumn<QString>("trserver");
    QTest::addColumn<QString>("extyesno");
    QTest::addColumn<QString>("ftpauto");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("ran");
    QTest::newRow("nothing more") << "False"
                                  << "NO"
                                  << "NONE" << int(zed::Result::Closed) << QStringList();
    QTest::newRow("transfer") << "yes"
                              << "NO"
                              << "NONE" << int(zed::Result::Closed) << QStringList{"transfer"};
    QTest::newRow("export ends it") << "True"
                                    << "YES"
                                    << "AUTO" << int(zed::Result::Exported)
                                    << QStringList{"transfer", "export"};
    QTest::newRow("ftp window") << "False"
                                << "NO"
                                << "AUTO" << int(zed::Result::Closed) << QStringList{"ftp"};
}

void TestZedClose::afterThePosting() {
    QFETCH(QString, trserver);
    QFETCH(QString, extyesno);
    QFETCH(QString, ftpauto);
    QFETCH(int, result);
    QFETCH(QStringList, ran);
    ZedTill t;
    QVERIFY(t.ready);
    t.exec("update CONFIGS set TRSERVER = ?, EXTYESNO = ?, FTPAUTO = ?", {trserver, extyesno, ftpauto});
    t.m->CONFIGS->close();
    t.m->CONFIGS->open();
    t.line(t.bill("False"), "ZA", M("10"));
    QCOMPARE(int(t.close()), result);
    QCOMPARE(t.ran, ran);
    QCOMPARE(t.count("select count(*) from CURRFAC"), 0);
}

void TestZedClose::mallDocumentsAndHalfwayUpload() {
    ZedTill t;
    QVERIFY(t.ready);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("centro")));
    MallFtp ftp(root.path());
    QVERIFY2(ftp.running(), qPrintable(ftp.process.errorString()));
    {
        QFile conf(t.folder.file(QStringLiteral("till.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("mall_ftp_host = 127.0.0.1\nmall_ftp_port = %1\n").arg(ftp.port).toUtf8());
    }
    // A name that would place the documents outside the till's folder
    // stops the close before anything is printed or posted.
    t.exec("update CONFIGS set EXTYESNO = 'cto', CASHNAME = '../MALL1'");
    t.m->CONFIGS->close();
    t.m->CONFIGS->open();
    t.line(t.bill("True"), "ZA", M("7.25"));  // an open table gets no document
    QCOMPARE(t.close(), zed::Result::Stopped);
    QVERIFY(t.dlg.messages().last().contains(QStringLiteral("path separator")));
    QVERIFY(pdfFiles(t.printer).isEmpty());
    QCOMPARE(t.count("select count(*) from CENTRO"), 0);
    t.exec("update CONFIGS set CASHNAME = 'MALL1'");
    t.m->CONFIGS->close();
    t.m->CONFIGS->open();

    const int sent = t.bill("False");
    t.line(sent, "ZA", M("10"));
    const int zero = t.bill("False");  // a zero total gets no document
    t.line(zero, "ZA", M("5"));
    t.line(zero, "ZA", M("-5"));
    const int blocked = t.bill("False");
    t.line(blocked, "ZA", M("7.25"));
    const int after = t.bill("False");
    t.line(after, "ZA", M("3"));
    const QDate today = t.m->today();
    auto name = [&](int bill) { return mall::documentName(QStringLiteral("MALL1"), today, bill); };
    // The server refuses the second document (a folder holds its name).
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("centro/") + name(blocked) + QStringLiteral(".xml")));

    QCOMPARE(t.close(), zed::Result::Closed);
    // Each document went up under a name of its own and took its name only once whole, so
    // the mall never reads a cut-off document.
    ftp.process.setReadChannel(QProcess::StandardError);
    while (ftp.process.waitForReadyRead(300)) {
    }
    const QString log = QString::fromUtf8(ftp.process.readAllStandardError());
    const QRegularExpression stored(QStringLiteral("STOR (\\S+)"));
    int stores = 0;
    for (const QRegularExpressionMatch& m : stored.globalMatch(log)) {
        ++stores;
        QVERIFY2(!m.captured(1).endsWith(QStringLiteral(".xml")), qPrintable(m.captured(0)));
    }
    QVERIFY2(stores > 0, qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("RNTO ") + root.path() + QStringLiteral("/centro/") + name(sent) +
                          QStringLiteral(".xml")),
             qPrintable(log));
    // The manager hears of it; the posting stands whatever the upload did.
    QVERIFY(t.dlg.messages().last().startsWith(QStringLiteral("The mall files were not all sent")));
    QVERIFY2(t.dlg.messages().last().contains(QStringLiteral("2 mall documents stay queued")),
             qPrintable(t.dlg.messages().last()));
    QCOMPARE(t.count("select count(*) from CURRFAC"), 1);

    QFile doc(root.path() + QStringLiteral("/centro/") + name(sent) + QStringLiteral(".xml"));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QString expected = QStringLiteral(
                                 "<?xml version=\"1.0\" encoding=\"utf-8\"?> \r\n<zed> \r\n<no>MALL1</no>\r\n"
                                 "<zdate>%1</zdate>\r\n<invoice_no>%2 %3</invoice_no>\r\n"
                                 "<amount>10</amount>\r\n</zed>\r\n\r\n")
                                 .arg(today.toString("MM/dd/yyyy"), today.toString("ddMMyy"))
                                 .arg(sent);
    QCOMPARE(QString::fromUtf8(doc.readAll()), expected);
    const db::Result queued = t.pos().query("select FILENAME from CENTRO order by FILENAME");
    QStringList left;
    for (const db::Row& r : queued.rows) left << r[0].toString();
    QCOMPARE(left, (QStringList{name(blocked), name(after)}));
    QVERIFY(!QFile::exists(root.path() + QStringLiteral("/centro/") + name(zero) + QStringLiteral(".xml")));

    // The next run sends what was left.
    QVERIFY(QDir(root.path() + QStringLiteral("/centro/") + name(blocked) + QStringLiteral(".xml"))
                .removeRecursively());
    int uploaded = 0;
    mall::Account account = mall::configuredAccount();
    QVERIFY(mall::uploadDocuments(t.pos(), account, t.folder.path(), &uploaded).ok());
    QCOMPARE(uploaded, 2);
    QCOMPARE(t.count("select count(*) from CENTRO"), 0);
    QVERIFY(QFile::exists(root.path() + QStringLiteral("/centro/") + name(after) + QStringLiteral(".xml")));
}

QTEST_MAIN(TestZedClose)
#include "tst_zedclose.moc"
