// What each send to the kitchen prints, read back from the folder printers
// of a demo till: a table's "Back" twice, the member-card closing run again
// after its receipt did not print, the cash closing run again; each with
// station tickets and on a kitchen-screen till, and with a line added
// between the two sends. A send's tickets carry the lines that this send
// sends, never those an earlier send already sent or numbered; every line
// is on each ticket it belongs to once, however many sends it takes (a line
// held back by its station's printer reaches the chef with its station).

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "pdftext.h"
#include "sale/closebill.h"
#include "sale/tender.h"
#include "tabletill.h"

using db::Value;
using sale::CloseStatus;

namespace {

enum class Send { TableBack, CardRerun, CashRerun };

// The dishes of the demo rung in these sends, by the first word of their
// names (a long name may wrap on a narrow ticket).
const QStringList kDishes = {"Cappuccino", "Club", "Pizza", "Caffe", "Burger", "Tea"};

// Every printed PDF of the till's folder.
QSet<QString> printedFiles(const QString& folder) {
    QSet<QString> out;
    QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) out.insert(it.next());
    return out;
}

// "BAR Tea" for every dish on every ticket printed since `before` (the
// receipts left out), sorted.
QStringList ticketsSince(const QString& folder, const QSet<QString>& before, const QString& receipts) {
    QStringList out;
    for (const QString& file : printedFiles(folder)) {
        if (before.contains(file)) continue;
        const QFileInfo info(file);
        if (QDir(info.absolutePath()) == QDir(receipts)) continue;
        const QString text = pdfText(file);
        for (const QString& dish : kDishes)
            if (text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(dish))))
                out << info.dir().dirName() + u' ' + dish;
    }
    out.sort();
    return out;
}

// A folder printer that refuses every job: its folder is a file.
QString blockedPrinter(const TillTestFolder& folder) {
    QFile blocker(folder.file(QStringLiteral("blocked")));
    if (blocker.open(QIODevice::WriteOnly)) blocker.close();
    return folder.file(QStringLiteral("blocked/receipts"));
}

// The tender of the cash closing: 50,000 handed over.
void tender(SaleTill& t) {
    sale::Tender cash;
    cash.start(t.billField("TOTAL").asMoney(), t.billField("CURRVALLC").asMoney());
    cash.press(QStringLiteral("50000"));
    QCOMPARE(sale::closeInvoice(*t.m->CURRFAC, cash), QString());
}

}  // namespace

class TestKitchenSends : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void secondSend_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("send");
        // The printer that refuses the first send: the receipt's (PINVOICE)
        // or the bar's (BAR). It accepts the second.
        QTest::addColumn<QString>("refusing");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        // `n` chef tickets with each dish.
        const auto chef = [](int n, const QStringList& dishes) {
            QStringList out;
            for (const QString& dish : dishes)
                for (int i = 0; i < n; ++i) out << QStringLiteral("CHEF ") + dish;
            return out;
        };
        // A table: Cappuccino and Club Sandwich, "Back"; then a pizza, "Back".
        // Three chef tickets each time.
        QTest::newRow("table Back twice, tickets")
            << "PRN" << int(Send::TableBack) << QString()
            << (chef(3, {"Cappuccino", "Club"}) + QStringList{"BAR Cappuccino", "KITCHEN Club"})
            << (chef(3, {"Pizza"}) + QStringList{"PIZZA Pizza"});
        QTest::newRow("table Back twice, kitchen screen")
            << "SCREEN" << int(Send::TableBack) << QString() << chef(3, {"Cappuccino", "Club"})
            << chef(3, {"Pizza"});
        // The bar's printer refuses the first Back: the Cappuccino waits for
        // it, and reaches the bar and the chef with the pizza.
        QTest::newRow("table Back twice, bar refused first")
            << "PRN" << int(Send::TableBack) << "BAR" << (chef(3, {"Club"}) + QStringList{"KITCHEN Club"})
            << (chef(3, {"Cappuccino", "Pizza"}) + QStringList{"BAR Cappuccino", "PIZZA Pizza"});
        // The member card: Caffe Latte and Burger, the receipt refused; then
        // Tea, the receipt printed. No chef tickets; the stations get paper
        // tickets in both modes.
        for (const char* order : {"PRN", "SCREEN"})
            QTest::newRow(qPrintable(QStringLiteral("card closing run again, %1").arg(order)))
                << order << int(Send::CardRerun) << "PINVOICE" << QStringList{"BAR Caffe", "KITCHEN Burger"}
                << QStringList{"BAR Tea"};
        // Cash: the same, with two chef tickets (the chef's and the pass's)
        // at each closing.
        QTest::newRow("cash closing run again, tickets")
            << "PRN" << int(Send::CashRerun) << "PINVOICE"
            << (chef(2, {"Burger", "Caffe"}) + QStringList{"BAR Caffe", "KITCHEN Burger"})
            << (chef(2, {"Tea"}) + QStringList{"BAR Tea"});
        QTest::newRow("cash closing run again, kitchen screen")
            << "SCREEN" << int(Send::CashRerun) << "PINVOICE" << chef(2, {"Burger", "Caffe"})
            << chef(2, {"Tea"});
        // The bar refuses the first closing: the Caffe Latte stays unsent
        // and goes to the bar and the chef with the Tea.
        QTest::newRow("cash closing run again, bar refused first")
            << "PRN" << int(Send::CashRerun) << "BAR" << (chef(2, {"Burger"}) + QStringList{"KITCHEN Burger"})
            << (chef(2, {"Caffe", "Tea"}) + QStringList{"BAR Caffe", "BAR Tea"});
    }
    void secondSend() {
        QFETCH(QString, order);
        QFETCH(int, send);
        QFETCH(QString, refusing);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        first.sort();
        second.sort();
        const Send way = Send(send);
        std::unique_ptr<SaleTill> till;
        if (way == Send::TableBack)
            till = std::make_unique<OpenTableTill>();
        else
            till = std::make_unique<SaleTill>();
        SaleTill& t = *till;
        QVERIFY(t.ready);
        t.set(QStringLiteral("ORDERSCREEN"), order);
        const QString folder = t.folder.path();
        const QString receipts = t.m->setting(QStringLiteral("PINVOICE"));
        QVERIFY(QDir(t.m->setting(QStringLiteral("ORDERCHEF"))).dirName() == "CHEF");
        auto enter = [&](const char* code) {
            QCOMPARE(int(sale::enterCode(*t.s, QString::fromLatin1(code)).outcome),
                     int(sale::EntryOutcome::Line));
        };
        QSet<QString> before = printedFiles(folder);
        // The refusing printer for the first send; its own again for the second.
        const QString accepting = refusing.isEmpty() ? QString() : t.m->setting(refusing);
        if (!refusing.isEmpty()) t.set(refusing, blockedPrinter(t.folder));
        const bool barRefused = refusing == QLatin1String("BAR");

        if (way == Send::TableBack) {
            auto& table = static_cast<OpenTableTill&>(t);
            enter("1002");
            enter("3002");
            QCOMPARE(int(sale::sendTableOrder(*t.s, *table.rep).status),
                     int(barRefused ? CloseStatus::KitchenPending : CloseStatus::Sent));
            QCOMPARE(ticketsSince(folder, before, receipts), first);
            before = printedFiles(folder);
            t.lines().last();
            enter("4001");
            if (!refusing.isEmpty()) t.set(refusing, accepting);
            QCOMPARE(int(sale::sendTableOrder(*t.s, *table.rep).status), int(CloseStatus::Sent));
        } else {
            Trepmodule rep(*t.m);
            enter("1003");
            enter("3005");
            if (way == Send::CardRerun) {
                ui::Answer card;
                card.accepted = true;
                card.text = "9001";
                card.extra = {{"SID", "5301001"}, {"SNAME", "Nassar Trading"}, {"DISCOUNT", "0"}};
                t.dlg.answer("barcode", card);
                t.dlg.ok("helpdesk");
            } else {
                tender(t);
                t.dlg.ok("closetable", "5301001");
            }
            if (!barRefused) t.dlg.cancel("confirm");  // no second try of the receipt
            const auto close = [&] {
                return way == Send::CardRerun ? sale::creditCardAndPrint(*t.m, rep)
                                              : sale::cashAndPrint(*t.m, rep);
            };
            QCOMPARE(int(close().status),
                     int(barRefused ? CloseStatus::KitchenPending : CloseStatus::ReceiptPending));
            QCOMPARE(ticketsSince(folder, before, receipts), first);
            before = printedFiles(folder);
            t.lines().last();
            enter("1004");
            t.set(refusing, accepting);
            QCOMPARE(int(close().status), int(CloseStatus::Closed));
        }
        QCOMPARE(ticketsSince(folder, before, receipts), second);
    }
};

QTEST_MAIN(TestKitchenSends)
#include "tst_kitchensends.moc"
