// Caller ID on a demo till: the modem's lines cut and read, the last caller
// kept (one row at most), and the tables board on a real pair of linked
// pseudo-terminals (socat) standing for the modem's cable: the port opened
// only with MODEMID 1, the modem told to report callers, a call turning
// "New Delivery" red and showing the number in the incoming-call window,
// where the customer window finds it; the status bar's click showing and
// hiding that window.

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/hotkeys.h"
#include "platform/paths.h"
#include "restaurant/callerid.h"
#include "restaurant/callerlink.h"
#include "restaurant/commlog.h"
#include "restaurant/p_mytel.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/p_touchinv.h"
#include "restaurant/tablebill_launch.h"
#include "sale/contacts.h"
#include "sale/saletill.h"
#include "tabletill.h"
#include "ui/theme.h"

using platform::SerialPort;

class TestCallerId : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        initTestEnvironment();
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            QVERIFY(runtime_.isValid());
            qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        }
        if (QStandardPaths::findExecutable("socat").isEmpty()) QFAIL("socat is not installed");
    }

    // The modem's bytes, in chunks, and the numbers they give.
    void lines_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("one report") << QList<QByteArray>{"NMBR=5551234\r\n"} << QStringList{"5551234"};
        QTest::newRow("split over chunks")
            << QList<QByteArray>{"NM", "BR=555", "1234\r", "\n"} << QStringList{"5551234"};
        QTest::newRow("blanks around the equals sign")
            << QList<QByteArray>{"NMBR = 5551234\r\n"} << QStringList{"= 5551234"};
        QTest::newRow("a lone CR is dropped")
            << QList<QByteArray>{"NMBR=555\r1234\r\n"} << QStringList{"5551234"};
        QTest::newRow("an LF alone ends nothing") << QList<QByteArray>{"NMBR=555\n1234"} << QStringList{};
        QTest::newRow("rings, dates and answers are dropped")
            << QList<QByteArray>{"RING\r\nDATE=0611\r\nTIME=2000\r\nOK\r\n", "NMBR=7654321\r\n"}
            << QStringList{"7654321"};
    }
    void lines() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, numbers);
        restaurant::CallerIdParser parser;
        QStringList got;
        for (const QByteArray& c : chunks) got << parser.feed(c);
        QCOMPARE(got, numbers);
    }

    // The same caller twice keeps one row; a new caller replaces it.
    void lastCaller() {
        SaleTill t;
        QVERIFY(t.ready);
        QVERIFY(restaurant::rememberCaller(*t.m, "5551234"));
        QVERIFY(!restaurant::rememberCaller(*t.m, "5551234"));
        QCOMPARE(t.m->MYTEL->recordCount(), 1);
        QVERIFY(restaurant::rememberCaller(*t.m, "7654321"));
        QCOMPARE(t.m->MYTEL->recordCount(), 1);
        QCOMPARE(restaurant::lastCaller(*t.m), QString("7654321"));
    }

    // The port's log stays within its limit: a line that would pass it
    // starts the file again, and the newest line is always there.
    void logLimit() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        restaurant::CommLog log(dir.filePath("nrcommlib.log"), 300);
        for (int i = 0; i < 40; ++i) {
            log.write(QStringLiteral("received NMBR=%1\\r\\n").arg(5550000 + i));
            QVERIFY(QFileInfo(log.path()).size() <= 300);
        }
        QFile f(log.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.trimmed().endsWith("received NMBR=5550039\\r\\n"));
        QVERIFY(!text.contains("NMBR=5550000"));
        QCOMPARE(restaurant::CommLog::readable("AT+VCID=1\r\n\x01"), QString("AT+VCID=1\\r\\n\\x01"));
    }

    // With MODEMID 0 the board leaves the port alone; with 1 and no modem
    // it says so, and the board stays usable.
    void modemMissing() {
        SaleTill t;
        QVERIFY(t.ready);
        SerialPort::setPortDevice(restaurant::kCallerIdPort, QStringLiteral("/nonexistent/modem"));
        t.set(QStringLiteral("MODEMID"), 0);
        {
            Tf_mytoush board(*t.m);
            QVERIFY(!board.callerId->nrComm1.isOpen());
            QVERIFY(t.dlg.messages().isEmpty());
        }
        t.set(QStringLiteral("MODEMID"), 1);
        {
            Tf_mytoush board(*t.m);
            QVERIFY(!board.callerId->nrComm1.isOpen());
            QCOMPARE(t.dlg.messages().size(), 1);
            QVERIFY(t.dlg.messages()[0].startsWith("Error:"));
            QFile log(platform::localFile(restaurant::kCommLogName));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(log.readAll().contains("/nonexistent/modem"));
            board.callerId->nrComm1AfterReceive("NMBR=5551234\r\n");  // the board still works
            QCOMPARE(restaurant::lastCaller(*t.m), QString("5551234"));
        }
        SerialPort::setPortDevice(restaurant::kCallerIdPort, QString());
    }

    // A call from an unknown number, then from a known customer's: each
    // turns "New Delivery" red and is shown in the incoming-call window; the
    // customer window opens on it and finds the customer only for the
    // known one.
    void callsReachTheBoard() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString a = dir.filePath("A"), b = dir.filePath("B");
        QProcess socat;
        socat.start("socat", {"-d", "-d", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
        QVERIFY(socat.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(a) && QFileInfo::exists(b), 10000);
        QSerialPort modem;
        modem.setPortName(b);
        QVERIFY(modem.open(QIODevice::ReadWrite));

        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("MODEMID"), 1);
        SerialPort::setPortDevice(restaurant::kCallerIdPort, a);
        Tf_mytel ringing;
        {
            Tf_mytoush board(*t.m);
            QVERIFY(board.callerId->nrComm1.isOpen());
            QCOMPARE(board.callerId->nrComm1.flow(), SerialPort::Flow::Hardware);
            QByteArray told;
            const QDeadlineTimer deadline(10000);
            while (!told.contains('\r') && !deadline.hasExpired())
                if (modem.waitForReadyRead(200)) told += modem.readAll();
            QCOMPARE(told, restaurant::kCallerIdOn);

            sale::ContactBook book(*t.m, sale::ContactStore::Local);
            const sale::ContactBook::Saved saved =
                book.save({QStringLiteral("0555123456"), QStringLiteral("Known Guest"),
                           QStringLiteral("Street 1"), QString()},
                          std::nullopt);
            QVERIFY2(saved.outcome.ok() && saved.contact, qPrintable(saved.outcome.text()));
            const sale::Contact known = *saved.contact;
            struct Call {
                QString number;
                bool isKnown;
            };
            for (const Call& call : {Call{"0999111222", false}, Call{known.phone, true}}) {
                ui::theme::setState(board.RzBitBtn4, "ringing", false);
                modem.write("RING\r\n\r\nNMBR=" + call.number.toLatin1() + "\r\n");
                modem.waitForBytesWritten(2000);
                QTRY_COMPARE_WITH_TIMEOUT(restaurant::lastCaller(*t.m), call.number, 10000);
                QVERIFY(board.RzBitBtn4->property("ringing").toBool());
                QCOMPARE(sale::openingPhone(*t.m, book), call.number);
                QCOMPARE(book.find(call.number, QString()).has_value(), call.isKnown);
                ringing.show();
                QCOMPARE(ringing.DBText1->text(), call.number);
                if (const QByteArray shots = qgetenv("TILL_SCREENSHOTS"); !shots.isEmpty())
                    QVERIFY(ringing.grab().save(QString::fromLocal8Bit(shots) + "/ringing.png"));
                ringing.hide();
            }

            // The port's log holds what went to the modem and what came back.
            QFile log(platform::localFile(restaurant::kCommLogName));
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QByteArray logged = log.readAll();
            QVERIFY2(logged.contains("sent AT+VCID=1\\r"), logged.constData());
            QVERIFY2(logged.contains("caller 0999111222"), logged.constData());

            // The status bar's click shows the window, a second one hides it.
            QTest::mouseClick(board.RzPanel3, Qt::LeftButton);
            QVERIFY(ringing.isVisible());
            QTest::mouseClick(board.RzPanel3, Qt::LeftButton);
            QVERIFY(!ringing.isVisible());
        }
        SerialPort::setPortDevice(restaurant::kCallerIdPort, QString());
        socat.terminate();
        if (!socat.waitForFinished(5000)) socat.kill();
    }

    // "Ringing" belongs to the main window; the board is shown modally over
    // it. Its "New Delivery", clicked as a finger would (through the window
    // system, where a modal window blocks the others), runs the board's
    // "New Delivery"; switching the board to its delivery view brings the
    // window up; after the board it is the main window's again.
    void ringingWhileTheBoardIsOpen() {
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("MODEMID"), 0);
        QWidget mainWindow;
        mainWindow.show();
        Tf_mytel ringing(&mainWindow);
        int newDeliveries = 0;
        bool viewShowsRinging = false;
        {
            Tf_mytoush board(*t.m, &mainWindow);
            connect(board.RzBitBtn4, &QPushButton::clicked, [&] { ++newDeliveries; });
            QTimer::singleShot(0, [&] {
                const auto leave = qScopeGuard([&] { board.reject(); });  // also after a failed check
                QCOMPARE(QApplication::activeModalWidget(), &board);
                board.RzBitBtn13->click();
                viewShowsRinging = ringing.isVisible();
                QVERIFY(QTest::qWaitForWindowExposed(&ringing));
                // It has the keyboard at once: Escape closes it.
                QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&ringing));
                QTest::keyClick(ringing.windowHandle(), Qt::Key_Escape);
                QVERIFY(!ringing.isVisible());
                QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&board));
                // A call is taken once: after "New Delivery" it is gone,
                // and a second tap starts nothing.
                ringing.show();
                QVERIFY(QTest::qWaitForWindowExposed(&ringing));
                const QPoint centre = ringing.RzBitBtn1->mapTo(&ringing, ringing.RzBitBtn1->rect().center());
                QTest::mouseClick(ringing.windowHandle(), Qt::LeftButton, {}, centre);
                QVERIFY(!ringing.isVisible());
                QTest::mouseClick(ringing.windowHandle(), Qt::LeftButton, {}, centre);
            });
            board.exec();
        }
        QVERIFY(viewShowsRinging);
        QCOMPARE(newDeliveries, 1);
        QCOMPARE(ringing.parentWidget(), &mainWindow);
        QVERIFY(!ringing.isVisible());
    }

    // F9 over the table bill (a modal window): "Ringing" comes up over it
    // with the keyboard, and Escape, typed through the window system (where
    // a modal window blocks the others), closes it; the table bill stays
    // open with the keyboard. A modal window opened while "Ringing" is up
    // does not block it either.
    void ringingOverTheTableBill() {
        OpenTableTill t;
        QVERIFY(t.ready);
        QWidget mainWindow;
        mainWindow.show();
        Tf_mytel ringing(&mainWindow);
        platform::HotKeys keys;
        keys.add(QKeyCombination(Qt::Key_F9), [&] {
            ringing.show();
            ringing.raise();
            ringing.activateWindow();
        });
        keys.install();
        bool checked = false;
        QTimer::singleShot(0, [&] {
            QPointer<QDialog> bill = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            const auto leave = qScopeGuard([&] {  // also after a failed check
                if (bill) bill->done(QDialog::Rejected);
            });
            QVERIFY(qobject_cast<Tf_touchinv*>(bill.data()));
            QVERIFY(QTest::qWaitForWindowExposed(bill));
            QWidget* focus = bill->focusWidget();
            QTest::keyClick(bill->windowHandle(), Qt::Key_F9);
            QVERIFY(ringing.isVisible());
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&ringing));
            QTest::keyClick(ringing.windowHandle(), Qt::Key_Escape);
            QVERIFY(!ringing.isVisible());
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(bill));
            QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(bill));
            QCOMPARE(bill->focusWidget(), focus);

            // Up before a modal window opens over the bill.
            ringing.show();
            QDialog over(bill);
            QTimer::singleShot(0, [&] {
                const auto leave = qScopeGuard([&] { over.reject(); });
                QTRY_COMPARE(ringing.parentWidget(), static_cast<QWidget*>(&over));
                QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&ringing));
                QTest::keyClick(ringing.windowHandle(), Qt::Key_Escape);
                QVERIFY(!ringing.isVisible());
                checked = true;
            });
            over.exec();
        });
        restaurant::showTableBill(*t.m, &mainWindow, false);
        QVERIFY(checked);
        QCOMPARE(ringing.parentWidget(), &mainWindow);
    }

    // Without a window manager "Ringing" has no close box: Escape closes it.
    void escapeClosesRinging() {
        QWidget mainWindow;
        mainWindow.show();
        Tf_mytel ringing(&mainWindow);
        ringing.show();
        QApplication::setActiveWindow(&ringing);
        QTest::keyClick(&ringing, Qt::Key_Escape);
        QVERIFY(!ringing.isVisible());
    }

private:
    QTemporaryDir runtime_;
};

QTEST_MAIN(TestCallerId)
#include "tst_callerid.moc"
