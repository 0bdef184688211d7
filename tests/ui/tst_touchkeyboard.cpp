// The on-screen keyboard typing into a focused field: the one-shot Shift,
// the Caps key that holds until pressed again, and AltGr, which gives the
// next key its third character (the accented letters French and Portuguese
// names need, the euro sign).

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "testenv.h"
#include "ui/theme.h"
#include "ui/touchkeyboard.h"

class TestTouchKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    // Each row lists the keys clicked, by name, and the text the field must hold afterwards. Under
    // Caps, Shift flips one letter back, so Caps, Shift, a, b types "aB". AltGr lasts for one key
    // even when that key has no third character ("hi"). A second AltGr cancels the first, so
    // AltGr, AltGr, e types a plain "e".
    void typing_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("typed");
        QTest::newRow("plain") << QStringList{"a", "b", "1"} << "ab1";
        QTest::newRow("shift is one letter") << QStringList{"Shift", "a", "b"} << "Ab";
        QTest::newRow("caps holds") << QStringList{"Caps", "a", "b", "1", "Caps", "c"} << "AB1c";
        QTest::newRow("shift under caps") << QStringList{"Caps", "Shift", "a", "b"} << "aB";
        QTest::newRow("altgr is one key") << QStringList{"AltGr", "e", "e"} << "ée";
        QTest::newRow("altgr letters") << QStringList{"AltGr", "c", "AltGr", "n", "AltGr", "a"} << "©ñá";
        QTest::newRow("altgr euro") << QStringList{"AltGr", "5"} << "€";
        QTest::newRow("altgr under caps") << QStringList{"Caps", "AltGr", "e"} << "É";
        QTest::newRow("altgr on a key without one") << QStringList{"AltGr", "h", "i"} << "hi";
        QTest::newRow("altgr pressed twice") << QStringList{"AltGr", "AltGr", "e"} << "e";
    }
    void typing() {
        QFETCH(QStringList, keys);
        QFETCH(QString, typed);
        // The keyboard types into the focused widget, so the host must be active before the edit
        // takes focus; otherwise the clicks would reach nothing.
        QWidget host;
        auto* edit = new QLineEdit(&host);
        (new QVBoxLayout(&host))->addWidget(edit);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        edit->setFocus();
        TouchKeyboard keyboard(&host);
        keyboard.popUp();
        for (const QString& k : keys) {
            QPushButton* b = nullptr;
            // A key matches by object name "<k>Key" (Shift, Caps, AltGr) or, for a one-character
            // k, by its "typed" property. The last match wins, and QVERIFY2 names any key that was
            // not found.
            for (QPushButton* c : keyboard.findChildren<QPushButton*>()) {
                const bool named = c->objectName() == k + QStringLiteral("Key");
                const bool typedKey = k.size() == 1 && c->property("typed").toString() == k;
                if (named || typedKey) b = c;
            }
            QVERIFY2(b, qPrintable(k));
            b->click();
        }
        QCOMPARE(edit->text(), typed);
    }

    // Caps and AltGr are marked to stand out (red in the theme); while one
    // is on, the letters show what they will type.
    void captions() {
        // The keyboard is neither parented nor shown, so only the buttons' captions and checked
        // state are tested.
        TouchKeyboard keyboard;
        auto* caps = keyboard.findChild<QPushButton*>(QStringLiteral("CapsKey"));
        auto* altGr = keyboard.findChild<QPushButton*>(QStringLiteral("AltGrKey"));
        QVERIFY(caps && altGr);
        QCOMPARE(caps->text(), QStringLiteral("Caps"));
        QCOMPARE(altGr->text(), QStringLiteral("AltGr"));
        QVERIFY(caps->property("modifier").toBool() && altGr->property("modifier").toBool());
        QPushButton* e = nullptr;
        // The key is found by its "typed" property, which stays "e" while its caption turns to "E"
        // and then "É".
        for (QPushButton* c : keyboard.findChildren<QPushButton*>())
            if (c->property("typed").toString() == QStringLiteral("e")) e = c;
        QVERIFY(e);
        caps->click();
        QVERIFY(caps->isChecked());
        QCOMPARE(e->text(), QStringLiteral("E"));
        altGr->click();
        QCOMPARE(e->text(), QStringLiteral("É"));
        // Only when TILL_SHOTS names a folder is the themed keyboard saved there as an image.
        if (const QString shots = qEnvironmentVariable("TILL_SHOTS"); !shots.isEmpty()) {
            ui::theme::apply();
            keyboard.adjustSize();
            QVERIFY(keyboard.grab().save(shots + "/keyboard.png"));
        }
        // AltGr goes off first, then Caps, so the caption returns to the plain "e".
        altGr->click();
        caps->click();
        QVERIFY(!caps->isChecked());
        QCOMPARE(e->text(), QStringLiteral("e"));
    }
};

QTEST_MAIN(TestTouchKeyboard)
#include "tst_touchkeyboard.moc"
