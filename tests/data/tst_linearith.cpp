// Line arithmetic: the rules on tables of cases, then their wiring into the
// data module's lines, bills and items on a demo till (field events, the
// loose-goods price, the calculated fields).

#include <QtTest>

#include "data/db/fbconnection.h"
#include "data/linearith.h"
#include "data/p_posmodule.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

using db::Value;

// Registers Money and optional<Money> with Qt's meta-type system so that QTest::addColumn and
// QFETCH can carry them in the data tables below.
Q_DECLARE_METATYPE(Money)
Q_DECLARE_METATYPE(std::optional<Money>)

// Readable failures: found by QCOMPARE through argument-dependent lookup.
char* toString(const Money& m) {
    // QTest frees the returned text with delete[], so it must come from qstrdup; toExactString
    // keeps every digit, so a difference in the fourth decimal shows in the failure message.
    return qstrdup(m.toExactString().toUtf8().constData());
}
char* toString(const std::optional<Money>& m) {
    // An empty optional prints "(none)", so a missing result is told apart from a zero amount.
    return qstrdup(m ? m->toExactString().toUtf8().constData() : "(none)");
}

namespace {

// A logged-in demo till with an open bill.
struct Till {
    // Members are built in declaration order: the folder first, then the scripted dialogs, then
    // the module that uses both. They are torn down in reverse.
    TillTestFolder folder;
    ScriptedDialogs dlg;
    Tposmodule m;
    // Stays false when start-up does not reach Ready. The constructor then skips opening the bill,
    // so each test checks it with QVERIFY before touching any dataset.
    bool ready = false;
    Till() {
        // Scripted before DataModuleCreate, so the keypad box that start-up shows gets "1234".
        dlg.ok("keypad", "1234");
        ready = m.DataModuleCreate() == Tposmodule::StartResult::Ready;
        if (!ready) return;
        m.CURRFAC->open();
        // Appends and posts one bill row that the test lines are added under.
        m.CURRFAC->append();
        (*m.CURRFAC)["TABLENO"].setValue(QStringLiteral("Take Away"));
        (*m.CURRFAC)["IACTIVE"].setValue(QStringLiteral("C"));
        m.CURRFAC->post();
    }
    // Settings are cached in the row: changed here, they apply at once.
    void set(const QString& column, const Value& v) {
        // Each change is wrapped in edit and post so that the row holds the new value before the
        // next line event reads it.
        m.CONFIGS->edit();
        (*m.CONFIGS)[column].setValue(v);
        m.CONFIGS->post();
    }
    Field& line(const char* name) { return (*m.items)[QString::fromLatin1(name)]; }
    // Appends without posting. Later setValue calls on this row fire the field events while the
    // line is still being edited.
    void newLine(const QString& item) {
        m.items->append();
        line("ITEM").setValue(item);
        line("DESCR").setValue(item);
    }
};

}  // namespace

class TestLineArith : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Each row gives the inputs (price, discount as a percentage, pack, quantity, VAT rate, PERCE,
    // TTC flag, rounding step) and the expected ALLQTY, total and VAT amount.
    void computeLine_data() {
        QTest::addColumn<Money>("price");
        QTest::addColumn<Money>("discount");
        QTest::addColumn<Money>("pack");
        QTest::addColumn<Money>("qty");
        QTest::addColumn<Money>("vat");
        QTest::addColumn<int>("perce");
        QTest::addColumn<bool>("ttc");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<Money>("allQty");
        QTest::addColumn<Money>("total");
        QTest::addColumn<Money>("vatAmount");
        // Amounts are written as strings and parsed with M, so each case states exact decimals.
        auto row = [](const char* name, const char* price, const char* disc, const char* pack,
                      const char* qty, const char* vat, int perce, bool ttc, int rounding, const char* allQty,
                      const char* total, const char* vatAmount) {
            QTest::newRow(name) << M(price) << M(disc) << M(pack) << M(qty) << M(vat) << perce << ttc
                                << rounding << M(allQty) << M(total) << M(vatAmount);
        };
        // PERCE 1 multiplies by the pack: ALLQTY = 6 × 2 = 12, and the total is 12 × 10 less 10 %
        // = 108. With PERCE 0 the total is 2 × 10 × 0.9 = 18.
        row("packs counted (PERCE 1)", "10", "10", "6", "2", "0", 1, false, 0, "12", "108", "0");
        row("packs ignored (PERCE 0)", "10", "10", "6", "2", "0", 0, false, 0, "12", "18", "0");
        // With VAT inside, the total stays 110 and the VAT is 110 − 110 / 1.1 = 10. With VAT on
        // top, the VAT is 110 × 10 % = 11 and the total still leaves it out.
        row("VAT inside the price", "110", "0", "1", "1", "10", 1, true, 0, "1", "110", "10");
        row("VAT on top", "110", "0", "1", "1", "10", 1, false, 0, "1", "110", "11");
        // The step count is rounded: 1375 / 250 = 5.5 goes up to 6 steps, giving 1500. The VAT is
        // taken on the unrounded 1375, giving 137.5.
        row("rounding 5.5 steps up", "1375", "0", "1", "1", "10", 1, false, 250, "1", "1500", "137.5");
        // 1125 / 250 = 4.5 goes down to 4 steps, giving 1000. The VAT inside is taken on the
        // unrounded 1125: 1125 − 1125 / 1.1 = 102.27.
        row("rounding 4.5 steps down", "1125", "0", "1", "1", "10", 1, true, 250, "1", "1000", "102.27");
        row("discount 100", "3000", "100", "1", "3", "11", 1, true, 0, "3", "0", "0");
        // What the customer pays is whole cents: totals and VAT round once,
        // to the cent, halves to the even cent; ALLQTY keeps four decimals.
        row("amount as a percentage", "9000", "11.1111", "1", "1", "0", 1, false, 0, "1", "8000", "0");
        // 0.01 × 0.5 = 0.005, which goes to the even cent 0. In the next row, 0.03 × 0.5 = 0.015
        // goes to 0.02.
        row("half down to even", "0.01", "0", "1", "0.5", "0", 1, false, 0, "0.5", "0", "0");
        row("half up to even", "0.03", "0", "1", "0.5", "0", 1, false, 0, "0.5", "0.02", "0");
        // 1.05 × 50 % = 0.525, which rounds to the even cent 0.52.
        row("discount half to even", "1.05", "50", "1", "1", "0", 1, false, 0, "1", "0.52", "0");
        // ALLQTY = 0.0005 × 0.5 = 0.00025. At four decimals the half goes to the even 0.0002.
        row("ALLQTY half to even", "1", "0", "0.0005", "0.5", "0", 1, false, 0, "0.0002", "0", "0");
        // The whole line rounds once: 0.01 × 3 × 0.5 = 0.015 gives 0.02. Rounding each unit first
        // would give 0.005, then 0 × 3 = 0.
        row("one rounding, not two", "0.01", "50", "1", "3", "0", 1, false, 0, "3", "0.02", "0");
        // 0.25 × 10 % = 0.025, which goes to the even cent 0.02.
        row("VAT on top half to even", "0.25", "0", "1", "1", "10", 1, false, 0, "1", "0.25", "0.02");
        // 9.99 / 1.11 = 9 exactly, so the VAT inside is 0.99.
        row("VAT inside to the cent", "9.99", "0", "1", "1", "11", 1, true, 0, "1", "9.99", "0.99");
        // −2 × 10 = −20. The VAT inside is −20 + 20 / 1.1 = −1.818…, which rounds to −1.82.
        row("negative quantity", "10", "0", "1", "-2", "10", 1, true, 0, "-2", "-20", "-1.82");
    }
    void computeLine() {
        QFETCH(Money, price);
        QFETCH(Money, discount);
        QFETCH(Money, pack);
        QFETCH(Money, qty);
        QFETCH(Money, vat);
        QFETCH(int, perce);
        QFETCH(bool, ttc);
        QFETCH(int, rounding);
        QFETCH(Money, allQty);
        QFETCH(Money, total);
        QFETCH(Money, vatAmount);
        // The line values go in as {qty, pack, price, discount, vat}, an order that differs from
        // the table's columns, and the settings as {perce, ttc, rounding}. Every result is
        // expected to be present.
        const LineAmounts a = ::computeLine({qty, pack, price, discount, vat}, {perce, ttc, rounding});
        QCOMPARE(a.allQty, std::optional<Money>(allQty));
        QCOMPARE(a.total(), std::optional<Money>(total));
        QCOMPARE(a.vatAmount, std::optional<Money>(vatAmount));
    }

    void failingStepStoresNothing() {
        // A VAT rate of -100 on prices with VAT divides by zero; an overflow
        // fails at the first step. Either way the change is refused whole.
        QVERIFY_THROWS_EXCEPTION(std::domain_error,
                                 ::computeLine({M("2"), M("1"), M("5"), Money(), M("-100")}, {1, true, 10}));
        // The quantity times the pack is this raw value squared, which cannot fit in 64 bits, so
        // the first step throws.
        const Money big = Money::fromRaw(INT64_MAX / 2);
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow,
                                 ::computeLine({big, big, M("1"), Money(), Money()}, {1, false, 0}));
    }

    // A total set to take the rest of an exact amount is kept when the
    // lines are worked out again; anything else is worked out again.
    void standsForTotal_data() {
        // Every row has a price of 18,000 with 30.3031 % off, which works out at 12,545.442 before
        // rounding. Only the total and the rounding change from row to row.
        QTest::addColumn<Money>("price");
        QTest::addColumn<Money>("discount");
        QTest::addColumn<Money>("total");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<bool>("kept");
        // 18,000 less 30.3031 % works out at 12,545.44.
        QTest::newRow("the rest of 10 points off 33,000")
            << M("18000") << M("30.3031") << M("12545.45") << 0 << true;
        QTest::newRow("as worked out") << M("18000") << M("30.3031") << M("12545.44") << 0 << true;
        QTest::newRow("not whole cents") << M("18000") << M("30.3031") << M("12545.442") << 0 << false;
        QTest::newRow("beyond what the discount stands for")
            << M("18000") << M("30.3031") << M("12545.48") << 0 << false;
        // A null total, as on a line never computed, is never kept.
        QTest::newRow("a line never worked out") << M("18000") << M("30.3031") << Money() << 0 << false;
        // The same total that is kept with rounding 0 is not kept once a rounding step is set.
        QTest::newRow("with ROUNDING") << M("18000") << M("30.3031") << M("12545.45") << 5 << false;
    }
    void standsForTotal() {
        QFETCH(Money, price);
        QFETCH(Money, discount);
        QFETCH(Money, total);
        QFETCH(int, rounding);
        QFETCH(bool, kept);
        // Quantity and pack are 1, the VAT is zero and prices include VAT, so only the discount
        // stands between the price and the total.
        QCOMPARE(
            ::standsForTotal({M("1"), M("1"), price, discount, Money()}, {1, true, rounding}, total, M("1")),
            kept);
    }

    // looseGoodsPrice gets the quantity, a price triple {normal 30, special, fraction} and the
    // special-price flag. It returns the price to use, or nothing when the line's price should
    // stay as it is.
    void looseGoods_data() {
        QTest::addColumn<Money>("qty");
        QTest::addColumn<Money>("priceE");
        QTest::addColumn<Money>("priceF");
        QTest::addColumn<bool>("special");
        QTest::addColumn<std::optional<Money>>("price");
        // The empty optional is the "leave the price alone" answer, expected when the chosen price
        // and its fallback are both 0.
        const std::optional<Money> unchanged;
        QTest::newRow("whole, normal") << M("1") << M("25") << M("40") << false << std::optional(M("30"));
        QTest::newRow("half counts as whole")
            << M("0.5") << M("25") << M("40") << false << std::optional(M("30"));
        QTest::newRow("whole, special") << M("1") << M("25") << M("40") << true << std::optional(M("25"));
        // A special price of 0 is skipped: whole quantities (1 or 0.5) fall back to the normal 30,
        // and fractions fall back to the fraction price.
        QTest::newRow("whole, special 0 keeps normal")
            << M("1") << Money() << M("40") << true << std::optional(M("30"));
        QTest::newRow("fraction") << M("0.25") << M("25") << M("40") << false << std::optional(M("40"));
        QTest::newRow("fraction, special")
            << M("0.25") << M("25") << M("40") << true << std::optional(M("25"));
        QTest::newRow("fraction price 0") << M("0.25") << M("25") << Money() << false << unchanged;
        QTest::newRow("fraction price 0, special")
            << M("0.25") << M("25") << Money() << true << std::optional(M("25"));
        QTest::newRow("fraction, special 0")
            << M("0.25") << Money() << M("40") << true << std::optional(M("40"));
        QTest::newRow("nothing to take") << M("0.25") << Money() << Money() << true << unchanged;
    }
    void looseGoods() {
        QFETCH(Money, qty);
        QFETCH(Money, priceE);
        QFETCH(Money, priceF);
        QFETCH(bool, special);
        QFETCH(std::optional<Money>, price);
        QCOMPARE(looseGoodsPrice(qty, {M("30"), priceE, priceF}, special), price);
    }

    // The "what" column picks the function under test: lineDescription, labelCode, or
    // amountInWords in English or Arabic.
    void texts_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("a");
        QTest::addColumn<Money>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("description with note") << "descr"
                                               << "Tea" << Money() << "Tea\n\rno sugar";
        QTest::newRow("note of blanks") << "descr"
                                        << "Tea" << Money() << "Tea";
        QTest::newRow("label qty 2") << "label"
                                     << "1001" << M("2") << "1001000";
        QTest::newRow("label qty 12345") << "label"
                                         << "1001" << M("12345") << "1001001";
        QTest::newRow("label qty 1234567") << "label"
                                           << "1001" << M("1234567") << "1001123";
        QTest::newRow("words English") << "EN"
                                       << "" << M("12.05") << "twelve point zero five";
        // The words say the total as printed beside them, to the cent.
        QTest::newRow("words of the printed figure") << "EN"
                                                     << "" << M("8000.001") << "eight thousand";
        QTest::newRow("words of the printed figure, rounded up")
            << "EN"
            << "" << M("22999.995") << "twenty three thousand";
        // These rows expect whole units only: 10.5 goes to the even 10, and 20.5001 goes up to 21.
        QTest::newRow("words Arabic, half to even") << "AR"
                                                    << "" << M("10.5") << "عشرة";
        QTest::newRow("words Arabic, above half") << "AR"
                                                  << "" << M("20.5001") << "واحد و عشرون";
    }
    void texts() {
        QFETCH(QString, what);
        QFETCH(QString, a);
        QFETCH(Money, n);
        QFETCH(QString, text);
        const QString tag = QTest::currentDataTag();
        // The note comes from the data tag. The "blanks" row passes three spaces, which leaves the
        // description alone; any other row joins the note after "\n\r".
        if (what == "descr") QCOMPARE(lineDescription(a, tag.contains("blanks") ? "   " : "no sugar"), text);
        if (what == "label") QCOMPARE(labelCode(a, n), text);
        if (what == "EN" || what == "AR") QCOMPARE(amountInWords(n, what), text);
    }

    // The field events store ALLQTY, TOTAL and VATAMOUNT from the settings
    // row, after every change of a line's quantity, pack, discount, VAT or price.
    void fieldEventsFollowTheSettings() {
        Till t;
        QVERIFY(t.ready);
        // With PERCE 1 and TTC: 2 packs of 6 at 10, less 10 %, gives 108. Setting VAT to 8 then
        // gives 108 − 108 / 1.08 = 8.
        t.set("PERCE", 1);
        t.set("VATTYPE", QStringLiteral("TTC"));
        t.newLine("1002");
        t.line("PRICE").setValue(M("10"));
        t.line("DISCOUNT").setValue(M("10"));
        t.line("PACK").setValue(M("6"));
        t.line("QTY").setValue(M("2"));
        QCOMPARE(t.line("ALLQTY").asMoney(), M("12"));
        QCOMPARE(t.line("TOTAL").asMoney(), M("108"));
        t.line("VAT").setValue(M("8"));
        QCOMPARE(t.line("VATAMOUNT").asMoney(), M("8"));
        // Changing the settings alone does not touch the line. The PRICE write below fires the
        // recomputation.
        t.set("PERCE", 0);
        t.set("VATTYPE", QStringLiteral("HT"));
        t.line("PRICE").setValue(M("10"));  // the price change alone recomputes
        QCOMPARE(t.line("TOTAL").asMoney(), M("18"));
        // With PERCE 0 and HT: 2 × 10 × 0.9 = 18, and the VAT on top is 18 × 8 % = 1.44.
        QCOMPARE(t.line("VATAMOUNT").asMoney(), M("1.44"));
        t.set("ROUNDING", 5);
        t.line("DISCOUNT").setValue(M("15"));  // 17 -> 15 (3.4 rounds to 3)
        QCOMPARE(t.line("TOTAL").asMoney(), M("15"));
        // The VAT comes from the unrounded 17: 17 × 8 % = 1.36, while the total is rounded to 15.
        QCOMPARE(t.line("VATAMOUNT").asMoney(), M("1.36"));
        // A quantity whose total cannot be held is refused: the line keeps
        // its quantity and amounts, and the caller gets the error.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setting QTY failed: Money overflow"));
        // A quantity of 10^14 times the pack of 6 and the price does not fit, so the event throws
        // and the warning above is expected.
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, t.line("QTY").setValue(Money::fromInt(100000000000000)));
        QCOMPARE(t.line("QTY").asMoney(), M("2"));
        QCOMPARE(t.line("TOTAL").asMoney(), M("15"));
        // Posting after the refused change stores a single line that still holds the earlier
        // total.
        t.m.items->post();
        QCOMPARE(t.m.items->recordCount(), 1);
        QCOMPARE(t.line("TOTAL").asMoney(), M("15"));
    }

    // FALET: the quantity picks the item's price; the special price of the
    // touch cash screen's "SP" box only when it is not 0.
    void looseGoodsOnTheLine_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<Money>("qty");
        QTest::addColumn<bool>("special");
        QTest::addColumn<Money>("price");
        QTest::newRow("whole") << "1001" << M("2") << false << M("3000");
        QTest::newRow("whole, special") << "1001" << M("2") << true << M("2500");
        QTest::newRow("whole, special 0") << "1002" << M("2") << true << M("5000");
        QTest::newRow("fraction, no fraction price") << "1001" << M("0.25") << false << M("1234");
        QTest::newRow("fraction, special") << "1001" << M("0.25") << true << M("2500");
        QTest::newRow("fraction, special 0") << "1002" << M("0.25") << true << M("1234");
        QTest::newRow("fraction price") << "1003" << M("0.25") << false << M("1600");
        QTest::newRow("unknown item") << "0000" << M("2") << true << M("1234");
    }
    void looseGoodsOnTheLine() {
        QFETCH(QString, item);
        QFETCH(Money, qty);
        QFETCH(bool, special);
        QFETCH(Money, price);
        Till t;
        QVERIFY(t.ready);
        // Gives item 1003 a fraction price of 1600, so the "fraction price" row has one to pick.
        t.m.pos().exec("update stock set pricef = ? where item = ?", {Value(M("1600")), Value("1003")});
        t.set("FALET", QStringLiteral("True"));
        // The hook stands in for the touch screen's SP box. It is reset before any QCOMPARE, so a
        // failing row cannot leave it set for later tests.
        lineArithmeticHooks().specialPriceTicked = [special] { return special; };
        t.newLine(item);
        // The price is typed before the quantity. The quantity event then replaces it with the
        // item's price, or keeps 1234 when no price applies or the item is unknown.
        t.line("PRICE").setValue(M("1234"));
        t.line("QTY").setValue(qty);
        lineArithmeticHooks() = LineArithmeticHooks();
        QCOMPARE(t.line("PRICE").asMoney(), price);
        // An unknown item ends the computation: the total stays as the
        // price change left it (no quantity yet).
        QCOMPARE(t.line("TOTAL").asMoney(), item == "0000" ? Money() : price * qty);
    }

    void looseGoodsOnlyWithFalet() {
        Till t;
        QVERIFY(t.ready);
        // The default hook reports the SP box as not ticked.
        QVERIFY(!lineArithmeticHooks().specialPriceTicked());  // no touch cash screen: not ticked
        t.newLine("1001");
        t.line("PRICE").setValue(M("1234"));
        t.line("QTY").setValue(M("2"));
        // Without FALET the quantity does not replace the typed price: 1234 × 2 = 2468.
        QCOMPARE(t.line("PRICE").asMoney(), M("1234"));
        QCOMPARE(t.line("TOTAL").asMoney(), M("2468"));
    }

    void calculatedFields() {
        Till t;
        QVERIFY(t.ready);
        Dataset& bill = *t.m.CURRFAC;
        // The demo's second currency: 1 = 1500.
        QCOMPARE(bill["CURRVALLC"].asMoney(), M("1500"));
        t.newLine("1001");
        t.line("PRICE").setValue(M("3000"));
        t.line("QTY").setValue(M("2"));
        t.line("MYNOTE").setValue(QStringLiteral("no sugar"));
        t.m.items->post();
        QCOMPARE(t.line("ALLDESCR").asString(), QString("1001\n\rno sugar"));
        // US is the line total in the second currency: 3000 × 2 / 1500 = 4, shown with two
        // decimals.
        QCOMPARE(t.line("US").asMoney(), M("4"));
        QCOMPARE(t.line("US").displayText(), QString("4.00"));
        // BARPRN is labelCode("1001", 2), the same value as the "label qty 2" text row.
        QCOMPARE(t.line("BARPRN").asString(), QString("1001000"));

        bill.edit();
        bill["TOTAL"].setValue(M("10025300"));
        bill.post();
        // 10,025,300 / 1500 = 6683.5333, kept at four decimals.
        QCOMPARE(bill["us"].asMoney(), M("6683.5333"));
        QCOMPARE(bill["LONLY"].asString(), QString("ten million twenty five thousand three hundred"));
        t.set("LONLY", QStringLiteral("AR"));
        // Refreshing the bill is what makes LONLY take the new Arabic setting.
        t.m.CURRFAC->refresh();
        QCOMPARE(bill["LONLY"].asString(), QString("عشرة ملايين و خمسة و عشرون الف و ثلاثة مائه"));

        // A bill without a second-currency rate shows empty amounts, quietly.
        bill.edit();
        // With a null rate, both the bill's and the line's second-currency amounts come out null,
        // and no message box is raised.
        bill["CURRVALLC"].setValue(Money());
        bill.post();
        QVERIFY(bill["us"].isNull());
        QVERIFY(t.line("US").isNull());
        QVERIFY(t.dlg.messages().isEmpty());
    }

    void itemQueryPrices_data() {
        QTest::addColumn<int>("discountType");
        QTest::addColumn<Money>("pricedisc");
        // 3000 less the 10 % sales discount gives 2700. With DISCOUNTTYPE 2, the 25 % second
        // discount gives 2250.
        QTest::newRow("sales discount") << 0 << M("2700");
        QTest::newRow("second discount") << 2 << M("2250");
    }
    void itemQueryPrices() {
        QFETCH(int, discountType);
        QFETCH(Money, pricedisc);
        Till t;
        QVERIFY(t.ready);
        t.m.pos().exec("update stock set salesdisc = 10, disc2 = 25 where item = ?", {Value("1001")});
        t.set("DISCOUNTTYPE", discountType);
        Dataset& stock = *t.m.stock;
        // The query is closed and reopened so that it runs again with the new parameter, the
        // updated stock row and the new setting.
        stock.close();
        stock.setParam("MYITEM", QStringLiteral("1001"));
        stock.open();
        QCOMPARE(stock["pricedisc"].asMoney(), pricedisc);
        // The item's 3000 at the demo rate of 1500 gives 2.
        QCOMPARE(stock["us"].asMoney(), M("2"));
    }
};

// Runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestLineArith)
#include "tst_linearith.moc"
