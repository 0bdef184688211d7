// An exception that leaves a slot or an event handler reaches the user as a
// message and the till goes on handling events.

#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

#include "app/tillapplication.h"
#include "scripteddialogs.h"

class TestEventGuard : public QObject {
    Q_OBJECT
private slots:
    // The slot throws only on the first click. A second click that reaches the slot shows the
    // event loop survived the exception, and the message count staying at one shows that click
    // raised nothing new.
    void throwingSlotIsShownAndTheLoopGoesOn() {
        ScriptedDialogs dialogs;
        QPushButton button(QStringLiteral("Transfer"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&] {
            if (++clicks == 1) throw std::runtime_error("Unable to complete network request to host");
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().contains(app::commandFailedMessage()));
        QVERIFY(dialogs.messages().first().contains("Unable to complete network request"));
        QCOMPARE(dialogs.asked.first().icon, ui::Icon::Error);

        // The next event is handled as usual.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(dialogs.messages().size(), 1);
    }

    // A thrown int, not a std::exception, is expected to give the same command-failed message. The
    // 10 ms timer fires after the 0 ms one, so QTRY_VERIFY(later) passing shows the loop went on
    // after the throw.
    void throwingQueuedCallIsShown() {
        ScriptedDialogs dialogs;
        bool later = false;
        QTimer::singleShot(0, this, [] { throw 42; });
        QTimer::singleShot(10, this, [&] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().contains(app::commandFailedMessage()));
    }
};

// The TillApplication object is made by hand and lives through qExec. QTEST_MAIN is not used
// because it would create a plain QApplication instead.
int main(int argc, char** argv) {
    app::TillApplication application(argc, argv);
    TestEventGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_eventguard.moc"
