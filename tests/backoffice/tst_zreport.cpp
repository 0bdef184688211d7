// The Z and X reports count the drawer: a varied day (cash sales with
// change, 10 US$ in the second currency, an account charged with its 5 %
// card discount, line and bill discounts, a void, a room charge, an open
// table, a booking and an empty bill) is printed to PDF as the X report,
// the control panel's "Current Zed" and the Z report of the close, and
// every figure read back with pdftotext is compared with what the day's
// rows in the database come to. The discounts read the same on the detail
// report too: one figure, one sign, on every report.
//
// Pictures: with TILL_SHOTS set to a folder, each Z and X is written there
// as a PNG picture of its first page.

#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QtTest>

#include "backoffice/dayreports.h"
#include "backoffice/p_control.h"
#include "backoffice/zedclose.h"
#include "backofficetill.h"
#include "data/dataset.h"
#include "pdftext.h"

namespace {

const QString kRoomAccount = QStringLiteral("41610001");

struct DayLine {
    const char* item;
    const char* qty;
    const char* price;
    const char* discount;  // percent
    const char* vat;       // the line's VAT amount
};
struct DayBill {
    const char* state;
    const char* sid;  // "" = the till's cash account
    const char* name;
    const char* discount;
    const char* cashInUs;  // cash handed over in the second currency
    std::vector<DayLine> lines;
};

// The day. Line totals follow the line arithmetic: price less its discount,
// times the quantity.
const std::vector<DayBill> kDay = {
    // cash, change given in local currency
    {"False", "", "", "0", "0", {{"1001", "2", "3000", "0", "300"}}},
    // cash, a line discount, paid with 10 US$ (15,000 at the bill's rate)
    {"False", "", "", "0", "10", {{"3001", "1", "12000", "10", "1080"}, {"1003", "1", "5000", "0", "500"}}},
    // the account's 5 % card discount on every line; its name only in the account list
    {"False", "4111001", "", "0", "0", {{"3002", "2", "20000", "5", "3800"}}},
    // a void (the reversing line of a sent line) and a bill discount
    {"False",
     "",
     "",
     "500",
     "0",
     {{"1002", "1", "3000", "0", "300"},
      {"1002", "-1", "3000", "0", "-300"},
      {"3003", "1", "9000", "0", "900"}}},
    // charged to a hotel room
    {"False", "41610001", "Omar Saleh", "0", "0", {{"3004", "1", "14000", "0", "1400"}}},
    // an open table
    {"True", "", "", "0", "0", {{"3001", "2", "12500", "0", "2500"}}},
    // a booking: the board's blank line
    {"BOOK", "", "Guest Booking", "0", "0", {{nullptr, nullptr, nullptr, nullptr, nullptr}}},
    // a closed bill left without lines
    {"False", "", "", "0", "0", {}},
};

QString money(Money m) {
    return m.toString();
}

// What the day's rows come to, worked out here from the rows themselves.
struct Expected {
    int bills = 0, voids = 0, openBills = 0, bookings = 0, emptyBills = 0;
    qint64 first = 0, last = 0;
    Money gross, lineDisc, billDisc, voidAmount, vat, net, cash, us, usLocal, open, booked;
    struct Charge {
        QString caption;
        int bills = 0;
        Money amount;
    };
    QMap<QString, Charge> charges;  // by account, or by room guest
};

struct DayTill : BackOfficeTill {
    Dataset users{QStringLiteral("touser")};
    QString printer;
    QString cashAccount;

    DayTill() {
        if (!ready) return;
        users.setTableName(QStringLiteral("user_"));
        printer = folder.file(QStringLiteral("zprinter"));
        QDir().mkpath(printer);
        exec("delete from CURRFAC");
        exec("delete from ITEMS2");
        exec("delete from INVOICE2");
        exec("delete from ITEMS3");
        exec("update CONFIGS set TRSERVER = 'False', EXTYESNO = 'NO', FTPAUTO = 'NONE', PINVOICE = ?",
             {printer});
        cashAccount = scalar("select CASHNO from CONFIGS").toString();
    }
    void setVatType(const QString& vatType) {
        exec("update CONFIGS set VATTYPE = ?", {vatType});
        m->CONFIGS->close();
        m->CONFIGS->open();
    }
    void enterDay() {
        const Money rate = scalar("select CURRVAL2 from CURR where CURRID = 2").toMoney();
        for (const DayBill& b : kDay) {
            const int id = m->GETNEXTC();
            const QString sid = *b.sid ? QString::fromLatin1(b.sid) : cashAccount;
            exec(
                "insert into CURRFAC (ID, IACTIVE, TABLENO, SID, NAME, DISCOUNT, CASHINUS, CURRVALLC) "
                "values (?, ?, 'Take Away', ?, ?, ?, ?, ?)",
                {id, b.state, sid, b.name, M(b.discount), M(b.cashInUs), rate});
            Money total;
            for (const DayLine& l : b.lines) {
                if (!l.item) {
                    exec("insert into ITEMS (ID, CURRFAC) values (?, ?)", {m->GETITEMS(), id});
                    continue;
                }
                const Money qty = M(l.qty), price = M(l.price), disc = M(l.discount);
                const Money lineTotal = (price - price * disc / Money::fromInt(100)) * qty;
                exec(
                    "insert into ITEMS (ID, CURRFAC, ITEM, DESCR, QTY, PACK, ALLQTY, PRICE, DISCOUNT, TOTAL, "
                    "VATAMOUNT, SID, PRN) values (?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, 'True')",
                    {m->GETITEMS(), id, l.item, QStringLiteral("Item %1").arg(l.item), qty, qty, price, disc,
                     lineTotal, M(l.vat), sid});
                total += lineTotal;
            }
            exec("update CURRFAC set TOTAL = ?, CASHIN = ? where ID = ?", {total - M(b.discount), total, id});
        }
    }

    // Classifies the day's rows as a manager counting the drawer would.
    Expected expected() {
        Expected e;
        const bool pricesWithVat = scalar("select VATTYPE from CONFIGS").toString() == QLatin1String("TTC");
        const db::Result bills = pos().query(
            "select ID, AUTONO, IACTIVE, SID, NAME, DISCOUNT, CASHINUS, CURRVALLC from CURRFAC order by "
            "AUTONO");
        for (const db::Row& b : bills.rows) {
            const db::Result lines = pos().query(
                "select ITEM, QTY, PRICE, DISCOUNT, TOTAL, VATAMOUNT from ITEMS where CURRFAC = ?", {b[0]});
            Money gross, lineDisc, voided, vat, linesTotal;
            int sold = 0, voids = 0;
            for (const db::Row& l : lines.rows) {
                if (l[0].toString().isEmpty() && l[4].toMoney().isZero()) continue;  // a blank line
                ++sold;
                linesTotal += l[4].toMoney();
                vat += l[5].toMoney();
                if (l[1].toMoney().isNegative()) {
                    ++voids;
                    voided += l[4].toMoney();
                    continue;
                }
                const Money undiscounted = l[2].toMoney() * l[1].toMoney();
                gross += undiscounted;
                lineDisc += undiscounted - l[4].toMoney();
            }
            const Money net = linesTotal + (pricesWithVat ? Money() : vat) - b[5].toMoney();
            const QString state = b[2].toString();
            if (state == QLatin1String("True")) {
                ++e.openBills;
                e.open += net;
                continue;
            }
            if (state == QLatin1String("BOOK")) {
                ++e.bookings;
                e.booked += net;
                continue;
            }
            if (sold == 0) {
                ++e.emptyBills;
                continue;
            }
            const qint64 no = b[1].toInt();
            if (e.bills++ == 0) e.first = no;
            e.last = no;
            e.gross += gross;
            e.lineDisc += lineDisc;
            e.billDisc += b[5].toMoney();
            e.voids += voids;
            e.voidAmount += voided;
            e.vat += vat;
            e.net += net;
            const QString sid = b[3].toString();
            if (sid == cashAccount) {
                const Money usLocal = b[6].toMoney() * b[7].toMoney();
                e.us += b[6].toMoney();
                e.usLocal += usLocal;
                e.cash += net - usLocal;
                continue;
            }
            const bool room = sid == kRoomAccount;
            const QString key = room ? QStringLiteral("room ") + b[4].toString() : sid;
            Expected::Charge& c = e.charges[key];
            if (c.caption.isEmpty()) {
                c.caption =
                    room ? QStringLiteral("Room: ") + b[4].toString()
                         : sid + u' ' +
                               m->local(QStringLiteral("sub.db"))
                                   .scalar(QStringLiteral("select SNAME from sub where SID = ?"), {sid})
                                   .toString();
            }
            ++c.bills;
            c.amount += net;
        }
        return e;
    }
};

// The figures a report must show, as caption and value.
QList<std::pair<QString, QString>> figures(const Expected& e, bool pricesWithVat) {
    QList<std::pair<QString, QString>> f = {
        {"Bills", QString::number(e.bills)},
        {"First bill", QString::number(e.first)},
        {"Last bill", QString::number(e.last)},
        {"Gross", money(e.gross)},
        {"Line discounts", money(e.lineDisc)},
        {"Bill discounts", money(e.billDisc)},
        {QStringLiteral("Voids (%1)").arg(e.voids), money(e.voidAmount)},
        {pricesWithVat ? "VAT included" : "VAT", money(e.vat)},
        {"NET", money(e.net)},
        {"Cash", money(e.cash)},
        {"Cash US$ " + money(e.us), money(e.usLocal)},
        {"Total paid", money(e.net)},
        {QStringLiteral("Open bills and tables (%1)").arg(e.openBills), money(e.open)},
        {QStringLiteral("Bookings (%1)").arg(e.bookings), money(e.booked)},
        {"Empty bills", QString::number(e.emptyBills)},
    };
    for (const Expected::Charge& c : e.charges)
        f.append({QStringLiteral("%1 (%2)").arg(c.caption).arg(c.bills), money(c.amount)});
    return f;
}

// Every figure that the text does not show as "caption   value".
QStringList missing(const QString& text, const QList<std::pair<QString, QString>>& expected) {
    QStringList out;
    for (const auto& [caption, value] : expected) {
        const QRegularExpression re(QStringLiteral("(^|\\n)\\s*") + QRegularExpression::escape(caption) +
                                    QStringLiteral("[ \\t]+") + QRegularExpression::escape(value) +
                                    QStringLiteral("[ \\t]*(\\n|$)"));
        if (!re.match(text).hasMatch()) out << caption + QStringLiteral(" = ") + value;
    }
    return out;
}

}  // namespace

class TestZReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    void reportsCountTheDrawer_data() {
        QTest::addColumn<QString>("vatType");
        QTest::addColumn<QString>("accrep");
        QTest::addColumn<QString>("net");
        QTest::newRow("VAT included, zed.fr3") << "TTC"
                                               << "True"
                                               << "82,300.00";
        QTest::newRow("VAT on top, zedNO.fr3") << "HT"
                                               << "False"
                                               << "90,280.00";
    }

    void reportsCountTheDrawer() {
        QFETCH(QString, vatType);
        QFETCH(QString, accrep);
        QFETCH(QString, net);
        DayTill t;
        QVERIFY(t.ready);
        t.setVatType(vatType);
        t.enterDay();
        const Expected e = t.expected();
        // The day as written above: the figures below are what it comes to.
        QCOMPARE(money(e.net), net);
        QCOMPARE(e.bills, 5);
        QCOMPARE(money(e.usLocal), QStringLiteral("15,000.00"));
        QCOMPARE(e.charges.size(), 2);
        const QList<std::pair<QString, QString>> expected = figures(e, vatType == QLatin1String("TTC"));

        // The X report, before the close.
        t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        QVERIFY(
            dayreports::previewDayReport(*t.m, t.users, t.rep->frxReport1, dayreports::DayReport::X).ok());
        const QString x = pdfText(t.previewPdfs.last());
        QVERIFY2(missing(x, expected).isEmpty(), qPrintable(missing(x, expected).join('\n') + "\n\n" + x));
        QVERIFY2(!x.contains(QRegularExpression(QStringLiteral("\\n\\s*0\\s+0.00\\s*\\n"))), qPrintable(x));

        // The detail report: the same discounts, with the same sign (the day
        // has no discount on its open table, so the figures are the same).
        QVERIFY(e.lineDisc > Money() && e.billDisc > Money());
        const QList<std::pair<QString, QString>> discounts = {{"Line discounts", money(e.lineDisc)},
                                                              {"Bill discounts", money(e.billDisc)}};
        t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        QVERIFY(dayreports::previewDayReport(*t.m, t.users, t.rep->frxReport1, dayreports::DayReport::Detail)
                    .ok());
        const QString detail = pdfText(t.previewPdfs.last());
        QVERIFY2(missing(detail, discounts).isEmpty(),
                 qPrintable(missing(detail, discounts).join('\n') + "\n\n" + detail));

        // The control panel's "Current Zed": the sales, and the open bills apart.
        t.setRight(QStringLiteral("ACCREPRATIO"), QStringLiteral("True"));
        {
            Tf_control w(*t.m);
            QCOMPARE(w.RzDBEdit1->text(), money(e.net));
            QCOMPARE(w.OpenZedEdit->text(), money(e.open));
        }

        // The Z report of the close.
        t.setRight(QStringLiteral("ACCREPRATIO"), accrep);
        t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        QCOMPARE(zed::run(*t.m, t.users, &t.rep->frxReport1), zed::Result::Closed);
        const QStringList pdfs = pdfFiles(t.printer);
        QCOMPARE(pdfs.size(), 1);
        const QString z = pdfText(pdfs.first());
        if (qEnvironmentVariableIsSet("TILL_SHOTS")) {
            const QString dir = qEnvironmentVariable("TILL_SHOTS");
            const QString name = QString::fromLatin1(QTest::currentDataTag()).section(u' ', -1);
            pdfToPng(pdfs.first(), QDir(dir).filePath(name + QStringLiteral(".png")));
            pdfToPng(t.previewPdfs.last(), QDir(dir).filePath(name + QStringLiteral("-x.png")));
        }
        QVERIFY2(z.contains(QStringLiteral("Z Report")), qPrintable(z));
        QVERIFY2(missing(z, expected).isEmpty(), qPrintable(missing(z, expected).join('\n') + "\n\n" + z));
    }
};

QTEST_MAIN(TestZReport)
#include "tst_zreport.moc"
