// The Firebird wrapper through a real server (a private one on 127.0.0.1), as
// several tills sharing one database use it.

#include <QTemporaryDir>
#include <QtTest>

#include "common/fbserver.h"
#include "common/testenv.h"
#include "data/db/fbconnection.h"

using namespace db;

// Each slot runs against one private Firebird server started once in initTestCase, and every test
// opens its own connections to the single database created there, so tables made by one test stay
// visible to the later ones.
class TestFbServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void moneyThroughServer();
    void lockConflictBetweenClients();
    void wrongPassword();

private:
    QTemporaryDir dir_;
    // Filled in by initTestCase and used by every later slot, so the slots depend on that setup
    // having passed.
    QString target_;       // a database created through the server
    FbTestServer server_;  // stops before the folder above goes
};

void TestFbServer::initTestCase() {
    initTestEnvironment();
    QVERIFY2(server_.start(), qPrintable(server_.errorString()));
    // 3050 is Firebird's default port, so this checks the test server did not take the usual one.
    QVERIFY(server_.port() != 3050);
    target_ = server_.connectionString(dir_.filePath(QStringLiteral("shared.fdb")));
    // The host/port:path form makes the client go through TCP to this server instead of opening
    // the file directly.
    QVERIFY(target_.startsWith(QStringLiteral("127.0.0.1/%1:/").arg(server_.port())));
    QVERIFY(FbConnection::locate(target_).remote);
    // Created once here, so the table names M and L in the later slots must stay distinct.
    FbConnection::createDatabase(target_, server_.user(), server_.password());
}

void TestFbServer::moneyThroughServer() {
    FbConnection c(target_, server_.user(), server_.password());
    c.open();
    const Result who = c.query(
        QStringLiteral("SELECT MON$REMOTE_PROTOCOL, TRIM(R.RDB$CHARACTER_SET_NAME) FROM MON$ATTACHMENTS "
                       "CROSS JOIN RDB$DATABASE R WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    QCOMPARE(who.rows.at(0)[0].toString(), QStringLiteral("TCPv4"));  // through the server, not embedded
    QCOMPARE(who.rows.at(0)[1].toString(), QStringLiteral("UTF8"));

    c.exec(QStringLiteral(
        "CREATE TABLE M (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT NUMERIC(18,4), NAME VARCHAR(20))"));
    // The raw int64 extremes and the four-decimal amounts fill the NUMERIC(18,4) column at its
    // limits; each must come back with the identical raw value.
    const QList<Money> amounts{Money::fromRaw(INT64_MAX), Money::fromRaw(INT64_MIN), M("-0.0001"),
                               M("12.3456")};
    // A non-ASCII name checks that text survives the UTF8 round trip.
    const QString name = QStringLiteral("صندوق ١");
    inTransaction(c, [&] {
        auto insert = c.prepare(QStringLiteral("INSERT INTO M VALUES (?, ?, ?)"));
        for (int i = 0; i < amounts.size(); ++i) {
            insert->bindAll({i, amounts[i], name});
            insert->execute();
        }
    });

    // A second connection only sees the rows if inTransaction committed them.
    FbConnection reader(target_, server_.user(), server_.password());
    reader.open();
    const Result r = reader.query(QStringLiteral("SELECT AMOUNT, NAME FROM M ORDER BY ID"));
    QCOMPARE(r.rows.size(), size_t(amounts.size()));
    for (int i = 0; i < amounts.size(); ++i) {
        QCOMPARE(r.rows[size_t(i)][0].type(), Type::Money);
        QCOMPARE(r.rows[size_t(i)][0].toMoney().raw(), amounts[i].raw());
        QCOMPARE(r.rows[size_t(i)][1].toString(), name);
    }
}

void TestFbServer::lockConflictBetweenClients() {
    FbConnection a(target_, server_.user(), server_.password());
    FbConnection b(target_, server_.user(), server_.password());
    a.open();
    b.open();
    a.exec(QStringLiteral("CREATE TABLE L (ID INTEGER NOT NULL PRIMARY KEY, QTY INTEGER)"));
    a.exec(QStringLiteral("INSERT INTO L VALUES (1, 0)"));
    // Client a keeps an open, uncommitted update on row 1 while b tries the same row.
    a.begin();
    a.exec(QStringLiteral("UPDATE L SET QTY = 1 WHERE ID = 1"));
    try {
        b.exec(QStringLiteral("UPDATE L SET QTY = 2 WHERE ID = 1"));
        QFAIL("the second client was not refused");
    } catch (const Error& e) {
        QVERIFY2(e.isLockConflict(), qPrintable(e.message()));
    }
    a.commit();
    // Once a commits, b's update succeeds and reports one affected row.
    QCOMPARE(b.exec(QStringLiteral("UPDATE L SET QTY = 2 WHERE ID = 1")), int64_t(1));
}

void TestFbServer::wrongPassword() {
    FbConnection c(target_, server_.user(), server_.password() + QStringLiteral("x"));
    try {
        c.open();
        QFAIL("opened with a wrong password");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("password")), qPrintable(e.message()));
    }
    // A failed open must leave the connection closed, not half-attached.
    QVERIFY(!c.isOpen());
}

QTEST_GUILESS_MAIN(TestFbServer)
#include "tst_fbserver.moc"
