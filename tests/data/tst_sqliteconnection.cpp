// The SQLite wrapper against real files: money and dates by declared column
// type, transactions, immediate lock conflicts, key violations, file names.

#include <QTemporaryDir>
#include <QtTest>

#include "common/dberror.h"
#include "common/testenv.h"
#include "data/db/sqliteconnection.h"

using namespace db;

namespace {

// Each test gets its own temporary directory and a connection to local.db inside it. Members are
// built in declaration order, so dir exists before path is taken and c is made from path. They are
// destroyed in reverse order, so the connection goes before the directory is removed.
struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("local.db"));
    SqliteConnection c{path};
    Fixture() { c.open(); }
    // The table name is joined into the text rather than bound, because SQL can bind values but
    // not identifiers.
    int64_t count(const QString& table) {
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
};

}  // namespace

class TestSqliteConnection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }
    void money_data();
    void money();
    void dates();
    void transactions();
    void lockConflict();
    void keyViolation();
    void errors();
    void tablesAndFiles();
};

// The rows cover zero, the smallest four-decimal unit with both signs, the largest magnitudes at
// 15 significant digits (11 whole digits plus 4 decimals), and 0.3, which no binary double holds
// exactly.
void TestSqliteConnection::money_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << "0";
    QTest::newRow("whole") << "5";
    QTest::newRow("one unit") << "0.0001";
    QTest::newRow("minus one unit") << "-0.0001";
    QTest::newRow("four decimals") << "12.3456";
    QTest::newRow("largest with 15 digits") << "99999999999.9999";
    QTest::newRow("smallest with 15 digits") << "-99999999999.9999";
    QTest::newRow("classic double trap") << "0.3";
}

void TestSqliteConnection::money() {
    QFETCH(QString, text);
    Fixture f;
    // AMOUNT's declared NUMERIC(18,4) is what makes reads come back as Money. PLAIN is declared
    // TEXT, so it keeps whatever text the binding stores.
    f.c.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, AMOUNT NUMERIC(18,4), PLAIN TEXT)"));
    const Money m = Money::parse(text);
    f.c.exec(QStringLiteral("INSERT INTO T VALUES (1, ?, ?)"), {m, m});
    // Row 2 binds plain text, and "+ 0" makes SQLite store a number it computed itself. Reading it
    // back must still give the same raw Money as row 1, which was bound as Money.
    f.c.exec(QStringLiteral("INSERT INTO T VALUES (2, ? + 0, ?)"), {text, m});  // computed in SQL

    const Result r = f.c.query(QStringLiteral("SELECT AMOUNT, PLAIN FROM T ORDER BY ID"));
    QCOMPARE(r.columns[0].type, Type::Money);
    QCOMPARE(r.columns[0].scale, 4);
    for (const Row& row : r.rows) {
        QCOMPARE(row[0].type(), Type::Money);
        QCOMPARE(row[0].toMoney().raw(), m.raw());
        QCOMPARE(row[1].toString(), m.toExactString());  // a text column keeps the exact text
    }
    // Both rows should match the bound Money. scalar takes the first row, so ORDER BY ID makes the
    // expected answer 1.
    QCOMPARE(f.c.scalar(QStringLiteral("SELECT ID FROM T WHERE AMOUNT = ? ORDER BY ID"), {m}), Value(1));
}

void TestSqliteConnection::dates() {
    Fixture f;
    // N is left null through a default-constructed Value. A leap day and a time with milliseconds
    // test exact round trips.
    f.c.exec(QStringLiteral("CREATE TABLE T (D DATE, T TIME, TS TIMESTAMP, N VARCHAR(10))"));
    const QDate d(2024, 2, 29);
    const QTime t(23, 59, 59, 250);
    const QDateTime ts(d, QTime(8, 5));
    f.c.exec(QStringLiteral("INSERT INTO T VALUES (?, ?, ?, ?)"), {d, t, ts, Value()});
    const Result r =
        f.c.query(QStringLiteral("SELECT D, T, TS, N, typeof(D), D || '' FROM T WHERE D = ?"), {d});
    QCOMPARE(r.rows.size(), size_t(1));
    const Row& row = r.rows[0];
    QCOMPARE(row[0], Value(d));
    QCOMPARE(row[1], Value(t));
    QCOMPARE(row[2], Value(ts));
    QVERIFY(row[3].isNull());
    QCOMPARE(row[4].toString(), QStringLiteral("text"));
    QCOMPARE(row[5].toString(), QStringLiteral("2024-02-29"));  // ISO text, so it sorts as a date
}

// One prepared insert is reused across rollback, commit and autocommit. Row 1 is rolled back, rows
// 2 and 3 stay, so the sum is 2 + 3 = 5. A second connection on the same file reads that sum,
// which shows the rows are on disk.
void TestSqliteConnection::transactions() {
    Fixture f;
    f.c.exec(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    auto insert = f.c.prepare(QStringLiteral("INSERT INTO T VALUES (?)"));

    f.c.begin();
    QVERIFY(f.c.inTransaction());
    insert->bindAll({1});
    insert->execute();
    QCOMPARE(f.count(QStringLiteral("T")), 1);
    f.c.rollback();
    QVERIFY(!f.c.inTransaction());
    QCOMPARE(f.count(QStringLiteral("T")), 0);

    f.c.begin();
    insert->bindAll({2});
    insert->execute();
    f.c.commit();
    insert->bindAll({3});
    insert->execute();  // by itself, committed at once
    SqliteConnection other(f.path);
    other.open();
    QCOMPARE(other.scalar(QStringLiteral("SELECT SUM(ID) FROM T")), Value(5));

    // The first DELETE succeeds and the second throws. The helper lets the error out and the whole
    // block is undone, so both rows survive.
    QVERIFY_THROWS_EXCEPTION(Error, db::inTransaction(f.c, [&] {
                                 f.c.exec(QStringLiteral("DELETE FROM T"));
                                 f.c.exec(QStringLiteral("DELETE FROM NOSUCH"));
                             }));
    QCOMPARE(f.count(QStringLiteral("T")), 2);

    // Statements prepare again after the file is reopened.
    f.c.close();
    f.c.open();
    // insert still holds the value 3 bound before the reopen, so this adds a third row.
    insert->execute();
    QCOMPARE(f.count(QStringLiteral("T")), 3);
}

// f.c keeps an open transaction with an uncommitted insert. Both a begin and a plain write on the
// second connection must be reported as lock conflicts, not key violations.
void TestSqliteConnection::lockConflict() {
    Fixture f;
    f.c.exec(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    SqliteConnection other(f.path);
    other.open();
    f.c.begin();
    f.c.exec(QStringLiteral("INSERT INTO T VALUES (1)"));

    // errorOf runs the call and gives back the caught Error, or an empty result if nothing was
    // thrown.
    const auto begin = errorOf([&] { other.begin(); });
    QVERIFY(begin);
    QVERIFY2(begin->isLockConflict(), qPrintable(begin->message()));
    const auto write = errorOf([&] { other.exec(QStringLiteral("INSERT INTO T VALUES (2)")); });
    QVERIFY(write);
    QVERIFY2(write->isLockConflict(), qPrintable(write->message()));
    QVERIFY(!write->isKeyViolation());

    // Once the first transaction is committed, the same write from the other connection goes
    // through.
    f.c.commit();
    other.exec(QStringLiteral("INSERT INTO T VALUES (2)"));
    QCOMPARE(f.count(QStringLiteral("T")), 2);
}

void TestSqliteConnection::keyViolation() {
    Fixture f;
    f.c.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, CODE VARCHAR(10) UNIQUE, K TEXT)"));
    f.c.exec(QStringLiteral("CREATE TABLE P (A TEXT, B TEXT, PRIMARY KEY (A, B))"));
    f.c.exec(QStringLiteral("INSERT INTO T VALUES (1, 'a', 'x')"));
    f.c.exec(QStringLiteral("INSERT INTO P VALUES ('a', 'b')"));
    // These inserts break, in turn, the primary key, the UNIQUE column and the two-column primary
    // key.
    for (const char* sql : {"INSERT INTO T VALUES (1, 'b', 'y')", "INSERT INTO T VALUES (2, 'a', 'y')",
                            "INSERT INTO P VALUES ('a', 'b')"}) {
        const auto e = errorOf([&] { f.c.exec(QString::fromLatin1(sql)); });
        QVERIFY2(e, sql);
        QVERIFY2(e->isKeyViolation(), qPrintable(QStringLiteral("%1: %2").arg(sql, e->message())));
        QVERIFY(!e->isLockConflict());
    }
    // CREATE succeeds and only the INSERT throws. A NOT NULL failure must not count as a key
    // violation.
    const auto notNull = errorOf([&] {
        f.c.exec(QStringLiteral("CREATE TABLE N (X TEXT NOT NULL)"));
        f.c.exec(QStringLiteral("INSERT INTO N VALUES (NULL)"));
    });
    QVERIFY(notNull);
    QVERIFY(!notNull->isKeyViolation());
}

void TestSqliteConnection::errors() {
    Fixture f;
    const auto e = errorOf([&] { f.c.query(QStringLiteral("SELECT * FROM NOSUCHTABLE")); });
    QVERIFY(e);
    // The message must keep the database's own text, including the table name.
    QVERIFY2(e->message().contains(QStringLiteral("no such table: NOSUCHTABLE")), qPrintable(e->message()));
    // The statement has one placeholder but no bound values.
    QVERIFY(errorOf([&] { f.c.exec(QStringLiteral("SELECT ?"), {}); }));
    // prepare must refuse a string that holds two statements.
    QVERIFY(errorOf([&] { f.c.prepare(QStringLiteral("SELECT 1; SELECT 2")); }));
}

void TestSqliteConnection::tablesAndFiles() {
    QTemporaryDir dir;
    {
        SqliteConnection c(dir.filePath(QStringLiteral("USER_.db")));
        c.open();
        c.exec(QStringLiteral(
            "CREATE TABLE USER_ (NAME VARCHAR(30) NOT NULL, RATE NUMERIC(5,2), SINCE DATE, PIC BLOB)"));
        c.exec(QStringLiteral("INSERT INTO USER_ VALUES (?, ?, ?, ?)"),
               {QStringLiteral("سامي"), M("12.5"), QDate(2024, 1, 2), QByteArray("\0\1", 2)});
    }
    // The same file under another letter case.
    SqliteConnection c(dir.filePath(QStringLiteral("user_.db")));
    c.open();
    // fileName reports the name as it is on disk, not as it was asked for.
    QCOMPARE(QFileInfo(c.fileName()).fileName(), QStringLiteral("USER_.db"));
    QVERIFY(c.tableExists(QStringLiteral("user_")));
    QVERIFY(!c.tableExists(QStringLiteral("other")));

    // Declared types become column info. VARCHAR(30) gives Text with length 30, NOT NULL clears
    // nullable, NUMERIC(5,2) gives Money with scale 2, DATE gives Date and BLOB gives Blob.
    const std::vector<ColumnInfo> columns = c.tableColumns(QStringLiteral("user_"));
    QCOMPARE(columns.size(), size_t(4));
    QCOMPARE(columns[0].name, QStringLiteral("NAME"));
    QCOMPARE(columns[0].type, Type::Text);
    QCOMPARE(columns[0].length, 30);
    QVERIFY(!columns[0].nullable);
    QCOMPARE(columns[1].type, Type::Money);
    QCOMPARE(columns[1].scale, 2);
    QCOMPARE(columns[2].type, Type::Date);
    QCOMPARE(columns[3].type, Type::Blob);

    const Result r = c.query(QStringLiteral("SELECT * FROM user_"));
    QCOMPARE(r.rows.at(0)[0], Value(QStringLiteral("سامي")));
    QCOMPARE(r.rows.at(0)[1], Value(M("12.5")));
    QCOMPARE(r.rows.at(0)[2], Value(QDate(2024, 1, 2)));
    QCOMPARE(r.rows.at(0)[3], Value(QByteArray("\0\1", 2)));
    // indexOf finds the column whatever the letter case.
    QCOMPARE(r.indexOf(QStringLiteral("since")), 2);
}

// The moc output is included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSqliteConnection)
#include "tst_sqliteconnection.moc"
