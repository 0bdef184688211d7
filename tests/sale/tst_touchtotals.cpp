// The bill totals of the touch screens: the sums as a rule, then the
// routine on a demo till's bill (prices with and without VAT, the bill's
// discount, points classes, the line that stays current).

#include <QtTest>

#include "sale/touchtotals.h"
#include "saletill.h"

using sale::TouchLine;

class TestTouchTotals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void billTotals_data() {
        QTest::addColumn<bool>("ttc");
        QTest::addColumn<Money>("discount");
        QTest::addColumn<Money>("vat");
        QTest::addColumn<Money>("subtotal");
        QTest::addColumn<Money>("total");
        // Two lines of 11.50 and 23.00 holding 1.50 and 3.00 of VAT.
        QTest::newRow("prices with VAT") << true << M("2") << M("4.50") << M("30.00") << M("32.50");
        QTest::newRow("VAT on top") << false << M("2") << M("4.50") << M("34.50") << M("37.00");
        QTest::newRow("no discount") << true << M("0") << M("4.50") << M("30.00") << M("34.50");
    }
    void billTotals() {
        QFETCH(bool, ttc);
        QFETCH(Money, discount);
        QFETCH(Money, vat);
        QFETCH(Money, subtotal);
        QFETCH(Money, total);
        const sale::LineSums sums =
            sale::sumLines({TouchLine{M("11.50"), M("1.50"), M("1"), M("0"), "ALL", M("1")},
                            TouchLine{M("23.00"), M("3.00"), M("1"), M("0"), "ALL", M("1")}});
        const sale::BillTotals b = sale::billTotals(sums, ttc, discount);
        QCOMPARE(b.vat, vat);
        QCOMPARE(b.subtotal, subtotal);
        QCOMPARE(b.total, total);
    }

    void pointsSums() {
        const std::vector<TouchLine> lines = {
            TouchLine{M("10"), M("1"), M("2"), M("1"), "YES",
                      M("1")},  // points class 1: out of the points total
            TouchLine{M("0"), M("0"), M("3"), M("2"), "YES", M("3")},  // free: its quantity earns nothing
            TouchLine{M("5.25"), M("0.5"), M("1.5"), M("2"), "YES", M("1.5")},
            TouchLine{M("7"), M("0.7"), M("4"), M("0"), "ALL", M("2")},  // two packs of two
        };
        const sale::LineSums s = sale::sumLines(lines);
        QCOMPARE(s.total, M("22.25"));
        QCOMPARE(s.pointsTotal, M("12.25"));
        QCOMPARE(s.pointsQty, M("3.5"));
        QCOMPARE(s.allQty, M("10.5"));
        QCOMPARE(s.vat, M("2.2"));
        QCOMPARE(s.lines, 4);
        // Counted as sold (the cash invoice): packs, not units.
        const sale::LineSums bySold = sale::sumLines(lines, sale::UnitsBy::Qty);
        QCOMPARE(bySold.pointsQty, M("2.5"));
        QCOMPARE(bySold.allQty, M("7.5"));
    }

    // The worked example on a real bill: the line arithmetic computes each
    // line, the routine writes the bill.
    void onTheBill_data() {
        QTest::addColumn<QString>("vatType");
        QTest::addColumn<Money>("subtotal");
        QTest::addColumn<Money>("total");
        QTest::newRow("TTC") << "TTC" << M("30.00") << M("32.50");
        QTest::newRow("NOTTC") << "NOTTC" << M("34.50") << M("37.00");
    }
    void onTheBill() {
        QFETCH(QString, vatType);
        QFETCH(Money, subtotal);
        QFETCH(Money, total);
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("VATTYPE"), vatType);
        auto addLine = [&](const char* item, const char* price, const char* vatAmount, int debitus) {
            t.lines().append();
            t.line("ITEM").setValue(QString::fromLatin1(item));
            t.line("DESCR").setValue(QString::fromLatin1(item));
            t.line("QTY").setValue(M("1"));
            t.line("PRICE").setValue(M(price));
            t.line("VATAMOUNT").setValue(M(vatAmount));  // as the example gives it
            t.line("DEBITUS").setValue(Money::fromInt(debitus));
            t.line("YESNO").setValue(QStringLiteral("YES"));
            t.lines().post();
        };
        addLine("A", "11.50", "1.50", 1);
        addLine("B", "23.00", "3.00", 0);
        t.bill().edit();
        t.billField("DISCOUNT").setValue(M("2"));
        t.bill().post();
        t.lines().first();  // the cashier works on the first line
        const sale::TouchTotals r = sale::RzDBGrid1Exit(*t.m);
        QVERIFY(r.ok);
        QCOMPARE(t.billField("VAT").asMoney(), M("4.50"));
        QCOMPARE(t.billField("SUBTOTAL").asMoney(), subtotal);
        QCOMPARE(t.billField("TOTAL").asMoney(), total);
        QCOMPARE(t.billField("TOTALPOINT").asMoney(), M("23.00"));  // DEBITUS 1 stays out
        QCOMPARE(t.billField("QTY").asMoney(), M("2"));
        QCOMPARE(r.sums.allQty, M("2"));
        // Written to the database, and the cashier's line is still current.
        QCOMPARE(
            t.m->pos()
                .scalar(QStringLiteral("select total from currfac where id = ?"), {t.billField("ID").value()})
                .toMoney(),
            total);
        QCOMPARE(t.line("ITEM").asString(), QStringLiteral("A"));
    }

    // A line being edited is posted first; the item-menu screens leave the
    // points columns alone.
    void postsTheLineAndKeepsPoints() {
        SaleTill t;
        QVERIFY(t.ready);
        t.bill().edit();
        t.billField("QTY").setValue(M("9"));
        t.billField("TOTALPOINT").setValue(M("99"));
        t.bill().post();
        t.lines().append();
        t.line("ITEM").setValue(QStringLiteral("1001"));
        t.line("DESCR").setValue(QStringLiteral("Espresso"));
        t.line("YESNO").setValue(QStringLiteral("YES"));
        t.line("QTY").setValue(M("2"));
        t.line("PRICE").setValue(M("3000"));
        sale::TotalsOptions o;
        o.pointsAndQuantity = false;
        QVERIFY(sale::RzDBGrid1Exit(*t.m, o).ok);
        QVERIFY(!t.lines().isEditing());
        QCOMPARE(t.lineCount(), 1);
        QCOMPARE(t.billField("TOTAL").asMoney(), M("6000"));
        QCOMPARE(t.billField("QTY").asMoney(), M("9"));
        QCOMPARE(t.billField("TOTALPOINT").asMoney(), M("99"));
        QVERIFY(sale::RzDBGrid1Exit(*t.m).ok);
        QCOMPARE(t.billField("QTY").asMoney(), M("2"));
        QCOMPARE(t.billField("TOTALPOINT").asMoney(), M("6000"));
    }

    // Rounding to the cent: many small lines add up exactly.
    void exactSums() {
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("VATTYPE"), QStringLiteral("NOTTC"));
        for (int i = 0; i < 30; ++i) {
            t.lines().append();
            t.line("ITEM").setValue(QStringLiteral("X"));
            t.line("DESCR").setValue(QStringLiteral("X"));
            t.line("VAT").setValue(M("11"));
            t.line("QTY").setValue(M("0.333"));
            t.line("PRICE").setValue(M("0.10"));
            t.lines().post();
        }
        sale::RzDBGrid1Exit(*t.m);
        // Each line charges whole cents: 0.0333 is 0.03, and its VAT of
        // 0.0033 is 0.00. The bill is exactly the sum of what they charge.
        QCOMPARE(t.billField("SUBTOTAL").asMoney(), M("0.9"));
        QCOMPARE(t.billField("VAT").asMoney(), M("0"));
        QCOMPARE(t.billField("TOTAL").asMoney(), M("0.9"));
    }
};

QTEST_GUILESS_MAIN(TestTouchTotals)
#include "tst_touchtotals.moc"
