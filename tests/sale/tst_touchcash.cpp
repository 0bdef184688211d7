// The item menu on a demo till: its cards and line column, the card tap's
// own rules, "Booking" through the window, how the cash invoice opens it and
// takes the bill back (Enter = OK, "Back" = Cancel), the card layout store,
// and a picture of the screen.
//
// Pictures: with TILL_SCREENSHOTS set to a folder, "screen" writes
// touchcash-menu.png there.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QtTest>

#include "sale/itemcards.h"
#include "sale/linelist.h"
#include "sale/p_cashinv.h"
#include "sale/p_touchcash.h"
#include "saletill.h"
#include "ui/bublinkinglabel.h"
#include "ui/p_repmodule.h"

using db::Value;

namespace {

// The item menu on the demo till's open cash bill.
struct Menu {
    SaleTill t;
    std::unique_ptr<Tf_touchcash> w;
    explicit Menu(const std::function<void(SaleTill&)>& before = {}) {
        if (!t.ready) return;
        if (before) before(t);
        w = std::make_unique<Tf_touchcash>(*t.m);
        w->resize(1280, 719);
        w->show();
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    void category(const QString& caption) {
        for (auto* b : w->DBCtrlGrid2->findChildren<QPushButton*>())
            if (b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                settle();
                return;
            }
        QFAIL(qPrintable(caption));
    }
    void tapCard(const QString& descr) { tapCardOn(*w, descr); }
    static void tapCardOn(Tf_touchcash& w, const QString& descr) {
        for (int r = 0; r < w.sDBCardView1->rowCount(); ++r) {
            const QModelIndex i = w.sDBCardView1->index(r);
            if (i.data().toString() != descr) continue;
            w.s->scrollTo(i);
            QTest::mouseClick(w.s->viewport(), Qt::LeftButton, {}, w.s->visualRect(i).center());
            settle();
            return;
        }
        QFAIL(qPrintable(descr));
    }
};

}  // namespace

class TestTouchCash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    // What the screen shows, and a card tap: the line takes the item's own
    // YESNO, the price from the card, and "Booking" holds it back and
    // releases it.
    void cardsLinesAndBooking() {
        Menu sc([](SaleTill& t) {
            t.exec(QStringLiteral("update stock set yesno = 'NOM', vat = 11 where descr1 = 'Espresso'"));
        });
        QVERIFY(sc.t.ready);
        Tf_touchcash& w = *sc.w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Cash Invoice"));
        for (const char* name :
             {"RzBitBtn4", "btnback", "plabel", "lqty", "tttt", "RzLabel1", "RzLabel2", "RzBitBtn24", "cbsp",
              "RzBitBtn2", "RzPanel10", "RzBitBtn26", "s", "DBCtrlGrid2", "DBNavigator1"})
            QVERIFY2(w.findChild<QWidget*>(QString::fromLatin1(name)), name);
        for (const char* name : {"N1", "N01", "ExcludeVat1", "Barcodeslist1", "OpenInvoiceAfterPrint1",
                                 "Design1", "OpenDrawer1", "ShowBarcode1"})
            QVERIFY2(w.findChild<QAction*>(QString::fromLatin1(name)), name);
        // None of the touch cash screen's bill, closing and printing controls.
        for (const char* name :
             {"DBCtrlGrid1", "RzBitBtn6", "btnprint", "StatusBar1", "RzBitBtn16", "RzBitBtn22"}) {
            QWidget* c = w.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(!c || !c->isVisible(), name);
        }
        QVERIFY(!w.e_bar->isVisible());
        QCOMPARE(w.RzLabel2->text(), QStringLiteral("Booking"));
        QStringList grams;
        for (QPushButton* b : w.gramKeys) grams << b->text();
        QCOMPARE(grams, QStringList({"100 g", "200 g", "300 g", "400 g", "500 g", "50 g"}));
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("RzBitBtn26"))->text(), QStringLiteral("50 g"));
        QCOMPARE(w.categ->recordCount(), 6);

        // The card: DESCR1, POSPRICE1 and the item's VAT.
        const QModelIndex espresso = w.sDBCardView1->index(0);
        QCOMPARE(espresso.data().toString(), QStringLiteral("Espresso"));
        QCOMPARE(espresso.data(touch::CardModel::SecondPriceRole).toString(), QStringLiteral("11.00"));

        sc.tapCard(QStringLiteral("Espresso"));
        QCOMPARE(sc.t.lineCount(), 1);
        QCOMPARE(sc.t.line("YESNO").asString(), QStringLiteral("NOM"));
        QVERIFY(sc.t.played.isEmpty());
        // The list shows the line's DESCR.
        const QString descr = sc.t.line("DESCR").asString();
        QCOMPARE(w.tttt->model()->index(0, 1).data().toString(), descr);

        // "Booking" twice returns the line to "False"; a line already sent is
        // held back.
        QTest::mouseClick(w.RzLabel2, Qt::LeftButton);
        QCOMPARE(sc.t.line("PRN").asString(), QStringLiteral("BOOK"));
        QTest::mouseClick(w.RzLabel2, Qt::LeftButton);
        QCOMPARE(sc.t.line("PRN").asString(), QStringLiteral("False"));
        sc.t.lines().edit();
        sc.t.line("PRN").setValue(QStringLiteral("True"));
        sc.t.lines().post();
        QTest::mouseClick(w.RzLabel2, Qt::LeftButton);
        QCOMPARE(sc.t.line("PRN").asString(), QStringLiteral("BOOK"));
        QCOMPARE(sc.t.m->pos()
                     .scalar(QStringLiteral("select PRN from ITEMS where ID = ?"), {sc.t.line("ID").value()})
                     .toString(),
                 QStringLiteral("BOOK"));
    }

    // Enter anywhere is OK, "Back" and an empty code are Cancel; the cash
    // invoice saves the bill on OK only, and in every case frees the
    // window, reads the lines again and shows the new total.
    void handsTheBillBack() {
        SaleTill t;
        QVERIFY(t.ready);
        Trepmodule rep(*t.m);
        Tf_cashinv inv(*t.m, rep);
        inv.resize(1280, 800);
        inv.show();
        inv.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&inv));
        QTest::keyClicks(inv.e_bar, "1001");
        QTest::keyClick(inv.e_bar, Qt::Key_Return);
        QCOMPARE(t.lineCount(), 1);
        const Value billId = t.billField("ID").value();
        const QString before = inv.totalll->text();

        // Runs `inside` on the item menu once it shows, then gives its result.
        auto showMenu = [&](const std::function<void(Tf_touchcash&)>& inside) {
            bool ran = false;
            QTimer::singleShot(0, &inv, [&] {
                auto* menu = qobject_cast<Tf_touchcash*>(QApplication::activeModalWidget());
                QVERIFY(menu);
                QCOMPARE(menu, f_touchcash);
                Menu::settle();
                inside(*menu);
                ran = true;
                if (menu->isVisible()) menu->reject();
            });
            inv.command(QStringLiteral("Item Menu"));
            QVERIFY(ran);
            QCOMPARE(f_touchcash, nullptr);  // freed after the showing
        };

        int result = -1;
        showMenu([&](Tf_touchcash& menu) {
            Menu::tapCardOn(menu, QStringLiteral("Espresso"));
            // A bill being edited when Enter comes is saved by the cash invoice.
            t.bill().edit();
            t.billField("NAME").setValue(QStringLiteral("Walk-in"));
            QTest::keyClick(&menu, Qt::Key_Return);
            result = menu.result();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(t.lineCount(), 2);
        QVERIFY(!t.bill().isEditing());
        QCOMPARE(t.m->pos().scalar("select NAME from CURRFAC where ID = ?", {billId}).toString(),
                 QStringLiteral("Walk-in"));
        QVERIFY(inv.totalll->text() != before);
        QCOMPARE(Money::parse(inv.totalll->text()),
                 t.m->pos().scalar("select TOTAL from CURRFAC where ID = ?", {billId}).toMoney());
        QTRY_VERIFY(inv.e_bar->hasFocus());

        // "Back": Cancel; the line added stays (lines are written at once)
        // and the cash invoice shows it.
        const QString afterOk = inv.totalll->text();
        showMenu([&](Tf_touchcash& menu) {
            Menu::tapCardOn(menu, QStringLiteral("Espresso"));
            QTest::mouseClick(menu.btnback, Qt::LeftButton);
            result = menu.result();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(t.lineCount(), 3);
        QVERIFY(inv.totalll->text() != afterOk);

        // An empty code reaching the entry leaves as "Back" does.
        showMenu([&](Tf_touchcash& menu) {
            menu.e_bar->clear();
            menu.e_barKeyDown();
            result = menu.isVisible() ? -1 : menu.result();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(t.lineCount(), 3);
    }

    // The card view's layout is kept in "toushcashm" only for a user who
    // may design the screens.
    void layoutStoreFollowsUdesign_data() {
        QTest::addColumn<QString>("udesign");
        QTest::addColumn<bool>("kept");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("False") << "False" << false;
    }
    void layoutStoreFollowsUdesign() {
        QFETCH(QString, udesign);
        QFETCH(bool, kept);
        Menu sc([&](SaleTill& t) {
            t.m->touser->edit();
            (*t.m->touser)[QStringLiteral("UDESIGN")].setValue(udesign);
            t.m->touser->post();
        });
        QVERIFY(sc.t.ready);
        const QString file = sc.w->toushviewm.fileName();
        QVERIFY(!QFile::exists(file));
        sc.w->accept();
        QCOMPARE(QFile::exists(file), kept);
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("toushcashm"));
    }

    // A bill of a few lines at the size the screen is designed for.
    void screen() {
        Menu sc;
        QVERIFY(sc.t.ready);
        SaleTill& t = sc.t;
        t.bill().edit();
        t.billField("NAME").setValue(QStringLiteral("Rami Haddad"));
        t.bill().post();
        sc.tapCard(QStringLiteral("Espresso"));
        sc.tapCard(QStringLiteral("Cappuccino"));
        sc.category(QStringLiteral("Sandwiches"));
        sc.tapCard(QStringLiteral("Club Sandwich"));
        QTest::mouseClick(sc.w->RzLabel2, Qt::LeftButton);
        QCOMPARE(t.lineCount(), 3);
        QVERIFY(sc.w->sDBCardView1->rowCount() > 0);
        sc.settle();
        for (auto* l : sc.w->findChildren<TBUBlinkingLabel*>())
            if (l->Blinking()) l->setBlinking(false);
        // Every key is big enough for a finger, and every caption fits.
        for (QPushButton* b : sc.w->findChildren<QPushButton*>()) {
            if (!b->isVisible()) continue;
            QVERIFY2(b->height() >= 34 && b->width() >= 34, qPrintable(b->objectName()));
            if (!b->text().isEmpty())
                QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width(), qPrintable(b->text()));
        }
        const QPixmap picture = sc.w->grab();
        QCOMPARE(picture.size(), QSize(1280, 719));
        const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("touchcash-menu.png"))));
        }
    }
};

QTEST_MAIN(TestTouchCash)
#include "tst_touchcash.moc"
