// The refreshes from the back office and the upload of the till's
// contacts: what each copies, and that a failure keeps the old copies.
#include "backoffice/refresh.h"

#include <QFile>
#include <QtTest>

#include "backofficetill.h"

using db::Value;

namespace {

int64_t count(db::Connection& c, const QString& sql) {
    return c.scalar(sql).toInt();
}

void setSetting(BackOfficeTill& t, const QString& column, const Value& value) {
    t.exec(QStringLiteral("update CONFIGS set %1 = ?").arg(column), {value});
    t.m->CONFIGS->close();
    t.m->CONFIGS->open();
}

// What the till holds of the copies the refreshes replace.
QStringList copies(BackOfficeTill& t) {
    QStringList out;
    for (const char* sql : {"select count(*) || '/' || sum(POSPRICE1) from STOCK",
                            "select count(*) from BARCODES", "select count(*) from DETDESCR"})
        out << t.scalar(QString::fromLatin1(sql)).toString();
    for (const char* file : {"sub.db", "COMPANY.db", "user_.db", "itinfo.db", "formula.db", "SITES.db"}) {
        db::Connection& c = t.m->local(QString::fromLatin1(file));
        out << c.scalar(QStringLiteral("select count(*) from ") +
                        QFileInfo(QString::fromLatin1(file)).baseName())
                   .toString();
    }
    return out;
}

// Changes in the back offices that a refresh brings to the till.
void changeBackOffice(BackOfficeTill& t) {
    db::Connection& bo = t.m->server();
    bo.exec(QStringLiteral("update STOCK set POSPRICE1 = 100, PRICE1 = 50 where ITEM = '1001'"));
    bo.exec(QStringLiteral("update SITES set QTY = 42 where ITEM = '1001'"));
    bo.exec(QStringLiteral(
        "insert into STOCK (ITEM, DESCR1, POSPRICE1, YESNO) values ('8001', 'Lemonade', 4, 'YES')"));
    bo.exec(QStringLiteral(
        "insert into STOCK (ITEM, DESCR1, POSPRICE1, YESNO) values ('8002', 'Withdrawn', 4, 'NO')"));
    t.m->server2().exec(QStringLiteral(
        "insert into STOCK (ITEM, DESCR1, POSPRICE1, YESNO) values ('9001', 'Shared', 9, 'YES')"));
    bo.exec(QStringLiteral("insert into SUB (SID, SNAME, SMAIN) values ('4199', 'New account', 'False')"));
}

Money posPrice(BackOfficeTill& t, const char* item) {
    return t
        .scalar(QStringLiteral("select POSPRICE1 from STOCK where ITEM = ?"),
                {Value(QString::fromLatin1(item))})
        .toMoney();
}

}  // namespace

class TestRefresh : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    // The two item refreshes: F10 without a question, "Refresh Stock Only"
    // after one, with its quantities, second back office and other copies.
    void stockRefresh_data() {
        QTest::addColumn<bool>("stockOnly");
        QTest::newRow("Stock Refresh (F10)") << false;
        QTest::newRow("Refresh Stock Only") << true;
    }
    void stockRefresh() {
        QFETCH(bool, stockOnly);
        BackOfficeTill t;
        QVERIFY(t.ready);
        changeBackOffice(t);
        setSetting(t, QStringLiteral("OVERPRICE"), Value(Money::fromInt(10)));
        t.m->local(QStringLiteral("formula.db")).exec(QStringLiteral("delete from formula"));
        if (stockOnly) t.dlg.ok(QStringLiteral("confirm"));

        const Outcome o = stockOnly ? backoffice::refreshStockOnly(*t.m) : backoffice::refreshStock(*t.m);
        QVERIFY2(o.ok(), qPrintable(o.text()));
        QCOMPARE(t.dlg.asked.size() > 1, stockOnly);  // the keypad at log-in, then the question
        // The back office's prices plus 10 %; withdrawn items never arrive.
        QCOMPARE(posPrice(t, "1001"), Money::fromInt(110));
        QCOMPARE(t.scalar(QStringLiteral("select PRICE1 from STOCK where ITEM = '1001'")).toMoney(),
                 Money::fromInt(55));
        QCOMPARE(posPrice(t, "8001"), Money::parse(QStringLiteral("4.4")));
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from STOCK where ITEM = '8002'")), 0);
        QVERIFY(t.m->locstock->isActive());
        // Only the full item refresh takes the site's quantities, the second
        // back office's items and the assemblies.
        QCOMPARE(t.scalar(QStringLiteral("select QTY from STOCK where ITEM = '1001'")).toMoney() ==
                     Money::fromInt(42),
                 stockOnly);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from STOCK where ITEM = '9001'")),
                 stockOnly ? 1 : 0);
        QCOMPARE(count(t.m->local(QStringLiteral("formula.db")),
                       QStringLiteral("select count(*) from formula")) > 0,
                 stockOnly);
    }

    // "Refresh ALl": accounts down, the till's contacts up, the current user
    // kept; "Load Images" and "Copy Stock" bring their tables.
    void refreshAllLoadImagesCopyStock() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        changeBackOffice(t);
        const QString user = t.m->CurrentUserName;
        t.m->local(QStringLiteral("CONTACTLIST.db"))
            .exec(QStringLiteral("insert into CONTACTLIST (ID, NAME, FAX) values (5001, 'Walk-in', 'POS')"));
        t.m->local(QStringLiteral("itinfo.db")).exec(QStringLiteral("delete from itinfo"));

        Outcome o = backoffice::refreshAll(*t.m);
        QVERIFY2(o.ok(), qPrintable(o.text()));
        QCOMPARE(count(t.m->local(QStringLiteral("sub.db")),
                       QStringLiteral("select count(*) from sub where SID = '4199'")),
                 1);
        QCOMPARE(count(t.m->server(), QStringLiteral("select count(*) from CONTACTLIST where ID = 5001")), 1);
        QCOMPARE((*t.m->touser)[QStringLiteral("username")].asString(), user);
        QVERIFY(t.m->tocontact->isActive() && t.m->tosub->isActive());
        // A contact already sent does not stop the next one.
        t.m->local(QStringLiteral("CONTACTLIST.db"))
            .exec(QStringLiteral("insert into CONTACTLIST (ID, NAME, FAX) values (5002, 'Second', 'POS')"));
        o = backoffice::uploadTillContacts(*t.m);
        QVERIFY2(o.ok(), qPrintable(o.text()));
        QCOMPARE(
            count(t.m->server(), QStringLiteral("select count(*) from CONTACTLIST where ID in (5001, 5002)")),
            2);

        QVERIFY(backoffice::loadImages(*t.m).ok());
        QCOMPARE(
            count(t.m->local(QStringLiteral("itinfo.db")), QStringLiteral("select count(*) from itinfo")),
            count(t.m->server(), QStringLiteral("select count(*) from ITEMINFO where SID <> ''")));
        for (int run = 0; run < 2; ++run) {  // the second run finds MYSTOCK there
            o = backoffice::copyStock(*t.m);
            QVERIFY2(o.ok(), qPrintable(o.text()));
        }
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from MYSTOCK")),
                 count(t.m->server(), QStringLiteral("select count(*) from STOCK")));
    }

    // Contacts typed at the till carry no ID. Two exits with new contacts
    // between them send each contact once; one the back office refuses is
    // named, does not stop the others, and survives "Refresh ALl" to be
    // sent once it is mended.
    void contactsSentOnce() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        db::Connection& local = t.m->local(QStringLiteral("CONTACTLIST.db"));
        db::Connection& bo = t.m->server();
        const auto typed = [&](const QString& name, const QString& phone) {
            local.exec(QStringLiteral("insert into CONTACTLIST (NAME, WPHONE, FAX) values (?, ?, 'POS')"),
                       {Value(name), Value(phone)});
        };
        const auto held = [&](const QString& phone) {
            return count(bo,
                         QStringLiteral("select count(*) from CONTACTLIST where WPHONE = '%1'").arg(phone));
        };
        typed(QStringLiteral("First"), QStringLiteral("70111111"));
        QVERIFY(backoffice::uploadTillContacts(*t.m).ok());  // the first exit
        typed(QStringLiteral("Second"), QStringLiteral("70222222"));
        typed(QString(60, u'x'), QStringLiteral("70333333"));  // longer than the back office takes
        typed(QStringLiteral("Third"), QStringLiteral("70444444"));
        const Outcome second = backoffice::uploadTillContacts(*t.m);  // the second exit
        QVERIFY(second.isFailed());
        QVERIFY2(second.text().contains(QStringLiteral("70333333")), qPrintable(second.text()));
        QCOMPARE(held(QStringLiteral("70111111")), 1);
        QCOMPARE(held(QStringLiteral("70222222")), 1);
        QCOMPARE(held(QStringLiteral("70444444")), 1);
        QCOMPARE(held(QStringLiteral("70333333")), 0);

        QVERIFY(backoffice::refreshAll(*t.m).isFailed());  // the refused contact again
        QCOMPARE(count(local, QStringLiteral("select count(*) from CONTACTLIST where WPHONE = '70333333'")),
                 1);
        QCOMPARE(count(local, QStringLiteral("select count(*) from CONTACTLIST where WPHONE = '70111111'")),
                 1);
        local.exec(QStringLiteral("update CONTACTLIST set NAME = 'Mended' where WPHONE = '70333333'"));
        const Outcome mended = backoffice::uploadTillContacts(*t.m);
        QVERIFY2(mended.ok(), qPrintable(mended.text()));
        for (const char* phone : {"70111111", "70222222", "70333333", "70444444"})
            QCOMPARE(held(QString::fromLatin1(phone)), 1);
    }

    // The current user is gone from the back office's users: after "Refresh
    // ALl" the password keypad asks (again after a wrong password) and the
    // user it finds is the current user, with that user's rights.
    void refreshAllWithoutTheCurrentUser() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        const QString gone = t.m->CurrentUserName;
        t.m->server().exec(QStringLiteral("delete from USER_ where USERNAME = ?"), {Value(gone)});
        const QString other =
            t.m->server()
                .scalar(QStringLiteral("select first 1 USERNAME from USER_ where PASS = '1111'"))
                .toString();
        QVERIFY(!other.isEmpty());
        const int before = int(t.dlg.asked.size());
        t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("9999"));
        t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1111"));
        const Outcome o = backoffice::refreshAll(*t.m);
        QVERIFY2(o.ok(), qPrintable(o.text()));
        QCOMPARE(int(t.dlg.asked.size()) - before, 2);
        QCOMPARE(t.m->CurrentUserName, other);
        QCOMPARE((*t.m->touser)[QStringLiteral("username")].asString(), other);
    }

    // A waiter, or a Cancel on the question, refreshes nothing and is told nothing.
    void nothingToDo() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        changeBackOffice(t);
        t.dlg.cancel(QStringLiteral("confirm"));
        Outcome o = backoffice::refreshStockOnly(*t.m);
        QVERIFY(o.isRefused() && o.message().isEmpty());
        QCOMPARE(t.dlg.asked.last().text, backoffice::kRefreshQuestion);
        QCOMPARE(t.dlg.asked.last().icon, ui::Icon::Warning);
        QCOMPARE(t.dlg.asked.last().choices, QStringList({"OK", "Cancel"}));
        t.setRight(QStringLiteral("ALLTABLE"), QStringLiteral("NO"));
        QVERIFY(backoffice::refreshAll(*t.m).isRefused());
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from STOCK where ITEM = '8001'")), 0);
    }

    // A back office out of reach, or a copy refused half-way: every command
    // says so and the till keeps its copies as they were.
    void failureKeepsCopies_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("unreachable");
        const char* names[] = {"F10", "Stock Only", "Refresh ALl", "Load Images", "Copy Stock"};
        for (int c = 0; c < 5; ++c) {
            QTest::addRow("%s, back office unreachable", names[c]) << c << true;
            if (c != 2 && c != 3)  // those two write only local tables
                QTest::addRow("%s, a row refused", names[c]) << c << false;
        }
    }
    void failureKeepsCopies() {
        QFETCH(int, command);
        QFETCH(bool, unreachable);
        BackOfficeTill t;
        QVERIFY(t.ready);
        changeBackOffice(t);
        backoffice::copyStock(*t.m);
        const QStringList before = copies(t);
        const int64_t mystock = count(t.pos(), QStringLiteral("select count(*) from MYSTOCK"));
        t.dlg.ok(QStringLiteral("confirm"));
        if (unreachable) {
            t.m->disconnectServers();
            QVERIFY(QFile::rename(t.folder.file(QStringLiteral("backoffice.fdb")),
                                  t.folder.file(QStringLiteral("gone.fdb"))));
        } else {
            // The till refuses a row of each copy's target in its database.
            t.exec(QStringLiteral("CREATE EXCEPTION REFUSED 'refused'"));
            for (const char* table : {"STOCK", "MYSTOCK", "BARCODES"})
                t.exec(QStringLiteral("CREATE TRIGGER REFUSE_%1 FOR %1 BEFORE INSERT AS BEGIN "
                                      "IF (NEW.ITEM = '1003') THEN EXCEPTION REFUSED; END")
                           .arg(QString::fromLatin1(table)));
            t.exec(
                QStringLiteral("CREATE TRIGGER REFUSE_DETDESCR FOR DETDESCR BEFORE INSERT AS BEGIN "
                               "EXCEPTION REFUSED; END"));
        }
        const Outcome o = [&] {
            switch (command) {
                case 0:
                    return backoffice::refreshStock(*t.m);
                case 1:
                    return backoffice::refreshStockOnly(*t.m);
                case 2:
                    return backoffice::refreshAll(*t.m);
                case 3:
                    return backoffice::loadImages(*t.m);
                default:
                    return backoffice::copyStock(*t.m);
            }
        }();
        QVERIFY2(o.isFailed(), qPrintable(o.text()));
        if (unreachable && command <= 2)
            QVERIFY(o.message().startsWith(QStringLiteral("No Connection To server ")));
        QCOMPARE(copies(t), before);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from MYSTOCK")), mystock);
    }
};

QTEST_GUILESS_MAIN(TestRefresh)
#include "tst_refresh.moc"
