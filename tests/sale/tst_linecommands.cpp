// The line commands of the touch screens on a demo till: quantities and
// their rights, deleting and voiding, discounts, points, the sales person,
// the bill commands, the printer switch and the way to payment.

#include <QtTest>

#include "data/users.h"
#include "sale/linecommands.h"
#include "saletill.h"

using db::Value;

namespace {

// The bill of the discount examples: 1,500.00 in two lines.
//   8001: 1,000.00, item discount 5, MAXDISC 12
//   8002:   500.00, no item discount, no MAXDISC
void billOf1500(SaleTill& t) {
    // Each addItem call creates a stock item with its price; the first also gets stock columns
    // SALESDISC 5 and MAXDISC 12, which the discount tests rely on.
    t.addItem(QStringLiteral("8001"), M("1000"), {{"SALESDISC", M("5")}, {"MAXDISC", M("12")}});
    t.addItem(QStringLiteral("8002"), M("500"));
    // MAXDISC on 8002 is cleared in the stock table so that line has no cap of its own;
    // discountAll_data expects 100 on it for amounts of 1,500.00 and more.
    t.exec(QStringLiteral("update stock set maxdisc = null where item = '8002'"));
    // One entry per code gives one line each: 1,000.00 + 500.00 = 1,500.00, with 8001 first and
    // 8002 second, the order discounts() reports.
    sale::enterCode(*t.s, QStringLiteral("8001"));
    sale::enterCode(*t.s, QStringLiteral("8002"));
    // The entry gave 8001 its item discount: start from none.
    for (t.lines().first(); !t.lines().eof(); t.lines().next()) {
        // Each row is put in edit, cleared and posted on its own, so both lines start the tests
        // from a discount of 0 rather than 8001's 5.
        t.lines().edit();
        t.line("DISCOUNT").setValue(Money());
        t.lines().post();
    }
    // The lines were edited directly, so the grid-exit handler runs after them; discountAll checks
    // the bill TOTAL is 1,500.00 right after this helper.
    sale::RzDBGrid1Exit(*t.m);
}

// Collects the DISCOUNT of every line in row order as exact strings such as "12" or "0", so data
// rows can compare a whole bill at once.
QStringList discounts(SaleTill& t) {
    QStringList out;
    Dataset& l = t.lines();
    for (int row = 0; row < l.recordCount(); ++row)
        out << l.valueAt(row, l.fieldByName(QStringLiteral("DISCOUNT")).index()).toMoney().toExactString();
    return out;
}

// Marks the bill by writing the string "True" to one bill column: PRN for a printed bill, PAID for
// a paid one. The commands under test read these flags to refuse or allow changes.
void printBill(SaleTill& t, const char* column = "PRN") {
    t.bill().edit();
    t.billField(column).setValue(QStringLiteral("True"));
    t.bill().post();
}

}  // namespace

// Each slot builds its own SaleTill, so rows and tests share no bill, line or setting, except
// where one is set through a global hook.
class TestLineCommands : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first slot.
    void initTestCase() { initTestEnvironment(); }

    // --- quantities ---------------------------------------------------------------

    void quantityKeys() {
        SaleTill t;
        QVERIFY(t.ready);
        // quantityKey returns false and changes nothing when the bill has no line to act on.
        QVERIFY(!sale::quantityKey(*t.s, 3));  // no lines
        sale::enterCode(*t.s, QStringLiteral("1001"));
        sale::enterCode(*t.s, QStringLiteral("1002"));
        t.lines().first();  // the cashier picks the first line
        // The key sets the current line, 1001 at 3,000.00, to a quantity of 3.
        QVERIFY(sale::quantityKey(*t.s, 3));
        QCOMPARE(t.lineSummary(), QStringList({"1001 3x1@3000-0", "1002 1x1@5000-0"}));
        // 3 × 3,000.00 + 1 × 5,000.00 = 14,000.00, so the bill total follows the new quantity.
        QCOMPARE(t.billField("TOTAL").asMoney(), M("14000"));
        printBill(t);
        QVERIFY(sale::quantityKey(*t.s, 2));  // also on a printed bill
        // The quantity becomes 2, not 3 + 2: the key replaces the line's quantity.
        QCOMPARE(t.line("QTY").asMoney(), M("2"));
    }

    // Each caption is a key label; its number of grams over 1000 is the quantity, e.g. "250 g"
    // gives 0.25.
    void gramKeys_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("qty");
        QTest::newRow("050 g") << "050 g"
                               << "0.05";
        QTest::newRow("250 g") << "250 g"
                               << "0.25";
        QTest::newRow("800 g") << "800 g"
                               << "0.8";
    }
    void gramKeys() {
        QFETCH(QString, caption);
        QFETCH(QString, qty);
        // gramQuantity parses the caption on its own, before any till exists; toExactString drops
        // trailing zeros, so 800 g reads "0.8".
        QCOMPARE(sale::gramQuantity(caption)->toExactString(), qty);
        SaleTill t;
        QVERIFY(t.ready);
        sale::enterCode(*t.s, QStringLiteral("1001"));
        // The same caption on a live bill sets the current line's quantity.
        QVERIFY(sale::gramKey(*t.s, caption));
        QCOMPARE(t.line("QTY").asMoney().toExactString(), qty);
        printBill(t);
        QVERIFY(!sale::gramKey(*t.s, QStringLiteral("500 g")));  // refused on a printed bill
    }

    // User 1234 holds NADJUST and 1111 does not. A refused entry leaves the quantity at 1 and
    // shows kNoPrivileges; text that is not a number also leaves 1, but without a message.
    void quantityDialog_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<bool>("refused");
        QTest::newRow("3") << "1234"
                           << "3"
                           << "3" << false;
        QTest::newRow("0 is refused") << "1234"
                                      << "0"
                                      << "1" << true;
        QTest::newRow("minus with NADJUST") << "1234"
                                            << "-2"
                                            << "-2" << false;
        QTest::newRow("minus without NADJUST") << "1111"
                                               << "-2"
                                               << "1" << true;
        QTest::newRow("not a number") << "1234"
                                      << "x"
                                      << "1" << false;
    }
    void quantityDialog() {
        QFETCH(QString, user);
        QFETCH(QString, typed);
        QFETCH(QString, qty);
        QFETCH(bool, refused);
        // The till is logged in as the row's user, whose rights decide a zero or negative
        // quantity.
        SaleTill t(user);
        QVERIFY(t.ready);
        sale::enterCode(*t.s, QStringLiteral("1001"));
        // The quantity dialog takes its answer from the dialog named "tableno", so the typed text
        // is queued under that name before the call.
        t.dlg.ok(QStringLiteral("tableno"), typed);
        // The totals counter is read before the dialog so the check below sees exactly one
        // recalculation.
        const int totals = t.totalsRun;
        sale::quantityDialog(*t.s);
        QCOMPARE(t.line("QTY").asMoney().toExactString(), qty);
        QCOMPARE(t.dlg.messages(), refused ? QStringList{sale::kNoPrivileges} : QStringList());
        // Totals run once whether the entry was taken, refused or not a number.
        QCOMPARE(t.totalsRun, totals + 1);
    }

    // The item-menu ("menu") and multi-price ("multi") screens' keypad and keys.
    void screenQuantities_data() {
        // On the item-menu screen a 0 needs NADJUST, while on the default screen it is refused
        // even with it. On the multi-price screen neither 0 nor -2 needs a right.
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<bool>("refused");
        QTest::newRow("menu 0 without NADJUST") << "menu"
                                                << "1111"
                                                << "0"
                                                << "1" << true;
        QTest::newRow("menu 0 with NADJUST") << "menu"
                                             << "1234"
                                             << "0"
                                             << "0" << false;
        QTest::newRow("menu 2 without NADJUST") << "menu"
                                                << "1111"
                                                << "2"
                                                << "2" << false;
        QTest::newRow("multi -2 without a right") << "multi"
                                                  << "1111"
                                                  << "-2"
                                                  << "-2" << false;
        QTest::newRow("multi 0") << "multi"
                                 << "1111"
                                 << "0"
                                 << "0" << false;
    }
    void screenQuantities() {
        QFETCH(QString, screen);
        QFETCH(QString, user);
        QFETCH(QString, typed);
        QFETCH(QString, qty);
        QFETCH(bool, refused);
        SaleTill t(user);
        QVERIFY(t.ready);
        // The screen's command options are set before the first entry, so every command in this
        // test acts by that screen's rules.
        t.s->commands = screen == QLatin1String("menu") ? sale::CommandOptions::itemMenu()
                                                        : sale::CommandOptions::multiPrice();
        sale::enterCode(*t.s, QStringLiteral("1001"));
        t.dlg.ok(QStringLiteral("tableno"), typed);
        sale::quantityDialog(*t.s);
        QCOMPARE(t.line("QTY").asMoney().toExactString(), qty);
        QCOMPARE(t.dlg.messages(), refused ? QStringList{sale::kNoPrivileges} : QStringList());
        // "50 g" on these screens; keys "1" to "9" leave a printed bill alone.
        QVERIFY(sale::gramKey(*t.s, QStringLiteral("50 g")));
        QCOMPARE(t.line("QTY").asMoney(), M("0.05"));
        printBill(t);
        // On these screens the number keys are refused once the bill is printed, unlike the
        // default screen, where quantityQuantity keys still work (quantityKeys).
        QVERIFY(!sale::quantityKey(*t.s, 3));
        QCOMPARE(t.line("QTY").asMoney(), M("0.05"));
    }

    // toggleBooking flips the current line's PRN between "BOOK" and "False"; a line with "True"
    // goes to "BOOK".
    void booking() {
        SaleTill t;
        QVERIFY(t.ready);
        // With no line there is nothing to toggle, so the call returns false.
        QVERIFY(!sale::toggleBooking(*t.s));  // no lines
        sale::enterCode(*t.s, QStringLiteral("1001"));
        QVERIFY(sale::toggleBooking(*t.s));
        QCOMPARE(t.line("PRN").asString(), QStringLiteral("BOOK"));
        QVERIFY(sale::toggleBooking(*t.s));
        QCOMPARE(t.line("PRN").asString(), QStringLiteral("False"));
        // A line already sent is held back again.
        t.lines().edit();
        t.line("PRN").setValue(QStringLiteral("True"));
        t.lines().post();
        QVERIFY(sale::toggleBooking(*t.s));
        QCOMPARE(t.line("PRN").asString(), QStringLiteral("BOOK"));
        printBill(t);
        // On a printed bill the toggle is refused and the line keeps "BOOK".
        QVERIFY(!sale::toggleBooking(*t.s));
        QCOMPARE(t.line("PRN").asString(), QStringLiteral("BOOK"));
    }

    // The multi-price screen: the delete key at once; "Discount" flat on
    // every line, whatever the item's discount or MAXDISC.
    void multiPriceDeleteAndDiscount_data() {
        // On 1,500.00, 150 is taken as an amount, 10 % of the bill, and 10 as a percent; both give
        // 10 on each line, with no MAXDISC of 12 or item discount of 5 on 8001.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("result");
        QTest::newRow("150 on 1,500.00") << "150" << QStringList{"10", "10"};
        QTest::newRow("10 %") << "10" << QStringList{"10", "10"};
        QTest::newRow("100.5 is neither") << "100.5" << QStringList{"0", "0"};
        // Here 3,000.00 is refused, while the default screen caps it at 100 % (discountAll_data).
        QTest::newRow("more than the bill is refused") << "3000" << QStringList{"0", "0"};
    }
    void multiPriceDeleteAndDiscount() {
        QFETCH(QString, typed);
        QFETCH(QStringList, result);
        SaleTill t;
        QVERIFY(t.ready);
        t.s->commands = sale::CommandOptions::multiPrice();
        billOf1500(t);
        t.dlg.ok(QStringLiteral("input"), typed);
        sale::discountAll(*t.s);
        QCOMPARE(discounts(t), result);
        // With MYDEL 0 the default screen asks for a password before deleting (deleteKey); on this
        // screen none is asked.
        t.set(QStringLiteral("MYDEL"), 0);
        // A paid bill refuses deletion on the default screen (deleteRefusedOnPrintedOrPaid); on
        // this screen the line still goes.
        printBill(t, "PAID");
        const int asked = t.dlg.asked.size();
        QVERIFY(sale::deleteLine(*t.s));
        QCOMPARE(t.dlg.asked.size(), asked);  // no password
        // Two lines before the delete, one after.
        QCOMPARE(t.lineCount(), 1);
    }

    // --- deleting -------------------------------------------------------------------

    void deleteKey_data() {
        // MYDEL 1 deletes at once. With 0 a password is asked in the "keypad" dialog and the
        // rights of its user decide: 1234 holds posdelete, 1111 lacks it, and 9999 matches no
        // user.
        QTest::addColumn<int>("mydel");
        QTest::addColumn<QString>("password");  // "" = not asked
        QTest::addColumn<bool>("deleted");
        QTest::newRow("MYDEL 1: at once") << 1 << "" << true;
        QTest::newRow("Manager's password") << 0 << "1234" << true;
        QTest::newRow("Cashier lacks posdelete") << 0 << "1111" << false;
        QTest::newRow("nobody's password") << 0 << "9999" << false;
    }
    void deleteKey() {
        QFETCH(int, mydel);
        QFETCH(QString, password);
        QFETCH(bool, deleted);
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("MYDEL"), mydel);
        sale::enterCode(*t.s, QStringLiteral("1001"));
        sale::enterCode(*t.s, QStringLiteral("1002"));
        // An answer is queued only for the rows where a password is expected, so an unexpected
        // question would go unanswered.
        if (!password.isEmpty()) t.dlg.ok(QStringLiteral("keypad"), password);
        const int asked = t.dlg.asked.size();
        QCOMPARE(sale::deleteLine(*t.s), deleted);
        // Exactly one question is added when a password is expected, and none with MYDEL 1.
        QCOMPARE(t.dlg.asked.size() - asked, password.isEmpty() ? 0 : 1);
        QCOMPARE(t.lineSummary(), deleted ? QStringList{"1001 1x1@3000-0"}
                                          : QStringList({"1001 1x1@3000-0", "1002 1x1@5000-0"}));
        // The current line after the two entries is 1002, so a delete takes 8,000.00 down to
        // 3,000.00; a refusal leaves both lines and the total.
        QCOMPARE(t.billField("TOTAL").asMoney(), deleted ? M("3000") : M("8000"));
        // The logged-in user is still the one whose rights count.
        QCOMPARE((*t.m->touser)[QStringLiteral("USERNAME")].asString(), QStringLiteral("Manager"));
    }

    // MYDEL 1 removes the password step, so only the printed or paid flag can refuse the delete.
    void deleteRefusedOnPrintedOrPaid_data() {
        QTest::addColumn<QString>("column");
        QTest::newRow("printed") << "PRN";
        QTest::newRow("paid") << "PAID";
    }
    void deleteRefusedOnPrintedOrPaid() {
        QFETCH(QString, column);
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("MYDEL"), 1);
        sale::enterCode(*t.s, QStringLiteral("1001"));
        // printBill takes a C string, so the column name is converted for the call.
        printBill(t, column.toLatin1().constData());
        QVERIFY(!sale::deleteLine(*t.s));
        QCOMPARE(t.lineCount(), 1);
    }

    // The password is answered in the "password" dialog; 1234 holds posdelete and 1111 does not.
    void deleteLastTransaction_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("posdelete") << "1234" << true;
        QTest::newRow("no posdelete") << "1111" << false;
    }
    void deleteLastTransaction() {
        QFETCH(QString, password);
        QFETCH(bool, deleted);
        SaleTill t;
        QVERIFY(t.ready);
        sale::enterCode(*t.s, QStringLiteral("1001"));
        t.dlg.ok(QStringLiteral("password"), password);
        QCOMPARE(sale::deleteLastTransaction(*t.s), deleted);
        QCOMPARE(t.lineCount(), deleted ? 0 : 1);
        QVERIFY(t.dlg.messages().isEmpty());
    }

    // --- void -----------------------------------------------------------------------

    // The reversing line copies the sold line, whatever the item costs now.
    void voidReversesTheLine() {
        SaleTill t;
        QVERIFY(t.ready);
        // With MINUSQTY "NO", voidLine asks no password here (compare voidNeedsTheMinusRight).
        t.set(QStringLiteral("MINUSQTY"), QStringLiteral("NO"));
        sale::enterCode(*t.s, QStringLiteral("5290002000027"));  // a six-pack of Cola at 11,000
        // Quantity 2 of the six-pack line gives "2x6@11000" in the summary.
        sale::quantityKey(*t.s, 2);
        t.lines().edit();
        t.line("DISCOUNT").setValue(M("10"));
        t.lines().post();
        // The price level and the item's price1 are both changed; the reversing line still shows
        // 11,000 and a discount of 10, so it is copied from the sold line, not priced again.
        t.set(QStringLiteral("PRICE"), 2);  // the price level changed since
        t.exec(QStringLiteral("update stock set price1 = 12000 where item = '2002'"));
        QVERIFY(sale::voidLine(*t.s));
        QCOMPARE(t.lineSummary(), QStringList({"2002 2x6@11000-10", "2002 -2x6@11000-10"}));
        // The reversing line keeps the item's printer "BAR" and is not marked printed.
        QCOMPARE(t.line("MYPRN").asString(), QStringLiteral("BAR"));
        QCOMPARE(t.line("PRN").asString(), QStringLiteral("False"));
        // The two lines cancel, so the bill total and the pending amount are both zero.
        QCOMPARE(t.billField("TOTAL").asMoney(), Money());
        QCOMPARE(t.pending, Money());
    }

    // With MINUSQTY "YES", voiding asks a password; 1234 adds the reversing line and 1111 is
    // refused, leaving one line.
    void voidNeedsTheMinusRight_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("lines");
        QTest::newRow("Manager") << "1234" << 2;
        QTest::newRow("Cashier") << "1111" << 1;
    }
    void voidNeedsTheMinusRight() {
        QFETCH(QString, password);
        QFETCH(int, lines);
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("MINUSQTY"), QStringLiteral("YES"));
        sale::enterCode(*t.s, QStringLiteral("1001"));
        t.dlg.ok(QStringLiteral("password"), password);
        QCOMPARE(sale::voidLine(*t.s), lines == 2);
        QCOMPARE(t.lineCount(), lines);
        // The password prompt is the last question in both rows, so the refusal comes after
        // asking.
        QCOMPARE(t.dlg.asked.last().text, QStringLiteral("Enter Password:"));
    }

    // --- discounts ------------------------------------------------------------------

    void discountAll_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<bool>("message");
        QTest::newRow("150 on 1,500.00 is 10 %") << "150" << QStringList{"12", "10"} << false;
        QTest::newRow("10 %") << "10" << QStringList{"12", "10"} << false;
        QTest::newRow("5 %") << "5" << QStringList{"10", "5"} << false;
        QTest::newRow("1,500.00 is all of it") << "1500" << QStringList{"12", "100"} << false;
        QTest::newRow("3,000.00 is capped at 100 %") << "3000" << QStringList{"12", "100"} << false;
        // 100.5 and -5 leave both lines at 0 and show kDiscountOutOfRange; text that is not a
        // number gives no message.
        QTest::newRow("100.5 is neither") << "100.5" << QStringList{"0", "0"} << true;
        QTest::newRow("negative") << "-5" << QStringList{"0", "0"} << true;
        QTest::newRow("not a number") << "ten" << QStringList{"0", "0"} << false;
    }
    void discountAll() {
        QFETCH(QString, typed);
        QFETCH(QStringList, result);
        QFETCH(bool, message);
        SaleTill t;
        QVERIFY(t.ready);
        billOf1500(t);
        QCOMPARE(t.billField("TOTAL").asMoney(), M("1500"));
        t.dlg.ok(QStringLiteral("input"), typed);
        sale::discountAll(*t.s);
        QCOMPARE(discounts(t), result);
        QCOMPARE(t.dlg.messages(), message ? QStringList{sale::kDiscountOutOfRange} : QStringList());
        // Question 0 is the log-in, so question 1 is the discount prompt.
        QCOMPARE(t.dlg.asked.value(1).text, QStringLiteral("Enter Discount % Or Amount:"));
    }

    void discountAmountOnZeroBill() {
        SaleTill t;
        QVERIFY(t.ready);
        // The item costs zero but carries an item discount of 5.
        t.addItem(QStringLiteral("8003"), Money(), {{"SALESDISC", M("5")}});
        sale::enterCode(*t.s, QStringLiteral("8003"));
        t.lines().edit();
        t.line("DISCOUNT").setValue(Money());
        t.lines().post();
        // An amount of 150 cannot become a percent of a zero bill, so discountAll returns false
        // and the line keeps 0, not the item's 5.
        t.dlg.ok(QStringLiteral("input"), QStringLiteral("150"));
        QVERIFY(!sale::discountAll(*t.s));
        QCOMPARE(discounts(t), QStringList{"0"});
    }

    // Values up to 100 are taken as a percent; above 100 the line is left alone and
    // kDiscountOutOfRange is shown; text that is not a number changes nothing silently.
    void percent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("message");
        // A typed 15 stays 15 although 8001's MAXDISC is 12.
        QTest::newRow("15") << "15"
                            << "15" << false;
        QTest::newRow("100") << "100"
                             << "100" << false;
        QTest::newRow("150 leaves the line") << "150"
                                             << "0" << true;
        QTest::newRow("100.5 leaves the line") << "100.5"
                                               << "0" << true;
        QTest::newRow("not a number") << "x"
                                      << "0" << false;
    }
    void percent() {
        QFETCH(QString, typed);
        QFETCH(QString, discount);
        QFETCH(bool, message);
        SaleTill t;
        QVERIFY(t.ready);
        billOf1500(t);
        // percentDiscount acts on the current line, so the cursor is set to 8001.
        t.lines().first();
        t.dlg.ok(QStringLiteral("input"), typed);
        sale::percentDiscount(*t.s);
        QCOMPARE(discounts(t),
                 QStringList({discount, "0"}));  // only the current line; no item discount, no cap
        QCOMPARE(t.dlg.messages(), message ? QStringList{sale::kDiscountOutOfRange} : QStringList());
        // Whatever was typed, the bill total never goes below zero.
        QVERIFY(t.billField("TOTAL").asMoney() >= Money());
    }

    // With user 1111 both discount commands are refused before any prompt, so the queued input is
    // never read and both lines keep 0.
    void discountNeedsTheRight() {
        SaleTill t(QStringLiteral("1111"));  // the Cashier has no posdiscount
        QVERIFY(t.ready);
        billOf1500(t);
        t.dlg.ok(QStringLiteral("input"), QStringLiteral("10"));
        QVERIFY(!sale::discountAll(*t.s));
        QVERIFY(!sale::percentDiscount(*t.s));
        QCOMPARE(discounts(t), QStringList({"0", "0"}));
        QCOMPARE(t.dlg.asked.size(), 1);  // only the log-in
    }

    // --- points -----------------------------------------------------------------------

    void freeByPoint_data() {
        // In every failing row the line keeps its discount and balance, and kNotEnoughPoints is
        // shown, whatever the reason.
        QTest::addColumn<int>("contact");
        QTest::addColumn<Money>("balance");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("freed");
        // POINTOUTQTY 10, POINTOUTAMOUNT 5,000. Espresso counts for points.
        QTest::newRow("enough points") << 1 << M("25") << "1001" << true;
        QTest::newRow("no customer") << 0 << M("25") << "1001" << false;
        QTest::newRow("too few points") << 1 << M("9") << "1001" << false;
        QTest::newRow("item without points") << 1 << M("25") << "1002" << false;
        QTest::newRow("line above the amount") << 1 << M("25") << "3002" << false;
    }
    void freeByPoint() {
        QFETCH(int, contact);
        QFETCH(Money, balance);
        QFETCH(QString, item);
        QFETCH(bool, freed);
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("POINTOUTAMOUNT"), M("5000"));
        t.exec(QStringLiteral("update stock set volume = 2 where item = '3002'"));  // 12,000: too dear
        sale::enterCode(*t.s, item);
        // With contact 0 no customer is set on the bill.
        if (contact) sale::setCustomer(*t.s, {contact, QStringLiteral("Rami Haddad"), balance});
        // The till's balance is set to match the customer's points, so spending can be seen as a
        // drop in it.
        t.balance = balance;
        // The line total is read before freeing, because a 100 discount brings it to zero and the
        // movement records the earlier total.
        const Money lineTotal = t.line("TOTAL").asMoney();
        db::Connection& bo = t.m->server();
        // contactdet rows on the back-office connection are counted before and after; freeing adds
        // exactly one.
        const auto before = bo.scalar(QStringLiteral("select count(*) from contactdet")).toInt();
        QCOMPARE(sale::freeByPoint(*t.s), freed);
        const auto rows = bo.scalar(QStringLiteral("select count(*) from contactdet")).toInt();
        QCOMPARE(rows - before, freed ? 1 : 0);
        if (freed) {
            QCOMPARE(t.line("DISCOUNT").asMoney(), M("100"));
            QCOMPARE(t.billField("TOTAL").asMoney(), Money());
            // Freeing spends POINTOUTQTY 10: a balance of 25 becomes 15.
            QCOMPARE(t.balance, balance - M("10"));
            // The bill ID is the query parameter that finds this bill's movement row.
            const QList<Value> bill{t.billField("ID").value()};
            auto movement = [&](const char* column) {
                return bo.scalar(QStringLiteral("select %1 from contactdet where currfac = ?")
                                     .arg(QString::fromLatin1(column)),
                                 bill);
            };
            // The movement spends 10 points and earns none, records the line total before the
            // discount and names the customer in mid.
            QCOMPARE(movement("pointout").toMoney(), M("10"));
            QCOMPARE(movement("pointin").toMoney(), Money());
            QCOMPARE(movement("total").toMoney(), lineTotal);
            QCOMPARE(movement("mid").toInt(), contact);
        } else {
            QCOMPARE(t.dlg.messages(), QStringList{sale::kNotEnoughPoints});
            QCOMPARE(t.line("DISCOUNT").asMoney(), Money());
            QCOMPARE(t.balance, balance);
        }
    }

    // Without the back office the line is not freed and the cashier is told.
    void freeByPointWithoutBackOffice() {
        // The setup callback writes ip.txt pointing at a database file that does not exist in the
        // till's folder, so the back-office connection fails.
        SaleTill t(QStringLiteral("1234"), [](const QString& folder) {
            QFile ip(folder + QStringLiteral("/ip.txt"));
            QVERIFY(ip.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ip.write((folder + QStringLiteral("/missing.fdb\n")).toUtf8());
        });
        QVERIFY(t.ready);
        t.set(QStringLiteral("POINTOUTAMOUNT"), M("5000"));
        sale::enterCode(*t.s, QStringLiteral("1001"));
        sale::setCustomer(*t.s, {1, QStringLiteral("Rami Haddad"), M("25")});
        // The line is not freed: it keeps a discount of 0 and the balance stays 25.
        QVERIFY(!sale::freeByPoint(*t.s));
        QCOMPARE(t.line("DISCOUNT").asMoney(), Money());
        QCOMPARE(t.balance, M("25"));
        // The message, and below it the error.
        QCOMPARE(t.dlg.messages().size(), 1);
        // The message starts with kErrorToSave and a newline; the error text follows.
        QVERIFY(t.dlg.messages()[0].startsWith(sale::kErrorToSave + "\n"));
    }

    // A freed line is not paid with points again; a line that cannot be
    // freed gives the points back.
    void freeByPointSpendsOnce() {
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("POINTOUTAMOUNT"), M("5000"));
        sale::enterCode(*t.s, QStringLiteral("1001"));
        sale::setCustomer(*t.s, {1, QStringLiteral("Rami Haddad"), M("25")});
        t.balance = M("25");
        db::Connection& bo = t.m->server();
        const auto before = bo.scalar(QStringLiteral("select count(*) from contactdet")).toInt();
        // The first call frees the line; the second, on the same line, is refused with
        // kNotEnoughPoints and adds no row.
        QVERIFY(sale::freeByPoint(*t.s));
        QVERIFY(!sale::freeByPoint(*t.s));
        QCOMPARE(t.dlg.messages(), QStringList{sale::kNotEnoughPoints});
        QCOMPARE(bo.scalar(QStringLiteral("select count(*) from contactdet")).toInt(), before + 1);
        // Only one spend counted: 25 − 10 = 15.
        QCOMPARE(t.balance, M("15"));

        // The next line cannot be saved with its discount: no points are spent.
        sale::enterCode(*t.s, QStringLiteral("1001"));
        // A Firebird exception and a trigger on ITEMS make any update that sets DISCOUNT to 100
        // fail, so saving the freed line raises an error.
        t.exec(QStringLiteral("create exception NO_FREE_LINE 'the line may not be freed'"));
        t.exec(
            QStringLiteral("create trigger ITEMS_NO_FREE for ITEMS before update as begin "
                           "if (new.DISCOUNT = 100 and old.DISCOUNT <> 100) then exception NO_FREE_LINE; "
                           "end"));
        // The save fails, so the new line keeps 0, no contactdet row is added and the balance
        // stays 15.
        QVERIFY(!sale::freeByPoint(*t.s));
        QCOMPARE(t.line("DISCOUNT").asMoney(), Money());
        QCOMPARE(bo.scalar(QStringLiteral("select count(*) from contactdet")).toInt(), before + 1);
        QCOMPARE(t.balance, M("15"));
        QVERIFY(t.dlg.messages().last().contains(QStringLiteral("the points were not spent")));
    }

    // --- the bill ---------------------------------------------------------------------

    void salesMan() {
        // The "mychef" answer is the sales person's name.
        SaleTill t;
        QVERIFY(t.ready);
        sale::enterCode(*t.s, QStringLiteral("1001"));
        sale::enterCode(*t.s, QStringLiteral("1002"));
        t.lines().first();
        t.dlg.ok(QStringLiteral("mychef"), QStringLiteral("Nadia"));
        // salesMan sets EXTRANOTE and CHEF on the bill and EXTRANOTE on each of the bill's lines
        // in the POS database.
        QVERIFY(sale::salesMan(*t.s));
        QVERIFY(t.bill().isEditing());  // the next totals post it
        QCOMPARE(t.billField("EXTRANOTE").asString(), QStringLiteral("Nadia"));
        QCOMPARE(t.billField("CHEF").asString(), QStringLiteral("Nadia"));
        QCOMPARE(t.line("ITEM").asString(), QStringLiteral("1001"));  // the cashier's line is still current
        // Both lines of this bill are counted with that note, not just the current one.
        QCOMPARE(t.m->pos()
                     .scalar(QStringLiteral(
                                 "select count(*) from items where currfac = ? and extranote = 'Nadia'"),
                             {t.billField("ID").value()})
                     .toInt(),
                 2);
        // Leaving the grid posts the bill in edit, and its CHEF is then stored in currfac.
        sale::RzDBGrid1Exit(*t.m);
        QVERIFY(!t.bill().isEditing());
        QCOMPARE(
            t.m->pos()
                .scalar(QStringLiteral("select chef from currfac where id = ?"), {t.billField("ID").value()})
                .toString(),
            QStringLiteral("Nadia"));
    }

    void dineInAndNewBill() {
        SaleTill t;
        QVERIFY(t.ready);
        // Each call flips the bill's mode and returns the new caption: first "Dine In", then "Take
        // Away".
        QCOMPARE(sale::dineInTakeAway(*t.s), QStringLiteral("Dine In"));
        QCOMPARE(sale::dineInTakeAway(*t.s), QStringLiteral("Take Away"));
        const int bills = t.bill().recordCount();
        QVERIFY(!sale::newBill(*t.s));  // not on a bill without lines
        QCOMPARE(t.bill().recordCount(), bills);
        sale::enterCode(*t.s, QStringLiteral("1001"));
        const Value first = t.billField("ID").value();
        // A bill with a line can be followed by a new one: a new ID, one more bill record, no
        // lines, IACTIVE "C", and TABLENO set to "Take Away" from the last toggle.
        QVERIFY(sale::newBill(*t.s));
        QCOMPARE(t.bill().recordCount(), bills + 1);
        QVERIFY(t.billField("ID").value() != first);
        QCOMPARE(t.billField("TABLENO").asString(), QStringLiteral("Take Away"));
        QCOMPARE(t.billField("IACTIVE").asString(), QStringLiteral("C"));
        QCOMPARE(t.lineCount(), 0);
    }

    void priceChange_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("changed");
        QTest::newRow("posPRICE") << "1234" << true;
        QTest::newRow("no posPRICE") << "1111" << false;
    }
    // User 1234 holds posPRICE and 1111 does not; the typed 2750.5 replaces 3,000.00 only with the
    // right.
    void priceChange() {
        QFETCH(QString, user);
        QFETCH(bool, changed);
        SaleTill t(user);
        QVERIFY(t.ready);
        sale::enterCode(*t.s, QStringLiteral("1001"));
        t.dlg.ok(QStringLiteral("input"), QStringLiteral("2750.5"));
        QCOMPARE(sale::changePrice(*t.s), changed);
        QCOMPARE(t.line("PRICE").asMoney(), changed ? M("2750.5") : M("3000"));
        // With or without the change, the bill total equals its single line's total.
        QCOMPARE(t.billField("TOTAL").asMoney(), t.line("TOTAL").asMoney());
        // The price dialog was given the old price, 3000, as its "value".
        if (changed)
            QCOMPARE(t.dlg.asked.last().extra.value(QStringLiteral("value")).toString(),
                     QStringLiteral("3000"));
    }

    void excludeVat() {
        SaleTill t;
        QVERIFY(t.ready);
        sale::enterCode(*t.s, QStringLiteral("1001"));
        sale::enterCode(*t.s, QStringLiteral("1002"));
        // Two items give the bill some VAT before the command.
        QVERIFY(t.billField("VAT").asMoney() > Money());
        sale::excludeVat(*t.s);
        QCOMPARE(t.billField("VAT").asMoney(), Money());
        // Without VAT the total is the sum of the prices, 3,000.00 + 5,000.00 = 8,000.00, and
        // every line's vatamount is zero.
        QCOMPARE(t.billField("TOTAL").asMoney(), M("8000"));
        QCOMPARE(t.m->pos()
                     .scalar(QStringLiteral("select sum(vatamount) from items where currfac = ?"),
                             {t.billField("ID").value()})
                     .toMoney(),
                 Money());
    }

    // Only user 1234 holds esinv, which sets PRN back to "False"; a user without the right, no
    // matching user, or a cancelled dialog leaves "True".
    void openInvoiceAfterPrint_data() {
        QTest::addColumn<QString>("password");  // "-" = cancelled
        QTest::addColumn<QString>("prn");
        QTest::newRow("esinv") << "1234"
                               << "False";
        QTest::newRow("without esinv") << "1111"
                                       << "True";
        QTest::newRow("nobody") << "9999"
                                << "True";
        QTest::newRow("cancelled") << "-"
                                   << "True";
    }
    void openInvoiceAfterPrint() {
        QFETCH(QString, password);
        QFETCH(QString, prn);
        SaleTill t;
        QVERIFY(t.ready);
        printBill(t);
        if (password == QLatin1String("-"))
            t.dlg.cancel(QStringLiteral("password"));
        else
            t.dlg.ok(QStringLiteral("password"), password);
        sale::openInvoiceAfterPrint(*t.s);
        QCOMPARE(t.billField("PRN").asString(), prn);
    }

    // The first switch gives "OFF", stored in configs; the second gives "ON", read back through
    // the till's settings.
    void printerSwitch() {
        SaleTill t;
        QVERIFY(t.ready);
        QCOMPARE(sale::switchPrinter(*t.m), QStringLiteral("OFF"));
        QCOMPARE(t.m->pos().scalar(QStringLiteral("select myprn from configs")).toString(),
                 QStringLiteral("OFF"));
        QCOMPARE(sale::switchPrinter(*t.m), QStringLiteral("ON"));
        QCOMPARE(t.m->setting(QStringLiteral("MYPRN")), QStringLiteral("ON"));
    }

    // Opening the drawer on this till adds one PDF file to the "printed" folder, so the count
    // before and after shows it ran.
    void drawer() {
        SaleTill t;
        QVERIFY(t.ready);
        const QDir printed(t.folder.file(QStringLiteral("printed")));
        const int before = printed.entryList({QStringLiteral("*.pdf")}, QDir::Files).size();
        QVERIFY(sale::openDrawer(*t.m));
        QCOMPARE(printed.entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), before + 1);
    }

    // The outcome is kept as an int for the data table. An empty bill closes the screen even with
    // VORNIX. Lines go to the tender, except with VORNIX "True" and no sales person, which gives
    // SalesManMissing and kSaleManObligatory.
    void cashInBack_data() {
        QTest::addColumn<QString>("vornix");
        QTest::addColumn<bool>("lines");
        QTest::addColumn<bool>("salesMan");
        QTest::addColumn<int>("outcome");
        QTest::newRow("empty bill closes") << "False" << false << false << int(sale::CashInBack::CloseScreen);
        QTest::newRow("empty bill closes with VORNIX")
            << "True" << false << false << int(sale::CashInBack::CloseScreen);
        QTest::newRow("lines go to the tender") << "False" << true << false << int(sale::CashInBack::Tender);
        QTest::newRow("VORNIX without a sales man")
            << "True" << true << false << int(sale::CashInBack::SalesManMissing);
        QTest::newRow("VORNIX with a sales man") << "True" << true << true << int(sale::CashInBack::Tender);
    }
    void cashInBack() {
        QFETCH(QString, vornix);
        QFETCH(bool, lines);
        QFETCH(bool, salesMan);
        QFETCH(int, outcome);
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("VORNIX"), vornix);
        if (lines) sale::enterCode(*t.s, QStringLiteral("1001"));
        if (salesMan) {
            t.dlg.ok(QStringLiteral("mychef"), QStringLiteral("Karim"));
            sale::salesMan(*t.s);
        }
        // The enum is compared as an int to match the data column.
        QCOMPARE(int(sale::cashInBack(*t.s)), outcome);
        QCOMPARE(t.dlg.messages(), outcome == int(sale::CashInBack::SalesManMissing)
                                       ? QStringList{sale::kSaleManObligatory}
                                       : QStringList());
        // salesMan leaves the bill in edit (test salesMan), so going to the tender posts it first.
        if (outcome == int(sale::CashInBack::Tender)) QVERIFY(!t.bill().isEditing());
    }

    void contactInfoWaitsForTheCustomerWindow() {
        SaleTill t;
        QVERIFY(t.ready);
        // With no customer window installed the command is refused with a message.
        QVERIFY(!sale::contactInfo(*t.s));
        QCOMPARE(t.dlg.messages(), QStringList{"\"Contact Info\" is not available yet."});
        // customerWindow() gives a settable hook; here it returns customer 2 with a balance of 40
        // without showing anything.
        sale::customerWindow() = [](Tposmodule&) {
            return std::optional<sale::ChosenCustomer>(
                sale::ChosenCustomer{2, QStringLiteral("Lina Khoury"), M("40")});
        };
        QVERIFY(sale::contactInfo(*t.s));
        // The hook is shared by every test, so it is cleared again right after use.
        sale::customerWindow() = {};
        // The chosen customer fills CONTACT and NAME on the bill and sets the till's balance to
        // 40.
        QCOMPARE(t.billField("CONTACT").asInt(), 2);
        QCOMPARE(t.billField("NAME").asString(), QStringLiteral("Lina Khoury"));
        QCOMPARE(t.balance, M("40"));
    }
};

// QTEST_MAIN builds the application and runs every slot. The class with Q_OBJECT is declared in
// this .cpp, so its moc output is included here.
QTEST_MAIN(TestLineCommands)
#include "tst_linecommands.moc"
