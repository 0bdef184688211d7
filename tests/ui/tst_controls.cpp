// The small controls: the hover label, the blinking label (its state as it
// moves between shown and hidden, not the clock) and the thread timer (ticks
// on the user-interface thread, never two at once, pause and end).

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QPointer>
#include <QtTest>

#include "ui/bublinkinglabel.h"
#include "ui/bulabel.h"
#include "ui/buthreadtimer.h"

namespace {

void enter(QWidget* w) {
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &e);
}
void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

}  // namespace

class TestControls : public QObject {
    Q_OBJECT

private slots:
    void hoverLabelSwapsColoursOnce() {
        QWidget window;
        TBULabel label("Item Exist  :", &window);
        const QColor font = label.fontColor();
        const QColor hint = TBULabel::applicationHintColor();
        label.setColorOnEnter(Qt::red);
        label.setHintColor(Qt::yellow);
        int entered = 0, left = 0;
        label.OnMouseEnter = [&](QObject* sender) { entered += sender == &label; };
        label.OnMouseLeave = [&](QObject* sender) { left += sender == &label; };

        enter(&label);
        QCOMPARE(label.fontColor(), QColor(Qt::red));
        QCOMPARE(TBULabel::applicationHintColor(), QColor(Qt::yellow));
        // A second enter without leaving keeps the colours saved the first time.
        label.setColorOnEnter(Qt::blue);
        enter(&label);
        QCOMPARE(label.fontColor(), QColor(Qt::red));
        QCOMPARE(entered, 2);
        leave(&label);
        QCOMPARE(label.fontColor(), font);
        QCOMPARE(TBULabel::applicationHintColor(), hint);
        QCOMPARE(left, 1);
        QVERIFY(!label.isInside());

        // Without ColorChange only the hint colour changes.
        label.setColorChange(false);
        enter(&label);
        QCOMPARE(label.fontColor(), font);
        QCOMPARE(TBULabel::applicationHintColor(), QColor(Qt::yellow));
        leave(&label);
        QCOMPARE(TBULabel::applicationHintColor(), hint);

        // Colours set by the label itself are not taken for the parent's.
        int parentChanges = 0;
        label.OnParentColorChange = [&](QObject*) { ++parentChanges; };
        label.setFontColor(Qt::green);
        QCOMPARE(parentChanges, 0);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, Qt::darkCyan);
        window.setPalette(p);
        QVERIFY(parentChanges >= 1);
    }

    void blinkingLabelDefaults() {
        QWidget window;
        TBUBlinkingLabel label("   ", &window);
        QVERIFY(label.Blinking());
        QCOMPARE(label.BlinkingDelay(), 400u);
        QCOMPARE(label.BlinkingTime(), 200);
        QVERIFY(label.blinkTimer().isActive());
        QCOMPARE(label.blinkTimer().interval(), 400);  // the first interval is the delay
        QVERIFY(!label.isHidden());
        QVERIFY(label.sizePolicy().retainSizeWhenHidden());
    }

    void blinkingLabelAlternates() {
        // As the sale screens' message label: shown 500, hidden 200 when on.
        QWidget window;
        TBUBlinkingLabel label("Item Not Exist !!!!!  :", &window);
        label.setBlinking(false);
        label.setBlinkingDelay(200);
        label.setBlinkingTime(500);
        QVERIFY(!label.blinkTimer().isActive());
        QVERIFY(!label.isHidden());

        // Short intervals keep the test quick; the states are what counts.
        label.setBlinkingDelay(20);
        label.setBlinkingTime(30);
        label.setBlinking(true);
        QTRY_VERIFY_WITH_TIMEOUT(label.isHidden(), 5000);
        QCOMPARE(label.blinkTimer().interval(), 20);  // hidden for the delay
        QTRY_VERIFY_WITH_TIMEOUT(!label.isHidden(), 5000);
        QCOMPARE(label.blinkTimer().interval(), 30);  // shown for the time

        // A new time waits for the next showing; a new delay applies at once.
        QTRY_VERIFY_WITH_TIMEOUT(label.isHidden(), 5000);
        label.setBlinkingTime(45);
        QCOMPARE(label.blinkTimer().interval(), 20);
        QTRY_VERIFY_WITH_TIMEOUT(!label.isHidden(), 5000);
        QCOMPARE(label.blinkTimer().interval(), 45);
        label.setBlinkingDelay(25);
        QCOMPARE(label.blinkTimer().interval(), 25);

        // Off while hidden shows it at once; on again hides it at the next tick.
        QTRY_VERIFY_WITH_TIMEOUT(label.isHidden(), 5000);
        label.setBlinking(false);
        QVERIFY(!label.isHidden());
        QVERIFY(!label.blinkTimer().isActive());
        QTest::qWait(80);
        QVERIFY(!label.isHidden());
        label.setBlinking(true);
        QVERIFY(!label.isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(label.isHidden(), 5000);
    }

    void threadTimerTicksOnTheInterfaceThreadOneAtATime() {
        TBUThreadTimer timer;
        QCOMPARE(timer.Delay(), 100);
        QVERIFY(!timer.Active());
        timer.setDelay(10);
        int ticks = 0, depth = 0, deepest = 0;
        bool wrongThread = false, wrongSender = false;
        timer.setOnTimer([&](QObject* sender) {
            wrongThread |= QThread::currentThread() != qApp->thread();
            wrongSender |= sender != &timer;
            ++ticks;
            deepest = std::max(deepest, ++depth);
            if (ticks == 1) QTest::qWait(100);  // a slow handler spinning events
            --depth;
        });
        QTest::qWait(50);
        QCOMPARE(ticks, 0);  // inactive: no ticks

        timer.setActive(true);
        timer.setActive(true);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 5000);
        QVERIFY(!wrongThread);
        QVERIFY(!wrongSender);
        QCOMPARE(deepest, 1);  // never entered twice, even while the first tick waited

        // The handler may switch the timer off: the ticks stop.
        timer.setOnTimer([&](QObject*) {
            ++ticks;
            timer.setActive(false);
        });
        const int before = ticks;
        QTRY_VERIFY_WITH_TIMEOUT(!timer.Active(), 5000);
        QTest::qWait(60);
        QCOMPARE(ticks, before + 1);

        // Active again: ticking resumes.
        timer.setOnTimer([&](QObject*) { ++ticks; });
        timer.setActive(true);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= before + 3, 5000);
    }

    void threadTimerEndsWithoutHanging() {
        QElapsedTimer clock;
        clock.start();
        {
            // Paused with a long sleep ahead: destruction must not wait for it.
            TBUThreadTimer timer;
            timer.setDelay(30000);
            timer.setActive(true);
            QTest::qWait(20);
            timer.setActive(false);
        }
        QVERIFY2(clock.elapsed() < 5000, "the worker of a paused timer did not end");

        // A handler that destroys its own timer.
        auto* timer = new TBUThreadTimer;
        QPointer<TBUThreadTimer> alive(timer);
        int ticks = 0;
        timer->setDelay(5);
        timer->setOnTimer([&](QObject* sender) {
            ++ticks;
            delete sender;
        });
        timer->setActive(true);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
        QTest::qWait(30);
        QCOMPARE(ticks, 1);

        // A tick on its way when the timer goes is dropped.
        {
            TBUThreadTimer t2;
            t2.setDelay(1);
            t2.setOnTimer([&](QObject*) { ++ticks; });
            t2.setActive(true);
            QThread::msleep(20);  // the worker has posted its tick, not yet handled
        }
        QCoreApplication::processEvents();
        QCOMPARE(ticks, 1);
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
