// Moving lines between two open tables ("Manage" on the tables board): one
// line or all of them, either way, in one transaction with both bills'
// totals; refusals that leave both tables as they were; the empty tables
// removed afterwards; the window rendered.

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "data/db/fbconnection.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "restaurant/movelines.h"
#include "restaurant/p_merge.h"
#include "sale/saletill.h"

using db::Value;
using restaurant::LineMover;

namespace {

// The demo till with two open tables: "5" (three lines, account "4111",
// customer 7) and "6" (one line, account "4222", customer 9).
struct MoveTill : SaleTill {
    const Value five = 900001, six = 900002;

    MoveTill() {
        if (!ready) return;
        // Prices without VAT unless a test says otherwise.
        set("VATTYPE", "");
        // Only the tables of this test are open.
        exec("update CURRFAC set IACTIVE = 'False' where IACTIVE = 'True'");
        addBill(five, "5", "4111", 7);
        addBill(six, "6", "4222", 9);
        addLine(900101, five, "Soup", "2", "10", "1.5", "True");
        addLine(900102, five, "Steak", "1", "40", "6", "False");
        addLine(900103, five, "Water", "3", "6", "0", "True");
        addLine(900104, six, "Cake", "1", "8", "1", "False");
    }
    void addBill(const Value& id, const char* table, const char* sid, int contact, const char* state = "True",
                 const char* prn = "False") {
        exec(
            "insert into CURRFAC (ID, TABLENO, IACTIVE, PRN, SID, CONTACT, DISCOUNT) values (?, ?, ?, ?, ?, "
            "?, 0)",
            {id, table, state, prn, sid, contact});
    }
    void addLine(int id, const Value& bill, const char* descr, const char* qty, const char* total,
                 const char* vat, const char* prn) {
        exec(
            "insert into ITEMS (ID, CURRFAC, DESCR, QTY, PRICE, TOTAL, VATAMOUNT, PRN, SID, CONTACT) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, 'old', 1)",
            {id, bill, descr, M(qty), M(total), M(total), M(vat), prn});
    }
    // "DESCR SID CONTACT PRN TOTAL" per line of `bill`, in order.
    QStringList linesOf(const Value& bill) {
        QStringList out;
        for (const db::Row& r :
             m->pos()
                 .query("select DESCR, SID, CONTACT, PRN, TOTAL from ITEMS where CURRFAC = ? order by ID",
                        {bill})
                 .rows)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                            r[4].toMoney().toExactString());
        return out;
    }
    // "VAT SUBTOTAL TOTAL" of `bill`.
    QString totalsOf(const Value& bill) {
        const db::Row r =
            m->pos().query("select VAT, SUBTOTAL, TOTAL from CURRFAC where ID = ?", {bill}).rows.at(0);
        return QStringLiteral("%1 %2 %3")
            .arg(r[0].toMoney().toExactString(), r[1].toMoney().toExactString(),
                 r[2].toMoney().toExactString());
    }
    bool exists(const Value& bill) {
        return m->pos().scalar("select count(*) from CURRFAC where ID = ?", {bill}).toInt() == 1;
    }
};

}  // namespace

class TestMoveLines : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void moves_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("row");  // -1: all lines
        QTest::addColumn<QStringList>("five");
        QTest::addColumn<QStringList>("six");
        QTest::addColumn<QString>("fiveTotals");
        QTest::addColumn<QString>("sixTotals");
        // Moved lines take the account and customer of their new bill; the
        // rest (price, VAT, kitchen state) goes with them unchanged.
        QTest::newRow("one line to the right")
            << int(LineMover::From) << 1 << QStringList{"Soup old 1 True 10", "Water old 1 True 6"}
            << QStringList{"Steak 4222 9 False 40", "Cake old 1 False 8"} << "1.5 16 17.5"
            << "7 48 55";
        QTest::newRow("all lines to the right") << int(LineMover::From) << -1 << QStringList{}
                                                << QStringList{"Soup 4222 9 True 10", "Steak 4222 9 False 40",
                                                               "Water 4222 9 True 6", "Cake old 1 False 8"}
                                                << "0 0 0"
                                                << "8.5 64 72.5";
        QTest::newRow("one line to the left") << int(LineMover::To) << 0
                                              << QStringList{"Soup old 1 True 10", "Steak old 1 False 40",
                                                             "Water old 1 True 6", "Cake 4111 7 False 8"}
                                              << QStringList{} << "8.5 64 72.5"
                                              << "0 0 0";
        QTest::newRow("all lines to the left") << int(LineMover::To) << -1
                                               << QStringList{"Soup old 1 True 10", "Steak old 1 False 40",
                                                              "Water old 1 True 6", "Cake 4111 7 False 8"}
                                               << QStringList{} << "8.5 64 72.5"
                                               << "0 0 0";
    }
    void moves() {
        QFETCH(int, source);
        QFETCH(int, row);
        MoveTill t;
        QVERIFY(t.ready);
        LineMover mover(*t.m);
        QVERIFY(mover.open().ok());
        QCOMPARE(mover.bill(LineMover::From).tableNo, QString("5"));
        QCOMPARE(mover.bill(LineMover::To).tableNo, QString("6"));
        const auto side = LineMover::Side(source);
        const Outcome o = row < 0 ? mover.moveAll(side) : mover.moveLine(side, row);
        QVERIFY2(o.ok(), qPrintable(o.text()));
        QTEST(t.linesOf(t.five), "five");
        QTEST(t.linesOf(t.six), "six");
        // Both bills' totals follow at once, without "Ok".
        QTEST(t.totalsOf(t.five), "fiveTotals");
        QTEST(t.totalsOf(t.six), "sixTotals");
        // The bills are this till's until the mover ends.
        QCOMPARE(t.m->pos().scalar("select count(*) from CURRFAC where HELDBY = CURRENT_CONNECTION").toInt(),
                 2);
        mover.releaseAll();
        QCOMPARE(t.m->pos().scalar("select count(*) from CURRFAC where HELDBY is not null").toInt(), 0);
    }

    // Prices with VAT included: the subtotal leaves the VAT out; the bill's
    // discount comes off the total.
    void totalsWithVatIncluded() {
        MoveTill t;
        QVERIFY(t.ready);
        t.set("VATTYPE", "TTC");
        t.exec("update CURRFAC set DISCOUNT = 2 where ID = ?", {t.six});
        LineMover mover(*t.m);
        QVERIFY(mover.open().ok());
        QVERIFY(mover.moveLine(LineMover::From, 0).ok());
        QCOMPARE(t.totalsOf(t.five), QString("6 40 46"));
        QCOMPARE(t.totalsOf(t.six), QString("2.5 15.5 16"));
        QVERIFY(mover.recomputeTotals().ok());
        QCOMPARE(t.totalsOf(t.six), QString("2.5 15.5 16"));
    }

    // A move that cannot be done moves nothing: both tables as they were.
    void refusals_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("target printed meanwhile") << "update CURRFAC set PRN = 'True' where ID = 900002";
        QTest::newRow("target closed meanwhile") << "update CURRFAC set IACTIVE = 'False' where ID = 900002";
        QTest::newRow("source printed meanwhile") << "update CURRFAC set PRN = 'True' where ID = 900001";
        QTest::newRow("line gone meanwhile") << "update ITEMS set CURRFAC = 900002 where ID = 900101";
    }
    void refusals() {
        QFETCH(QString, change);
        MoveTill t;
        QVERIFY(t.ready);
        LineMover mover(*t.m);
        QVERIFY(mover.open().ok());
        const QList<restaurant::MergeLine> shown = mover.lines(LineMover::From);
        t.exec(change);
        const QStringList five = t.linesOf(t.five), six = t.linesOf(t.six);
        const QString fiveTotals = t.totalsOf(t.five), sixTotals = t.totalsOf(t.six);
        // The line the window showed, and then all of them.
        QVERIFY(t.m->pos()
                    .scalar("select count(*) from ITEMS where ID = ? and CURRFAC = 900001", {shown.at(0).id})
                    .toInt() <= 1);
        Outcome o = mover.moveLine(LineMover::From, 0);
        if (change.contains("ITEMS")) {
            // The window's row 0 is now Steak; the line it showed is gone.
            QVERIFY(o.ok());
            QCOMPARE(t.linesOf(t.five), QStringList{"Water old 1 True 6"});
            return;
        }
        QVERIFY(o.isRefused());
        o = mover.moveAll(LineMover::From);
        QVERIFY(o.isRefused());
        QCOMPARE(t.linesOf(t.five), five);
        QCOMPARE(t.linesOf(t.six), six);
        QCOMPARE(t.totalsOf(t.five), fiveTotals);
        QCOMPARE(t.totalsOf(t.six), sixTotals);
    }

    // The same table on both sides, and a bill another till holds.
    void otherRefusals() {
        MoveTill t;
        QVERIFY(t.ready);
        LineMover mover(*t.m);
        QVERIFY(mover.open().ok());
        mover.first(LineMover::To);
        QVERIFY(mover.moveAll(LineMover::From).isRefused());
        mover.last(LineMover::To);
        // Held by an attachment that still lives: another till.
        auto other = std::make_unique<db::FbConnection>(t.folder.file("POSLUMERIA.gdb"));
        other->open();
        other->exec("update CURRFAC set HELDBY = CURRENT_CONNECTION where ID = 900002");
        const Outcome o = mover.moveAll(LineMover::From);
        QVERIFY(o.isRefused());
        QCOMPARE(o.message(), QString("This bill is open on another till."));
        QCOMPARE(t.linesOf(t.five).size(), 3);
    }

    // Printed, booked, delivery and cash bills never appear on either side.
    void onlyOpenUnprintedTables() {
        MoveTill t;
        QVERIFY(t.ready);
        t.addBill(900003, "7", "", 0, "True", "True");
        t.addBill(900004, "8", "", 0, "BOOK");
        t.addBill(900005, "9", "", 0, "D");
        t.addBill(900006, "Take Away", "", 0, "C");
        LineMover mover(*t.m);
        QVERIFY(mover.open().ok());
        QStringList tables;
        for (const auto& b : mover.bills()) tables << b.tableNo;
        QCOMPARE(tables, (QStringList{"5", "6"}));
        QVERIFY(!mover.locate(LineMover::To, "7"));
    }

    // A table number with no open bill on the right side: opened on OK, and
    // removed again by "Manage" when it gets no line; the left side stays
    // on its first bill.
    void chooseTable() {
        MoveTill t;
        QVERIFY(t.ready);
        LineMover mover(*t.m);
        QVERIFY(mover.open().ok());
        t.dlg.ok("tablenoC", "6");
        QVERIFY(mover.chooseTable(LineMover::From).ok());
        QCOMPARE(mover.bill(LineMover::From).tableNo, QString("6"));
        t.dlg.ok("tablenoC", "44");
        QVERIFY(mover.chooseTable(LineMover::From).ok());
        QCOMPARE(mover.bill(LineMover::From).tableNo, QString("5"));

        t.dlg.ok("tablenoC", "44").cancel("confirm");
        QVERIFY(mover.chooseTable(LineMover::To).ok());
        QCOMPARE(mover.bill(LineMover::To).tableNo, QString("6"));
        QCOMPARE(t.dlg.asked.last().text, restaurant::kNewTableQuestion);
        QCOMPARE(t.dlg.asked.last().icon, ui::Icon::Warning);
        QCOMPARE(t.dlg.asked.last().choices, QStringList({"OK", "Cancel"}));

        t.dlg.ok("tablenoC", "44").ok("confirm");
        QVERIFY(mover.chooseTable(LineMover::To).ok());
        QCOMPARE(mover.bill(LineMover::To).tableNo, QString("44"));
        const Value fresh = mover.bill(LineMover::To).id;
        QVERIFY(mover.moveLine(LineMover::From, 0).ok());
        // The new table has the new-bill defaults: the till's cash account.
        QCOMPARE(t.linesOf(fresh), QStringList{"Soup 5301001 0 True 10"});
        mover.releaseAll();
        QVERIFY(mover.dropEmptyBills().ok());
        QVERIFY(t.exists(fresh));

        // All lines back: the new table is empty and goes; so does table 5
        // once everything left it.
        QVERIFY(mover.moveAll(LineMover::To).ok());
        QVERIFY(mover.locate(LineMover::To, "6"));
        QVERIFY(mover.moveAll(LineMover::From).ok());
        mover.releaseAll();
        QVERIFY(mover.dropEmptyBills().ok());
        QVERIFY(!t.exists(fresh));
        QVERIFY(!t.exists(t.five));
        QCOMPARE(t.linesOf(t.six).size(), 4);
    }

    // "Manage" removes only the bills its moves emptied or opened: a booked
    // table without lines and a mobile order whose lines have not arrived
    // yet stay.
    void cleanUpOnlyWhatItEmptied() {
        MoveTill t;
        QVERIFY(t.ready);
        const Value booked = 900010, mobile = 900011, printed = 900012;
        t.addBill(booked, "9", "", 0, "BOOK");
        t.addBill(mobile, "11", "", 0, "MOB");
        t.addBill(printed, "12", "", 0, "True", "True");
        {
            LineMover mover(*t.m);
            QVERIFY(mover.open().ok());
            QVERIFY(mover.moveAll(LineMover::From).ok());
            QVERIFY(mover.dropEmptyBills().ok());
        }
        QVERIFY(!t.exists(t.five));
        QVERIFY(t.exists(t.six));
        QVERIFY(t.exists(booked));
        QVERIFY(t.exists(mobile));
        QVERIFY(t.exists(printed));
    }

    // The right side never opens a second bill on a table that has one,
    // printed or not: refused at once, without offering a new table.
    void noNewTableOnAPrintedNumber() {
        MoveTill t;
        QVERIFY(t.ready);
        t.addBill(900012, "12", "", 0, "True", "True");
        LineMover mover(*t.m);
        QVERIFY(mover.open().ok());
        t.dlg.ok("tablenoC", "12");
        const Outcome o = mover.chooseTable(LineMover::To);
        QVERIFY(o.isRefused());
        QCOMPARE(o.text(), QString("Table 12 already has a bill in this hall."));
        QCOMPARE(t.dlg.asked.last().kind, QString("tablenoC"));
        QCOMPARE(t.m->pos().scalar("select count(*) from CURRFAC where TABLENO = '12'").toInt(), int64_t(1));
        QCOMPARE(mover.bill(LineMover::To).tableNo, QString("6"));
    }

    // The window: both sides, the arrows, "Ok"; rendered for a look.
    void window() {
        MoveTill t;
        QVERIFY(t.ready);
        // Table 6 was booked: it holds the booking's empty line.
        t.exec("insert into ITEMS (ID, CURRFAC, PRN) values (900105, ?, 'False')", {t.six});
        Tf_merge w(*t.m, Value());
        QCOMPARE(w.DBText1->text(), QString("5"));
        QCOMPARE(w.DBText2->text(), QString("6"));
        QCOMPARE(w.DBGrid1->model()->rowCount(), 3);
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(2, 0));
        w.RzBitBtn1->click();
        QCOMPARE(w.DBGrid2->model()->rowCount(), 3);
        QCOMPARE(t.linesOf(t.six).first(), QString("Water 4222 9 True 6"));
        w.show();
        const QString png = QDir(t.folder.path()).filePath("merge.png");
        QVERIFY(w.grab().save(png));
        if (qEnvironmentVariableIsSet("MERGE_PNG")) w.grab().save(qEnvironmentVariable("MERGE_PNG"));
        // "Print To Kitchen": both tables' lines on the merge ticket.
        QStringList ticket;
        w.preview = [&](report::Report& r) { ticket = r.prepared().texts(); };
        w.RzBitBtn5->click();
        const QString text = ticket.join(u'|');
        QVERIFY2(text.contains("From Table : 5") && text.contains("To table : 6") && text.contains("Steak") &&
                     text.contains("Water"),
                 qPrintable(text));
        // The booking's empty line is no order: not on the ticket.
        QVERIFY2(!ticket.contains(QStringLiteral("0")), qPrintable(text));
        QVERIFY(QFile::remove(t.folder.file("merge.fr3")));
        t.dlg.answer("message", {});
        ticket.clear();
        w.RzBitBtn5->click();
        QCOMPARE(t.dlg.messages().last(), QString("File No Exist : merge.fr3!!!"));
        QVERIFY(ticket.isEmpty());
        w.fcImageBtn1->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestMoveLines)
#include "tst_movelines.moc"
