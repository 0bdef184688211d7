// Users and rights: the two readings of a right, waiter mode and the
// closing of tables, the password look-ups (as typed, shifted, plain), the
// password questions of guarded commands and the back office's patch.

#include <QtTest>

#include "data/dataset.h"
#include "data/db/fbconnection.h"
#include "data/db/sqliteconnection.h"
#include "data/p_posmodule.h"
#include "data/users.h"
#include "platform/paths.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

using db::Type;
using db::Value;

namespace {

// A users table in memory with the columns the helpers read.
struct UserTable {
    Dataset ds{QStringLiteral("users")};
    UserTable() {
        ds.defineField(QStringLiteral("USERNAME"), Type::Text, 30);
        ds.defineField(QStringLiteral("PASS"), Type::Text, 20);
        ds.defineField(QStringLiteral("POSSETT"), Type::Text, 5);
        ds.defineField(QStringLiteral("ALLTABLE"), Type::Text, 5);
        ds.defineField(QStringLiteral("CLOSETABLE"), Type::Text, 5);
        ds.defineField(QStringLiteral("MAXDISCOUNT"), Type::Money);
        ds.open();
    }
    void add(const QString& name, const Value& pass, const Value& right = QStringLiteral("True")) {
        ds.append();
        ds[QStringLiteral("USERNAME")].setValue(name);
        ds[QStringLiteral("PASS")].setValue(pass);
        ds[QStringLiteral("POSSETT")].setValue(right);
        ds.post();
    }
};

}  // namespace

class TestUsers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // How each helper reads the text of its column.
    void readings_data() {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QVariant>("value");  // invalid = NULL
        QTest::addColumn<bool>("granted");
        const QVariant null;
        QTest::newRow("exact True") << "exact" << QVariant("True") << true;
        QTest::newRow("exact true") << "exact" << QVariant("true") << false;
        QTest::newRow("exact TRUE") << "exact" << QVariant("TRUE") << false;
        QTest::newRow("exact Yes") << "exact" << QVariant("Yes") << false;
        QTest::newRow("yes/no true") << "yesno" << QVariant("true") << true;
        QTest::newRow("yes/no Yes") << "yesno" << QVariant("Yes") << true;
        QTest::newRow("yes/no y") << "yesno" << QVariant("y") << true;
        QTest::newRow("yes/no False") << "yesno" << QVariant("False") << false;
        QTest::newRow("yes/no NO") << "yesno" << QVariant("NO") << false;
        QTest::newRow("yes/no leading blank") << "yesno" << QVariant(" True") << false;
        QTest::newRow("yes/no empty") << "yesno" << QVariant("") << false;
        QTest::newRow("yes/no null") << "yesno" << null << false;
        QTest::newRow("waiter NO") << "waiter" << QVariant("NO") << true;
        QTest::newRow("waiter No") << "waiter" << QVariant("No") << false;
        QTest::newRow("waiter no") << "waiter" << QVariant("no") << false;
        QTest::newRow("waiter YES") << "waiter" << QVariant("YES") << false;
        QTest::newRow("waiter null") << "waiter" << null << false;
        QTest::newRow("close tables empty") << "closetable" << QVariant("") << true;
        QTest::newRow("close tables null") << "closetable" << null << true;
        QTest::newRow("close tables True") << "closetable" << QVariant("True") << true;
        QTest::newRow("close tables false") << "closetable" << QVariant("false") << true;
        QTest::newRow("close tables False") << "closetable" << QVariant("False") << false;
    }
    void readings() {
        QFETCH(QString, reading);
        QFETCH(QVariant, value);
        QFETCH(bool, granted);
        UserTable t;
        const Value v = value.isValid() ? Value(value.toString()) : Value();
        t.ds.append();
        t.ds[QStringLiteral("USERNAME")].setValue(QStringLiteral("U"));
        for (const char* col : {"POSSETT", "ALLTABLE", "CLOSETABLE"})
            t.ds[QString::fromLatin1(col)].setValue(v);
        t.ds.post();
        bool got = false;
        if (reading == "exact") got = users::hasRight(t.ds, "POSSETT", users::Reading::Exact);
        if (reading == "yesno") got = users::hasRight(t.ds, "POSSETT", users::Reading::YesNo);
        if (reading == "waiter") got = users::isWaiter(t.ds);
        if (reading == "closetable") got = users::mayCloseTables(t.ds);
        QCOMPARE(got, granted);
    }

    void unreadableRightsGrantNothing() {
        Dataset closed(QStringLiteral("closed"));
        QVERIFY(!users::hasRight(closed, "POSSETT", users::Reading::YesNo));
        UserTable t;
        t.add("U", QStringLiteral("1"));
        QVERIFY(!users::hasRight(t.ds, "NOSUCHRIGHT", users::Reading::YesNo));
        QVERIFY(!users::maxDiscount(t.ds));  // empty: no limit
        t.ds.edit();
        t.ds["MAXDISCOUNT"].setValue(M("12.5"));
        t.ds.post();
        QCOMPARE(users::maxDiscount(t.ds), std::optional<Money>(M("12.5")));
    }

    // The check with fallback (log-in, change of user) and the plain check.
    void passwordLookups_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");    // findUser, "" = nobody
        QTest::addColumn<bool>("plainCheck");  // POSSETT granted to the typed text as typed
        QTest::newRow("plain password") << "1234"
                                        << "Manager" << true;
        QTest::newRow("shifted password typed plainly") << "5678"
                                                        << "Shifted" << false;
        QTest::newRow("shifted password typed as stored")
            << users::shiftPassword("5678") << "Shifted" << true;
        QTest::newRow("letters keep their case") << "ABC"
                                                 << "" << false;
        QTest::newRow("right not granted") << "4444"
                                           << "NoSettings" << false;
        QTest::newRow("unknown") << "9999"
                                 << "" << false;
        QTest::newRow("empty entry never matches") << ""
                                                   << "" << false;
    }
    void passwordLookups() {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        QFETCH(bool, plainCheck);
        UserTable t;
        t.add("Manager", QStringLiteral("1234"));
        t.add("Shifted", users::shiftPassword("5678"));
        t.add("Letters", QStringLiteral("abc"));
        t.add("NoSettings", QStringLiteral("4444"), QStringLiteral("true"));
        t.add("NoPassword", QString());  // empty text
        t.add("NullPassword", Value());  // NULL
        t.add("Last", QStringLiteral("0000"));
        QVERIFY(t.ds.locate("USERNAME", Value("Last")));

        // A password typed for one command finds its user and leaves the
        // row where it stood.
        const users::Authoriser plain = users::authorise(t.ds, typed);
        const users::Authoriser either = users::authorise(t.ds, typed, users::Match::OrShifted);
        QCOMPARE(either.name(), found);
        QCOMPARE(bool(either), !found.isEmpty());
        QCOMPARE(plain.hasRight("POSSETT"), plainCheck);
        QCOMPARE(users::checkRight(t.ds, typed, "POSSETT"), plainCheck);
        QCOMPARE(t.ds["USERNAME"].asString(), QString("Last"));

        // Logging in moves the row to the user found and leaves it otherwise.
        QCOMPARE(users::findUser(t.ds, typed), found);
        QCOMPARE(t.ds["USERNAME"].asString(), found.isEmpty() ? QString("Last") : found);
    }

    // The rights and the discount limit are those of the row that the
    // password found, whatever the current row.
    void authoriserReadsItsOwnRow() {
        UserTable t;
        t.add("Manager", QStringLiteral("1234"));
        t.ds.edit();
        t.ds["MAXDISCOUNT"].setValue(M("12.5"));
        t.ds["ALLTABLE"].setValue(QStringLiteral("YES"));
        t.ds.post();
        t.add("Waiter", QStringLiteral("2222"), QStringLiteral("False"));
        t.ds.edit();
        t.ds["ALLTABLE"].setValue(QStringLiteral("NO"));
        t.ds.post();
        const users::Authoriser by = users::authorise(t.ds, "1234");
        QCOMPARE(by.name(), QString("Manager"));
        QVERIFY(by.hasRight("possett"));
        QVERIFY(by.hasRight("ALLTABLE", users::Reading::YesNo));
        QCOMPARE(by.maxDiscount(), std::optional<Money>(M("12.5")));
        QVERIFY(!by.hasRight("NOSUCHRIGHT", users::Reading::YesNo));
        QCOMPARE(t.ds["USERNAME"].asString(), QString("Waiter"));
        QVERIFY(users::isWaiter(t.ds));
        QVERIFY(!users::authorise(t.ds, "2222").maxDiscount());
        QVERIFY(!users::authorise(t.ds, "9999").hasRight("POSSETT"));
        // A text longer than the column matches as the column keeps it.
        QCOMPARE(users::authorise(t.ds, QStringLiteral("2222") + QString(20, u'9')).name(), QString());
        Dataset closed(QStringLiteral("closed"));
        QVERIFY(!users::authorise(closed, "1234"));
    }

    void longTextsBecomeABlank() {
        QCOMPARE(users::blankIfTooLong(QString(20, u'7')), QString(20, u'7'));
        QCOMPARE(users::blankIfTooLong(QString(21, u'7')), QString(" "));
    }

    // On the demo till: a password kept in shifted form logs the user in and
    // fails the plain check of "Settings" on the main window's own table.
    void shiftedPasswordLogsInButFailsPlainCheck() {
        TillTestFolder till;
        till.storePassword("Manager", users::shiftPassword("1234"));
        ScriptedDialogs dlg;
        dlg.ok("keypad", "1234");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        QCOMPARE(m.CurrentUserName, QString("Manager"));

        Dataset ownUsers(QStringLiteral("myuser"));
        ownUsers.setConnection(&m.local("user_.db"));
        ownUsers.setTableName(QStringLiteral("user_"));
        dlg.ok("keypad", "1234");
        QVERIFY(!users::askRight(ownUsers, "possett"));
        QVERIFY(!ownUsers.isActive());  // the caller's table is closed after the check
        dlg.ok("keypad", users::shiftPassword("1234"));
        QVERIFY(users::askRight(ownUsers, "possett"));
        dlg.cancel("keypad");
        QVERIFY(!users::askRight(ownUsers, "possett"));
    }

    // A manager's password typed into the data module's own box authorises
    // that one check: the users table stays on the cashier, whose rights
    // hold again at once.
    void passwordBoxLeavesTheCurrentUser() {
        TillTestFolder till;
        ScriptedDialogs dlg;
        dlg.ok("keypad", "1111");
        Tposmodule m;
        QCOMPARE(m.DataModuleCreate(), Tposmodule::StartResult::Ready);
        QCOMPARE(m.CurrentUserName, QString("Cashier"));
        QVERIFY(!users::hasRight(*m.touser, "POSDISCOUNT", users::Reading::YesNo));

        const users::AskOptions box{users::Entry::Box, /*closeTable*/ false, false};
        dlg.ok("password", "1111");  // the cashier may not reopen a printed bill
        QVERIFY(!users::askRight(*m.touser, "ESINV", box));
        dlg.ok("password", "1234");
        QVERIFY(users::askRight(*m.touser, "ESINV", box));
        QCOMPARE(dlg.asked.last().kind, QString("password"));
        QCOMPARE(dlg.asked.last().caption, QString("Password Dialog"));
        QCOMPARE(dlg.asked.last().text, QString("Password:"));
        QVERIFY(m.touser->isActive());
        QCOMPARE((*m.touser)["USERNAME"].asString(), QString("Cashier"));
        QVERIFY(!users::hasRight(*m.touser, "POSDISCOUNT", users::Reading::YesNo));
        QCOMPARE(m.CurrentUserName, QString("Cashier"));
    }

    // Before a copy of the users the back office gets the settings right:
    // granted to everybody when the column is new, left alone otherwise.
    void backOfficePatch_data() {
        QTest::addColumn<bool>("columnMissing");
        QTest::addColumn<QString>("cashier");
        QTest::newRow("column missing") << true << "True";
        QTest::newRow("column present") << false << "False";
    }
    void backOfficePatch() {
        QFETCH(bool, columnMissing);
        QFETCH(QString, cashier);
        TillTestFolder till;
        db::FbConnection bo(platform::readFirstLine(QStringLiteral("ip.txt")));
        bo.open();
        if (columnMissing)
            bo.exec("ALTER TABLE USER_ DROP POSSETT");
        else
            bo.exec("update user_ set possett = ? where username = ?", {Value("False"), Value("Cashier")});
        users::patchBackOfficeUsers(bo);
        QCOMPARE(bo.scalar("select possett from user_ where username = ?", {Value("Cashier")}).toString(),
                 cashier);
        QCOMPARE(bo.scalar("select possett from user_ where username = ?", {Value("Manager")}).toString(),
                 QString("True"));
        bo.close();
    }
};

QTEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
