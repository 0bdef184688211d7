// The password keypad and the password box: the keypad entry rule by touch,
// the keyboard, OK and Cancel through the program's answerer, the log-in of
// the demo till on the real keypad, and the keypad's look at 1024x768.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "data/p_posmodule.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/keypadrule.h"
#include "ui/p_pasdlg.h"
#include "ui/widgetdialogs.h"

namespace {

QPushButton* keyOf(Tf_passdlg& dlg, const QString& caption) {
    if (caption == "C") return dlg.ButtonClear;
    return dlg.findChild<QPushButton*>(QStringLiteral("Button") + caption);
}

void tap(Tf_passdlg& dlg, const QStringList& keys) {
    for (const QString& k : keys) {
        QPushButton* b = keyOf(dlg, k);
        QVERIFY2(b, qPrintable(k));
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

// Answers every keypad that opens with the next entry (typed by touch; an
// empty entry stands for Cancel) and records what the keypad showed first.
struct KeypadDriver {
    QStringList entries;
    QStringList shownEntries;  // the entry's text when each keypad appeared
    QTimer timer;
    explicit KeypadDriver(QStringList e) : entries(std::move(e)) {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* dlg = qobject_cast<Tf_passdlg*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible() || dlg->property("answered").toBool()) return;
            dlg->setProperty("answered", true);
            shownEntries << dlg->Password->text();
            const QString next = entries.isEmpty() ? QString() : entries.takeFirst();
            if (next.isEmpty()) {
                QTest::mouseClick(dlg->ButtonCancel, Qt::LeftButton);
                return;
            }
            for (const QChar c : next) QTest::mouseClick(keyOf(*dlg, QString(c)), Qt::LeftButton);
            QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
        });
        timer.start();
    }
};

}  // namespace

class TestPassdlg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void entryRule_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("entry");
        QTest::newRow("0 0 7") << "" << QStringList{"0", "0", "7"} << "7";
        QTest::newRow("1 0") << "" << QStringList{"1", "0"} << "10";
        QTest::newRow("5 then 10") << "" << QStringList{"5", "10"} << "510";
        QTest::newRow("0 then 10") << "" << QStringList{"0", "10"} << "10";
        QTest::newRow("10 then 0") << "" << QStringList{"10", "0"} << "100";
        QTest::newRow("clear") << "" << QStringList{"1", "2", "C", "3"} << "3";
        QTest::newRow("typed 0 with blanks") << " 0 " << QStringList{"4"} << "4";
        QTest::newRow("typed from the keyboard") << "42" << QStringList{"1"} << "421";
    }
    void entryRule() {
        QFETCH(QString, start);
        QFETCH(QStringList, keys);
        QFETCH(QString, entry);
        Tf_passdlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.Password->text().isEmpty());
        QTest::keyClicks(dlg.Password, start);
        tap(dlg, keys);
        QCOMPARE(dlg.Password->text(), entry);
        // The keys never take the focus from the entry; it shows a "*" per character.
        QVERIFY(dlg.Password->hasFocus());
        QCOMPARE(dlg.Password->displayText(), QString(entry.size(), u'*'));
        // The keypad's rule is the shared one.
        QString shared = start;
        for (const QString& k : keys) shared = k == "C" ? QString() : ui::keypadAppend(shared, k);
        QCOMPARE(dlg.Password->text(), shared);
    }

    void keypadAndBoxAnswerQuestions() {
        ui::WidgetDialogs answerer;
        ui::setDialogs(&answerer);
        {
            KeypadDriver driver({"1234", ""});
            QCOMPARE(ui::dialogs().keypad(), std::optional<QString>("1234"));
            QCOMPARE(ui::dialogs().keypad(), std::optional<QString>());
            QCOMPARE(driver.shownEntries, QStringList({"", ""}));
            QVERIFY(!f_passdlg);  // freed once read
        }
        // The one-line box: its caption, prompt and "*" echo; Enter is OK.
        QString caption, prompt, echo;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<TPasswordDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            caption = box->windowTitle();
            prompt = box->Prompt->text();
            QTest::keyClicks(box->Password, "Ab12");
            echo = box->Password->displayText();
            QTest::keyClick(box->Password, Qt::Key_Return);
        });
        QCOMPARE(ui::dialogs().password("Password:", "Password Dialog"), std::optional<QString>("Ab12"));
        QCOMPARE(caption, QString("Password Dialog"));
        QCOMPARE(prompt, QString("Password:"));
        QCOMPARE(echo, QString("****"));
        ui::setDialogs(nullptr);
    }

    // The demo till logs in on the real keypad: a wrong password brings an
    // empty keypad back, the right one logs the cashier in; Cancel ends.
    void logInOnTheKeypad() {
        TillTestFolder till;
        ui::WidgetDialogs answerer;
        ui::setDialogs(&answerer);
        {
            KeypadDriver driver({"9999", "1111"});
            Tposmodule m;
            QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
            QCOMPARE(m.CurrentUserName, QString("Cashier"));
            QCOMPARE(driver.shownEntries, QStringList({"", ""}));
        }
        {
            KeypadDriver driver({""});
            Tposmodule m;
            QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Quit);
            QVERIFY(m.terminateRequested());
        }
        ui::setDialogs(nullptr);
    }

    // Full screen, on top, borderless; big keys and the keypad in the middle
    // of a 1024x768 screen.
    void touchLayout() {
        Tf_passdlg dlg;
        QCOMPARE(dlg.windowTitle(), QString("Password"));
        QVERIFY(dlg.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(dlg.windowState() & Qt::WindowMaximized);
        QVERIFY(dlg.ButtonClear->text().isEmpty());
        QVERIFY(!dlg.ButtonClear->icon().isNull());
        dlg.setWindowState(Qt::WindowNoState);
        dlg.resize(1024, 768);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QRect panel = dlg.Panel1->geometry();
        QVERIFY2(dlg.rect().contains(panel), "the keypad fits the screen");
        QVERIFY(qAbs(panel.center().x() - dlg.rect().center().x()) <= 2);
        QVERIFY(qAbs(panel.center().y() - dlg.rect().center().y()) <= 2);
        QList<QPushButton*> keys = dlg.digitButtons;
        keys << dlg.ButtonClear << dlg.ButtonOK << dlg.ButtonCancel;
        for (QPushButton* b : keys) {
            QVERIFY2(b->width() >= 80 && b->height() >= 60, qPrintable(b->objectName()));
            QVERIFY(dlg.rect().contains(QRect(b->mapTo(&dlg, QPoint(0, 0)), b->size())));
        }
        // Still centred after the window grows.
        dlg.resize(1280, 1024);
        QCoreApplication::processEvents();
        QVERIFY(qAbs(dlg.Panel1->geometry().center().x() - 640) <= 2);

        const QByteArray shots = qgetenv("TILL_SCREENSHOTS");
        if (!shots.isEmpty()) {
            dlg.resize(1024, 768);
            QTest::keyClicks(dlg.Password, "123");
            QCoreApplication::processEvents();
            QVERIFY(dlg.grab().save(QString::fromLocal8Bit(shots) + "/passdlg.png"));
            TPasswordDialog box;
            box.show();
            QVERIFY(box.grab().save(QString::fromLocal8Bit(shots) + "/passwordbox.png"));
        }
    }
};

QTEST_MAIN(TestPassdlg)
#include "tst_passdlg.moc"
