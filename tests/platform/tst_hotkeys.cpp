// Hot keys: a key's command that fails is shown to the cashier, and the keys
// keep working afterwards.

#include <QtTest>
#include <stdexcept>

#include "platform/hotkeys.h"
#include "scripteddialogs.h"

class TestHotKeys : public QObject {
    Q_OBJECT

private slots:
    void failingCommandIsShown() {
        ScriptedDialogs dlg;
        platform::HotKeys keys;
        int runs = 0;
        keys.add(Qt::Key_F5, [&] {
            ++runs;
            throw std::runtime_error("printer offline");
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("printer offline"));
        QVERIFY(keys.trigger(Qt::Key_F5));
        QCOMPARE(dlg.messages().size(), 1);
        QVERIFY(dlg.messages().first().contains("printer offline"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("printer offline"));
        QVERIFY(keys.trigger(Qt::Key_F5));
        QCOMPARE(runs, 2);
    }
};

QTEST_GUILESS_MAIN(TestHotKeys)
#include "tst_hotkeys.moc"
