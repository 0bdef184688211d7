// The accounts a bill is charged to, on a real demo till: the till's
// accounts narrowed by a typed name, and the back office's accounts and
// member cards found by a typed number.

#include <QtTest>
#include <memory>

#include "data/db/fbconnection.h"
#include "data/db/sqliteconnection.h"
#include "data/p_posmodule.h"
#include "sale/accounts.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

// Each test reads through one module, started once for the whole class on a folder filled before
// the start; the rows added below sit beside the demo's own, so the expected lists depend on both.
class TestAccounts : public QObject {
    Q_OBJECT
    std::unique_ptr<TillTestFolder> folder;
    std::unique_ptr<Tposmodule> module;

private slots:
    void initTestCase() {
        initTestEnvironment();
        folder = std::make_unique<TillTestFolder>();
        // Accounts besides the demo's four ("POS" group): names for the search.
        {
            // Six more till accounts go into the folder's sub.db; each connection lives only
            // inside its braces, so it is destroyed before the module opens the same files.
            db::SqliteConnection c(folder->file("sub.db"));
            c.open();
            const struct {
                const char* sid;
                const char* name;
                const char* group;
            } rows[] = {{"4111010", "Kabab House", "POS"},  {"4111011", "Abbas Market", "POS"},
                        {"4111012", "Sabra Cafe", "OTHER"}, {"4111013", "O'Brien's Pub", "POS"},
                        {"4111014", "100% Juice", "POS"},   {"4111015", "1000 Juices", "POS"}};
            // Bound parameters carry the names, so the quote and the percent sign are stored as
            // typed; one row is in group OTHER to test the narrowing by group.
            for (const auto& r : rows)
                c.exec("insert into sub (SID, SNAME, ATTENTION, SMAIN) values (?, ?, ?, 'False')",
                       {QString(r.sid), QString(r.name), QString(r.group)});
        }
        // A member card of the main account "4111".
        {
            db::FbConnection bo(folder->file("backoffice.fdb"));
            bo.open();
            // Card 9002 names the main account 4111 itself, which the lookup is expected to
            // refuse, unlike the demo's card 9001, which names an account below it.
            bo.exec("insert into cards (cardno, sid, name) values ('9002', '4111', 'Customers')");
        }
        ScriptedDialogs login;
        // This queued keypad answer is the login the module's start asks for.
        login.ok("keypad", "1234");
        module = std::make_unique<Tposmodule>();
        // A start that is not Ready fails here and stops every test of the class.
        QVERIFY(module->DataModuleCreate() == Tposmodule::StartResult::Ready);
    }
    // The module is released here, while the folder it works in still exists.
    void cleanupTestCase() { module.reset(); }

    void accountSearch_data() {
        QTest::addColumn<QString>("group");  // the settings' ATTENTION
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sids");
        // Highest first is by text, not by value: 5301001 comes before 41610001 although it is
        // smaller. The OTHER account is absent.
        QTest::newRow("no group set: the POS accounts, highest first")
            << ""
            << "" << QStringList{"5301001", "41610001", "4111015", "4111014", "4111013",
                                 "4111011", "4111010",  "4111002", "4111001"};
        // Case is ignored: both POS names holding ab are found, one through its leading capital A,
        // while the third such name is only in OTHER.
        QTest::newRow("names containing ab") << ""
                                             << "ab" << QStringList{"4111011", "4111010"};
        QTest::newRow("another group") << "OTHER"
                                       << "ab" << QStringList{"4111012"};
        QTest::newRow("a quote in the name") << ""
                                             << "O'Brien" << QStringList{"4111013"};
        // The percent sign is matched as itself: 100% finds 4111014 and not 4111015, whose name
        // begins with 1000.
        QTest::newRow("a percent sign is a character") << ""
                                                       << "100%" << QStringList{"4111014"};
        // Read as a wildcard, K_bab would match a name here; taken as typed, it matches nothing.
        QTest::newRow("an underscore is a character") << ""
                                                      << "K_bab" << QStringList{};
        QTest::newRow("nothing matches") << ""
                                         << "zz" << QStringList{};
    }
    void accountSearch() {
        QFETCH(QString, group);
        QFETCH(QString, typed);
        QFETCH(QStringList, sids);
        QStringList found;
        // Only the SIDs are compared, in the order findAccounts returns them.
        for (const ui::AccountRow& a : sale::findAccounts(*module, group, typed)) found << a.sid;
        QCOMPARE(found, sids);
    }

    void cardLookUp_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sid");  // empty: not found
        QTest::newRow("account number") << "4111001"
                                        << "4111001";
        QTest::newRow("main account by its number") << "4111"
                                                    << "4111";
        // The demo's card 9001 gives the account it names, while the 9002 card added above, naming
        // a main account, is not found.
        QTest::newRow("member card") << "9001"
                                     << "4111001";
        QTest::newRow("card of a main account") << "9002"
                                                << "";
        QTest::newRow("unknown number") << "12345"
                                        << "";
        // The quote and all that follows it are part of the number looked up, so nothing matches.
        QTest::newRow("quote") << "9001' or '1'='1"
                               << "";
        QTest::newRow("longer than any number") << QString(25, '9') << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void cardLookUp() {
        QFETCH(QString, typed);
        QFETCH(QString, sid);
        const std::optional<ui::CardAccount> a = sale::lookUpCard(*module, typed);
        QCOMPARE(a.has_value(), !sid.isEmpty());
        if (!a) return;
        QCOMPARE(a->sid, sid);
        if (sid == "4111001") {
            QCOMPARE(a->name, QString("Nassar Trading"));
            QCOMPARE(a->discount, M("5"));
        }
    }
};

// A core application only, as no window is shown here.
QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
