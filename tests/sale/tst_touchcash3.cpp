// The multi-price screen on a demo till: cards from the local copies of the
// item list and descriptions, the price level box for cards and codes, the
// pack picker, "Exit" and the delivery customer, "New" and the closing's
// next "Delivery" bill, and a picture of the screen.
//
// Pictures: with TILL_SCREENSHOTS set to a folder, "screen" writes
// touchcash-multiprice.png there.

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include "data/db/sqliteconnection.h"
#include "sale/billsession.h"
#include "sale/closebill.h"
#include "sale/linecommands.h"
#include "sale/linelist.h"
#include "sale/multiprice.h"
#include "sale/p_touchcash3.h"
#include "saletill.h"
#include "ui/bublinkinglabel.h"
#include "ui/p_repmodule.h"

using db::Value;

namespace {

// The multi-price screen on a new "Take Away" bill, as the main window
// opens it.
struct Multi {
    SaleTill t;
    std::unique_ptr<sale::BillSession> session;
    std::unique_ptr<Tf_touchcash3> w;
    explicit Multi(const std::function<void(SaleTill&)>& before = {}) {
        if (!t.ready) return;
        if (before) before(t);
        t.bill().remove();
        session = std::make_unique<sale::BillSession>(*t.m, sale::BillKind::MultiPrice);
        session->showBills();
        if (!session->startBill()) return;
        w = std::make_unique<Tf_touchcash3>(*t.m);
        w->resize(1280, 719);
        w->show();
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // The local item list as a till import left it.
    void local(const QString& sql, const QList<Value>& params = {}) {
        t.m->local(QStringLiteral("stock.db")).exec(sql, params);
    }
    void category(const QString& caption) {
        for (auto* b : w->cxGrid2->findChildren<QPushButton*>())
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                settle();
                return;
            }
        QFAIL(qPrintable(caption));
    }
    void tapCard(const QString& descr) {
        QAbstractItemModel* cards = w->cxGrid1DBCardView1;
        for (int r = 0; r < cards->rowCount(); ++r) {
            const QModelIndex i = cards->index(r, 0);
            if (i.data().toString() != descr) continue;
            w->cxGrid1->scrollTo(i);
            QTest::mouseClick(w->cxGrid1->viewport(), Qt::LeftButton, {}, w->cxGrid1->visualRect(i).center());
            settle();
            return;
        }
        QFAIL(qPrintable(descr));
    }
    void level(const QString& box) { w->Cbprice->setCurrentText(box); }
    void type(const QString& code) {
        w->e_bar->setText(code);
        QTest::keyClick(w->e_bar, Qt::Key_Return);
        settle();
    }
};

}  // namespace

class TestTouchCash3 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    // The box picks every line's price, for cards and codes alike: 1
    // POSPRICE1, 2 PRICEC, 3 PRICEE; a level whose price is 0 falls back to
    // POSPRICE1, and so does a text that names no level.
    void priceLevels_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("descr");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("price");
        // Espresso: 3000, PRICEC 3500, PRICEE 2500. Cappuccino: 5000, 5500, no PRICEE.
        QTest::newRow("1") << "1002"
                           << "Cappuccino"
                           << "1"
                           << "5000";
        QTest::newRow("2") << "1002"
                           << "Cappuccino"
                           << "2"
                           << "5500";
        QTest::newRow("3") << "1001"
                           << "Espresso"
                           << "3"
                           << "2500";
        QTest::newRow("3 without PRICEE") << "1002"
                                          << "Cappuccino"
                                          << "3"
                                          << "5000";
        QTest::newRow("no level") << "1002"
                                  << "Cappuccino"
                                  << "x"
                                  << "5000";
    }
    void priceLevels() {
        QFETCH(QString, item);
        QFETCH(QString, descr);
        QFETCH(QString, box);
        QFETCH(QString, price);
        Multi sc;
        QVERIFY(sc.w);
        QCOMPARE(sc.w->Cbprice->currentText(), QStringLiteral("1"));
        sc.level(box);
        sc.category(QStringLiteral("Hot Drinks"));
        sc.tapCard(descr);
        sc.type(item);
        const QString line = QStringLiteral("%1 1x1@%2-0").arg(item, price);
        QCOMPARE(sc.t.lineSummary(), QStringList({line, line}));
    }

    // The cards come from the local copies: categories by their
    // descriptions, in the colour of their items; a card of an item sold in
    // packs shows the picker with every button, and the pack's own price is
    // kept even when it is 0.
    void localCardsAndPacks() {
        Multi sc([](SaleTill& t) {
            t.m->local(QStringLiteral("stock.db"))
                .exec(QStringLiteral(
                    "update stock set PRICE2 = 0, DESCR1 = 'Cola (local)' where ITEM = '2002'"));
        });
        QVERIFY(sc.w);
        QStringList tiles;
        for (auto* b : sc.w->cxGrid2->findChildren<QPushButton*>()) tiles << b->text();
        QCOMPARE(tiles,
                 QStringList({"Hot Drinks", "Cold Drinks", "Sandwiches", "Pizza", "Salads", "Desserts"}));
        sc.level(QStringLiteral("2"));
        sc.category(QStringLiteral("Cold Drinks"));
        sc.t.dlg.answer(QStringLiteral("selbar"), picked(2));
        sc.tapCard(QStringLiteral("Cola (local)"));
        QCOMPARE(sc.t.lineSummary(), QStringList{"2002 1x24@0-0"});
        QCOMPARE(sc.t.dlg.asked.last().extra.value(QStringLiteral("hideBlank")).toBool(), false);
        QCOMPARE(sc.t.line("CATREGORYID").asInt(), 2);
    }

    // Without the local item list the screen still sells by code, and says
    // why it shows no cards.
    void withoutLocalCards() {
        Multi sc([](SaleTill& t) { QVERIFY(QFile::remove(t.folder.file(QStringLiteral("stock.db")))); });
        QVERIFY(sc.w);
        QCOMPARE(sc.w->cxGrid1DBCardView1->rowCount(), 0);
        QVERIFY(sc.w->plabel->text().contains(QStringLiteral("stock.db")));
        sc.type(QStringLiteral("1001"));
        QCOMPARE(sc.t.lineCount(), 1);
    }

    // "Exit" keeps a take-away bill with lines on the screen; a customer
    // makes it a delivery order, which may be left.
    void exitAndDelivery() {
        Multi sc;
        QVERIFY(sc.w);
        sale::customerWindow() = [](Tposmodule&) {
            return std::optional<sale::ChosenCustomer>(
                sale::ChosenCustomer{1, QStringLiteral("Rami Haddad"), {}});
        };
        sc.type(QStringLiteral("1001"));
        QTest::mouseClick(sc.w->btnexit, Qt::LeftButton);
        QVERIFY(sc.w->isVisible());
        QCOMPARE(sc.t.dlg.asked.last().text, sale::kInvoiceNotEmpty);
        QTest::mouseClick(sc.w->RzBitBtn4, Qt::LeftButton);
        QCOMPARE(sc.t.billField("TABLENO").asString(), QStringLiteral("Delivery"));
        QCOMPARE(sc.t.billField("IACTIVE").asString(), QStringLiteral("D"));
        QCOMPARE(sc.t.billField("NAME").asString(), QStringLiteral("Rami Haddad"));
        // The delivery bill stays this screen's current bill.
        sc.w->refreshNow();
        QCOMPARE(sc.t.lineCount(), 1);
        QTest::mouseClick(sc.w->btnexit, Qt::LeftButton);
        QCOMPARE(sc.w->result(), int(QDialog::Accepted));
        sale::customerWindow() = {};
    }

    // "New" starts a delivery bill also beside an empty bill; closing the
    // only bill leaves a new delivery bill; "Cash In" closes nothing.
    void newAndClose() {
        Multi sc;
        QVERIFY(sc.w);
        Trepmodule rep(*sc.t.m);
        sc.w->cashAndPrint = [&rep](Tf_touchcash3& s) { sale::multiPriceCashAndPrint(s.session, rep); };
        const Value takeAway = sc.t.billField("ID").value();
        QTest::mouseClick(sc.w->RzBitBtn1, Qt::LeftButton);
        QCOMPARE(sc.t.billField("TABLENO").asString(), QStringLiteral("Delivery"));
        QCOMPARE(sc.t.billField("IACTIVE").asString(), QStringLiteral("D"));
        QCOMPARE(sc.t.bill().recordCount(), 2);
        sc.t.bill().remove();  // back to the take-away bill
        QCOMPARE(sc.t.billField("ID").value(), takeAway);
        sc.type(QStringLiteral("3005"));
        sc.t.dlg.ok(QStringLiteral("helpdesk"));
        QTest::mouseClick(sc.w->RzBitBtn6, Qt::LeftButton);
        QCOMPARE(sc.t.billField("IACTIVE").asString(), QStringLiteral("C"));
        sc.t.dlg.ok(QStringLiteral("closetable"), QStringLiteral("5301001"));
        QTest::mouseClick(sc.w->btnclose1, Qt::LeftButton);
        QCOMPARE(sc.t.m->pos().scalar("select IACTIVE from CURRFAC where ID = ?", {takeAway}).toString(),
                 QStringLiteral("False"));
        QCOMPARE(sc.t.billField("TABLENO").asString(), QStringLiteral("Delivery"));
        QCOMPARE(sc.t.billField("IACTIVE").asString(), QStringLiteral("D"));
        QCOMPARE(sc.t.lineCount(), 0);
    }

    // With MINUSQTY "YES", a minus quantity is checked at every key; a user
    // without posdelete finds the field emptied.
    void minusAtEveryKey() {
        Multi sc([](SaleTill& t) { t.set(QStringLiteral("MINUSQTY"), QStringLiteral("YES")); });
        QVERIFY(sc.w);
        QTest::keyClicks(sc.w->e_bar, QStringLiteral("-2"));
        QCOMPARE(sc.w->e_bar->text(), QStringLiteral("-2"));
        sc.t.dlg.ok(QStringLiteral("password"), QStringLiteral("1111"));  // the cashier: no posdelete
        QTest::keyClicks(sc.w->e_bar, QStringLiteral("*"));
        QCOMPARE(sc.w->e_bar->text(), QString());
        QCOMPARE(sc.t.lineCount(), 0);
    }

    // The logo at the head of the entry row is the till's "POS.jpg".
    void logo() {
        Multi sc;
        QVERIFY(sc.w);
        auto* logo = sc.w->findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(logo);
        QVERIFY(logo->isVisible());
        QVERIFY(!logo->pixmap().isNull());
    }

    // A bill of a few lines at the size the screen is designed for.
    void screen() {
        Multi sc;
        QVERIFY(sc.w);
        sc.t.bill().edit();
        sc.t.billField("NAME").setValue(QStringLiteral("Rami Haddad"));
        sc.t.bill().post();
        sc.category(QStringLiteral("Hot Drinks"));
        sc.tapCard(QStringLiteral("Espresso"));
        sc.level(QStringLiteral("2"));
        sc.tapCard(QStringLiteral("Caffe Latte"));
        sc.category(QStringLiteral("Sandwiches"));
        sc.tapCard(QStringLiteral("Club Sandwich"));
        QTest::mouseClick(sc.w->RzLabel2, Qt::LeftButton);
        QTest::mouseClick(sc.w->RzBitBtn1, Qt::LeftButton);
        sc.t.bill().first();
        sc.w->refreshNow();
        sc.settle();
        for (auto* l : sc.w->findChildren<TBUBlinkingLabel*>())
            if (l->Blinking()) l->setBlinking(false);
        const QPixmap picture = sc.w->grab();
        QCOMPARE(picture.size(), QSize(1280, 719));
        const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("touchcash-multiprice.png"))));
        }
        for (QPushButton* b : sc.w->findChildren<QPushButton*>()) {
            if (!b->isVisible()) continue;
            QVERIFY2(b->height() >= 34 && b->width() >= 34, qPrintable(b->objectName()));
            if (!b->text().isEmpty())
                QVERIFY2(b->fontMetrics().horizontalAdvance(QString(b->text()).replace(
                             QStringLiteral("&&"), QStringLiteral("&"))) <= b->width(),
                         qPrintable(b->text()));
        }
    }
};

QTEST_MAIN(TestTouchCash3)
#include "tst_touchcash3.moc"
