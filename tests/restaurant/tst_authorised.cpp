// A manager's password typed for one command while a waiter or a cashier is
// logged in: the command runs, and afterwards the logged-in user's rights
// hold again. Each command of the table bill that asks a password, then
// one that the logged-in user may not do; and the waiter's round on the
// tables board, voiding a printed bill in the real table bill window.

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "restaurant/chefcommands.h"
#include "restaurant/p_touchinv.h"
#include "restaurant/tablebill.h"
#include "restaurant/tables.h"
#include "sale/closebill.h"
#include "sale/itementry.h"
#include "sale/linecommands.h"
#include "tabletill.h"
#include "ui/p_repmodule.h"

namespace {

const QString kManager = QStringLiteral("1234");

QString rowUser(Tposmodule& m) {
    return (*m.touser)[QStringLiteral("USERNAME")].asString();
}

}  // namespace

class TestAuthorised : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void commandThenOwnRights_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("command");
        const QList<std::pair<QString, QString>> logins = {{"2222", "Waiter"}, {"1111", "Cashier"}};
        const QStringList commands = {"Void",        "Open Invoice After Print",
                                      "Change Chef", "delete a sent line",
                                      "Free Item",   "minus quantity"};
        for (const auto& [login, user] : logins)
            for (const QString& c : commands)
                QTest::newRow(qPrintable(user + ", " + c)) << login << user << c;
    }
    void commandThenOwnRights() {
        QFETCH(QString, login);
        QFETCH(QString, user);
        QFETCH(QString, command);
        OpenTableTill t(login);
        QVERIFY(t.ready);
        QCOMPARE(t.m->CurrentUserName, user);
        const bool waiter = user == QLatin1String("Waiter");
        QCOMPARE(restaurant::waiterMode(*t.m), waiter);
        t.enter("3005");

        if (command == QLatin1String("Void")) {
            // The table bill window's own buttons: "Print", then "Void".
            Tf_touchinv w(*t.m);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.RzBitBtn1Click();
            QCOMPARE(t.storedBill("PRN"), QString("True"));
            t.dlg.ok("keypad", kManager);
            w.RzBitBtn19->click();
            QCOMPARE(t.storedBill("PRN"), QString("False"));
        } else if (command == QLatin1String("Open Invoice After Print")) {
            QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
            t.dlg.ok("password", kManager);
            QVERIFY(sale::openInvoiceAfterPrint(*t.s));
            QCOMPARE(t.storedBill("PRN"), QString("False"));
        } else if (command == QLatin1String("Change Chef")) {
            t.dlg.ok("password", kManager).ok("mychef", "Chef Karim");
            QVERIFY(restaurant::changeChef(*t.s));
            QCOMPARE(t.storedBill("CHEF"), QString("Chef Karim"));
        } else if (command == QLatin1String("delete a sent line")) {
            t.set(QStringLiteral("MYDEL"), 1);
            QCOMPARE(int(sale::sendTableOrder(*t.s, *t.rep).status), int(sale::CloseStatus::Sent));
            t.lines().last();
            t.dlg.ok("password", kManager);
            QVERIFY(sale::deleteLine(*t.s));
        } else if (command == QLatin1String("Free Item")) {
            t.dlg.ok("keypad", kManager);
            QVERIFY(restaurant::freeItem(*t.s));
            QCOMPARE(t.line("PRICE").asMoney(), Money());
        } else if (command == QLatin1String("minus quantity")) {
            t.set(QStringLiteral("MINUSQTY"), QStringLiteral("YES"));
            t.dlg.ok("password", kManager);
            sale::enterCode(*t.s, QStringLiteral("-1"));
            QCOMPARE(t.pending, Money::fromInt(-1));
            t.pending = Money();
        }

        // The logged-in user is still who the till works for.
        QCOMPARE(t.m->CurrentUserName, user);
        QCOMPARE(rowUser(*t.m), user);
        QCOMPARE(restaurant::waiterMode(*t.m), waiter);
        // A discount needs a right neither has: refused without asking.
        t.enter("1001");
        const int asked = t.dlg.asked.size();
        QVERIFY(!sale::discountAll(*t.s));
        QCOMPARE(t.dlg.asked.size(), asked);
        for (const QString& l : t.lineSummary()) QVERIFY2(l.endsWith("-0"), qPrintable(l));
        // So is a printed bill reopened without a password that may.
        QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        t.dlg.ok("password", QStringLiteral("1111"));
        QVERIFY(!sale::openInvoiceAfterPrint(*t.s));
        QCOMPARE(t.storedBill("PRN"), QString("True"));
    }

    // The waiter's round: a printed bill voided with the manager's password
    // in the table bill window; back on the board the waiter is still a
    // waiter: the keypad asks who logs on next, and the board shows only
    // that user's tables.
    void waiterLoggedOffAfterAVoid() {
        TillTestFolder folder;
        folder.installTemplates();
        ScriptedDialogs dlg;
        dlg.ok("keypad", "2222");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        Trepmodule rep(m);
        m.pos().exec(QStringLiteral("insert into CURRFAC (ID, TABLENO, IACTIVE, USER_, ZALEID, CREATETIME, "
                                    "COVER, TOTAL) values (?, '30', 'True', 'Manager', 1, '10:00', 2, 1000)"),
                     {m.GETNEXTC()});
        restaurant::TablesBoard board(m);
        QVERIFY(board.openCards().ok());
        QCOMPARE(board.MYREST.recordCount(), 0);

        auto keypads = [&dlg] {
            int n = 0;
            for (const ui::Question& q : dlg.asked) n += q.kind == QLatin1String("keypad");
            return n;
        };
        int keypadsAtVoid = -1;
        QString printedThenVoided;
        dlg.ok("tablenoC", "12").ok("keypad", kManager).ok("keypad", "2222");
        board.runOpenTable([&](bool) {
            Tf_touchinv w(m);
            w.show();
            w.e_bar->setText("3005");
            QTest::keyClick(w.e_bar, Qt::Key_Return);
            w.RzBitBtn1Click();  // "Print"
            printedThenVoided = (*m.CURRFAC)[QStringLiteral("PRN")].asString();
            w.RzBitBtn19->click();  // "Void": the manager's password
            printedThenVoided += u' ' + (*m.CURRFAC)[QStringLiteral("PRN")].asString();
            keypadsAtVoid = keypads();
            return true;
        });
        QCOMPARE(printedThenVoided, QStringLiteral("True False"));
        // The table is done: the keypad once more, for the next user.
        QCOMPARE(keypads(), keypadsAtVoid + 1);
        QCOMPARE(m.CurrentUserName, QStringLiteral("Waiter"));
        QVERIFY(restaurant::waiterMode(m));
        // The waiter's own table 12; the manager's table 30 stays out of sight.
        QCOMPARE(board.MYREST.recordCount(), 1);
    }
};

QTEST_MAIN(TestAuthorised)
#include "tst_authorised.moc"
