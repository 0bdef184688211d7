// The cash invoice on a real demo till: its entry rules, totals with free
// units and VAT, discounts, the credit account, the paid field, parked bills,
// the scale through a socat pair, and a whole sale by scanner through the
// window, checked in the database and in the printed receipt.

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSerialPort>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include "app/p_pospr.h"
#include "data/users.h"
#include "pdftext.h"
#include "platform/serialport.h"
#include "platform/translator.h"
#include "sale/cashinvoice.h"
#include "sale/contacts.h"
#include "sale/p_cashinv.h"
#include "saletill.h"
#include "ui/bublinkinglabel.h"
#include "ui/p_repmodule.h"
#include "ui/reportpreview.h"

using db::Value;
using sale::EntryOutcome;

namespace {

// The sale till with a cash invoice session on its bill.
struct CashTill : SaleTill {
    // Null when the till did not start; each test checks ready before using it.
    std::unique_ptr<sale::CashInvoice> c;
    explicit CashTill(const QString& password = QStringLiteral("1234")) : SaleTill(password) {
        if (!ready) return;
        c = std::make_unique<sale::CashInvoice>(*m);
        // The cash session's messages go to the same said list as those of the touch session the
        // base class wires.
        c->onMessage = [this](const QString& t, int col, bool b) { said << SaleMessage{t, col, b}; };
    }
    // The back office's account `sid` with its limit and balance.
    void account(const char* sid, int limit, int balance) {
        // The account goes into the server's SUB table, where the credit account and the close
        // read its limit and balance.
        m->server().exec(
            QStringLiteral("insert into SUB (SID, SNAME, CREDITLIMIT, SBALANCE) values (?, ?, ?, ?)"),
            {Value(QString::fromLatin1(sid)), Value(QStringLiteral("Credit ") + sid),
             Value(Money::fromInt(limit)), Value(Money::fromInt(balance))});
    }
    // The card entry answered with `typed`, which names the account `sid`.
    void cardEntry(const QString& typed, const QString& sid) {
        // Queued as the card dialog's answer: the typed text may differ from the account, whose
        // SID, name and a zero discount ride in the extra fields.
        ui::Answer a;
        a.accepted = true;
        a.text = typed;
        a.extra.insert("SID", sid);
        a.extra.insert("SNAME", "Credit " + sid);
        a.extra.insert("DISCOUNT", "0");
        dlg.answer("barcode", a);
    }
    sale::CashCloseResult close(Trepmodule& rep) { return c->close(rep); }
    // Reads the column from the database row, not from the open dataset, so a test sees what was
    // written. The column name is spliced into the SQL, so only the tests' literal names belong
    // here.
    Money stored(const Value& billId, const char* column) {
        return m->pos()
            .scalar(QStringLiteral("select %1 from CURRFAC where ID = ?").arg(QString::fromLatin1(column)),
                    {billId})
            .toMoney();
    }
};

}  // namespace

// Each test builds its own CashTill, with its own folder, so no bill or setting passes from one
// test to the next.
class TestCashInvoice : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void freeUnits_data() {
        QTest::addColumn<QList<int>>("prices");
        QTest::addColumn<int>("n");
        QTest::addColumn<QList<int>>("free");
        // At n 3, four units give one free and three give none; at n 2, five give two. The free
        // ones are the cheapest: index 1 at 2, then index 3 at 4.
        QTest::newRow("four units, every third: the cheapest")
            << QList<int>{5, 2, 9, 4} << 3 << QList<int>{1};
        QTest::newRow("three units, every third: none") << QList<int>{5, 2, 9} << 3 << QList<int>{};
        QTest::newRow("no rule") << QList<int>{5, 2, 9, 4} << 0 << QList<int>{};
        QTest::newRow("five units, every second: two cheapest")
            << QList<int>{5, 2, 9, 4, 7} << 2 << QList<int>{1, 3};
    }
    void freeUnits() {
        QFETCH(QList<int>, prices);
        QFETCH(int, n);
        QFETCH(QList<int>, free);
        std::vector<sale::QtyPrice> lines;
        // Each line is one unit at its price.
        for (int p : prices) lines.push_back({Money::fromInt(1), Money::fromInt(p)});
        QList<int> got;
        // Sorted before the compare, so only which lines are free counts, not the order they come
        // back in.
        for (size_t i : sale::freeUnitLines(lines, n)) got << int(i);
        std::sort(got.begin(), got.end());
        QCOMPARE(got, free);
        // A line of half a unit is never free.
        const std::vector<sale::QtyPrice> half = {{M("0.5"), M("1")}, {M("1"), M("3")}, {M("1"), M("4")}};
        // At n 1 the free unit is the line at 3, not the cheaper half unit at 1.
        QVERIFY(sale::freeUnitLines(half, 1) == (std::vector<size_t>{1}));
    }

    void discountRules() {
        // 10 and 20 are read as percents, 150 as an amount of the 1000 total, which is 15 %. The
        // bill-wide percent comes out 5 higher with 5 as the third argument (10 gives 15, 150
        // gives 20), while the item percent of 20 stays 20.
        QCOMPARE(*sale::allDiscountPercent(M("10"), M("1000"), M("5")), M("15"));
        QCOMPARE(*sale::allDiscountPercent(M("150"), M("1000"), M("5")), M("20"));
        // The smallest of the request and its caps wins, and a missing cap is ignored: 20 against
        // 12 gives 12; 20 against 30 and 10 gives 10.
        QCOMPARE(sale::capDiscount(M("20"), M("12"), std::nullopt), M("12"));
        QCOMPARE(sale::capDiscount(M("20"), M("30"), M("10")), M("10"));
        QCOMPARE(*sale::itemDiscountPercent(M("150"), M("1000"), M("0")), M("15"));
        QCOMPARE(*sale::itemDiscountPercent(M("20"), M("1000"), M("5")), M("20"));
        // With a zero total an amount has no percent, and no value comes back.
        QVERIFY(!sale::itemDiscountPercent(M("150"), M("0"), M("0")));
        QVERIFY(!sale::allDiscountPercent(M("150"), M("0"), M("0")));
    }

    void paidAndScaleRules() {
        // The paid text is refused only as a number below the total: against 120, both 120 and
        // 0.00 pass, and so does text that is no number, while 100 is refused.
        QVERIFY(sale::paidAccepted("120", M("120")));
        QVERIFY(sale::paidAccepted("0.00", M("120")));
        QVERIFY(sale::paidAccepted("abc", M("120")));
        QVERIFY(!sale::paidAccepted("100", M("120")));
        // With limit 100 and balance 90, 20 more passes the limit; 10 more reaches exactly 100 and
        // does not.
        QVERIFY(sale::creditExceeded(M("20"), M("90"), M("100")));
        QVERIFY(!sale::creditExceeded(M("10"), M("90"), M("100")));
        // The digits and the point are kept from the frame; a bare .5 gains its leading 0, and a
        // frame without digits gives an empty text.
        QCOMPARE(sale::scaleText("ST,GS,+0001.250kg"), QString("0001.250"));
        QCOMPARE(sale::scaleText(".5"), QString("0.5"));
        QCOMPARE(sale::scaleText("kg"), QString());
    }

    // The totals on the bill: free units by FREEBYQTY, VAT added unless
    // prices include it.
    void totalsOnTheBill_data() {
        QTest::addColumn<QString>("vatType");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("subtotal");
        QTest::addColumn<QString>("total");
        // With TTC the 118 price already holds its 18 % VAT: subtotal 118 / 1.18 = 100, VAT 18. In
        // the other rows the 100 price is the subtotal and 18 is added, so every row totals 118.
        QTest::newRow("TTC") << "TTC"
                             << "118"
                             << "100"
                             << "118";
        QTest::newRow("NOTTC") << "NOTTC"
                               << "100"
                               << "100"
                               << "118";
        QTest::newRow("any other adds VAT too") << "HT"
                                                << "100"
                                                << "100"
                                                << "118";
    }
    void totalsOnTheBill() {
        QFETCH(QString, vatType);
        QFETCH(QString, price);
        CashTill t;
        QVERIFY(t.ready);
        t.set("VATTYPE", vatType);
        t.addItem("V1", Money::parse(price), {{"VAT", M("18")}});
        QCOMPARE(t.c->enter("V1").outcome, EntryOutcome::Line);
        const sale::CashInvoice::Shown shown = t.c->refresh();
        QFETCH(QString, subtotal);
        QFETCH(QString, total);
        QCOMPARE(t.billField("SUBTOTAL").asMoney(), Money::parse(subtotal));
        QCOMPARE(t.billField("VAT").asMoney(), M("18"));
        QCOMPARE(t.billField("TOTAL").asMoney(), Money::parse(total));
        QCOMPARE(shown.total, Money::parse(QString("118")));
    }
    void freeUnitOnTheBill() {
        CashTill t;
        QVERIFY(t.ready);
        // Every third unit is free: three units at 5, 2 and 9 total 16, with none free.
        t.set("FREEBYQTY", 3);
        for (int p : {5, 2, 9, 4}) t.addItem(QString("F%1").arg(p), Money::fromInt(p));
        for (int p : {5, 2, 9}) t.c->enter(QString("F%1").arg(p));
        QCOMPARE(t.billField("TOTAL").asMoney(), M("16"));
        // The fourth unit frees the cheapest, F2, whose line price becomes 0: 5 + 0 + 9 + 4 = 18.
        t.c->enter("F4");
        QCOMPARE(t.lineSummary(), QStringList({"F5 1x1@5-0", "F2 1x1@0-0", "F9 1x1@9-0", "F4 1x1@4-0"}));
        QCOMPARE(t.billField("TOTAL").asMoney(), M("18"));
    }

    // The entry's own rules: the customer first, the pending quantity's
    // limits, the refusals before a line.
    void entryRules() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("A1", M("10"));
        t.addItem("Z0", M("0"));
        t.addItem("C1", M("5"), {{"COSTLC", M("8")}});
        t.set("MINUSQTY", "NO");

        t.set("VORNIX", "True");
        // With VORNIX on and no contact on the bill, the entry is refused before any line, and the
        // payment mode is not entered.
        QCOMPARE(t.c->enter("").outcome, EntryOutcome::Refused);
        QCOMPARE(t.dlg.messages().last(), sale::kEnterTheContact);
        QVERIFY(!t.c->paidMode);
        t.set("VORNIX", "False");

        // A pending quantity of 1000 is not taken and the next line is 1, while 999 is taken. With
        // CCD 2 a typed 5 leaves the quantity at 1, but -1 is taken.
        t.c->enter("1000");
        t.c->enter("A1");
        t.c->enter("999");
        t.c->enter("A1");
        t.set("CCD", "2");
        t.c->enter("5");
        QCOMPARE(t.c->PendingQuantity, M("1"));
        t.c->enter("-1");
        t.c->enter("A1");
        t.set("CCD", "0");
        QCOMPARE(t.lineSummary(), QStringList({"A1 1x1@10-0", "A1 999x1@10-0", "A1 -1x1@10-0"}));

        // "-" is one more of the line in hand.
        t.addItem("-", M("1"));
        // Even with an item coded - in stock, - adds one to the line in hand instead of selling
        // that item: the -1 line becomes 0.
        t.c->enter("-");
        QCOMPARE(t.lineSummary().last(), QString("A1 0x1@10-0"));

        // A zero price on stock is refused. With MYCOST 1, C1's price of 5 under its cost of 8 is
        // refused too, so the bill keeps its three lines.
        t.c->enter("Z0");
        QCOMPARE(t.dlg.messages().last(), sale::kPriceZeroOnStock);
        t.set("MYCOST", 1);
        t.c->enter("C1");
        QCOMPARE(t.dlg.messages().last(), sale::kPriceLessThanCost);
        QCOMPARE(t.lineCount(), 3);

        // Stock on hand with CCD "5".
        t.set("CCD", "5");
        // 60 asked against the 50 in stock that addItem gives each item, refused under CCD 5.
        t.c->enter("60");
        t.c->enter("A1");
        QCOMPARE(t.dlg.messages().last(), sale::kNoQty);
        QCOMPARE(t.lineCount(), 3);

        // A blank text is the way to payment.
        QCOMPARE(t.c->enter("   ").outcome, EntryOutcome::Payment);
        QVERIFY(t.c->paidMode);
    }

    // "SP" prices every item, in the second currency when the item says so;
    // an extra barcode without a price takes POSPRICE1 times its pack.
    void specialAndBarcodePrices() {
        CashTill t;
        QVERIFY(t.ready);
        t.set("PRICE", 1);
        t.addItem("S1", M("2"), {{"PRICEE", M("3")}, {"SALESCURRID", 2}});
        t.addItem("S2", M("2"));
        // A six-pack with PRICEF but no PRICEE keeps its pack price.
        t.addItem("S3", M("5"),
                  {{"BARCODE1", "S3X6"}, {"PACK1", M("6")}, {"PRICE1", M("55")}, {"PRICEF", M("50")}});
        // A special price equal to the level price is still in the second currency.
        t.addItem("S4", M("3"), {{"PRICEE", M("3")}, {"SALESCURRID", 2}});
        t.exec("insert into BARCODES (BARCODE, ITEM, PACK, PRICE1) values ('BX6', 'S2', 6, 0)");
        t.bill().edit();
        // The rate for the second currency: S1's special price of 3 becomes 3 × 1500 = 4500, and
        // so does S4's.
        t.billField("CURRVALLC").setValue(M("1500"));
        t.bill().post();
        t.c->specialPrice = true;
        t.c->enter("S1");
        t.c->enter("S2");
        t.c->enter("S3X6");
        t.c->enter("S4");
        t.c->specialPrice = false;
        // With SP off, the extra barcode BX6, priced 0, takes S2's 2 times its pack of 6: 12. With
        // SP on, S2, having no special price, kept its 2.
        t.c->enter("BX6");
        QCOMPARE(t.lineSummary(),
                 QStringList({"S1 1x1@4500-0", "S2 1x1@2-0", "S3 1x6@55-0", "S4 1x1@4500-0", "S2 1x6@12-0"}));
    }

    void discountCommands() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("D1", M("1000"), {{"SALESDISC", M("5")}, {"MAXDISC", M("12")}});
        t.addItem("D2", M("1000"));
        t.c->enter("D1");
        t.c->enter("D2");
        // With no limit of the user's own, only the item's MAXDISC caps.
        t.exec("update USER_ set MAXDISCOUNT = NULL");
        // Reopened and located again, so the till reads the changed user row.
        t.m->touser->close();
        t.m->touser->open();
        users::locatePassword(*t.m->touser, QStringLiteral("1234"));
        // Item discounts are reset for a clean base.
        for (int row : {1, 2}) {
            // Rows 1 and 2 are the two lines, D1 and D2.
            t.lines().setRecNo(row);
            t.lines().edit();
            t.line("DISCOUNT").setValue(Money());
            t.lines().post();
        }
        t.c->refresh();
        t.dlg.ok("input", "150");
        // With no line selected, the command works on the current line, which last() makes D2.
        t.c->selectedLine = Value();
        t.lines().last();
        QVERIFY(t.c->itemDisc());
        // 150 on a 1000 line is read as an amount, 15 %; the 20 that follows is a percent and
        // replaces it.
        QCOMPARE(t.lineSummary().last(), QString("D2 1x1@1000-15"));
        t.dlg.ok("input", "20");
        QVERIFY(t.c->itemDisc());
        QCOMPARE(t.lineSummary().last(), QString("D2 1x1@1000-20"));

        t.dlg.ok("input", "10");
        QVERIFY(t.c->discountToAll());
        // 10 for the whole bill gives D2 10 %, while D1 gets 10 plus its SALESDISC of 5, capped by
        // its MAXDISC at 12.
        QCOMPARE(t.lineSummary(), QStringList({"D1 1x1@1000-12", "D2 1x1@1000-10"}));
    }

    // A discount typed as an amount takes exactly that amount off: the
    // percentage it becomes keeps its four decimals (1,000 off 9,000 is
    // 11.1111 %, not 11.11 %, which left 8,000.10), and the line's total is
    // whole cents (not 8,000.001), stored and shown.
    void discountAmountTakesTheAmount_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("total");
        // Rows: 1000 off the one P9 line; 1000 off the current P9 line of a 12000 bill; 1000 off
        // the whole 12000 bill; and 1000 off 7000, which is 14.2857… %, a fraction with no exact
        // decimal.
        QTest::newRow("item discount button, one line") << "button" << QStringList{"P9"} << "1000"
                                                        << "8000";
        QTest::newRow("item discount button, second line") << "button" << QStringList{"P3", "P9"} << "1000"
                                                           << "11000";
        QTest::newRow("F5 on the whole bill") << "F5" << QStringList{"P3", "P9"} << "1000"
                                              << "11000";
        QTest::newRow("F5, an amount that divides badly") << "F5" << QStringList{"P7"} << "1000"
                                                          << "6000";
    }
    void discountAmountTakesTheAmount() {
        QFETCH(QString, how);
        QFETCH(QStringList, codes);
        QFETCH(QString, typed);
        QFETCH(QString, total);
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("P3", M("3000"));
        t.addItem("P7", M("7000"));
        t.addItem("P9", M("9000"));
        Trepmodule rep(*t.m);
        // The whole window, driven through its keys and buttons, so the check covers what the
        // screen stores and shows.
        Tf_cashinv w(*t.m, rep);
        w.show();
        w.activateWindow();
        // Keys reach the window only once it is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        for (const QString& code : codes) {
            QTest::keyClicks(w.e_bar, code);
            QTest::keyClick(w.e_bar, Qt::Key_Return);
        }
        // Queued for the input dialog that the discount asks.
        t.dlg.ok("input", typed);
        if (how == "button")
            QTest::mouseClick(w.btnItemDisc, Qt::LeftButton);
        else
            QTest::keyClick(w.e_bar, Qt::Key_F5);
        // No message means the discount was not refused.
        QCOMPARE(t.dlg.messages(), QStringList{});
        const Money expected = M(total.toLatin1().constData());
        QCOMPARE(t.billField("TOTAL").asMoney(), expected);
        QCOMPARE(t.stored(t.billField("ID").value(), "TOTAL"), expected);
        QCOMPARE(Money::parse(w.totalll->text()), expected);
        // Column 6 of the grid is summed over its rows, commas dropped so Money::parse reads them;
        // that sum must match as well.
        const QAbstractItemModel* grid = w.RzDBGrid1->model();
        Money gridTotal;
        for (int row = 0; row < grid->rowCount(); ++row)
            gridTotal += Money::parse(grid->index(row, 6).data().toString().remove(u','));
        QCOMPARE(gridTotal, expected);
    }

    // Discounts outside 0 to 100 %: refused with the message, the lines unchanged.
    void discountsOutOfRange_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::newRow("item: negative") << "item"
                                        << "-5";
        QTest::newRow("item: above 100 %") << "item"
                                           << "100.5";
        QTest::newRow("item: more than the line") << "item"
                                                  << "1500";
        QTest::newRow("amount: more than the line") << "amount"
                                                    << "1500";
        QTest::newRow("amount: negative") << "amount"
                                          << "-10";
        QTest::newRow("all: negative") << "all"
                                       << "-10";
        QTest::newRow("all: more than the bill") << "all"
                                                 << "2000";
    }
    void discountsOutOfRange() {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("R1", M("1000"));
        t.c->enter("R1");
        t.c->refresh();
        t.dlg.ok("input", typed);
        // The typed figure goes to one of the three commands; each must return false and leave the
        // 1000 line as it was. Taken as an amount, 1500 off that line would be 150 %.
        const bool changed = command == "item"     ? t.c->itemDisc()
                             : command == "amount" ? t.c->discAmount()
                                                   : t.c->discountToAll();
        QVERIFY(!changed);
        QCOMPARE(t.dlg.messages(), QStringList{sale::kDiscountOutOfRange});
        QCOMPARE(t.lineSummary(), QStringList{"R1 1x1@1000-0"});
    }

    // The manager's password typed for one discount while the cashier is
    // logged in: the manager's limit caps it, and the next discount asks
    // again, where the cashier's own password is refused.
    void discountAuthorisedOnce() {
        // Logged in with 1111; the manager's row, 1234, gets a limit of 12.
        CashTill t(QStringLiteral("1111"));
        QVERIFY(t.ready);
        // user_.db is the till's local file. The open user list is reopened and put back on 1111,
        // so the cashier stays current.
        t.m->local("user_.db").exec("update user_ set MAXDISCOUNT = 12 where PASS = '1234'");
        t.m->touser->close();
        t.m->touser->open();
        users::locatePassword(*t.m->touser, QStringLiteral("1111"));
        t.addItem("A1", M("1000"));
        t.c->enter("A1");
        t.c->refresh();
        // The manager's keypad answer, then the 20 asked, which the manager's limit caps at 12.
        t.dlg.ok("keypad", "1234").ok("input", "20");
        QVERIFY(t.c->discountToAll());
        QCOMPARE(t.lineSummary(), QStringList{"A1 1x1@1000-12"});
        QCOMPARE((*t.m->touser)["USERNAME"].asString(), QString("Cashier"));
        // The dialogs asked so far, to show that the next try stops at the keypad.
        const int asked = t.dlg.asked.size();
        t.dlg.ok("keypad", "1111");
        // The cashier's own password does not authorise, so no amount is asked.
        QVERIFY(!t.c->discountToAll());
        QCOMPARE(t.dlg.asked.size(), asked + 1);
        QCOMPARE(t.dlg.asked.last().kind, QString("keypad"));
        QCOMPARE(t.lineSummary(), QStringList{"A1 1x1@1000-12"});
    }

    // The rights to discounts and prices read yes/no, as everywhere else.
    void rightsReadYesNo() {
        CashTill t(QStringLiteral("1111"));
        QVERIFY(t.ready);
        // Rights written as Yes and yes, both read as granted.
        t.m->local("user_.db")
            .exec("update user_ set POSDISCOUNT = 'Yes', POSPRICE = 'yes' where PASS = '1111'");
        t.m->touser->close();
        t.m->touser->open();
        users::locatePassword(*t.m->touser, QStringLiteral("1111"));
        t.addItem("Y1", M("20"), {{"PRICEE", M("18")}});
        t.c->enter("Y1");
        const int asked = t.dlg.asked.size();
        // 5 goes to the item discount, and the price choice gives Y1 its PRICEE of 18.
        t.dlg.ok("input", "5");
        QVERIFY(t.c->itemDisc());
        t.dlg.ok("selprice");
        QVERIFY(t.c->spPrice());
        QCOMPARE(t.lineSummary(), QStringList{"Y1 1x1@18-5"});
        // No password was asked.
        QCOMPARE(t.dlg.asked.size(), asked + 2);
    }

    // "Sp Price" asks the price choice; only its OK gives each line its
    // item's special price for the line's pack.
    void spPriceAsksThePriceChoice() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("P1", M("10"), {{"PRICEE", M("8")}});
        t.addItem("P2", M("10"), {{"PRICEF", M("7")}});
        t.addItem("P3", M("5"),
                  {{"BARCODE1", "P3X6"}, {"PACK1", M("6")}, {"PRICE1", M("55")}, {"PRICEF", M("50")}});
        t.addItem("P4", M("10"));
        for (const char* code : {"P1", "P2", "P3X6", "P4"}) t.c->enter(code);
        const QStringList before = {"P1 1x1@10-0", "P2 1x1@10-0", "P3 1x6@55-0", "P4 1x1@10-0"};
        QCOMPARE(t.lineSummary(), before);

        // Cancel returns false and leaves every price as it was, though the choice was asked.
        t.dlg.cancel("selprice");
        QVERIFY(!t.c->spPrice());
        QCOMPARE(t.dlg.asked.last().kind, QString("selprice"));
        QCOMPARE(t.lineSummary(), before);

        t.dlg.ok("selprice");
        // P1 takes its PRICEE of 8 and the P3 six-pack its PRICEF of 50. P2's PRICEF of 7 is not
        // used on its single unit, and P4, with none, keeps 10.
        QVERIFY(t.c->spPrice());
        QCOMPARE(t.lineSummary(), QStringList({"P1 1x1@8-0", "P2 1x1@10-0", "P3 1x6@50-0", "P4 1x1@10-0"}));
    }

    // "-" adds to the line in hand under the same checks as a new line: the
    // credit limit, and the stock with CCD "5".
    void dashIsChecked() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("H5", M("5"), {{"QTY", M("2")}});
        t.addItem("-", M("1"));
        // Limit 100, balance 90: H5 at 5 reaches 95, the first - brings the line to 2 units and
        // 100, and a third unit would be 105.
        t.account("7001", 100, 90);
        t.cardEntry("7001", "7001");
        QVERIFY(t.c->creditAccount());
        t.c->refresh();
        QCOMPARE(t.c->enter("H5").outcome, EntryOutcome::Line);
        QCOMPARE(t.c->enter("-").outcome, EntryOutcome::Line);
        QCOMPARE(t.c->enter("-").outcome, EntryOutcome::Refused);
        QCOMPARE(t.dlg.messages().last(), sale::kCreditLimitLow);
        QCOMPARE(t.lineSummary(), QStringList{"H5 2x1@5-0"});

        // Without the credit account only the stock check is left: the line holds 2, all of H5's
        // stock, so one more is refused under CCD 5.
        t.c->credit.reset();
        t.set("CCD", "5");
        QCOMPARE(t.c->enter("-").outcome, EntryOutcome::Refused);
        QCOMPARE(t.dlg.messages().last(), sale::kNoQty);
        QCOMPARE(t.lineSummary(), QStringList{"H5 2x1@5-0"});
    }

    // A member card given to "Credit Account" puts its account on the bill.
    void creditAccountByCard() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("K20", M("20"));
        t.account("7003", 500, 0);
        // CARD55 is typed, yet the SID the answer carries, 7003, goes on the bill and on the line
        // entered after.
        t.cardEntry("CARD55", "7003");
        QVERIFY(t.c->creditAccount());
        QCOMPARE(t.billField("SID").asString(), QString("7003"));
        QCOMPARE(t.c->enter("K20").outcome, EntryOutcome::Line);
        QCOMPARE(t.line("SID").asString(), QString("7003"));
    }

    // The quantity label and the bill's QTY (points by quantity) count packs
    // as sold: a six-pack scanned once is one.
    void unitsCountPacksAsSold() {
        CashTill t;
        QVERIFY(t.ready);
        t.set("POINTQTY", M("1"));
        t.set("MYPRN", "OFF");
        t.addItem("Q1", M("12"),
                  {{"YESNO", "YES"}, {"BARCODE1", "Q1X6"}, {"PACK1", M("6")}, {"PRICE1", M("60")}});
        // 2 sets the next quantity: two six-packs, one more, then one single unit make 4, not the
        // 19 units they hold.
        for (const char* code : {"2", "Q1X6", "Q1X6", "Q1"}) t.c->enter(code);
        QCOMPARE(t.c->refresh().allQty, M("4"));
        QCOMPARE(t.billField("QTY").asMoney(), M("4"));
        t.bill().edit();
        // A contact on the bill, so the close writes its points, read back from CONTACTDET.
        t.billField("CONTACT").setValue(3);
        t.bill().post();
        const Value billId = t.billField("ID").value();
        // The close's account picker is answered with the bill's own SID.
        t.dlg.ok("closetable", t.billField("SID").asString());
        Trepmodule rep(*t.m);
        QCOMPARE(int(t.close(rep).status), int(sale::CashCloseResult::Status::Closed));
        // With POINTQTY 1, the 4 counted give 4 points in.
        QCOMPARE(t.m->server().scalar("select POINTIN from CONTACTDET where CURRFAC = ?", {billId}).toMoney(),
                 M("4"));
    }

    // The close takes the bill's figures from its lines as they stand: points
    // cashed during the tender lower the total; the VAT is stored at the two
    // decimals shown.
    void closeTakesTheLinesAsTheyStand() {
        CashTill t;
        QVERIFY(t.ready);
        // TTC: T60's price of 60 holds its 18 % VAT; T40 has no VAT.
        t.set("VATTYPE", "TTC");
        t.set("MYPRN", "OFF");
        t.set("POINTOUTAMOUNT", M("2"));
        t.addItem("T60", M("60"), {{"VAT", M("18")}});
        t.addItem("T40", M("40"));
        sale::Movement earned;
        earned.contact = 3;
        earned.pointIn = M("7");
        earned.day = QDate::currentDate();
        earned.time = QTime::currentTime();
        // Seven points for contact 3, so the five cashed below are there to take.
        sale::writeMovement(t.m->server(), earned);
        Trepmodule rep(*t.m);
        Tf_cashinv w(*t.m, rep);
        w.show();
        for (const char* code : {"T60", "T40"}) {
            QTest::keyClicks(w.e_bar, code);
            QTest::keyClick(w.e_bar, Qt::Key_Return);
        }
        // 60 + 40, before any points.
        QCOMPARE(w.totalll->text(), QString("100"));
        // During the tender the customer cashes 5 points worth 2 each.
        w.showTender = [&] {
            sale::ContactBook book(*t.m, sale::ContactStore::BackOffice);
            return sale::cashOutPoints(*t.m, *book.findById(3), "5", true).ok();
        };
        const Value billId = t.billField("ID").value();
        t.dlg.ok("closetable", t.billField("SID").asString());
        // Enter in the empty field goes to the tender and then to the close.
        QTest::keyClick(w.e_bar, Qt::Key_Return);
        QVERIFY2(w.result() == QDialog::Accepted, qPrintable(t.dlg.messages().join(" | ")));
        // 100 less 5 points × 2 is 90. The VAT matches 18 % inside 54, T60's 60 lowered by the
        // same tenth: 54 × 18 / 118 ≈ 8.237, stored as 8.24.
        QCOMPARE(t.stored(billId, "TOTAL"), M("90"));
        QCOMPARE(t.stored(billId, "VAT"), M("8.24"));
    }

    // The credit account: a line that passes the limit is refused; the close
    // lowers the limit by the bill's total in the back office.
    void creditAccount() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("K20", M("20"));
        t.addItem("K120", M("120"));
        t.m->server().exec(
            "insert into SUB (SID, SNAME, CREDITLIMIT, SBALANCE) values ('7001', 'Credit One', 100, 90)");
        t.m->server().exec(
            "insert into SUB (SID, SNAME, CREDITLIMIT, SBALANCE) values ('7002', 'Credit Two', 500, 0)");

        // This answer carries no SID: the typed 7001 is the account put on the bill.
        ui::Answer a;
        a.accepted = true;
        a.text = "7001";
        a.extra.insert("SNAME", "Credit One");
        a.extra.insert("DISCOUNT", "0");
        t.dlg.answer("barcode", a);
        QVERIFY(t.c->creditAccount());
        QCOMPARE(t.billField("SID").asString(), QString("7001"));
        t.c->refresh();
        // Balance 90 plus 20 passes the limit of 100: refused, and no line.
        QCOMPARE(t.c->enter("K20").outcome, EntryOutcome::Refused);
        QCOMPARE(t.dlg.messages().last(), sale::kCreditLimitLow);
        QCOMPARE(t.lineCount(), 0);

        // The same answer, now for 7002: limit 500, balance 0, room for the 120.
        a.text = "7002";
        a.extra.insert("SNAME", "Credit Two");
        t.dlg.answer("barcode", a);
        QVERIFY(t.c->creditAccount());
        QCOMPARE(t.c->enter("K120").outcome, EntryOutcome::Line);
        const sale::CashInvoice::Shown shown = t.c->refresh();
        Trepmodule rep(*t.m);
        t.set("MYPRN", "OFF");
        QCOMPARE(shown.total, M("120"));
        const sale::CashCloseResult r = t.close(rep);
        QCOMPARE(int(r.status), int(sale::CashCloseResult::Status::Closed));
        // The close takes the 120 total off 7002's limit, 500 − 120 = 380, and leaves 7001's
        // alone; the session drops the account afterwards.
        QCOMPARE(t.m->server().scalar("select CREDITLIMIT from SUB where SID = '7002'").toMoney(), M("380"));
        QCOMPARE(t.m->server().scalar("select CREDITLIMIT from SUB where SID = '7001'").toMoney(), M("100"));
        QVERIFY(!t.c->credit);
    }

    void noteCancelledKeepsName() {
        CashTill t;
        QVERIFY(t.ready);
        // The first name is noted; a cancelled second try returns false and keeps it.
        t.dlg.ok("input", "Mrs Smith");
        QVERIFY(t.c->noteCustomer());
        t.dlg.cancel("input");
        QVERIFY(!t.c->noteCustomer());
        QCOMPARE(t.billField("NAME").asString(), QString("Mrs Smith"));
    }

    void voidReversesTheLine() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("V7", M("7"));
        t.set("MINUSQTY", "NO");
        // A line of 3, then a line of 1, both at 7.
        t.c->enter("3");
        t.c->enter("V7");
        t.c->enter("V7");
        // The first line sold at another price: its reversal refunds that price.
        t.lines().first();
        t.lines().edit();
        t.line("PRICE").setValue(M("5"));
        t.lines().post();
        // The first line is selected by its ID after its price was changed to 5.
        t.c->selectedLine = t.line("ID").value();
        QVERIFY(t.c->voidSelected());
        // The reversal copies the line's quantity and price, 3 at 5, not the item's 7: 15 + 7 − 15
        // = 7.
        QCOMPARE(t.lineSummary(), QStringList({"V7 3x1@5-0", "V7 1x1@7-0", "V7 -3x1@5-0"}));
        QCOMPARE(t.billField("TOTAL").asMoney(), M("7"));
    }

    // A bill parked with "New" comes back as the current bill once the next
    // one has closed.
    void parkedBillComesBack() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("P1", M("3"));
        t.c->showBills();
        QVERIFY(t.c->openWaitingOrNew().ok());
        t.c->enter("P1");
        const Value parked = t.c->bill().id();
        // newInvoice parks the first bill, line and all, and starts an empty one.
        QVERIFY(t.c->newInvoice().ok());
        QVERIFY(t.c->bill().id() != parked);
        QCOMPARE(t.lineCount(), 0);
        t.c->enter("P1");
        const Value closed = t.c->bill().id();
        // Once the second bill is retired, openWaitingOrNew finds the parked bill again with its
        // one line.
        QVERIFY(t.c->retire(closed).ok());
        QVERIFY(t.c->openWaitingOrNew().ok());
        QCOMPARE(t.c->bill().id(), parked);
        QCOMPARE(t.lineCount(), 1);
    }

    // The scale through a socat pair: the frame's digits reach the entry field.
    void scaleFrame() {
        // socat joins two pseudo-terminals: A for the till, B for the test's peer.
        if (QStandardPaths::findExecutable("socat").isEmpty()) QFAIL("socat is not installed");
        QTemporaryDir ptys;
        const QString a = ptys.filePath("A"), b = ptys.filePath("B");
        QProcess socat;
        socat.start("socat", {"-d", "-d", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
        QVERIFY(socat.waitForStarted(5000));
        // socat makes the links a moment after it starts, so the check retries for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(a) && QFileInfo::exists(b), 10000);
        // The till's port 7 now opens the A link.
        platform::SerialPort::setPortDevice(7, a);
        // Declared before the till, this guard runs after the till and its windows are gone, even
        // after a failed check: the mapping is undone and socat stopped.
        auto stop = qScopeGuard([&] {
            platform::SerialPort::setPortDevice(7, QString());
            socat.terminate();
            socat.waitForFinished(5000);
        });
        CashTill t;
        QVERIFY(t.ready);
        // The window opens its scale port as it is built, so the setting comes first.
        t.set("WEIGHTPORT", 7);
        Trepmodule rep(*t.m);
        Tf_cashinv w(*t.m, rep);
        QVERIFY(w.ccc->isOpen());
        QVERIFY(!t.dlg.messages().contains(sale::kWeightPortIncorrect));
        QSerialPort peer;
        peer.setPortName(b);
        QVERIFY(peer.open(QIODevice::ReadWrite));
        // Written at B and read by the window at A.
        peer.write("ST,GS,+0001.250kg");
        peer.waitForBytesWritten(2000);
        QTRY_COMPARE_WITH_TIMEOUT(w.e_bar->text(), QString("0001.250"), 10000);
        peer.write(".5");
        peer.waitForBytesWritten(2000);
        QTRY_COMPARE_WITH_TIMEOUT(w.e_bar->text(), QString("0.5"), 10000);

        // A port that is not there: said once, the screen works on.
        t.set("WEIGHTPORT", 9);
        // Port 9 maps to a path that does not exist: the second window opens no port and says so
        // once.
        platform::SerialPort::setPortDevice(9, ptys.filePath("none"));
        Tf_cashinv without(*t.m, rep);
        QVERIFY(!without.ccc->isOpen());
        QCOMPARE(t.dlg.messages().count(sale::kWeightPortIncorrect), 1);
        // Unmapped here, as the guard only undoes port 7.
        platform::SerialPort::setPortDevice(9, QString());
    }

    // A whole sale by scanner through the window: codes and Enter, Enter in
    // the empty field for the tender, the close; the bill in the database
    // and the receipt on the printer.
    void saleByScanner() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("4000001", M("2.5"), {{"DESCR1", "Mineral Water"}});
        t.addItem("4000002", M("12"), {{"DESCR1", "Olive Oil"}});
        Trepmodule rep(*t.m);
        Tf_cashinv w(*t.m, rep);
        w.resize(1280, 800);
        // In place of the tender dialog, the tender is set on the bill directly, with 20 paid.
        w.showTender = [&] {
            sale::Bill b(*t.m->CURRFAC);
            b.edit();
            b.setTender(M("20"), M("2.5"));
            b.post();
            return true;
        };
        QString shownTotal;
        // Runs once exec's event loop has started, so the keys reach the shown modal window.
        QTimer::singleShot(0, &w, [&] {
            // 2 sets the quantity: 2 × 2.5 + 12 = 17.
            for (const char* code : {"2", "4000001", "4000002"}) {
                QTest::keyClicks(w.e_bar, code);
                QTest::keyClick(w.e_bar, Qt::Key_Return);
            }
            shownTotal = w.totalll->text();
            QTest::qWait(50);
            // With TILL_SHOTS set, a picture of the screen is saved there.
            if (const QString shots = qEnvironmentVariable("TILL_SHOTS"); !shots.isEmpty())
                w.grab().save(shots + "/cashinv.png");
            QTest::keyClick(w.e_bar, Qt::Key_Return);
            // Rejected only if still up, so exec always returns.
            if (w.isVisible()) w.reject();
        });
        const Value billId = t.billField("ID").value();
        // The demo's bills are on an account of several: the picker asks.
        const QString account = t.billField("SID").asString();
        t.dlg.ok("closetable", account);
        const int result = w.exec();
        QCOMPARE(shownTotal, QString("17"));
        QVERIFY2(result == QDialog::Accepted, qPrintable(t.dlg.messages().join(" | ")));
        QCOMPARE(t.stored(billId, "TOTAL"), M("17"));
        QCOMPARE(t.stored(billId, "CASHIN"), M("20"));
        QVERIFY(t.dlg.asked.last().kind == "closetable" || !account.startsWith('5'));
        QCOMPARE(w.payll->text(), QString("20.00"));
        // The receipt, as the one PDF in the folder's printed directory.
        const QStringList receipts = pdfFiles(t.folder.file("printed"));
        QCOMPARE(receipts.size(), 1);
        const QString text = pdfText(receipts[0]);
        QVERIFY2(text.contains("Olive Oil") && text.contains("Mineral Water"), qPrintable(text));
        // The receipt counts the items of its lines (2 + 1).
        QVERIFY2(QRegularExpression("Items\\s+3\\b").match(text).hasMatch(), qPrintable(text));

        // OK on a bill without lines ends the showing with Cancel.
        t.newBill();
        QTimer::singleShot(0, &w, [&] {
            w.bok->click();
            if (w.isVisible()) w.accept();
        });
        // OK on a bill without lines must end exec with Rejected; the accept is there only to end
        // exec should the window stay open.
        QCOMPARE(w.exec(), int(QDialog::Rejected));
    }

    // The main window's "Invoice" shows the window once per bill: a sale,
    // then the next bill, which OK without lines ends.
    void launcherLoop() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("L1", M("4"));
        // POSBAR shows the button that starts the loop.
        t.set("POSBAR", "True");
        t.set("MYPRN", "OFF");
        Tf_pospr main(*t.m);
        QVERIFY(!main.btnbar->isHidden());
        QList<Value> bills;
        QString lastInvoice;  // as the next bill's showing opens
        QTimer poll;
        poll.setInterval(20);
        // Every 20 ms the active modal window is checked; each bill is handled once, known by its
        // ID.
        connect(&poll, &QTimer::timeout, [&] {
            auto* w = qobject_cast<Tf_cashinv*>(QApplication::activeModalWidget());
            if (!w || !w->isVisible() || !t.m->CURRFAC->isActive()) return;
            const Value id = t.m->CURRFAC->fieldByName("ID").value();
            if (bills.contains(id)) return;
            bills << id;
            // First bill: the account picker and the tender are answered, L1 is entered, then
            // Enter on the empty field pays.
            if (bills.size() == 1) {
                t.dlg.ok("closetable", t.m->CURRFAC->fieldByName("SID").asString());
                w->showTender = [] { return true; };
                QTest::keyClicks(w->e_bar, "L1");
                QTest::keyClick(w->e_bar, Qt::Key_Return);
                QTest::keyClick(w->e_bar, Qt::Key_Return);
            } else {
                // The second showing: its result label reads the last bill's 4, and OK with no
                // lines ends the loop.
                lastInvoice = w->resultll->text();
                w->bok->click();
            }
        });
        poll.start();
        // Returns only when the loop ends; the first bill must then be closed at 4.
        main.btnbarClick();
        poll.stop();
        QCOMPARE(bills.size(), 2);
        QCOMPARE(lastInvoice, QString("4"));
        QCOMPARE(t.m->pos().scalar("select IACTIVE from CURRFAC where ID = ?", {bills[0]}).toString(),
                 QString("False"));
        QCOMPARE(t.m->pos().scalar("select TOTAL from CURRFAC where ID = ?", {bills[0]}).toMoney(), M("4"));
    }

    void wrongAmount() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("W1", M("50"));
        Trepmodule rep(*t.m);
        Tf_cashinv w(*t.m, rep);
        w.show();
        QTest::keyClicks(w.e_bar, "W1");
        QTest::keyClick(w.e_bar, Qt::Key_Return);
        // 40 paid against 50: the wrong-amount message, and the window stays.
        w.payll->setText("40");
        w.payllEnter();
        QCOMPARE(t.dlg.messages().last(), sale::kWrongAmount);
        QVERIFY(w.isVisible());

        // The keys work wherever the focus is: F4 ticks "SP", F8 parks the
        // bill in the strip and starts another.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.e_bar, Qt::Key_F4);
        QVERIFY(w.cbsp->isChecked());
        QVERIFY(w.session.specialPrice);
        const Value first = t.billField("ID").value();
        // F8 parks the bill: a new, empty Take Away bill, and two bills in the dataset.
        QTest::keyClick(w.e_bar, Qt::Key_F8);
        QVERIFY(t.billField("ID").value() != first);
        QCOMPARE(t.billField("TABLENO").asString(), QString("Take Away"));
        QCOMPARE(t.lineCount(), 0);
        QCOMPARE(t.bill().recordCount(), 2);
        // F8 on the empty bill does nothing.
        QTest::keyClick(w.e_bar, Qt::Key_F8);
        QCOMPARE(t.bill().recordCount(), 2);
    }

    // "Stock List" and "Barcodes List" enter the code chosen in the list.
    void chosenFromTheLists() {
        CashTill t;
        QVERIFY(t.ready);
        Trepmodule rep(*t.m);
        Tf_cashinv w(*t.m, rep);
        w.show();
        ui::Answer item;
        item.accepted = true;
        item.text = QStringLiteral("1001");
        t.dlg.answer(QStringLiteral("stocklist"), item);
        w.command(QStringLiteral("Stock List"));
        QCOMPARE(t.lineCount(), 1);
        QCOMPARE(t.line("ITEM").asString(), QStringLiteral("1001"));
        // The barcode list, cancelled, adds nothing.
        t.dlg.cancel(QStringLiteral("stocklist2"));
        w.command(QStringLiteral("Barcodes List"));
        QCOMPARE(t.lineCount(), 1);  // cancelled: nothing entered
        // "Price List" only shows the list: the item chosen is not entered.
        t.dlg.answer(QStringLiteral("stocklist"), item);
        w.command(QStringLiteral("Price List"));
        QCOMPARE(t.dlg.asked.last().kind, QStringLiteral("stocklist"));
        QCOMPARE(t.lineCount(), 1);
        // "LocaL Contact": the local customer window's contact goes on the bill.
        ui::Answer local;
        local.accepted = true;
        // The answer's index becomes the bill's CONTACT and its text the NAME.
        local.index = 1;
        local.text = QStringLiteral("Rami Haddad");
        t.dlg.answer(QStringLiteral("telep2"), local);
        w.command(QStringLiteral("LocaL Contact"));
        QCOMPARE(t.billField("NAME").asString(), QStringLiteral("Rami Haddad"));
        QCOMPARE(t.billField("CONTACT").asInt(), int64_t(1));
    }

    // "Point" asks for the card alone; the picture zooms; a click on the paid
    // field opens the tender; "Print A4" shows the bill on an A4 sheet.
    // The entry field opens the screen's command menu, the current line
    // blinks in the status line, and the key help scrolls.
    void screenWiring() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("W1", M("4"));
        Trepmodule rep(*t.m);
        Tf_cashinv w(*t.m, rep);
        w.resize(1024, 768);
        w.show();
        QTest::keyClicks(w.e_bar, "W1");
        QTest::keyClick(w.e_bar, Qt::Key_Return);
        QCoreApplication::processEvents();

        // The menu key goes to the entry field and then to the grid's viewport.
        for (QWidget* on : {static_cast<QWidget*>(w.e_bar), static_cast<QWidget*>(w.RzDBGrid1->viewport())}) {
            QStringList shown;
            // The popup runs its own event loop, where this timer fires: it lists the actions and
            // closes the menu, so sendEvent returns.
            QTimer::singleShot(0, &w, [&] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    for (QAction* a : menu->actions()) shown << a->text();
                    menu->close();
                }
            });
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                      on->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(on, &menuKey);
            // The screen's commands, not the line edit's standard menu with &Undo.
            QVERIFY2(
                shown.contains("Stock List") && shown.contains("Disc. Amount") && !shown.contains("&Undo"),
                qPrintable(on->objectName() + ": " + shown.join(", ")));
        }

        auto* line = w.findChild<TBUBlinkingLabel*>("lineInfo");
        QVERIFY(line);
        QVERIFY(line->text().contains("Item W1"));
        QVERIFY(line->Blinking());
        QVERIFY(line->blinkTimer().isActive());

        auto* help = w.findChild<QLabel*>("statusText");
        QVERIFY(help);
        QVERIFY(help->text().startsWith("F3 Open Cash Drawer"));
        const QImage first = help->grab().toImage();
        // The help text scrolls: within 2 s the label's picture changes.
        QTRY_VERIFY_WITH_TIMEOUT(help->grab().toImage() != first, 2000);
    }

    // At 1024x768 every figure of the lines grid shows whole: a weighed
    // quantity, a discount of several decimals, a pack, a reversed line.
    // In every language: a longer caption on the command keys narrows the grid.
    void gridFiguresWholeAt1024x768_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 1;
        QTest::newRow("Arabic") << 2;
        QTest::newRow("French") << 3;
    }
    void gridFiguresWholeAt1024x768() {
        QFETCH(int, language);
        QVERIFY(platform::translator().setDictionaryFile(
            QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld")));
        // English is put back when the test ends, whatever its outcome, for the tests that follow.
        platform::translator().setLanguage(language);
        const auto english = qScopeGuard([] { platform::translator().setLanguage(1); });
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("G1", M("12000"));
        t.addItem("G2", M("11000"));
        t.set("MINUSQTY", "NO");
        Trepmodule rep(*t.m);
        Tf_cashinv w(*t.m, rep);
        w.resize(1024, 768);
        w.show();
        // 1.25 of G1, one G2, then 125.75 of G1 reversed; a discount of 30.303 and a pack of 6 are
        // then set on rows 1 and 2.
        for (const char* code : {"1.25", "G1", "G2", "-125.75", "G1"}) {
            QTest::keyClicks(w.e_bar, code);
            QTest::keyClick(w.e_bar, Qt::Key_Return);
        }
        Dataset& lines = t.lines();
        lines.setRecNo(1);
        lines.edit();
        t.line("DISCOUNT").setValue(M("30.303"));
        lines.post();
        lines.setRecNo(2);
        lines.edit();
        t.line("PACK").setValue(M("6"));
        lines.post();
        w.refreshDisplay();
        QCoreApplication::processEvents();
        // The window must not have grown to fit its figures.
        QCOMPARE(w.width(), 1024);
        const QAbstractItemModel* grid = w.RzDBGrid1->model();
        const QFontMetrics fm = w.RzDBGrid1->fontMetrics();
        QStringList cut;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 2; column < grid->columnCount(); ++column) {
                if (w.RzDBGrid1->isColumnHidden(column)) continue;
                const QString text = grid->index(row, column).data().toString();
                if (fm.horizontalAdvance(text) + 8 > w.RzDBGrid1->columnWidth(column))
                    cut << QStringLiteral("%1 in %2 (%3 px)")
                               .arg(text, grid->headerData(column, Qt::Horizontal).toString())
                               .arg(w.RzDBGrid1->columnWidth(column));
            }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
        // The description keeps room for a usual name, shown whole.
        QVERIFY2(
            w.RzDBGrid1->columnWidth(1) >= fm.horizontalAdvance(QStringLiteral("Mineral Water 1.5 L")) + 8,
            qPrintable(QString::number(w.RzDBGrid1->columnWidth(1))));
        if (const QString shots = qEnvironmentVariable("TILL_SHOTS"); !shots.isEmpty())
            w.grab().save(shots + QStringLiteral("/cashinv-1024x768-%1.png").arg(language));
    }

    void windowCommands() {
        CashTill t;
        QVERIFY(t.ready);
        t.addItem("G1", M("7"));
        t.m->server().exec(
            "insert into CONTACTLIST (NAME, WPHONE, CRADNO) values ('Card Holder', '70999888', 'C77')");
        // Card C77's contact ID, for the check after Point.
        const int64_t holder =
            t.m->server().scalar("select ID from CONTACTLIST where CRADNO = 'C77'").toInt();
        Trepmodule rep(*t.m);
        Tf_cashinv w(*t.m, rep);
        w.resize(1280, 800);
        w.show();
        QTest::keyClicks(w.e_bar, "G1");
        QTest::keyClick(w.e_bar, Qt::Key_Return);

        t.dlg.ok("barcode2", "C77");
        // Point asks only for the card; the card's holder goes on the bill by name and ID.
        w.command("Point");
        QCOMPARE(t.dlg.asked.last().kind, QString("barcode2"));
        QCOMPARE(t.billField("NAME").asString(), QString("Card Holder"));
        QCOMPARE(t.billField("CONTACT").asInt(), holder);

        // A click on the picture asks the zoom dialog.
        QTest::mouseClick(w.im1, Qt::LeftButton);
        QCOMPARE(t.dlg.asked.last().kind, QString("zoom"));

        int tenders = 0;
        w.showTender = [&] {
            ++tenders;
            return false;
        };
        // A click on the paid field opens the tender once; a tender that returns false keeps the
        // window open.
        QTest::mouseClick(w.payll, Qt::LeftButton);
        QCOMPARE(tenders, 1);
        QVERIFY(w.isVisible());

        int pages = 0;
        // The A4 preview is modal: this timer, run inside its loop, counts its pages and closes
        // it.
        QTimer::singleShot(0, &w, [&] {
            if (auto* preview = qobject_cast<ui::PreviewWindow*>(QApplication::activeModalWidget())) {
                pages = preview->pageCount();
                if (const QString shots = qEnvironmentVariable("TILL_SHOTS"); !shots.isEmpty())
                    preview->grab().save(shots + "/posinva4.png");
                preview->reject();
            }
        });
        w.command("Print A4");
        QCOMPARE(pages, 1);
    }
};

// A full application, as these tests show windows and menus.
QTEST_MAIN(TestCashInvoice)
#include "tst_cashinvoice.moc"
