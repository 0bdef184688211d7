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

#include <QtTest/qtestspontaneevent.h>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QStatusBar>

#include "app/p_pospr.h"
#include "data/datasetmodel.h"
#include "data/linearith.h"
#include "readability.h"
#include "sale/itemcards.h"
#include "sale/p_helpdesk.h"
#include "sale/p_touchcash2.h"
#include "sale/p_touchcash3.h"
#include "sale/saleloops.h"
#include "sale/touchcash_launch.h"
#include "saletill.h"
#include "ui/bublinkinglabel.h"
#include "ui/p_msgdlg.h"
#include "ui/p_myinput.h"
#include "ui/p_mynotes.h"
#include "ui/p_selbar.h"
#include "ui/p_tableno.h"
#include "ui/p_tablenoc.h"
#include "ui/p_time.h"
#include "ui/theme.h"
#include "ui/windowguard.h"

namespace {

// The screen on a demo till's open cash bill.
struct Screen {
    // The demo till behind the screen. When it is not ready the constructor builds nothing and `w`
    // stays null, which is why every test checks `t.ready` before it touches the screen.
    SaleTill t;
    // Held through a unique_ptr so a test can destroy the screen partway through and check what
    // outlives it; specialPriceBox does this with reset().
    std::unique_ptr<Tf_touchcash2> w;
    // Runs `before` on the till ahead of building the screen, so extra items and settings are in
    // place when the screen loads its categories and cards. The window is then sized, shown and
    // settled, so the tests inspect a laid-out screen.
    explicit Screen(QSize size = {1024, 768}, const std::function<void(SaleTill&)>& before = {}) {
        if (!t.ready) return;
        if (before) before(t);
        w = std::make_unique<Tf_touchcash2>(*t.m);
        w->resize(size);
        w->show();
        // The screen is settled before any test reads it, so its pending layout and its posted
        // events have run.
        settle();
    }
    // Three rounds of event processing rather than one. Events that are posted while earlier
    // events are being handled, such as those set off by a click, then also get their turn before
    // the test checks the result.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Finds a category tile by exact caption among all push buttons under DBCtrlGrid2. The first
    // match wins, and it returns nullptr when no tile matches; callers check for that with
    // QVERIFY2.
    QPushButton* tile(const QString& caption) {
        for (auto* b : w->DBCtrlGrid2->findChildren<QPushButton*>())
            if (b->text() == caption) return b;
        return nullptr;
    }
    // Walks the card model row by row and compares each row's display text with `descr`. It
    // returns the first matching index, or an invalid index when there is none.
    QModelIndex card(const QString& descr) {
        for (int r = 0; r < w->sDBCardView1->rowCount(); ++r) {
            const QModelIndex i = w->sDBCardView1->index(r);
            if (i.data().toString() == descr) return i;
        }
        return {};
    }
    // Clicks the centre of the card's visual rectangle. scrollTo comes first because a card
    // outside the visible area would have a rectangle outside the viewport, and the click would
    // miss it. A failed QVERIFY2 here leaves only this helper, but the test is still marked
    // failed.
    void tapCard(const QString& descr, Qt::MouseButton button = Qt::LeftButton) {
        const QModelIndex i = card(descr);
        QVERIFY2(i.isValid(), qPrintable(descr));
        w->s->scrollTo(i);
        QTest::mouseClick(w->s->viewport(), button, {}, w->s->visualRect(i).center());
        settle();
    }
    // Taps the category tile with this caption, as a cashier's finger would, and then lets the
    // screen reload its cards.
    void category(const QString& caption) {
        QPushButton* b = tile(caption);
        QVERIFY2(b, qPrintable(caption));
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    // Types the code into the entry field key by key and ends it with Return, like a scanner. An
    // empty code sends Return alone.
    void type(const QString& code) {
        QTest::keyClicks(w->e_bar, code);
        QTest::keyClick(w->e_bar, Qt::Key_Return);
        settle();
    }
    // Finds a keypad digit button in digitKeys by its caption; it returns nullptr when no button
    // matches.
    QPushButton* key(const QString& caption) {
        for (auto* b : w->digitKeys)
            if (b->text() == caption) return b;
        return nullptr;
    }
};

// The pixel size of every label and button of `w`, by object name and text.
QStringList fontsOf(QWidget* w) {
    // Each entry reads "objectName:pixelSize" and they come in findChildren order. Two calls on
    // the same dialog therefore compare equal only when both the order and every resolved pixel
    // size match. QFontInfo gives the size the font actually resolved to, not the size that was
    // requested.
    QStringList out;
    for (QWidget* c : w->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c))
            out << QStringLiteral("%1:%2").arg(c->objectName()).arg(QFontInfo(c->font()).pixelSize());
    return out;
}

// The figure shown by `l` fits its width at the font it has.
bool figureFits(const QLabel* l) {
    // Compares the text's advance width with the contents width less the margin on both sides. For
    // example, contents 150 px wide with a margin of 4 leave 142 px, so a text 143 px wide does
    // not fit.
    return QFontMetrics(l->font()).horizontalAdvance(l->text()) <=
           l->contentsRect().width() - 2 * l->margin();
}

}  // namespace

// Each private slot drives a fresh screen on a demo till, through clicks, key presses and queued
// dialog answers, and checks the bill, the labels and the geometry that result.
class TestTouchCash2 : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test, so each screen starts from the same test environment.
    void initTestCase() { initTestEnvironment(); }

    // Checks the default 1024x768 screen: its title, its frameless window, every named widget, the
    // hidden buttons, the key captions, the first category selected with its cards, and the entry
    // field holding the focus.
    void layout() {
        Screen sc;
        QVERIFY(sc.t.ready);
        Tf_touchcash2& w = *sc.w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Cash Invoice"));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        // Each of these object names must resolve to a widget; on failure the missing name is
        // printed.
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
        // On opening, the screen selects the first category's tile, so Hot Drinks is checked and
        // its five cards fill the view.
        QVERIFY(sc.tile(QStringLiteral("Hot Drinks"))->isChecked());
        QCOMPARE(w.sDBCardView1->rowCount(), 5);
        QCOMPARE(w.plabel->text(), QStringLiteral("Take Away"));
        // The focus starts in the entry field, so a scanner's keystrokes land there without a tap
        // first.
        QVERIFY(w.e_bar->hasFocus());
        QCOMPARE(w.lmyprn->text(), QStringLiteral("ON"));
    }

    // The status bar's key states: Caps Lock and Num Lock, each lit while on.
    void keyStates() {
        Screen sc;
        QVERIFY(sc.t.ready);
        // The key states of the host machine are unknown, so the test records the starting state
        // of each indicator and checks only the toggles relative to it.
        auto* bar = sc.w->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
        QVERIFY(bar);
        auto* caps = bar->findChild<QLabel*>(QStringLiteral("sbCaps"));
        auto* num = bar->findChild<QLabel*>(QStringLiteral("sbNum"));
        QVERIFY(caps && num);
        QVERIFY(caps->isVisible() && num->isVisible());
        const bool capsOn = caps->isEnabled(), numOn = num->isEnabled();
        // Caps Lock flips only its own indicator; the Num Lock label must stay as it was.
        QTest::keyClick(sc.w->e_bar, Qt::Key_CapsLock);
        QCOMPARE(caps->isEnabled(), !capsOn);
        QCOMPARE(num->isEnabled(), numOn);
        QTest::keyClick(sc.w->e_bar, Qt::Key_NumLock);
        QCOMPARE(num->isEnabled(), !numOn);
        // A second Caps Lock brings the first state back, and none of the lock keys put any text
        // into the entry field.
        QTest::keyClick(sc.w->e_bar, Qt::Key_CapsLock);
        QCOMPARE(caps->isEnabled(), capsOn);
        QVERIFY(sc.w->e_bar->text().isEmpty());
    }

    // One full ring-up by touch and by scanner.
    void ringUp() {
        Screen sc;
        QVERIFY(sc.t.ready);
        Tf_touchcash2& w = *sc.w;
        SaleTill& t = sc.t;

        sc.category(QStringLiteral("Cold Drinks"));
        QCOMPARE(w.sDBCardView1->rowCount(), 6);
        // The answer is queued before the tap because the pack picker opens during the tap itself,
        // and the queued answer closes it.
        t.dlg.answer(QStringLiteral("selbar"), picked(1));  // the six-pack
        sc.tapCard(QStringLiteral("Cola"));
        // One line: item 2002, quantity 1 of the 6-unit pack, at 11000.
        QCOMPARE(t.lineSummary(), QStringList{"2002 1x6@11000-0"});
        QCOMPARE(w.ltotal->text(), QStringLiteral("11,000.00"));
        QCOMPARE(t.played.last(), QStringLiteral("recycle"));

        // A digit key sets the quantity of the current line: 3 × 11,000 = 33,000.00 in total, and
        // 3 packs × 6 = 18.00 units.
        QTest::mouseClick(sc.key(QStringLiteral("3")), Qt::LeftButton);
        sc.settle();
        QCOMPARE(t.line("QTY").asMoney(), M("3"));
        QCOMPARE(w.ltotal->text(), QStringLiteral("33,000.00"));
        QCOMPARE(w.mylqty->text(), QStringLiteral("18.00"));

        // Espresso at 3,000 joins by its code: 33,000 + 3,000 = 36,000.00. The field is cleared
        // and the new line becomes the current one.
        sc.type(QStringLiteral("1001"));  // Espresso by code
        QCOMPARE(w.plabel->text(), sale::kItemExist);
        QVERIFY(w.e_bar->text().isEmpty());
        QCOMPARE(w.ltotal->text(), QStringLiteral("36,000.00"));
        QCOMPARE(w.ttttDBTableView1->rowCount(), 2);
        QCOMPARE(w.tttt->currentIndex().row(), 1);  // the new line is the current one
        QCOMPARE(w.footerCount->toolTip(), QStringLiteral("2 lines"));

        // A code that matches no item is kept as the quantity for the next item, shown blinking in
        // lqty.
        sc.type(QStringLiteral("2"));  // a quantity for the next item
        QVERIFY(w.lqty->isVisible());
        QCOMPARE(w.lqty->text(), QStringLiteral("2"));
        QVERIFY(w.lqty->Blinking());
        // The scanned barcode takes the pending quantity 2 and lqty hides again: 2 × 1,000 brings
        // the total to 38,000.00.
        sc.type(QStringLiteral("5290001000011"));  // Water, from the extra barcodes
        QVERIFY(!w.lqty->isVisible());
        QCOMPARE(t.lineSummary(), QStringList({"2002 3x6@11000-0", "1001 1x1@3000-0", "2001 2x1@1000-0"}));
        QCOMPARE(w.ltotal->text(), QStringLiteral("38,000.00"));

        // An unknown code adds nothing, leaves the total as it was, blinks the not-exist message
        // and plays "ringin".
        sc.type(QStringLiteral("99999999"));
        QCOMPARE(w.plabel->text(), sale::kItemNotExist);
        QVERIFY(w.plabel->Blinking());
        // Blinking, the message is shown 500 ms and hidden 200 ms in turn.
        QCOMPARE(w.plabel->BlinkingTime(), 500);
        QCOMPARE(w.plabel->BlinkingDelay(), 200u);
        QCOMPARE(t.played.last(), QStringLiteral("ringin"));

        // On a bill that has lines, the command only reports that it is not available and the
        // screen stays open. On an empty bill the same button closes the screen, as launcher and
        // doubleTapStaysOnItsWindow show.
        QTest::mouseClick(w.RzBitBtn6, Qt::LeftButton);  // payment comes with the tender dialog
        QCOMPARE(t.dlg.messages().last(), QStringLiteral("\"Cash In/Back\" is not available yet."));
        QVERIFY(w.isVisible());
    }

    // A right-button tap opens a menu rather than adding the item. Once the bill is marked
    // printed, a normal tap adds nothing and raises no message.
    void cardMenuAndPrintedBill() {
        Screen sc;
        QVERIFY(sc.t.ready);
        SaleTill& t = sc.t;
        // The timer is armed before the right click, so any popup that opens is closed 50 ms later
        // and the test carries on.
        QTimer::singleShot(50, [] {
            if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        });
        sc.tapCard(QStringLiteral("Espresso"), Qt::RightButton);
        QCOMPARE(t.lineCount(), 0);
        // PRN is written through an edit and post on the bill record, as the screen would see a
        // printed bill.
        t.bill().edit();
        t.billField("PRN").setValue(QStringLiteral("True"));
        t.bill().post();
        sc.tapCard(QStringLiteral("Espresso"));
        QCOMPARE(t.lineCount(), 0);
        QVERIFY(t.dlg.messages().isEmpty());
    }

    // Ticking cbsp turns on the global special-price hook, so Espresso rings up at 2,500 instead
    // of 3,000. Destroying the screen turns the hook off again, which ties the flag to a live
    // screen.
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

    // Covers a gram key, the Ctrl+V command, btnexit switching the order type, and "New" opening a
    // second bill that the strip can switch between.
    void keysAndMenus() {
        Screen sc;
        QVERIFY(sc.t.ready);
        Tf_touchcash2& w = *sc.w;
        SaleTill& t = sc.t;
        sc.type(QStringLiteral("1001"));
        // The fourth gram key sets the current line's quantity to 0.25.
        QTest::mouseClick(w.gramKeys[3], Qt::LeftButton);  // "250 g"
        QCOMPARE(t.line("QTY").asMoney(), M("0.25"));
        QVERIFY(t.billField("VAT").asMoney() > Money());
        // The entry field takes Ctrl+V as a till command: VAT drops to zero and nothing is pasted.
        QTest::keyClick(w.e_bar, Qt::Key_V, Qt::ControlModifier);  // "Exclude Vat", not paste
        QCOMPARE(t.billField("VAT").asMoney(), Money());
        QVERIFY(w.e_bar->text().isEmpty());
        // btnexit switches the bill's TABLENO to "Dine In", and plabel shows the new order type.
        QTest::mouseClick(w.btnexit, Qt::LeftButton);
        QCOMPARE(t.billField("TABLENO").asString(), QStringLiteral("Dine In"));
        QCOMPARE(w.plabel->text(), QStringLiteral("Dine In"));
        // "New" adds a second bill, which gets its own button in the strip; the total shows 0.00
        // for that empty bill.
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);  // "New"
        sc.settle();
        QCOMPARE(t.bill().recordCount(), 2);
        QCOMPARE(w.DBCtrlGrid1->widget()->findChildren<QPushButton*>().size(), 2);
        QCOMPARE(w.ltotal->text(), QStringLiteral("0.00"));
        // Back to the first bill through the strip.
        QTest::mouseClick(w.DBCtrlGrid1->widget()->findChildren<QPushButton*>().first(), Qt::LeftButton);
        // The first bill again: one Espresso at 0.25 × 3,000 = 750.00.
        QCOMPARE(t.lineCount(), 1);
        QCOMPARE(w.ltotal->text(), QStringLiteral("750.00"));
    }

    // Item 7101 is placed with WHEREIS 5, item 6001 is moved to 4, and the till is set to 5. After
    // that only one category and one card remain, so the screen offers only the categories and
    // cards of the till's own WHEREIS.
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

    // Return on an empty entry field, with an empty bill, accepts the screen and hides it.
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
        // A zero timer runs once the modal screen's own event loop is spinning, so
        // activeModalWidget is the screen itself. `seen` proves that the callback ran at all.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<Tf_touchcash2*>(QApplication::activeModalWidget());
            QVERIFY(w);
            seen = true;
            // The launched screen hides btnprint, and its new bill starts as "Take Away".
            QVERIFY(!w->btnprint->isVisibleTo(w));
            QCOMPARE((*t.m->CURRFAC)[QStringLiteral("TABLENO")].asString(), QStringLiteral("Take Away"));
            QTest::mouseClick(w->RzBitBtn6, Qt::LeftButton);  // an empty bill: the screen closes
        });
        const auto show = [&](bool multi) { return showTouchCashScreen(*t.m, nullptr, multi); };
        sale::runTouchCash(*t.m, show);
        QVERIFY(seen);
        // The empty bill made for this session is deleted when the screen closes, so the count
        // returns to its earlier value.
        QCOMPARE(bills(), before);  // the empty bill is gone again
        QVERIFY(!t.m->CURRFAC->isActive());
        QCOMPARE(t.m->CURRFAC->sql().value(1), QStringLiteral(" "));

        // MILTIPRICE: the multi-price screen on a "Take Away" bill; "Exit" on
        // the empty bill leaves it, and the bill goes.
        t.set(QStringLiteral("MILTIPRICE"), 1);
        seen = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<Tf_touchcash3*>(QApplication::activeModalWidget());
            QVERIFY(w);
            seen = true;
            QVERIFY(!w->btnprint->isVisibleTo(w));
            QCOMPARE((*t.m->CURRFAC)[QStringLiteral("TABLENO")].asString(), QStringLiteral("Take Away"));
            QTest::mouseClick(w->btnexit, Qt::LeftButton);
        });
        sale::runTouchCash(*t.m, show);
        QVERIFY(seen);
        QCOMPARE(bills(), before);
    }

    // Escape and the close box never take the cashier out of the sale: the
    // screen has no cancel command. A dialog with one ("Cancel", "Wait")
    // runs it; a dialog without one stays.
    void leavesOnlyByItsCommands() {
        Screen sc;
        QVERIFY(sc.t.ready);
        Tf_touchcash2& w = *sc.w;
        QTest::keyClick(w.e_bar, Qt::Key_Escape);
        sc.settle();
        QVERIFY(w.isVisible());
        // Marking the event spontaneous makes it look like a real click on the close box from the
        // window system, not a programmatic close().
        QCloseEvent closeBox;  // a close request of the window system
        QSpontaneKeyEvent::setSpontaneous(&closeBox);
        qApp->notify(&w, &closeBox);
        sc.settle();
        QVERIFY(w.isVisible());
        // Neither Escape nor the close box has removed the bill.
        QCOMPARE(sc.t.bill().recordCount(), 1);

        // Escape and the close box of each: "Cancel", nothing (no cancel
        // command, no close box), "Wait".
        Tf_tableno keypad(&w);
        Tf_msgdlg message(&w);
        Tf_helpdesk tender(*sc.t.m, &w);
        // `leaves` says whether Escape and the close box should dismiss this dialog with Rejected.
        struct Case {
            QDialog* dialog;
            bool leaves;
        };
        for (const bool escape : {true, false})
            for (const Case& c : {Case{&keypad, true}, Case{&message, false}, Case{&tender, true}}) {
                c.dialog->open();
                sc.settle();
                if (escape) {
                    // Escape goes to the focused widget when there is one, which is where a real
                    // key press would land.
                    QTest::keyClick(c.dialog->focusWidget() ? c.dialog->focusWidget() : c.dialog,
                                    Qt::Key_Escape);
                } else {
                    QCloseEvent request;
                    QSpontaneKeyEvent::setSpontaneous(&request);
                    qApp->notify(c.dialog, &request);
                }
                sc.settle();
                // A dialog that should leave must be hidden, and one that should stay must still
                // be visible; on failure the dialog's name is printed.
                QVERIFY2(c.dialog->isVisible() != c.leaves, qPrintable(c.dialog->objectName()));
                if (c.leaves) QCOMPARE(c.dialog->result(), int(QDialog::Rejected));
                // Hidden again, so each case starts from a closed dialog.
                c.dialog->hide();
            }
        QVERIFY(w.isVisible());
    }

    // The largest amounts are shown whole: the labels shrink their fonts and
    // the line list widens its figure columns.
    void figuresNeverCut_data() {
        // Two screen sizes, each with a different width for the labels and the line list.
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1280x720") << QSize(1280, 720);
    }
    void figuresNeverCut() {
        QFETCH(QSize, size);
        // Item 7001 is given the largest amount, 500,000,077,000, before the screen loads.
        Screen sc(size, [](SaleTill& t) { t.addItem(QStringLiteral("7001"), M("500000077000")); });
        QVERIFY(sc.t.ready);
        Tf_touchcash2& w = *sc.w;
        sc.type(QStringLiteral("7001"));
        sc.settle();
        QCOMPARE(w.ltotal->text(), QStringLiteral("500,000,077,000.00"));
        // Each figure label must show its whole text at whatever font it has shrunk to.
        for (const QLabel* l : std::initializer_list<const QLabel*>{w.ltotal, w.footerTotal, w.footerQty,
                                                                    w.mylqty, w.lvat, w.us})
            QVERIFY2(figureFits(l), qPrintable(l->objectName() + QStringLiteral(": ") + l->text()));
        const QModelIndex total = w.ttttDBTableView1->index(0, 4);
        QCOMPARE(total.data().toString(), QStringLiteral("500,000,077,000.00"));
        // The text and the cell's margins on both sides.
        const int margins =
            2 * (w.tttt->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w.tttt) + 1);
        QVERIFY(QFontMetrics(w.tttt->font()).horizontalAdvance(total.data().toString()) + margins <=
                w.tttt->columnWidth(4));
        // Column 4 must also end inside the viewport, so the figure is not cut off at the right
        // edge.
        QVERIFY(w.tttt->columnViewportPosition(4) + w.tttt->columnWidth(4) <= w.tttt->viewport()->width());
        // The bill button in the strip must also fit the full amount.
        QPushButton* panel = w.DBCtrlGrid1->widget()->findChildren<QPushButton*>().first();
        QVERIFY(QFontMetrics(panel->font()).horizontalAdvance(QStringLiteral("500,000,077,000.00")) <=
                panel->width());
    }

    // Every figure follows the bill chosen in the strip; the line list
    // always shows its four columns and keeps its place while the message
    // blinks.
    void figuresFollowTheBill() {
        Screen sc;
        QVERIFY(sc.t.ready);
        Tf_touchcash2& w = *sc.w;
        SaleTill& t = sc.t;
        // Columns 1 to 4 must be visible both before and after switching bills.
        for (int c = 1; c <= 4; ++c) QVERIFY(!w.tttt->isColumnHidden(c));
        QCOMPARE(w.ttttDBTableView1->headerData(3, Qt::Horizontal).toString(), QStringLiteral("%"));
        sc.type(QStringLiteral("1001"));
        QTest::mouseClick(sc.key(QStringLiteral("3")), Qt::LeftButton);
        sc.settle();
        // The figures of the first bill, after three Espressos, are saved here to compare with
        // once the bill is chosen again.
        const QString units = w.mylqty->text(), second = w.us->text(), total = w.ltotal->text();
        QVERIFY(units != QStringLiteral("0.00"));
        QVERIFY(second != QStringLiteral("US$ 0.00"));
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);  // "New"
        sc.settle();
        // The new empty bill resets units to 0.00 and the second-currency figure to "US$ 0.00".
        QCOMPARE(w.mylqty->text(), QStringLiteral("0.00"));
        QCOMPARE(w.us->text(), QStringLiteral("US$ 0.00"));
        QTest::mouseClick(w.DBCtrlGrid1->widget()->findChildren<QPushButton*>().first(), Qt::LeftButton);
        sc.settle();
        QCOMPARE(t.lineCount(), 1);
        QCOMPARE(w.ltotal->text(), total);
        QCOMPARE(w.mylqty->text(), units);
        QCOMPARE(w.us->text(), second);
        for (int c = 1; c <= 4; ++c) QVERIFY(!w.tttt->isColumnHidden(c));
        QVERIFY(w.tttt->columnWidth(3) > 0);
        // Two lines of description in a row.
        QVERIFY(w.tttt->rowHeight(0) >= 2 * QFontMetrics(w.tttt->font()).lineSpacing());

        // A blinking message. The list's geometry is taken, the test waits until the blink hides
        // plabel, then checks the list has not moved, and waits until the label shows again. The
        // 2000 ms timeouts are longer than a 500 ms + 200 ms blink cycle.
        w.showMessage(QStringLiteral("Item Not Exist"), 0x0000FF, true);
        sc.settle();
        const QRect list = w.tttt->geometry();
        QTRY_VERIFY_WITH_TIMEOUT(w.plabel->isHidden(), 2000);
        sc.settle();
        QCOMPARE(w.tttt->geometry(), list);
        QTRY_VERIFY_WITH_TIMEOUT(!w.plabel->isHidden(), 2000);
        // The blink is stopped, so the timer does not outlive the test.
        w.showMessage(QString(), 0x00FF00, false);
    }

    // A card's price and second price never run into each other and are
    // never cut, down to the smallest card.
    void cardPrices_data() {
        // Each row gives a card size, a price and a second price; 90x80 is the smallest card, and
        // an empty second price is allowed.
        QTest::addColumn<QSizeF>("card");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("second");
        QTest::newRow("five digits, 1280 wide") << QSizeF(161, 120) << "15,000.00"
                                                << "10.00";
        QTest::newRow("five digits, smallest card") << QSizeF(90, 80) << "15,000.00"
                                                    << "10.00";
        QTest::newRow("largest amount") << QSizeF(161, 120) << "500,000,077,000.00"
                                        << "333,333,384.67";
        QTest::newRow("short price") << QSizeF(161, 120) << "1,000.00"
                                     << "0.67";
        QTest::newRow("no second price") << QSizeF(120, 90) << "99,999.00" << QString();
    }
    void cardPrices() {
        QFETCH(QSizeF, card);
        QFETCH(QString, price);
        QFETCH(QString, second);
        // The card rectangle is offset by 3,3, so the containment checks also catch faces placed
        // from the origin.
        const QRectF r(QPointF(3, 3), card);
        // cardFaces works out the fonts and the rectangles from the card, the base font and both
        // texts. Each text must fit its rectangle, both rectangles must lie inside the card, and
        // the name must end above the price box.
        const touch::CardFaces f = touch::cardFaces(r, ui::theme::font(14), price, second);
        QVERIFY(QFontMetricsF(f.priceFont).horizontalAdvance(price) <= f.price.width());
        QVERIFY(QFontMetricsF(f.secondFont).horizontalAdvance(second) <= f.second.width());
        QVERIFY(r.contains(f.price) && r.contains(f.second));
        // The overlap check applies only when a second price is present.
        if (!second.isEmpty()) QVERIFY(!f.price.intersects(f.second));
        QVERIFY(f.name.bottom() <= f.priceBox.top());
    }

    // A second quick tap on a command that closes the screen does not land
    // on the window below; a tap once the windows have settled does.
    void doubleTapStaysOnItsWindow() {
        Screen sc;
        QVERIFY(sc.t.ready);
        QPushButton below(QStringLiteral("Tables"));
        below.resize(200, 100);
        below.show();
        QSignalSpy tapped(&below, &QPushButton::clicked);
        // With a 350 ms settle time, the 400 ms wait first lets the screen's own opening pass. The
        // tap that closes the screen then swallows the immediate second tap on the window below.
        // After another 400 ms, a tap gets through.
        ui::setTapSettleTime(350);
        QTest::qWait(400);
        QTest::mouseClick(sc.w->RzBitBtn6, Qt::LeftButton);  // an empty bill: the screen closes
        QVERIFY(!sc.w->isVisible());
        QTest::mouseClick(&below, Qt::LeftButton);  // the second tap of the double tap
        QCOMPARE(tapped.count(), 0);
        QTest::qWait(400);
        QTest::mouseClick(&below, Qt::LeftButton);
        // The settle time goes back to 0, so later tests' taps are not swallowed.
        ui::setTapSettleTime(0);
        QCOMPARE(tapped.count(), 1);
    }

    // When a dialog closes the screen has the keyboard again: its function
    // keys work without a window manager.
    void focusComesBack() {
        Screen sc;
        QVERIFY(sc.t.ready);
        Tf_touchcash2& w = *sc.w;
        // Activation is asynchronous, so QTRY_COMPARE polls until the window system reports the
        // screen as active.
        w.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        Tf_tableno keypad(&w);
        keypad.show();
        keypad.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &keypad);
        // Accepting the keypad must give activation back to the screen and the focus back to its
        // entry field.
        keypad.accept();
        QTRY_COMPARE(QApplication::activeWindow(), &w);
        QTRY_VERIFY(w.e_bar->hasFocus());
        // Cleared so that only the prompt raised by F1 is counted.
        sc.t.dlg.asked.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);  // "Barcodes list"
        QVERIFY(!sc.t.dlg.asked.isEmpty());
    }

    // The dialogs the screen opens are readable over it, and a dialog's
    // fonts do not depend on the screen it was opened from.
    void dialogsReadableOverTheScreen() {
        Screen sc({1024, 768});
        QVERIFY(sc.t.ready);
        Tf_touchcash2& w = *sc.w;
        sc.type(QStringLiteral("1001"));
        // A message is shown so that plabel is among the texts checked.
        w.showMessage(QStringLiteral("Item Exist :"), 0x00FF00, false);
        QVERIFY2(unreadableTexts(&w).isEmpty(), qPrintable(unreadableTexts(&w).join(u';')));

        Tf_msgdlg message(&w);
        message.mymsg->setText(QStringLiteral("not enough Point Or Item No Support !!"));
        Tf_myinput input(&w);
        input.mytxt->setText(QStringLiteral("Enter Discount %:"));
        Tf_tableno keypad(&w);
        Tf_tablenoC table(&w);
        Tf_selbar packs(&w);
        Tf_time time(&w);
        Tf_mynotes notes(*sc.t.m, &w);
        Tf_helpdesk tender(*sc.t.m, &w);
        QMessageBox box(QMessageBox::Information, QStringLiteral("Till"),
                        QStringLiteral("\"Barcodes list\" is not available yet."), QMessageBox::Ok, &w);
        QInputDialog prompt(&w);
        prompt.setLabelText(QStringLiteral("Enter Password:"));
        prompt.setTextEchoMode(QLineEdit::Password);
        // The exit question has the main window as its parent, not the touch screen, so it is
        // checked over that window.
        Tf_pospr mainWindow(*sc.t.m);
        QMessageBox exit(QMessageBox::Question, QStringLiteral("Till"),
                         QStringLiteral("Are you sure To exit???"), QMessageBox::Ok | QMessageBox::Cancel,
                         &mainWindow);
        // Each dialog is shown over the screen, checked for unreadable texts and, when
        // TILL_SCREENSHOTS is set, saved as a picture.
        for (QDialog* d : std::initializer_list<QDialog*>{&message, &input, &keypad, &table, &packs, &time,
                                                          &notes, &tender, &box, &prompt, &exit}) {
            d->show();
            const QStringList bad = unreadableTexts(d);
            QVERIFY2(bad.isEmpty(), qPrintable(d->objectName() + QStringLiteral(": ") + bad.join(u';')));
            const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS");
            if (!folder.isEmpty()) {
                QDir().mkpath(folder);
                // The file is named after the dialog's object name, or after its class when it has
                // none.
                const QString name = d->objectName().isEmpty()
                                         ? QString::fromLatin1(d->metaObject()->className())
                                         : d->objectName();
                QVERIFY(d->grab().save(QDir(folder).filePath(QStringLiteral("over-touch-%1.png").arg(name))));
            }
            d->hide();
        }

        // The same dialog at two sizes of the screen: the same fonts.
        for (QDialog* d : std::initializer_list<QDialog*>{&tender, &packs, &message}) {
            d->show();
            sc.settle();
            const QStringList small = fontsOf(d);
            d->hide();
            w.resize(1920, 1080);
            sc.settle();
            d->show();
            sc.settle();
            QCOMPARE(fontsOf(d), small);
            d->hide();
            w.resize(1024, 768);
            sc.settle();
        }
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
        // The bill is given a customer name so that it shows in the pictures.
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
        // The formula dialog is answered with its first choice for both pizzas.
        t.dlg.answer(QStringLiteral("formula"), picked(0));
        sc.tapCard(QStringLiteral("Pizza Margherita"));
        sc.tapCard(QStringLiteral("Pizza Pepperoni"));
        sc.category(QStringLiteral("Sandwiches"));
        sc.tapCard(QStringLiteral("Club Sandwich"));
        sc.tapCard(QStringLiteral("Burger"));
        // Two barcodes and two item codes, then "3", each typed and ended with Return.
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
        // The grab must match the window size exactly, so each picture is the full screen at that
        // size.
        QCOMPARE(picture.size(), size);
        const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(picture.save(QDir(folder).filePath(
                QStringLiteral("touchcash-%1x%2.png").arg(size.width()).arg(size.height()))));
        }
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot, with initTestCase first.
QTEST_MAIN(TestTouchCash2)
#include "tst_touchcash2.moc"
