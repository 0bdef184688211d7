// What each send to the kitchen prints, read back from the folder printers
// of a demo till: a table's "Back" twice, the member-card closing run again
// after its receipt did not print, the cash closing run again; each with
// station tickets and on a kitchen-screen till. A send's tickets carry the
// lines that this send sends, never those an earlier send already sent or
// numbered.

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
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        // A table: Cappuccino and Club Sandwich, "Back"; then a pizza, "Back".
        // Three chef tickets each time.
        const QStringList chefRound1 = {"CHEF Cappuccino", "CHEF Cappuccino", "CHEF Cappuccino",
                                        "CHEF Club",       "CHEF Club",       "CHEF Club"};
        const QStringList chefRound2 = {"CHEF Pizza", "CHEF Pizza", "CHEF Pizza"};
        QTest::newRow("table Back twice, tickets")
            << "PRN" << int(Send::TableBack) << (chefRound1 + QStringList{"BAR Cappuccino", "KITCHEN Club"})
            << (chefRound2 + QStringList{"PIZZA Pizza"});
        QTest::newRow("table Back twice, kitchen screen")
            << "SCREEN" << int(Send::TableBack) << chefRound1 << chefRound2;
        // The member card: Caffe Latte and Burger, the receipt refused; then
        // Tea, the receipt printed. No chef tickets; the stations get paper
        // tickets in both modes.
        for (const char* order : {"PRN", "SCREEN"})
            QTest::newRow(qPrintable(QStringLiteral("card closing run again, %1").arg(order)))
                << order << int(Send::CardRerun) << QStringList{"BAR Caffe", "KITCHEN Burger"}
                << QStringList{"BAR Tea"};
        // Cash: the same, with two chef tickets at the first closing.
        QTest::newRow("cash closing run again, tickets")
            << "PRN" << int(Send::CashRerun) << QStringList{"BAR Caffe",  "CHEF Burger", "CHEF Burger",
                                                            "CHEF Caffe", "CHEF Caffe",  "KITCHEN Burger"}
            << QStringList{"BAR Tea"};
        QTest::newRow("cash closing run again, kitchen screen")
            << "SCREEN" << int(Send::CashRerun)
            << QStringList{"CHEF Burger", "CHEF Burger", "CHEF Caffe", "CHEF Caffe"} << QStringList();
    }
    void secondSend() {
        QFETCH(QString, order);
        QFETCH(int, send);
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

        if (way == Send::TableBack) {
            auto& table = static_cast<OpenTableTill&>(t);
            enter("1002");
            enter("3002");
            QCOMPARE(int(sale::sendTableOrder(*t.s, *table.rep).status), int(CloseStatus::Sent));
            QCOMPARE(ticketsSince(folder, before, receipts), first);
            before = printedFiles(folder);
            t.lines().last();
            enter("4001");
            QCOMPARE(int(sale::sendTableOrder(*t.s, *table.rep).status), int(CloseStatus::Sent));
        } else {
            Trepmodule rep(*t.m);
            const QString accepting = receipts;
            t.set(QStringLiteral("PINVOICE"), blockedPrinter(t.folder));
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
            t.dlg.cancel("confirm");  // no second try of the receipt
            const auto close = [&] {
                return way == Send::CardRerun ? sale::creditCardAndPrint(*t.m, rep)
                                              : sale::cashAndPrint(*t.m, rep);
            };
            QCOMPARE(int(close().status), int(CloseStatus::ReceiptPending));
            QCOMPARE(ticketsSince(folder, before, receipts), first);
            before = printedFiles(folder);
            t.lines().last();
            enter("1004");
            t.set(QStringLiteral("PINVOICE"), accepting);
            QCOMPARE(int(close().status), int(CloseStatus::Closed));
        }
        QCOMPARE(ticketsSince(folder, before, receipts), second);
    }
};

QTEST_MAIN(TestKitchenSends)
#include "tst_kitchensends.moc"
