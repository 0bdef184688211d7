// The touch cash screen, driven headless on a demo till: category tiles
// and item cards, the pack picker, the keypad, codes typed and scanned into
// the entry field, the labels, the way out, the launcher, and pictures of
// the screen.
//
// Pictures: with TILL_SCREENSHOTS set to a folder, the "screenshots" test
// writes touchcash-1024x768.png, -1280x720.png and -1920x1080.png there.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QtTest>

#include "app/p_pospr.h"
#include "data/datasetmodel.h"
#include "data/linearith.h"
#include "sale/p_touchcash2.h"
#include "sale/saleloops.h"
#include "sale/touchcash_launch.h"
#include "saletill.h"
#include "ui/bublinkinglabel.h"

namespace {

// The screen on a demo till's open cash bill.
struct Screen {
    SaleTill t;
    std::unique_ptr<Tf_touchcash2> w;
    explicit Screen(QSize size = {1024, 768}, const std::function<void(SaleTill&)>& before = {}) {
        if (!t.ready) return;
        if (before) before(t);
        w = std::make_unique<Tf_touchcash2>(*t.m);
        w->resize(size);
        w->show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    QPushButton* tile(const QString& caption) {
        for (auto* b : w->DBCtrlGrid2->findChildren<QPushButton*>())
            if (b->text() == caption) return b;
        return nullptr;
    }
    QModelIndex card(const QString& descr) {
        for (int r = 0; r < w->sDBCardView1->rowCount(); ++r) {
            const QModelIndex i = w->sDBCardView1->index(r);
            if (i.data().toString() == descr) return i;
        }
        return {};
    }
    void tapCard(const QString& descr, Qt::MouseButton button = Qt::LeftButton) {
        const QModelIndex i = card(descr);
        QVERIFY2(i.isValid(), qPrintable(descr));
        w->s->scrollTo(i);
        QTest::mouseClick(w->s->viewport(), button, {}, w->s->visualRect(i).center());
        settle();
    }
    void category(const QString& caption) {
        QPushButton* b = tile(caption);
        QVERIFY2(b, qPrintable(caption));
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    void type(const QString& code) {
        QTest::keyClicks(w->e_bar, code);
        QTest::keyClick(w->e_bar, Qt::Key_Return);
        settle();
    }
    QPushButton* key(const QString& caption) {
        for (auto* b : w->digitKeys)
            if (b->text() == caption) return b;
        return nullptr;
    }
};

}  // namespace

class TestTouchCash2 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void layout() {
        Screen sc;
        QVERIFY(sc.t.ready);
        Tf_touchcash2& w = *sc.w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Cash Invoice"));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        for (const char* name :
             {"e_bar",        "plabel",    "lqty",      "tttt",        "RzLabel1",    "RzLabel2",
              "RzBitBtn24",   "mylqty",    "cbsp",      "RzBitBtn5",   "RzBitBtn15",  "RzBitBtn2",
              "RzBitBtn16",   "RzPanel10", "s",         "DBCtrlGrid1", "DBCtrlGrid2", "DBNavigator1",
              "DBNavigator2", "btnexit",   "RzBitBtn8", "RzBitBtn3",   "RzBitBtn4",   "RzBitBtn29",
              "btnclose1",    "RzBitBtn6", "rzcedit",   "btnprint",    "RzBitBtn28",  "RzBitBtn1",
              "StatusBar1",   "us"})
            QVERIFY2(w.findChild<QWidget*>(QString::fromLatin1(name)), name);
        QVERIFY(!w.btnclose1->isVisible());
        QVERIFY(!w.RzBitBtn22->isVisible());
        QCOMPARE(w.RzBitBtn6->text(), QStringLiteral("Cash\nIn/Back"));
        QCOMPARE(w.gramKeys.first()->text(), QStringLiteral("050 g"));
        QCOMPARE(w.findChild<QWidget*>(QStringLiteral("leftColumn"))->width(), 256);  // a quarter of 1024
        // The demo's six categories, in MYRATE order; the first one's cards.
        QCOMPARE(w.categ->recordCount(), 6);
        QVERIFY(sc.tile(QStringLiteral("Hot Drinks"))->isChecked());
        QCOMPARE(w.sDBCardView1->rowCount(), 5);
        QCOMPARE(w.plabel->text(), QStringLiteral("Take Away"));
        QVERIFY(w.e_bar->hasFocus());
        QCOMPARE(w.lmyprn->text(), QStringLiteral("ON"));
    }

    // One full ring-up by touch and by scanner.
    void ringUp() {
        Screen sc;
        QVERIFY(sc.t.ready);
        Tf_touchcash2& w = *sc.w;
        SaleTill& t = sc.t;

        sc.category(QStringLiteral("Cold Drinks"));
        QCOMPARE(w.sDBCardView1->rowCount(), 6);
        t.dlg.answer(QStringLiteral("selbar"), picked(1));  // the six-pack
        sc.tapCard(QStringLiteral("Cola"));
        QCOMPARE(t.lineSummary(), QStringList{"2002 1x6@11000-0"});
        QCOMPARE(w.ltotal->text(), QStringLiteral("11,000.00"));
        QCOMPARE(t.played.last(), QStringLiteral("recycle"));

        QTest::mouseClick(sc.key(QStringLiteral("3")), Qt::LeftButton);
        sc.settle();
        QCOMPARE(t.line("QTY").asMoney(), M("3"));
        QCOMPARE(w.ltotal->text(), QStringLiteral("33,000.00"));
        QCOMPARE(w.mylqty->text(), QStringLiteral("18.00"));

        sc.type(QStringLiteral("1001"));  // Espresso by code
        QCOMPARE(w.plabel->text(), sale::kItemExist);
        QVERIFY(w.e_bar->text().isEmpty());
        QCOMPARE(w.ltotal->text(), QStringLiteral("36,000.00"));
        QCOMPARE(w.ttttDBTableView1->rowCount(), 2);
        QCOMPARE(w.tttt->currentIndex().row(), 1);  // the new line is the current one
        QCOMPARE(w.footerCount->toolTip(), QStringLiteral("2 lines"));

        sc.type(QStringLiteral("2"));  // a quantity for the next item
        QVERIFY(w.lqty->isVisible());
        QCOMPARE(w.lqty->text(), QStringLiteral("2"));
        QVERIFY(w.lqty->Blinking());
        sc.type(QStringLiteral("5290001000011"));  // Water, from the extra barcodes
        QVERIFY(!w.lqty->isVisible());
        QCOMPARE(t.lineSummary(), QStringList({"2002 3x6@11000-0", "1001 1x1@3000-0", "2001 2x1@1000-0"}));
        QCOMPARE(w.ltotal->text(), QStringLiteral("38,000.00"));

        sc.type(QStringLiteral("99999999"));
        QCOMPARE(w.plabel->text(), sale::kItemNotExist);
        QVERIFY(w.plabel->Blinking());
        QCOMPARE(t.played.last(), QStringLiteral("ringin"));

        QTest::mouseClick(w.RzBitBtn6, Qt::LeftButton);  // payment comes with the tender dialog
        QCOMPARE(t.dlg.messages().last(), QStringLiteral("\"Cash In/Back\" is not available yet."));
        QVERIFY(w.isVisible());
    }

    void cardMenuAndPrintedBill() {
        Screen sc;
        QVERIFY(sc.t.ready);
        SaleTill& t = sc.t;
        QTimer::singleShot(50, [] {
            if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        });
        sc.tapCard(QStringLiteral("Espresso"), Qt::RightButton);
        QCOMPARE(t.lineCount(), 0);
        t.bill().edit();
        t.billField("PRN").setValue(QStringLiteral("True"));
        t.bill().post();
        sc.tapCard(QStringLiteral("Espresso"));
        QCOMPARE(t.lineCount(), 0);
        QVERIFY(t.dlg.messages().isEmpty());
    }

    void specialPriceBox() {
        Screen sc;
        QVERIFY(sc.t.ready);
        QVERIFY(!lineArithmeticHooks().specialPriceTicked());
        QTest::mouseClick(sc.w->cbsp, Qt::LeftButton);
        QVERIFY(lineArithmeticHooks().specialPriceTicked());
        sc.tapCard(QStringLiteral("Espresso"));
        QCOMPARE(sc.t.lineSummary(), QStringList{"1001 1x1@2500-0"});
        sc.w.reset();
        QVERIFY(!lineArithmeticHooks().specialPriceTicked());  // the screen is gone
    }

    void keysAndMenus() {
        Screen sc;
        QVERIFY(sc.t.ready);
        Tf_touchcash2& w = *sc.w;
        SaleTill& t = sc.t;
        sc.type(QStringLiteral("1001"));
        QTest::mouseClick(w.gramKeys[3], Qt::LeftButton);  // "250 g"
        QCOMPARE(t.line("QTY").asMoney(), M("0.25"));
        QVERIFY(t.billField("VAT").asMoney() > Money());
        QTest::keyClick(w.e_bar, Qt::Key_V, Qt::ControlModifier);  // "Exclude Vat", not paste
        QCOMPARE(t.billField("VAT").asMoney(), Money());
        QVERIFY(w.e_bar->text().isEmpty());
        QTest::mouseClick(w.btnexit, Qt::LeftButton);
        QCOMPARE(t.billField("TABLENO").asString(), QStringLiteral("Dine In"));
        QCOMPARE(w.plabel->text(), QStringLiteral("Dine In"));
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);  // "New"
        sc.settle();
        QCOMPARE(t.bill().recordCount(), 2);
        QCOMPARE(w.DBCtrlGrid1->widget()->findChildren<QPushButton*>().size(), 2);
        QCOMPARE(w.ltotal->text(), QStringLiteral("0.00"));
        // Back to the first bill through the strip.
        QTest::mouseClick(w.DBCtrlGrid1->widget()->findChildren<QPushButton*>().first(), Qt::LeftButton);
        QCOMPARE(t.lineCount(), 1);
        QCOMPARE(w.ltotal->text(), QStringLiteral("750.00"));
    }

    void whereIs() {
        Screen sc({1024, 768}, [](SaleTill& t) {
            t.addItem(QStringLiteral("7101"), M("10"), {{"WHEREIS", "5"}, {"CATEGORY", "6"}});
            t.exec(QStringLiteral("update stock set whereis = '4' where item = '6001'"));
            t.set(QStringLiteral("WHEREIS"), 5);
        });
        QVERIFY(sc.t.ready);
        QCOMPARE(sc.w->categ->recordCount(), 1);
        QVERIFY(sc.tile(QStringLiteral("Desserts")));
        QCOMPARE(sc.w->sDBCardView1->rowCount(), 1);
        QVERIFY(sc.card(QStringLiteral("Item 7101")).isValid());
    }

    void emptyBillLeavesWithOk() {
        Screen sc;
        QVERIFY(sc.t.ready);
        sc.type(QString());  // Enter alone is "Cash In/Back"
        QCOMPARE(sc.w->result(), int(QDialog::Accepted));
        QVERIFY(!sc.w->isVisible());
    }

    void launcher() {
        SaleTill t;
        QVERIFY(t.ready);
        t.m->CURRFAC->close();
        t.m->CURRFAC->setSqlLine(1, QStringLiteral(" "));
        const auto bills = [&] {
            return t.m->pos().scalar(QStringLiteral("select count(*) from currfac")).toInt();
        };
        const auto before = bills();
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<Tf_touchcash2*>(QApplication::activeModalWidget());
            QVERIFY(w);
            seen = true;
            QVERIFY(!w->btnprint->isVisibleTo(w));
            QCOMPARE((*t.m->CURRFAC)[QStringLiteral("TABLENO")].asString(), QStringLiteral("Take Away"));
            QTest::mouseClick(w->RzBitBtn6, Qt::LeftButton);  // an empty bill: the screen closes
        });
        const auto show = [&](bool multi) { return showTouchCashScreen(*t.m, nullptr, multi); };
        sale::runTouchCash(*t.m, show);
        QVERIFY(seen);
        QCOMPARE(bills(), before);  // the empty bill is gone again
        QVERIFY(!t.m->CURRFAC->isActive());
        QCOMPARE(t.m->CURRFAC->sql().value(1), QStringLiteral(" "));

        t.set(QStringLiteral("MILTIPRICE"), 1);
        sale::runTouchCash(*t.m, show);
        QCOMPARE(t.dlg.messages().last(),
                 QStringLiteral("The multi-price touch screen is not available yet."));
        QCOMPARE(bills(), before);
    }

    // A bill of a dozen lines, rendered at three screen sizes.
    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void screenshots() {
        QFETCH(QSize, size);
        Screen sc(size);
        QVERIFY(sc.t.ready);
        SaleTill& t = sc.t;
        t.bill().edit();
        t.billField("NAME").setValue(QStringLiteral("Rami Haddad"));
        t.bill().post();
        sc.category(QStringLiteral("Hot Drinks"));
        sc.tapCard(QStringLiteral("Espresso"));
        sc.tapCard(QStringLiteral("Cappuccino"));
        QTest::mouseClick(sc.key(QStringLiteral("2")), Qt::LeftButton);
        sc.tapCard(QStringLiteral("Tea"));
        sc.category(QStringLiteral("Pizza"));
        t.dlg.answer(QStringLiteral("formula"), picked(0));
        sc.tapCard(QStringLiteral("Pizza Margherita"));
        sc.tapCard(QStringLiteral("Pizza Pepperoni"));
        sc.category(QStringLiteral("Sandwiches"));
        sc.tapCard(QStringLiteral("Club Sandwich"));
        sc.tapCard(QStringLiteral("Burger"));
        for (const char* code : {"5290002000027", "5290001000011", "5001", "6002", "3"})
            sc.type(QString::fromLatin1(code));
        sc.category(QStringLiteral("Cold Drinks"));
        QCOMPARE(t.lineCount(), 12);
        QVERIFY(!sc.w->ltotal->text().isEmpty());
        sc.settle();
        // Blinking labels are hidden half of the time: show them for the picture.
        for (auto* l : sc.w->findChildren<TBUBlinkingLabel*>())
            if (l->Blinking()) l->setBlinking(false);
        const QPixmap picture = sc.w->grab();
        QCOMPARE(picture.size(), size);
        const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(picture.save(QDir(folder).filePath(
                QStringLiteral("touchcash-%1x%2.png").arg(size.width()).arg(size.height()))));
        }
    }
};

QTEST_MAIN(TestTouchCash2)
#include "tst_touchcash2.moc"
