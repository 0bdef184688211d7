// The incoming-call window "Ringing" with the program's own windows: the
// main window and its hot keys, the tables board, the sale screens and the
// customer window, driven through the window system as a cashier's hands
// would. Taking a call never freezes the till, a sale screen keeps its bill
// whether the customer window is cancelled or a delivery is taken, a table's
// bill is never given up for a delivery, and Escape closes "Ringing"
// wherever the keyboard is.
//
// Registered twice: on the offscreen platform, and on a private X server
// without a window manager (TILL_TEST_X_SERVER, see xserver.h), where
// activation and focus are the X server's. A regression that loops is
// stopped by the test function time limit set in main().

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/p_pospr.h"
#include "data/p_posmodule.h"
#include "restaurant/callerlink.h"
#include "restaurant/p_mytel.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/p_touchinv.h"
#include "sale/billstrip.h"
#include "sale/dialogs_sale.h"
#include "sale/linecommands.h"
#include "sale/p_telep.h"
#include "sale/p_touchcash2.h"
#include "sale/p_touchcash3.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/bublinkinglabel.h"
#include "ui/widgetdialogs.h"
#include "xserver.h"

using db::Value;

namespace {

// The program as it starts: the main window with its hot keys and
// "Ringing", the real customer window; other questions are scripted.
struct Till {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    ui::WidgetDialogs real;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<Tf_pospr> w;
    std::unique_ptr<Tf_mytel> ringing;
    bool ready = false;

    explicit Till(int multiPrice = 0) {
        folder.installTemplates();
        dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        m = std::make_unique<Tposmodule>();
        if (m->DataModuleCreate() != Tposmodule::StartResult::Ready) return;
        m->pos().exec(QStringLiteral("update configs set miltiprice = ?"), {Value(multiPrice)});
        m->CONFIGS->close();
        m->CONFIGS->open();
        dlg.asked.clear();
        ui::registerCustomerDialogs(real);  // the customer window itself
        w = std::make_unique<Tf_pospr>(*m);
        ringing = std::make_unique<Tf_mytel>(w.get());
        w->installHotKeys(ringing.get());
        w->show();
        ready = QTest::qWaitForWindowExposed(w.get());
        w->activateWindow();
    }
    ~Till() { sale::customerWindow() = {}; }

    Value currentBill() const {
        Dataset& bills = *m->CURRFAC;
        if (!bills.isActive() || bills.isEmpty()) return {};
        return bills[QStringLiteral("ID")].value();
    }
    int lines() const { return m->items->isActive() ? m->items->recordCount() : -1; }
    // An open table of the first hall with two lines.
    void openTable(const QString& tableNo) {
        const Value id = m->pos().scalar(QStringLiteral("execute procedure GETNEXTC"));
        const Value hall = m->pos().scalar(QStringLiteral("select min(ID) from MYZALE"));
        m->pos().exec(
            QStringLiteral("insert into CURRFAC (ID, AUTONO, TABLENO, IACTIVE, ZALEID, USER_, NAME, "
                           "TOTAL) values (?, ?, ?, 'True', ?, 'Manager', 'Rami Haddad', 2000)"),
            {id, id, tableNo, hall});
        for (int i = 0; i < 2; ++i)
            m->pos().exec(QStringLiteral("insert into ITEMS (ID, CURRFAC, ITEM, QTY, PRICE, TOTAL) "
                                         "values (gen_id(GENITEMS, 1), ?, '1001', 1, 1000, 1000)"),
                          {id});
    }
};

QWidget* activeWindow() {
    return QApplication::activeWindow();
}

// Runs `step` once the modal window of type W is up and exposed; fails (and
// closes whatever is modal) when it does not come within 10 s, so that a
// failing step never leaves the test waiting.
template <class W>
void whenUp(const std::function<void(W&)>& step, const char* what) {
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [step, what, deadline, poll] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) {
            if (!deadline->hasExpired()) {
                QTimer::singleShot(10, *poll);
                return;
            }
            qWarning("%s did not come up", what);
            if (QWidget* top = QApplication::activeModalWidget()) top->close();
            return;
        }
        if (!QTest::qWaitForWindowExposed(w)) qWarning("%s is not exposed", what);
        step(*w);
    };
    QTimer::singleShot(0, *poll);
}

void tap(QWidget* widget, QPoint at = {}) {
    if (!realTap(widget, at)) qWarning("the tap could not be made");
}

// "Ringing" up with the keyboard, over the active modal window.
bool ringingUp(Tf_mytel& ringing) {
    if (!QTest::qWaitFor([&] { return ringing.isVisible() && activeWindow() == &ringing; }, 5000)) {
        qWarning("\"Ringing\" is not up with the keyboard");
        return false;
    }
    return QTest::qWaitForWindowExposed(&ringing);
}

// "New Delivery" in "Ringing", and Cancel in the customer window it opens.
// True when the customer window came and went.
bool newDeliveryCancelled(Tf_mytel& ringing) {
    bool cancelled = false;
    whenUp<Tf_telep>(
        [&](Tf_telep& customer) {
            tap(customer.BitBtn2);
            cancelled = QTest::qWaitFor([&] { return !customer.isVisible(); }, 5000);
        },
        "the customer window");
    tap(ringing.RzBitBtn1);
    return QTest::qWaitFor([&] { return cancelled; }, 10000);
}

// What "New Delivery" in "Ringing" came to when every window it opened was
// answered: the customer window (the customer found by phone, OK) and the
// delivery's table bill (a table bill window other than the screen beneath,
// given a line and left).
struct Taken {
    bool customer = false;
    bool deliveryBill = false;
};

// "New Delivery" in "Ringing" over `screen`, answered as above. Returns
// once the screen is the modal window again after a customer was taken, or
// a message was shown, or the screen is gone.
Taken newDeliveryTaken(Till& t, Tf_mytel& ringing, QWidget* screen) {
    Taken r;
    const QPointer<QWidget> beneath(screen);
    const qsizetype shown = t.dlg.messages().size();
    bool busy = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (busy) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* customer = qobject_cast<Tf_telep*>(modal);
            customer && customer->isVisible() && !r.customer) {
            busy = true;
            r.customer = true;
            QTest::keyClicks(customer->Edit1, QStringLiteral("71999000"));
            QTest::keyClick(customer->Edit1, Qt::Key_Return);
            tap(customer->BitBtn1);
            busy = false;
        } else if (auto* bill = qobject_cast<Tf_touchinv*>(modal);
                   bill && bill != beneath && bill->isVisible() && !r.deliveryBill) {
            busy = true;
            r.deliveryBill = true;
            bill->e_bar->setText(QStringLiteral("1001"));
            QTest::keyClick(bill->e_bar, Qt::Key_Return);
            bill->reject();
            busy = false;
        }
    });
    poll.start();
    tap(ringing.RzBitBtn1);
    if (!QTest::qWaitFor(
            [&] {
                return !beneath || t.dlg.messages().size() > shown ||
                       (r.customer && QApplication::activeModalWidget() == beneath);
            },
            15000))
        qWarning("\"New Delivery\" did not come back to the screen");
    return r;
}

// The open delivery bills.
int deliveries(Till& t) {
    return static_cast<int>(
        t.m->pos().scalar(QStringLiteral("select count(*) from CURRFAC where IACTIVE = 'D'")).toInt());
}

}  // namespace

class TestRinging : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    // Tables, "Delivery" ("Ringing" comes up with the keyboard), "New
    // Delivery" on the board: the customer window opens and answers, and
    // cancelling it leaves the board and "Ringing" working.
    void deliveryViewThenNewDelivery() {
        Till t;
        QVERIFY(t.ready);
        Tf_mytel& ringing = *t.ringing;
        bool customerShown = false, boardChecked = false;
        whenUp<Tf_mytoush>(
            [&](Tf_mytoush& board) {
                const auto leave = qScopeGuard([&] { board.reject(); });  // also after a failed check
                tap(board.RzBitBtn13);
                QTRY_COMPARE(board.RzBitBtn13->text(), QStringLiteral("Restaurent"));
                QVERIFY(ringingUp(ringing));
                whenUp<Tf_telep>(
                    [&](Tf_telep& customer) {
                        customerShown = true;
                        // The customer window is not hidden by "Ringing"'s
                        // own parentage: it has the keyboard and answers.
                        QTRY_COMPARE(activeWindow() == &ringing || activeWindow() == &customer, true);
                        tap(customer.BitBtn2);
                    },
                    "the customer window");
                tap(board.RzBitBtn4);
                QTRY_VERIFY(customerShown);
                QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&board));
                // The board still answers: back to the restaurant view.
                tap(board.RzBitBtn13);
                QTRY_COMPARE(board.RzBitBtn13->text(), QStringLiteral("Delivery"));
                boardChecked = true;
            },
            "the tables board");
        tap(t.w->btnrest);
        QTRY_VERIFY(boardChecked);
        QVERIFY(t.dlg.messages().isEmpty());
        QCOMPARE(ringing.parentWidget(), static_cast<QWidget*>(t.w.get()));
    }

    // "New Delivery" on the board for a customer found by phone: the
    // delivery's table bill names the customer in its status bar.
    void deliveryNamesItsCustomer() {
        Till t;
        QVERIFY(t.ready);
        QString shown, tip;
        whenUp<Tf_mytoush>(
            [&](Tf_mytoush& board) {
                const auto leave = qScopeGuard([&] { board.reject(); });
                whenUp<Tf_telep>(
                    [&](Tf_telep& customer) {
                        whenUp<Tf_touchinv>(
                            [&](Tf_touchinv& bill) {
                                // Shown whenever the cashier looks.
                                QTest::qWait(300);
                                for (int i = 0; i < 8; ++i) {
                                    if (bill.lname->isVisible()) shown = bill.lname->text();
                                    if (!bill.lname->isVisible()) shown.clear();
                                    if (shown.isEmpty()) break;
                                    QTest::qWait(100);
                                }
                                tip = bill.lname->toolTip();
                                bill.reject();
                            },
                            "the delivery's table bill");
                        QTest::keyClicks(customer.Edit1, QStringLiteral("71999000"));
                        QTest::keyClick(customer.Edit1, Qt::Key_Return);
                        tap(customer.BitBtn1);
                    },
                    "the customer window");
                tap(board.RzBitBtn4);
                QTRY_VERIFY(!tip.isEmpty());
            },
            "the tables board");
        tap(t.w->btnrest);
        QTRY_COMPARE(tip, QStringLiteral("Omar Saleh"));
        QCOMPARE(shown, QStringLiteral("Omar Saleh"));
    }

    // F9 over the multi-price screen with a line on its bill, "New
    // Delivery", Cancel: the screen is back on its bill, which takes the
    // next item.
    void multiPriceKeepsItsBill() {
        Till t(1);
        QVERIFY(t.ready);
        Tf_mytel& ringing = *t.ringing;
        bool checked = false;
        whenUp<Tf_touchcash3>(
            [&](Tf_touchcash3& screen) {
                const auto leave = qScopeGuard([&] { screen.reject(); });
                screen.e_bar->setText(QStringLiteral("1001"));  // Espresso
                QTest::keyClick(screen.e_bar, Qt::Key_Return);
                const Value bill = t.currentBill();
                QVERIFY(!bill.isNull());
                QCOMPARE(t.lines(), 1);
                QVERIFY(realKey(Qt::Key_F9));
                QVERIFY(ringingUp(ringing));
                QVERIFY(newDeliveryCancelled(ringing));
                QVERIFY(!ringing.isVisible());
                QCOMPARE(t.currentBill(), bill);
                QCOMPARE(t.lines(), 1);
                QTRY_COMPARE(screen.tttt->model()->rowCount(), 1);
                auto* strip = screen.findChild<touch::BillStrip*>();
                QVERIFY(strip);
                QTRY_VERIFY(!strip->findChildren<QPushButton*>().isEmpty());
                // Usable: the next item goes on the same bill.
                QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&screen));
                screen.e_bar->setText(QStringLiteral("1001"));
                QTest::keyClick(screen.e_bar, Qt::Key_Return);
                QCOMPARE(t.currentBill(), bill);
                QCOMPARE(t.lines(), 2);
                QVERIFY2(t.dlg.messages().isEmpty(), qPrintable(t.dlg.messages().join('\n')));
                checked = true;
            },
            "the multi-price screen");
        tap(t.w->btncash);
        QTRY_VERIFY(checked);
    }

    // F9 over a table's bill with a line not yet sent to the kitchen, "New
    // Delivery", the customer window answered OK: the delivery would take
    // the bill's window and its datasets, so it is refused while the bill is
    // open. The table bill stays as it was, its new line with it, and "Back"
    // sends and keeps all three; then "New Delivery" takes the call.
    void newDeliveryOverATableBill() {
        Till t;
        QVERIFY(t.ready);
        t.openTable(QStringLiteral("7"));
        Tf_mytel& ringing = *t.ringing;
        bool checked = false, delivered = false;
        Value id;
        whenUp<Tf_mytoush>(
            [&](Tf_mytoush& board) {
                const auto leave = qScopeGuard([&] { board.reject(); });
                whenUp<Tf_touchinv>(
                    [&](Tf_touchinv& window) {
                        const QPointer<Tf_touchinv> bill(&window);
                        const auto back = qScopeGuard([&] {
                            if (bill) bill->reject();
                        });
                        id = t.currentBill();
                        QVERIFY(!id.isNull());
                        bill->e_bar->setText(QStringLiteral("1001"));  // not sent yet
                        QTest::keyClick(bill->e_bar, Qt::Key_Return);
                        QCOMPARE(t.lines(), 3);
                        QVERIFY(t.m->items->updatesPending());
                        QVERIFY(realKey(Qt::Key_F9));
                        QVERIFY(ringingUp(ringing));
                        const Taken taken = newDeliveryTaken(t, ringing, bill);
                        QVERIFY2(bill, "the table bill's window was deleted");
                        QCOMPARE(t.dlg.messages(),
                                 QStringList{
                                     QStringLiteral("Close the table's bill before starting a delivery.")});
                        QVERIFY(!taken.customer);
                        QVERIFY(ringing.isVisible());  // the call waits
                        QCOMPARE(deliveries(t), 0);
                        QCOMPARE(t.currentBill(), id);
                        QCOMPARE(t.lines(), 3);
                        QVERIFY(t.m->items->updatesPending());
                        QTRY_COMPARE(bill->tttt->model()->rowCount(), 3);
                        QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(bill.data()));
                        // "Back": the lines go to the table.
                        tap(bill->RzBitBtn8);
                        QTRY_VERIFY(!bill || !bill->isVisible());
                        checked = true;
                    },
                    "the table bill");
                QListView* cards = board.cxGrid1;
                QTRY_VERIFY(cards->model()->rowCount() > 0);
                const QModelIndex first = cards->model()->index(0, 0);
                tap(cards->viewport(), cards->visualRect(first).center());
                QTRY_VERIFY(checked);
                QVERIFY(ringing.isVisible());
                const Taken later = newDeliveryTaken(t, ringing, &board);
                QVERIFY(later.customer);
                QVERIFY(later.deliveryBill);
                QCOMPARE(deliveries(t), 1);
                delivered = true;
            },
            "the tables board");
        tap(t.w->btnrest);
        QTRY_VERIFY(delivered);
        QCOMPARE(
            t.m->pos().scalar(QStringLiteral("select count(*) from ITEMS where CURRFAC = ?"), {id}).toInt(),
            3);
    }

    // A sale screen with a line on its bill, "Ringing" up over it (F9 over
    // the multi-price screen; over the touch cash screen, where F9 voids a
    // line, a call while the tables board is beneath), "New Delivery", the
    // customer OK, a line on the delivery: the delivery is stored, and the
    // screen is back on its bill, still this till's, which takes the next
    // item.
    void saleScreenAfterADelivery_data() {
        QTest::addColumn<bool>("multiPrice");
        QTest::addColumn<bool>("fromTheBoard");
        QTest::newRow("multi-price, F9") << true << false;
        QTest::newRow("touch cash from the board, a call") << false << true;
    }
    void saleScreenAfterADelivery() {
        QFETCH(bool, multiPrice);
        QFETCH(bool, fromTheBoard);
        Till t(multiPrice ? 1 : 0);
        QVERIFY(t.ready);
        Tf_mytel& ringing = *t.ringing;
        Tf_mytoush* board = nullptr;
        bool checked = false;
        const std::function<void(TouchSaleWindow&)> onScreen = [&](TouchSaleWindow& screen) {
            const auto leave = qScopeGuard([&] { screen.reject(); });
            screen.e_bar->setText(QStringLiteral("1001"));  // Espresso
            QTest::keyClick(screen.e_bar, Qt::Key_Return);
            const Value bill = t.currentBill();
            QVERIFY(!bill.isNull());
            QCOMPARE(t.lines(), 1);
            if (board) {
                QVERIFY(board->callerId);
                board->callerId->showRinging();
            } else {
                QVERIFY(realKey(Qt::Key_F9));
            }
            QVERIFY(ringingUp(ringing));
            const Taken taken = newDeliveryTaken(t, ringing, &screen);
            QVERIFY(taken.customer);
            QVERIFY(taken.deliveryBill);
            QCOMPARE(deliveries(t), 1);
            QCOMPARE(
                t.m->pos()
                    .scalar(QStringLiteral("select count(*) from ITEMS i join CURRFAC c on c.ID = i.CURRFAC "
                                           "where c.IACTIVE = 'D' and c.NAME = 'Omar Saleh'"))
                    .toInt(),
                1);
            QVERIFY(!ringing.isVisible());
            QTRY_COMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(&screen));
            QCOMPARE(t.currentBill(), bill);
            QCOMPARE(t.lines(), 1);
            QTRY_COMPARE(screen.tttt->model()->rowCount(), 1);
            QCOMPARE(t.m->pos()
                         .scalar(QStringLiteral("select count(*) from CURRFAC where ID = ? and HELDBY = "
                                                "CURRENT_CONNECTION"),
                                 {bill})
                         .toInt(),
                     1);
            // Usable: the next item goes on the same bill.
            screen.e_bar->setText(QStringLiteral("1001"));
            QTest::keyClick(screen.e_bar, Qt::Key_Return);
            QCOMPARE(t.currentBill(), bill);
            QCOMPARE(t.lines(), 2);
            QVERIFY2(t.dlg.messages().isEmpty(), qPrintable(t.dlg.messages().join('\n')));
            checked = true;
        };
        const auto screenUp = [&] {
            if (multiPrice)
                whenUp<Tf_touchcash3>([&](Tf_touchcash3& s) { onScreen(s); }, "the multi-price screen");
            else
                whenUp<Tf_touchcash2>([&](Tf_touchcash2& s) { onScreen(s); }, "the touch cash screen");
        };
        if (fromTheBoard) {
            whenUp<Tf_mytoush>(
                [&](Tf_mytoush& b) {
                    const auto leave = qScopeGuard([&] { b.reject(); });
                    board = &b;
                    screenUp();
                    tap(b.RzBitBtn5);
                    QTRY_VERIFY(checked);
                },
                "the tables board");
            tap(t.w->btnrest);
        } else {
            screenUp();
            tap(t.w->btncash);
        }
        QTRY_VERIFY(checked);
    }

    // A tap on the window beneath while "Ringing" is up takes the keyboard
    // there (on X; the offscreen platform moves it by hand); Escape still
    // closes "Ringing", on the main window and over a modal screen.
    void escapeAfterATapBeneath() {
        Till t;
        QVERIFY(t.ready);
        Tf_mytel& ringing = *t.ringing;
        QVERIFY(realKey(Qt::Key_F9));
        QVERIFY(ringingUp(ringing));
        tap(t.w.get(), QPoint(t.w->width() / 2, 5));
        if (!onXServer()) QApplication::setActiveWindow(t.w.get());
        QTRY_COMPARE(activeWindow(), static_cast<QWidget*>(t.w.get()));
        QVERIFY(realKey(Qt::Key_Escape));
        QTRY_VERIFY(!ringing.isVisible());
        QVERIFY(t.w->isVisible());

        bool checked = false;
        whenUp<Tf_mytoush>(
            [&](Tf_mytoush& board) {
                const auto leave = qScopeGuard([&] { board.reject(); });
                QVERIFY(realKey(Qt::Key_F9));
                QVERIFY(ringingUp(ringing));
                tap(board.countPanel);
                if (!onXServer()) QApplication::setActiveWindow(&board);
                QTRY_COMPARE(activeWindow(), static_cast<QWidget*>(&board));
                QVERIFY(realKey(Qt::Key_Escape));
                QTRY_VERIFY(!ringing.isVisible());
                QVERIFY(board.isVisible());
                checked = true;
            },
            "the tables board");
        tap(t.w->btnrest);
        QTRY_VERIFY(checked);
    }
};

int main(int argc, char** argv) {
    useOwnXServerWhenAsked();
    // A window loop that never ends fails the test function instead of
    // hanging the suite.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT")) qputenv("QTEST_FUNCTION_TIMEOUT", "90000");
    QApplication app(argc, argv);
    TestRinging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ringing.moc"
