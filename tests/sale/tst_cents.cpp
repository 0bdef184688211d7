// Money to the cent on every screen that gives a discount or cashes points:
// the cash invoice, the touch cash screen, the table bill, the item menu
// and the multi-price screen. After an amount discount, points cashed or a
// percentage that leaves a rest, every line's total and VAT and the bill's
// total are whole cents as stored (compared exactly, never rounded first),
// an amount comes off exactly, the screen shows the stored figure, the
// printed lines add up to the printed subtotal, the words say the printed
// total, and the change handed over is whole cents.

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "data/linearith.h"
#include "modalwindow.h"
#include "pdftext.h"
#include "platform/report/report.h"
#include "restaurant/p_touchinv.h"
#include "restaurant/tabletill.h"
#include "sale/cashinvoice.h"
#include "sale/contacts.h"
#include "sale/dialogs_sale.h"
#include "sale/linecommands.h"
#include "sale/p_helpdesk.h"
#include "sale/p_telep.h"
#include "sale/tender.h"
#include "sale/touchtotals.h"
#include "ui/p_myinput.h"
#include "ui/p_repmodule.h"
#include "ui/widgetdialogs.h"

using db::Value;

namespace {

bool wholeCents(Money v) {
    return v.raw() % 100 == 0;
}

QString squeeze(const QString& s) {
    return QString(s).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

// The last figure of a printed line ("1,234.50").
Money lastFigure(const QString& line) {
    const QStringList words = line.trimmed().split(u' ');
    return Money::parse(words.last());
}

}  // namespace

class TestCents : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Each row: the screen, how the discount is given ("item amount": the
    // cash invoice's "Item Disc" on the last line; "amount" and "percent":
    // the screen's discount of the whole bill; "points": the customer's
    // points cashed), the lines' prices, their VAT and its kind, what is
    // typed, and the bill's total and words that must follow.
    void toTheCent_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("vatType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("words");
        const QStringList pizzas{"15000", "18000"};
        const QStringList vatLines{"11000", "7300", "1250"};
        // 1,000 off 9,000 is 11.1111 %, which leaves 8,000.001.
        QTest::newRow("cash invoice, Item Disc 1,000 off 9,000")
            << "cash invoice"
            << "item amount" << QStringList{"9000"} << "0"
            << "TTC"
            << "1000"
            << "8000"
            << "eight thousand";
        QTest::newRow("cash invoice, Item Disc 1,000 on the second line")
            << "cash invoice"
            << "item amount" << QStringList{"18000", "30000"} << "0"
            << "TTC"
            << "1001"
            << "46999"
            << "forty six thousand nine hundred ninety nine";
        QTest::newRow("cash invoice, 1,000 off the whole bill") << "cash invoice"
                                                                << "amount" << pizzas << "0"
                                                                << "TTC"
                                                                << "1000"
                                                                << "32000"
                                                                << "thirty two thousand";
        QTest::newRow("cash invoice, 10 points") << "cash invoice"
                                                 << "points" << pizzas << "0"
                                                 << "TTC"
                                                 << "10"
                                                 << "23000"
                                                 << "twenty three thousand";
        QTest::newRow("touch cash, 1,000 off") << "touch cash"
                                               << "amount" << pizzas << "0"
                                               << "TTC"
                                               << "1000"
                                               << "32000"
                                               << "thirty two thousand";
        QTest::newRow("touch cash, 10 points") << "touch cash"
                                               << "points" << pizzas << "0"
                                               << "TTC"
                                               << "10"
                                               << "23000"
                                               << "twenty three thousand";
        QTest::newRow("touch cash, 12.5 % of odd prices") << "touch cash"
                                                          << "percent" << QStringList{"12.35", "7.15"} << "0"
                                                          << "TTC"
                                                          << "12.5"
                                                          << "17.07"
                                                          << "seventeen point zero seven";
        QTest::newRow("touch cash, 1,000 off, VAT on top") << "touch cash"
                                                           << "amount" << vatLines << "11"
                                                           << "NOTTC"
                                                           << "1000"
                                                           << "20700.5"
                                                           << "twenty thousand seven hundred point five";
        QTest::newRow("touch cash, 7 points, VAT included") << "touch cash"
                                                            << "points" << vatLines << "11"
                                                            << "TTC"
                                                            << "7"
                                                            << "12550"
                                                            << "twelve thousand five hundred fifty";
        // The table bill works every line out again in its totals.
        QTest::newRow("table bill, 10 points") << "table bill"
                                               << "points" << pizzas << "0"
                                               << "TTC"
                                               << "10"
                                               << "23000"
                                               << "twenty three thousand";
        QTest::newRow("table bill, 1,000 off") << "table bill"
                                               << "amount" << pizzas << "0"
                                               << "TTC"
                                               << "1000"
                                               << "32000"
                                               << "thirty two thousand";
        QTest::newRow("table bill, 10 points, VAT on top") << "table bill"
                                                           << "points" << vatLines << "11"
                                                           << "NOTTC"
                                                           << "7"
                                                           << "14700.5"
                                                           << "fourteen thousand seven hundred point five";
        QTest::newRow("item menu, 10 points") << "item menu"
                                              << "points" << pizzas << "0"
                                              << "TTC"
                                              << "10"
                                              << "23000"
                                              << "twenty three thousand";
        QTest::newRow("multi-price, 10 points") << "multi-price"
                                                << "points" << pizzas << "0"
                                                << "TTC"
                                                << "10"
                                                << "23000"
                                                << "twenty three thousand";
    }
    void toTheCent() {
        QFETCH(QString, screen);
        QFETCH(QString, how);
        QFETCH(QStringList, prices);
        QFETCH(QString, vat);
        QFETCH(QString, vatType);
        QFETCH(QString, typed);
        QFETCH(QString, total);
        QFETCH(QString, words);
        const bool table = screen == QLatin1String("table bill");
        const bool cash = screen == QLatin1String("cash invoice");
        std::unique_ptr<SaleTill> till;
        if (table)
            till = std::make_unique<OpenTableTill>();
        else
            till = std::make_unique<SaleTill>();
        SaleTill& t = *till;
        QVERIFY(t.ready);
        t.set(QStringLiteral("POINTOUTAMOUNT"), M("1000"));
        t.set(QStringLiteral("VATTYPE"), vatType);
        std::unique_ptr<sale::CashInvoice> invoice;
        if (cash) invoice = std::make_unique<sale::CashInvoice>(*t.m);
        sale::TouchSession& s = cash ? *invoice : *t.s;
        if (screen == QLatin1String("item menu")) {
            s.commands = sale::CommandOptions::itemMenu();
            s.totalsOptions.pointsAndQuantity = false;
        } else if (screen == QLatin1String("multi-price")) {
            s.commands = sale::CommandOptions::multiPrice();
            s.totalsOptions.pointsAndQuantity = false;
        }
        for (int i = 0; i < prices.size(); ++i) {
            const QString code = QStringLiteral("C%1").arg(i);
            t.addItem(code, Money::parse(prices[i]), {{"VAT", Money::parse(vat)}});
            if (cash)
                invoice->enter(code);
            else
                QCOMPARE(int(sale::enterCode(s, code).outcome), int(sale::EntryOutcome::Line));
        }
        s.totals();

        if (how == QLatin1String("points")) {
            const sale::Contact c = withPoints(t, 17);
            const Outcome o = sale::cashOutPoints(*t.m, c, typed, true);
            QVERIFY2(o.ok(), qPrintable(o.text()));
        } else if (cash) {
            t.dlg.ok(QStringLiteral("input"), typed);
            QVERIFY(how == QLatin1String("item amount") ? invoice->itemDisc() : invoice->discountToAll());
        } else if (table) {
            ui::Answer a;
            a.accepted = true;
            a.text = typed;
            t.dlg.answer(QStringLiteral("tableno"), a);
            QVERIFY(sale::discountAll(s));
        } else {
            t.dlg.ok(QStringLiteral("input"), typed);
            QVERIFY(sale::discountAll(s));
        }
        // The screen's own totals, as after every command (the table bill's
        // work every line out again).
        const sale::TouchTotals totals = s.totals();
        QVERIFY(totals.ok);
        const bool ttc = vatType == QLatin1String("TTC");
        const Money expected = Money::parse(total);

        // Stored, exactly (the table bill keeps its lines in cached updates
        // until it leaves them).
        if (table) t.m->items->applyUpdates();
        const Value billId = t.billField("ID").value();
        const db::Result lines = t.m->pos().query(
            QStringLiteral("select TOTAL, VATAMOUNT from ITEMS where CURRFAC = ? order by ID"), {billId});
        QCOMPARE(int(lines.rows.size()), prices.size());
        Money lineSum, vatSum;
        for (const db::Row& row : lines.rows) {
            QVERIFY2(wholeCents(row[0].toMoney()), qPrintable(row[0].toMoney().toExactString()));
            QVERIFY2(wholeCents(row[1].toMoney()), qPrintable(row[1].toMoney().toExactString()));
            lineSum += row[0].toMoney();
            vatSum += row[1].toMoney();
        }
        const db::Result bill = t.m->pos().query(
            QStringLiteral("select TOTAL, SUBTOTAL, VAT from CURRFAC where ID = ?"), {billId});
        QCOMPARE(bill.rows[0][0].toMoney(), expected);
        QCOMPARE(ttc ? lineSum : lineSum + vatSum, expected);

        // Shown: the screen's figure is the stored one.
        const Money shown = cash ? invoice->refresh().total : sale::shownTotal(totals.sums, ttc);
        QCOMPARE(shown, expected);
        QCOMPARE(t.billField("LONLY").asString(), words);

        // Cash handed over, and the change, in cents.
        sale::Tender tender;
        tender.start(expected, Money());
        tender.setText(sale::Tender::Field::CashLocal, QStringLiteral("50000"));
        QCOMPARE(sale::closeInvoice(*t.m->CURRFAC, tender), QString());
        const Money change =
            t.m->pos().scalar(QStringLiteral("select CASHOUT from CURRFAC where ID = ?"), {billId}).toMoney();
        QCOMPARE(change, M("50000") - expected);

        // Printed: the lines add up to the subtotal, the words say the total.
        Trepmodule rep(*t.m);
        const QString printer = t.m->setting(QStringLiteral("PINVOICE"));
        const report::PrintOutcome out = rep.frxReport1.printTemplate(report::PrintRequest(
            cash ? QStringLiteral("posinv.fr3") : QStringLiteral("touchinv.fr3"), printer));
        QVERIFY2(out.printed(), qPrintable(out.reason));
        const QString paper = squeeze(pdfText(out.result.files.first()));
        Money printedLines, printedVat;
        std::optional<Money> printedSubtotal, printedTotal;
        for (const QString& line : paper.split(u'\n')) {
            const QString l = line.trimmed();
            // A line's total ends its row: "Item C0 1 9,000.00 8,000.00" on
            // the touch receipt, "1 x 9,000.00 -11.11% 8,000.00" on the cash
            // invoice's.
            if (cash ? l.contains(QLatin1String(" x ")) && l.at(0).isDigit()
                     : l.startsWith(QLatin1String("Item C")))
                printedLines += lastFigure(l);
            if (l.startsWith(QLatin1String("Subtotal"))) printedSubtotal = lastFigure(l);
            if (l.startsWith(QLatin1String("VAT"))) printedVat = lastFigure(l);
            if (l.startsWith(QLatin1String("TOTAL "))) printedTotal = lastFigure(l);
        }
        QVERIFY2(printedTotal.has_value(), qPrintable(paper));
        QCOMPARE(*printedTotal, expected);
        QCOMPARE(printedLines, ttc ? expected : expected - printedVat);
        if (!cash) QCOMPARE(printedSubtotal.value_or(Money()), printedLines);
        QVERIFY2(paper.contains(words), qPrintable(paper));
    }

    // The table bill as the cashier works it: 15,000 + 18,000, "Cash In",
    // "Point", Omar found by his telephone, 10 points cashed, OK, OK, then
    // "Print". The bill stays 23,000.00 through the table bill's totals,
    // the payment dialog shows it, and the paper prints it and its words.
    void tableBillThroughTheWindows() {
        OpenTableTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("POINTOUTAMOUNT"), M("1000"));
        t.addItem(QStringLiteral("P15"), M("15000"));
        t.addItem(QStringLiteral("P18"), M("18000"));
        t.enter("P15");
        t.enter("P18");
        t.s->totals();
        withPoints(t, 17);
        const QString printer = t.m->setting(QStringLiteral("PINVOICE"));
        const QStringList before = pdfFiles(printer);
        ui::WidgetDialogs real;
        ui::registerSaleDialogs(real);
        ui::setDialogs(&real);
        Tf_touchinv w(*t.m);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QString amountShown;
        whenShown<Tf_helpdesk>([&](Tf_helpdesk& d) {
            whenShown<Tf_telep>([&](Tf_telep& c) {
                for (QChar digit : QStringLiteral("71999000"))
                    QTest::mouseClick(c.findChild<QPushButton*>(QStringLiteral("key") + digit),
                                      Qt::LeftButton);
                QTest::keyClick(c.Edit1, Qt::Key_Return);
                whenShown<Tf_myinput>([](Tf_myinput& in) {
                    QTest::keyClicks(in.RzEdit1, QStringLiteral("10"));
                    QTest::mouseClick(in.RzBitBtn1, Qt::LeftButton);
                });
                QTest::mouseClick(c.RzBitBtn5, Qt::LeftButton);
                QTest::mouseClick(c.BitBtn1, Qt::LeftButton);
            });
            QTest::mouseClick(d.RzBitBtn2, Qt::LeftButton);
            amountShown = d.Edit3->text();
            QTest::mouseClick(d.RzBitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(w.RzBitBtn6, Qt::LeftButton);
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        ui::setDialogs(&t.dlg);
        sale::customerWindow() = {};

        QCOMPARE(Money::parse(amountShown), M("23000"));
        QCOMPARE(Money::parse(t.storedBill("TOTAL")), M("23000"));
        const db::Result lines = t.m->pos().query(
            QStringLiteral("select sum(TOTAL), count(*) from ITEMS where CURRFAC = ?"), {t.id});
        QCOMPARE(lines.rows[0][0].toMoney(), M("23000"));
        // The bill among the papers printed (the points' ticket comes out
        // on the same printer).
        QString paper;
        for (const QString& f : pdfFiles(printer)) {
            const QString text = squeeze(pdfText(f));
            if (!before.contains(f) && text.contains(QLatin1String("Subtotal"))) paper = text;
        }
        QVERIFY2(paper.contains(QStringLiteral("TOTAL 23,000.00")), qPrintable(paper));
        QVERIFY2(paper.contains(QStringLiteral("twenty three thousand\n")), qPrintable(paper));
    }
};

QTEST_MAIN(TestCents)
#include "tst_cents.moc"
