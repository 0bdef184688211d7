// The bill session on a demo till: which bill becomes current for each
// kind, the next bill after a close, leaving the screen; a bill worked on by
// one till at a time (another attachment stands for the other till); a new
// bill while another till holds the numbering; and the failures that reach
// the cashier instead of the log (a figure too large to be held, a code
// longer than its column).

#include <QtTest>
#include <atomic>
#include <thread>

#include "data/db/fbconnection.h"
#include "sale/billsession.h"
#include "sale/closebill.h"
#include "sale/itementry.h"
#include "sale/linecommands.h"
#include "saletill.h"
#include "ui/p_repmodule.h"

using db::Value;
using sale::BillKind;
using sale::BillSession;

namespace {

// The open cash bills as "TABLENO" in order, "-" for none.
QStringList openBills(SaleTill& t) {
    QStringList out;
    const db::Result r =
        t.m->pos().query(QStringLiteral("select TABLENO from CURRFAC where IACTIVE = 'C' order by ID"));
    for (const db::Row& row : r.rows) out << (row[0].isNull() ? QStringLiteral("-") : row[0].toString());
    return out;
}

int64_t count(SaleTill& t, const QString& sql, const QList<Value>& params = {}) {
    return t.m->pos().scalar(sql, params).toInt();
}

}  // namespace

class TestBillSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Which bill each kind takes up or starts.
    void openPerKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("waiting");  // an open cash bill is there before
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("current");
        QTest::newRow("cash takes up the waiting bill") << int(BillKind::Cash) << true
                                                        << QStringList{"Take Away"} << "Take Away";
        QTest::newRow("cash starts a bill") << int(BillKind::Cash) << false << QStringList{"-"} << "";
        QTest::newRow("take away starts beside the waiting one")
            << int(BillKind::TakeAway) << true << QStringList{"Take Away", "Take Away"} << "Take Away";
    }
    void openPerKind() {
        QFETCH(int, kind);
        QFETCH(bool, waiting);
        QFETCH(QStringList, after);
        QFETCH(QString, current);
        SaleTill t;
        QVERIFY(t.ready);
        if (!waiting) t.bill().remove();
        BillSession s(*t.m, BillKind(kind));
        const Outcome o = BillKind(kind) == BillKind::Cash ? s.openWaitingOrNew()
                                                           : (s.showBills(), s.startBill());
        QVERIFY2(o.ok(), qPrintable(o.text()));
        QCOMPARE(openBills(t), after);
        QCOMPARE(s.bill().tableNo(), current);
        QCOMPARE(count(t, "select count(*) from CURRFAC where ID = ? and HELDBY = CURRENT_CONNECTION",
                       {s.bill().id()}),
                 int64_t(1));
    }

    // After a close the strip lands on the next open bill of this till, else
    // a new "Take Away"; an empty bill is dropped when the screen is left.
    void nextBillAndLeaving() {
        SaleTill t;
        QVERIFY(t.ready);
        BillSession s(*t.m, BillKind::TakeAway);
        s.showBills();
        const Value first = s.bill().id();
        QVERIFY(s.startBill().ok());
        const Value second = s.bill().id();
        t.exec("update CURRFAC set IACTIVE = 'False' where ID = ?", {second});
        QVERIFY(s.nextBill().ok());
        QCOMPARE(s.bill().id(), first);
        t.exec("update CURRFAC set IACTIVE = 'False' where ID = ?", {first});
        QVERIFY(s.nextBill().ok());
        QVERIFY(s.bill().id() != first && s.bill().id() != second);
        QCOMPARE(s.bill().tableNo(), sale::kTakeAway);

        const BillSession::Left left = s.leave(true);
        QVERIFY(left.outcome.ok());
        QVERIFY(!left.hasLines);
        QCOMPARE(count(t, "select count(*) from CURRFAC where ID = ?", {left.billId}), int64_t(0));
    }

    // Another till holds a bill: this one is refused it, in the strip and at
    // the close, until that till is gone.
    void oneTillAtATime() {
        SaleTill t;
        QVERIFY(t.ready);
        t.addItem("7001", M("10"));
        BillSession s(*t.m, BillKind::TakeAway);
        s.showBills();
        const Value mine = s.bill().id();
        QVERIFY(s.claim(mine).ok());
        QVERIFY(s.startBill().ok());
        const Value theirs = s.bill().id();
        s.release(theirs);

        auto other = std::make_unique<db::FbConnection>(t.folder.file("POSLUMERIA.gdb"));
        other->open();
        QCOMPARE(other->exec("update CURRFAC set HELDBY = CURRENT_CONNECTION where ID = ?", {theirs}), int64_t(1));
        // Held by a live till: refused in the strip, and at the close.
        t.m->CURRFAC->locate(QStringLiteral("ID"), mine);
        const int theirRow = t.m->CURRFAC->recordCount();
        const Outcome chosen = s.choose(theirRow);
        QVERIFY(chosen.isRefused());
        QCOMPARE(chosen.message(), QStringLiteral("This bill is open on another till."));
        QCOMPARE(s.bill().id(), mine);
        t.m->CURRFAC->locate(QStringLiteral("ID"), theirs);
        QVERIFY(s.claimForClose().isRefused());
        // Its till is gone: the bill can be taken over.
        other.reset();
        t.m->CURRFAC->locate(QStringLiteral("ID"), mine);
        QVERIFY(s.choose(theirRow).ok());
        QCOMPARE(s.bill().id(), theirs);
        QCOMPARE(count(t, "select count(*) from CURRFAC where ID = ? and HELDBY is null", {mine}), int64_t(1));
    }

    // A bill closed by one till is not closed again by another: the second
    // close is refused before any points or tickets.
    void closedOnce() {
        SaleTill t;
        QVERIFY(t.ready);
        t.addItem("7002", M("10"));
        Trepmodule rep(*t.m);
        sale::TouchSession& s = *t.s;
        QCOMPARE(sale::enterCode(s, "7002").outcome, sale::EntryOutcome::Line);
        const Value id = s.bill().id();
        t.dlg.ok("closetable", "5301001");
        QCOMPARE(sale::cashAndPrint(s, rep).status, sale::CloseStatus::Closed);
        // The other till still shows the bill as it was.
        t.m->CURRFAC->close();
        t.m->CURRFAC->setSqlLine(1, " WHERE ID = " + id.toString());
        t.m->CURRFAC->open();
        t.exec("update CURRFAC set PRN = 'False' where ID = ?", {id});
        t.m->CURRFAC->refresh();
        t.dlg.asked.clear();
        const sale::CloseResult again = sale::cashAndPrint(s, rep);
        QCOMPARE(again.status, sale::CloseStatus::Failed);
        QVERIFY(!again.receiptPrinted);
        QCOMPARE(t.dlg.messages(), QStringList{"This bill is already closed, or open on another till."});
    }

    // While another till holds the bill numbering, a new bill waits a
    // moment, then is not begun: no bill without a number, and no line
    // without a bill.
    void numberingHeldByAnotherTill() {
        SaleTill t;
        QVERIFY(t.ready);
        BillSession s(*t.m, BillKind::TakeAway);
        s.showBills();
        const int64_t bills = count(t, "select count(*) from CURRFAC");
        db::FbConnection other(t.folder.file("POSLUMERIA.gdb"));
        other.open();
        other.begin();
        other.exec("update NEXTC set NEXT_ = NEXT_ + 1");
        const Outcome o = s.startBill();
        other.rollback();
        QVERIFY(o.isFailed());
        QCOMPARE(o.message(), QStringLiteral("A new bill could not be started."));
        QVERIFY(!t.m->CURRFAC->isEditing());
        QCOMPARE(count(t, "select count(*) from CURRFAC"), bills);
        // The schema itself refuses a line without its bill.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 t.exec("insert into ITEMS (ID, ITEM) values (99001, 'X')"));
        // Once the numbering is free again, a bill starts.
        QVERIFY(s.startBill().ok());
    }

    // Figures the till cannot hold are refused with a message; the bill and
    // its line keep what they had.
    void figuresBeyondTheMoneyRange_data() {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");  // typed on the quantity keypad
        QTest::newRow("13-digit quantity") << "1000" << "5290001000066";
        QTest::newRow("twice half the range") << "500000000000000" << "2";
        QTest::newRow("price at the edge") << "922337203685477" << "3";
    }
    void figuresBeyondTheMoneyRange() {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        SaleTill t;
        QVERIFY(t.ready);
        t.addItem("7003", Money::parse(price));
        sale::TouchSession& s = *t.s;
        QCOMPARE(sale::enterCode(s, "7003").outcome, sale::EntryOutcome::Line);
        const Money total = t.billField("TOTAL").asMoney();
        QCOMPARE(total, Money::parse(price));
        t.dlg.asked.clear();
        t.dlg.ok("tableno", quantity);
        QVERIFY(!sale::quantityDialog(s));
        QCOMPARE(t.dlg.messages().size(), 1);
        QVERIFY2(t.dlg.messages()[0].startsWith("The quantity could not be changed."),
                 qPrintable(t.dlg.messages()[0]));
        QCOMPARE(count(t, "select count(*) from ITEMS where CURRFAC = ? and QTY = 1 and TOTAL = ?",
                       {s.bill().id(), Value(total)}),
                 int64_t(1));
        QCOMPARE(count(t, "select TOTAL from CURRFAC where ID = ?", {s.bill().id()}), total.roundToInt());
    }

    // A code longer than the columns it is looked up in is "Item Not Exist"
    // at once, and the field empties.
    void codeLongerThanItsColumn() {
        SaleTill t;
        QVERIFY(t.ready);
        const sale::EntryResult r = sale::enterCode(*t.s, QString(21, u'7'));
        QCOMPARE(r.outcome, sale::EntryOutcome::NotFound);
        QVERIFY(r.clearField);
        QCOMPARE(t.texts().value(0), sale::kItemNotExist);
        QCOMPARE(t.dlg.messages(), QStringList());
    }
};

QTEST_MAIN(TestBillSession)
#include "tst_billsession.moc"
