// The table bill's "Change Chef" (password with ESINV, then the chef),
// "Change Chef  User" (the bill handed to another user) and "Hardware Cash
// open" (the drawer's control lines to the printer device).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QtTest>

#include "restaurant/chefcommands.h"
#include "restaurant/p_touchinv.h"
#include "sale/closebill.h"
#include "tabletill.h"

namespace {

void writeTillConf(OpenTableTill& t, const QString& line) {
    QFile conf(t.folder.file("till.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write((line + "\n").toUtf8());
}

}  // namespace

class TestChefCommands : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Only a password whose user may reopen bills (ESINV) changes the chef,
    // printed bill or not.
    void changeChef_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("changes");
        QTest::newRow("manager") << "1234" << false << true;
        QTest::newRow("manager, printed bill") << "1234" << true << true;
        QTest::newRow("cashier without ESINV") << "1111" << false << false;
        QTest::newRow("unknown password") << "9999" << false << false;
    }
    void changeChef() {
        QFETCH(QString, password);
        QFETCH(bool, printed);
        QFETCH(bool, changes);
        OpenTableTill t;
        QVERIFY(t.ready);
        t.enter("3005");
        if (printed) QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        t.dlg.ok("password", password).ok("mychef", "Chef Karim");
        QCOMPARE(restaurant::changeChef(*t.s), changes);
        QCOMPARE(t.storedBill("CHEF") == "Chef Karim", changes);
    }

    // The bill's USER_ from the user names: not on a printed bill, nor for a
    // user who may not close tables or who is a waiter.
    void changeChefUser_data() {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("changes");
        QTest::newRow("manager") << ""
                                 << "" << false << true;
        QTest::newRow("printed bill") << ""
                                      << "" << true << false;
        QTest::newRow("may not close tables") << "CLOSETABLE"
                                              << "False" << false << false;
        QTest::newRow("waiter") << "ALLTABLE"
                                << "NO" << false << false;
    }
    void changeChefUser() {
        QFETCH(QString, right);
        QFETCH(QString, value);
        QFETCH(bool, printed);
        QFETCH(bool, changes);
        OpenTableTill t;
        QVERIFY(t.ready);
        t.enter("3005");
        if (printed) QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        if (!right.isEmpty()) t.setRight(right.toLatin1().constData(), value);
        t.dlg.ok("mychef", "Waiter");
        QCOMPARE(restaurant::changeChefUser(*t.s), changes);
        QCOMPARE(t.storedBill("USER_") == "Waiter", changes);
        if (changes) QCOMPARE(t.dlg.asked.last().extra.value("users").toBool(), true);
    }

    // The control lines go to the device of till.conf only with the printer
    // on. The device is opened, never made: where it is missing, or takes
    // nothing at once (a pipe without a reader), the command fails, says why
    // and leaves nothing behind.
    void hardwareCashOpen_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("written");
        QTest::newRow("existing file") << "file" << true;
        QTest::newRow("pipe with a reader") << "fifo+reader" << true;
        QTest::newRow("missing, folder there") << "missing" << false;
        QTest::newRow("missing folder") << "missing/folder" << false;
        QTest::newRow("pipe without a reader") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
    }
    void hardwareCashOpen() {
        QFETCH(QString, device);
        QFETCH(bool, written);
        OpenTableTill t;
        QVERIFY(t.ready);
        const QString path = t.folder.file(device == "missing/folder" ? "gone/prn" : "prn");
        writeTillConf(t, "prn_device = " + path);
        int reader = -1;
        if (device == "file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (device.startsWith("fifo")) {
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            if (device == "fifo+reader") {
                reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
                QVERIFY(reader >= 0);
            }
        } else if (device == "folder") {
            QVERIFY(QDir().mkpath(path));
        }
        const QFileInfo before(path);

        t.set("MYPRN", "OFF");
        QVERIFY(restaurant::hardwareCashOpen(*t.m).ok());
        QCOMPARE(QFileInfo(path).exists(), before.exists());

        t.set("MYPRN", "ON");
        const Outcome o = restaurant::hardwareCashOpen(*t.m);
        QCOMPARE(o.ok(), written);
        const QByteArray kick("07 50 00 0d 0a 1b 70 00 0d 0a");
        if (written) {
            QByteArray got;
            if (reader >= 0) {
                char buf[64];
                const ssize_t n = ::read(reader, buf, sizeof buf);
                QVERIFY(n > 0);
                got = QByteArray(buf, n);
                ::close(reader);
            } else {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                got = f.readAll();
            }
            QCOMPARE(got.toHex(' '), kick);
            return;
        }
        QVERIFY(o.isFailed());
        QCOMPARE(o.message(), QString("The cash drawer could not be opened."));
        QVERIFY2(o.error().startsWith(path + ": "), qPrintable(o.error()));
        // Nothing was made or written in the device's place.
        QCOMPARE(QFileInfo(path).exists(), before.exists());
        if (before.exists()) QCOMPARE(QFileInfo(path).size(), before.size());
    }

    // F12 on the table bill with no device there: the cashier is told, no
    // file takes the device's name, and the bill goes on.
    void hardwareCashOpenKeyWithoutDevice() {
        OpenTableTill t;
        QVERIFY(t.ready);
        const QString path = t.folder.file("lp0");
        writeTillConf(t, "prn_device = " + path);
        t.set("MYPRN", "ON");
        Tf_touchinv w(*t.m);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key_F12);
        QVERIFY(t.dlg.messages().join('\n').contains("The cash drawer could not be opened."));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(w.isVisible());
    }

    // "Open Drawer": the control lines to "prn" with the printer off too,
    // then the drawer's document on the printer its template names, not on
    // the one the last document used; a missing device leaves the document
    // to do it.
    void openDrawer() {
        OpenTableTill t;
        QVERIFY(t.ready);
        QFile conf(t.folder.file("till.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("prn_device = drawer.out\n");
        conf.close();
        QFile device(t.folder.file("drawer.out"));
        QVERIFY(device.open(QIODevice::WriteOnly));
        device.close();
        const QString drawerPrinter = t.folder.file("drawerprinter");
        QVERIFY(QDir().mkpath(drawerPrinter));
        QFile tmpl(t.folder.file("drawer.fr3"));
        QVERIFY(tmpl.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tmpl.write(
            ("page size=roll80\nprinter " + drawerPrinter + "\nband title\n  text | Drawer opened\nend\n")
                .toUtf8());
        tmpl.close();
        t.set("MYPRN", "OFF");
        const QString kitchen = t.folder.file("kitchenprinter");
        t.rep->frxReport1.setPrinterName(kitchen);
        QVERIFY(restaurant::openTableDrawer(*t.rep).ok());
        QFile written(t.folder.file("drawer.out"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().toHex(' '), QByteArray("07 50 00 0d 0a 1b 70 00 0d 0a"));
        QCOMPARE(QDir(drawerPrinter).entryList(QDir::Files).size(), 1);
        QVERIFY(!QDir(kitchen).exists());
        QCOMPARE(t.rep->frxReport1.printerName(), kitchen);

        // Without the device the document still kicks the drawer, and no
        // file takes the device's place.
        QVERIFY(device.remove());
        QVERIFY(restaurant::openTableDrawer(*t.rep).ok());
        QCOMPARE(QDir(drawerPrinter).entryList(QDir::Files).size(), 2);
        QVERIFY(!device.exists());
    }
};

QTEST_MAIN(TestChefCommands)
#include "tst_chefcommands.moc"
