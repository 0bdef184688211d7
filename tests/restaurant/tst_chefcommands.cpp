// The table bill's "Change Chef" (password with ESINV, then the chef),
// "Change Chef  User" (the bill handed to another user) and "Hardware Cash
// open" (the drawer's control lines to the printer device).

#include <QDir>
#include <QFile>
#include <QtTest>

#include "restaurant/chefcommands.h"
#include "sale/closebill.h"
#include "tabletill.h"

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
    // on; a device that cannot be written is a failure, not silence.
    void hardwareCashOpen() {
        OpenTableTill t;
        QVERIFY(t.ready);
        QFile conf(t.folder.file("till.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("prn_device = drawer.out\n");
        conf.close();
        const QString out = t.folder.file("drawer.out");

        t.set("MYPRN", "OFF");
        QVERIFY(restaurant::hardwareCashOpen(*t.m).ok());
        QVERIFY(!QFile::exists(out));

        t.set("MYPRN", "ON");
        QVERIFY(restaurant::hardwareCashOpen(*t.m).ok());
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().toHex(' '), QByteArray("07 50 00 0d 0a 1b 70 00 0d 0a"));

        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write(("prn_device = " + t.folder.file("missing/prn") + "\n").toUtf8());
        conf.close();
        const Outcome o = restaurant::hardwareCashOpen(*t.m);
        QVERIFY(o.isFailed());
        QCOMPARE(o.message(), QString("The cash drawer could not be opened."));
    }

    // "Open Drawer": the control lines to "prn" with the printer off too,
    // then the drawer's document on the printer its template names, not on
    // the one the last document used.
    void openDrawer() {
        OpenTableTill t;
        QVERIFY(t.ready);
        QFile conf(t.folder.file("till.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("prn_device = drawer.out\n");
        conf.close();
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
    }
};

QTEST_MAIN(TestChefCommands)
#include "tst_chefcommands.moc"
