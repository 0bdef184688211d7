// The schema scripts against real databases: a fresh POS database, its
// numbering procedures, bill totals, the open-table trigger, cascades and
// defaults; the back office's contact rules; the local tables.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "data/db/fbconnection.h"
#include "data/db/sqliteconnection.h"
#include "data/schema.h"

#if __has_include("common/testenv.h")
#include "common/testenv.h"
// Marks that the shared test environment is available. Otherwise initTestCase falls back to
// setting FIREBIRD_LOCK itself.
#define TILL_HAVE_TESTENV 1
#endif

using db::Value;

class TestSchema : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void splitsStatementsAtTerminatorLines();
    void freshPosDatabaseHasEveryTableAndStartingRows();
    void numberingProceduresIncrease_data();
    void numberingProceduresIncrease();
    void docheckRecomputesBillTotals_data();
    void docheckRecomputesBillTotals();
    void docheckLeavesOtherTillsBillsAlone_data();
    void docheckLeavesOtherTillsBillsAlone();
    void openTableCannotMoveOntoAnOccupiedTable();
    void billCarriesItsLinesOnUpdateAndDelete();
    void moneyColumnsDefaultToZero();
    void backOfficeKeepsContactPointSums();
    void localTablesOneFilePerTable();

private:
    // A fresh POS database with one connection open on it.
    std::unique_ptr<db::FbConnection> freshPos();

    // Lives as long as the test object, so the Firebird lock folder stays in place for every test
    // function.
    QTemporaryDir lockDir_;
    // Replaced in init() before each test function, so every test works in a new, empty folder.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSchema::initTestCase() {
#ifdef TILL_HAVE_TESTENV
    initTestEnvironment();
#else
    QVERIFY(lockDir_.isValid());
    // Set only when FIREBIRD_LOCK is empty, so a value taken from the environment wins over the
    // temporary folder.
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) qputenv("FIREBIRD_LOCK", lockDir_.path().toLocal8Bit());
#endif
}

void TestSchema::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Creates the database at a fixed name in this test's folder. Tests that need a second attachment
// open it through the returned connection's databaseName().
std::unique_ptr<db::FbConnection> TestSchema::freshPos() {
    const QString path = dir_->filePath(QStringLiteral("POSLUMERIA.gdb"));
    schema::createPosDatabase(path);
    auto c = std::make_unique<db::FbConnection>(path);
    c->open();
    return c;
}

void TestSchema::splitsStatementsAtTerminatorLines() {
    // A line holding only "^", spaces around it allowed, ends a statement; a "^" inside a line
    // does not. Comment lines between statements are dropped, while those inside a statement stay.
    // CRLF becomes LF, and the trailing comment gives no third statement.
    const QString script = QStringLiteral(
        "-- header comment\n"
        "CREATE TABLE A (X INTEGER)\n"
        "^\n"
        "\n"
        "-- a procedure\n"
        "CREATE PROCEDURE P AS\r\n"
        "BEGIN\n"
        "  -- inner comment stays\n"
        "  UPDATE A SET X = 1; ^ not a terminator\n"
        "END\n"
        "  ^  \n"
        "-- trailing comment only\n");
    const QStringList s = schema::statements(script);
    QCOMPARE(s.size(), 2);
    QCOMPARE(s.at(0), QStringLiteral("CREATE TABLE A (X INTEGER)"));
    QVERIFY(s.at(1).startsWith(QStringLiteral("CREATE PROCEDURE P AS\nBEGIN")));
    QVERIFY(s.at(1).contains(QStringLiteral("-- inner comment stays")));
    QVERIFY(s.at(1).endsWith(QStringLiteral("END")));
}

void TestSchema::freshPosDatabaseHasEveryTableAndStartingRows() {
    auto pos = freshPos();
    const char* tables[] = {"CURRFAC",  "ITEMS", "ITEMSINFO", "INVOICE",  "INVOICE2", "ITEMS2",    "ITEMS3",
                            "CONFIGS",  "NEXTC", "USERINFO",  "USER_",    "EXTCOMP",  "MYZALE",    "STOCK",
                            "BARCODES", "CURR",  "SITES",     "DETDESCR", "CENTRO",   "RESTTABLES"};
    for (const char* t : tables) QVERIFY2(pos->tableExists(QString::fromLatin1(t)), t);

    // A fresh database holds exactly one counter row in NEXTC and one settings row in CONFIGS.
    QCOMPARE(pos->scalar(QStringLiteral("SELECT COUNT(*) FROM NEXTC")).toInt(), 1);
    const db::Result cfg =
        pos->query(QStringLiteral("SELECT ID, VATTYPE, TRSERVER, MMM, ATTENTION, ORDERSCREEN, "
                                  "CURRENCY2, WEIGHTPORT FROM CONFIGS"));
    QCOMPARE(int(cfg.rows.size()), 1);
    const db::Row& r = cfg.rows.front();
    QCOMPARE(r[0].toInt(), 1);
    QCOMPARE(r[1].toString(), QStringLiteral("TTC"));
    QCOMPARE(r[2].toString(), QStringLiteral("True"));
    QCOMPARE(r[3].toString(), QStringLiteral("27"));
    QCOMPARE(r[4].toString(), QStringLiteral("posmodule.pos"));
    QCOMPARE(r[5].toString(), QStringLiteral("PRN"));
    QCOMPARE(r[6].toInt(), 2);
    QCOMPARE(r[7].toInt(), 0);
    // Every column a start-up patch would add is already there.
    QStringList names;
    for (const db::ColumnInfo& c : pos->tableColumns(QStringLiteral("CONFIGS"))) names << c.name.toUpper();
    // Each column that a start-up patch could add must already exist in a new database, so a fresh
    // till needs no patching.
    for (const char* col :
         {"DISPLAYSET", "OVERPRICE", "VORNIX", "WEIGHTPORT", "FREEBYQTY", "JOBID", "DEPARTID"})
        QVERIFY2(names.contains(QString::fromLatin1(col)), col);

    // Two currencies are created, and currency 2 starts at rate 1.
    QCOMPARE(pos->scalar(QStringLiteral("SELECT CURRVAL2 FROM CURR WHERE CURRID = 2")).toMoney(), M("1"));
    QCOMPARE(pos->scalar(QStringLiteral("SELECT COUNT(*) FROM CURR")).toInt(), 2);
}

void TestSchema::numberingProceduresIncrease_data() {
    QTest::addColumn<QString>("procedure");
    QTest::newRow("bill") << "GETNEXTC";
    QTest::newRow("line") << "GETITEMS";
    QTest::newRow("day header") << "GETFNO";
}

void TestSchema::numberingProceduresIncrease() {
    QFETCH(QString, procedure);
    auto pos = freshPos();
    // Starts at 0, so the first number a procedure hands out must already be positive.
    int64_t last = 0;
    for (int i = 0; i < 3; ++i) {
        const db::Result r = pos->query(QStringLiteral("EXECUTE PROCEDURE ") + procedure);
        QCOMPARE(int(r.rows.size()), 1);
        // Every numbering procedure returns one row whose single column is named MYJID.
        QCOMPARE(r.columns.front().name.toUpper(), QStringLiteral("MYJID"));
        const int64_t next = r.rows.front().front().toInt();
        QVERIFY2(next > last, qPrintable(QStringLiteral("%1 after %2").arg(next).arg(last)));
        last = next;
    }
}

void TestSchema::docheckRecomputesBillTotals_data() {
    QTest::addColumn<QString>("vatType");
    QTest::addColumn<Money>("total");
    QTest::addColumn<Money>("subtotal");
    // Lines 10.00 (VAT 1.50) and 5.25 (VAT 0.75), bill discount 2.
    QTest::newRow("prices include VAT") << "TTC" << M("13.25") << M("13");
    // Adding VAT: TOTAL = 15.25 − 2 + 2.25 = 15.5, and SUBTOTAL is the plain line sum of 15.25.
    QTest::newRow("VAT added") << "NOTTC" << M("15.5") << M("15.25");
}

void TestSchema::docheckRecomputesBillTotals() {
    QFETCH(QString, vatType);
    QFETCH(Money, total);
    QFETCH(Money, subtotal);
    auto pos = freshPos();
    // DOCHECK reads VATTYPE from the settings row to choose how the totals are formed.
    pos->exec(QStringLiteral("UPDATE CONFIGS SET VATTYPE = ?"), {vatType});
    // Bill 1 starts with a stale TOTAL of 999 that DOCHECK must overwrite. Bill 2 has no lines but
    // carries a total and VAT that must drop to zero.
    pos->exec(QStringLiteral("INSERT INTO CURRFAC (ID, DISCOUNT, TOTAL) VALUES (1, ?, ?)"),
              {M("2"), M("999")});
    pos->exec(QStringLiteral("INSERT INTO CURRFAC (ID, TOTAL, VAT) VALUES (2, ?, ?)"), {M("50"), M("5")});
    pos->exec(QStringLiteral("INSERT INTO ITEMS (ID, CURRFAC, TOTAL, VATAMOUNT) VALUES (1, 1, ?, ?)"),
              {M("10"), M("1.5")});
    pos->exec(QStringLiteral("INSERT INTO ITEMS (ID, CURRFAC, TOTAL, VATAMOUNT) VALUES (2, 1, ?, ?)"),
              {M("5.25"), M("0.75")});
    pos->exec(QStringLiteral("EXECUTE PROCEDURE DOCHECK"));

    const db::Result r =
        pos->query(QStringLiteral("SELECT ID, TOTAL, VAT, SUBTOTAL FROM CURRFAC ORDER BY ID"));
    QCOMPARE(r.rows[0][1].toMoney(), total);
    QCOMPARE(r.rows[0][2].toMoney(), M("2.25"));
    QCOMPARE(r.rows[0][3].toMoney(), subtotal);
    // A bill without lines totals zero, not NULL.
    QCOMPARE(r.rows[1][1], Value(Money()));
    QCOMPARE(r.rows[1][2], Value(Money()));
    QCOMPARE(r.rows[1][3], Value(Money()));
}

void TestSchema::docheckLeavesOtherTillsBillsAlone_data() {
    QTest::addColumn<int>("heldBill");
    QTest::addColumn<bool>("recomputeFirst");
    QTest::addColumn<int>("waitSeconds");  // the recompute's wait for a held row
    // Bill 1 and 2 carry stale totals, bill 3 the right ones.
    QTest::newRow("other till holds a stale bill") << 1 << false << 0;
    // Even a one-second lock wait ends with the held bill skipped, not with an error.
    QTest::newRow("other till holds it past the wait") << 1 << false << 1;
    QTest::newRow("other till holds a right bill") << 3 << false << 0;
    // Here DOCHECK runs first inside an open transaction, and only then does the other till write
    // bill 3. Because bill 3 was already right and left unwritten, the two do not collide.
    QTest::newRow("recompute still open, other till writes a right bill") << 3 << true << 0;
}

// The close recomputes the bills while another till sells: neither waits
// for nor fails on the other. Bills whose totals are right are not written,
// and a stale bill another till holds is skipped (that till writes its own).
void TestSchema::docheckLeavesOtherTillsBillsAlone() {
    QFETCH(int, heldBill);
    QFETCH(bool, recomputeFirst);
    QFETCH(int, waitSeconds);
    auto pos = freshPos();
    pos->exec(QStringLiteral("UPDATE CONFIGS SET VATTYPE = 'TTC'"));
    // Bills 1 and 2 claim 999 and 777 against lines of 10 and 5, so they are stale. Bill 3's 7
    // matches its line.
    const QString bill = QStringLiteral("INSERT INTO CURRFAC (ID, TOTAL, VAT, SUBTOTAL) VALUES (?, ?, 0, ?)");
    pos->exec(bill, {1, M("999"), M("999")});
    pos->exec(bill, {2, M("777"), M("777")});
    pos->exec(bill, {3, M("7"), M("7")});
    const QString line =
        QStringLiteral("INSERT INTO ITEMS (ID, CURRFAC, TOTAL, VATAMOUNT) VALUES (?, ?, ?, 0)");
    pos->exec(line, {1, 1, M("10")});
    pos->exec(line, {2, 2, M("5")});
    pos->exec(line, {3, 3, M("7")});

    // A second attachment on the same file stands for another till.
    db::FbConnection other(pos->databaseName());
    other.open();
    // Leaves its transaction open, so the held row stays locked until other.commit() further down.
    auto otherTillWrites = [&] {
        other.begin();
        other.exec(QStringLiteral("UPDATE CURRFAC SET EXTRANOTE = 'other till' WHERE ID = ?"), {heldBill});
    };
    // Starts at −1, so a DOCHECK that returned nothing cannot pass as zero.
    int64_t passedOver = -1;
    if (recomputeFirst) {
        pos->begin();
        passedOver = pos->scalar(QStringLiteral("EXECUTE PROCEDURE DOCHECK")).toInt();
        otherTillWrites();
        pos->commit();
    } else {
        otherTillWrites();
        // The recompute's lock wait in seconds. Each row expects the same skip whether it waits or
        // not.
        db::TransactionOptions waiting;
        waiting.lockTimeoutSeconds = waitSeconds;
        db::inTransaction(*pos, waiting, [&] {
            passedOver = pos->scalar(QStringLiteral("EXECUTE PROCEDURE DOCHECK")).toInt();
        });
    }
    other.commit();
    // DOCHECK's result is the count of bills it passed over. It is 1 only when the held bill is
    // stale (bill 1); a held bill that is already right needs no write and counts 0.
    QCOMPARE(passedOver, int64_t(heldBill == 1 ? 1 : 0));

    const db::Result r = pos->query(QStringLiteral("SELECT ID, TOTAL, EXTRANOTE FROM CURRFAC ORDER BY ID"));
    // A held stale bill keeps its 999, otherwise it is recomputed to 10. Bill 2 always becomes 5,
    // and bill 3 stays 7.
    QCOMPARE(r.rows[0][1].toMoney(), heldBill == 1 ? M("999") : M("10"));
    QCOMPARE(r.rows[1][1].toMoney(), M("5"));
    QCOMPARE(r.rows[2][1].toMoney(), M("7"));
    // The other till's own write survives in every case.
    QCOMPARE(r.rows[heldBill - 1][2].toString(), QStringLiteral("other till"));
    // Once the other till is done, the next recompute catches up.
    pos->exec(QStringLiteral("EXECUTE PROCEDURE DOCHECK"));
    QCOMPARE(pos->scalar(QStringLiteral("SELECT TOTAL FROM CURRFAC WHERE ID = 1")).toMoney(), M("10"));
}

void TestSchema::openTableCannotMoveOntoAnOccupiedTable() {
    auto pos = freshPos();
    const QString add =
        QStringLiteral("INSERT INTO CURRFAC (ID, TABLENO, IACTIVE, ZALEID) VALUES (?, ?, ?, ?)");
    // Bills 1 and 2 are open on tables 5 and 6 of hall 1 (ZALEID), bill 3 is open on table 6 of
    // hall 2, and bill 4 is closed.
    pos->exec(add, {1, QStringLiteral("5"), QStringLiteral("True"), 1});
    pos->exec(add, {2, QStringLiteral("6"), QStringLiteral("True"), 1});
    pos->exec(add, {3, QStringLiteral("6"), QStringLiteral("True"), 2});
    pos->exec(add, {4, QStringLiteral("Take Away"), QStringLiteral("False"), 1});
    const QString move = QStringLiteral("UPDATE CURRFAC SET TABLENO = ? WHERE ID = ?");

    // Table 5 of hall 1 is taken by open bill 1, so the move fails with db::Error, and the check
    // after it shows bill 2 still on table 6.
    QVERIFY_THROWS_EXCEPTION(db::Error, pos->exec(move, {QStringLiteral("5"), 2}));
    QCOMPARE(pos->scalar(QStringLiteral("SELECT TABLENO FROM CURRFAC WHERE ID = 2")).toString(),
             QStringLiteral("6"));
    // Reopening a closed bill onto the occupied table is refused as well.
    QVERIFY_THROWS_EXCEPTION(
        db::Error,
        pos->exec(QStringLiteral("UPDATE CURRFAC SET TABLENO = '5', IACTIVE = 'True' WHERE ID = 4")));

    QCOMPARE(pos->exec(move, {QStringLiteral("7"), 2}), int64_t(1));  // a free table
    QCOMPARE(pos->exec(move, {QStringLiteral("5"), 3}), int64_t(1));  // table 5 of another hall
    QCOMPARE(pos->exec(QStringLiteral("UPDATE CURRFAC SET TABLENO = '5' WHERE ID = 4")),
             int64_t(1));  // closed
}

void TestSchema::billCarriesItsLinesOnUpdateAndDelete() {
    auto pos = freshPos();
    pos->exec(QStringLiteral("INSERT INTO CURRFAC (ID) VALUES (1)"));
    pos->exec(QStringLiteral("INSERT INTO CURRFAC (ID) VALUES (2)"));
    for (int line = 1; line <= 3; ++line)
        pos->exec(QStringLiteral("INSERT INTO ITEMS (ID, CURRFAC) VALUES (?, ?)"), {line, line == 3 ? 2 : 1});
    // A line knows its bill's number.
    QCOMPARE(pos->scalar(QStringLiteral("SELECT AUTOCURRFAC FROM ITEMS WHERE ID = 3")).toInt(), 2);

    pos->exec(QStringLiteral("UPDATE CURRFAC SET ID = 10 WHERE ID = 1"));
    QCOMPARE(pos->scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMS WHERE CURRFAC = 10")).toInt(), 2);
    pos->exec(QStringLiteral("DELETE FROM CURRFAC WHERE ID = 10"));
    QCOMPARE(pos->scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMS")).toInt(), 1);
    QCOMPARE(pos->scalar(QStringLiteral("SELECT CURRFAC FROM ITEMS")).toInt(), 2);
    // A line cannot name a bill that does not exist.
    QVERIFY_THROWS_EXCEPTION(db::Error,
                             pos->exec(QStringLiteral("INSERT INTO ITEMS (ID, CURRFAC) VALUES (9, 99)")));
}

void TestSchema::moneyColumnsDefaultToZero() {
    auto pos = freshPos();
    // Only the keys are given, so every other column checked below must take its default.
    pos->exec(QStringLiteral("INSERT INTO CURRFAC (ID) VALUES (1)"));
    pos->exec(QStringLiteral("INSERT INTO ITEMS (ID, CURRFAC) VALUES (1, 1)"));
    pos->exec(QStringLiteral("INSERT INTO INVOICE (ID) VALUES ('SI1001')"));
    const QStringList bill = {"VAT",   "SUBTOTAL", "TOTAL",      "CASHIN",    "CASHOUT", "DISCOUNT",
                              "SDISC", "QTY",      "TOTALPOINT", "CURRVALLC", "CASHINUS"};
    const QStringList line = {"QTY",       "FRAC",  "PRICE",  "DISCOUNT", "VAT",
                              "VATAMOUNT", "TOTAL", "ALLQTY", "CLC"};
    const QStringList header = {"SUBTOTAL", "DISCOUNT", "VAT", "NET", "NETLC", "CURRVALLC"};
    // Reads the listed columns from the table's only row. Each one must equal zero Money, and a
    // failure names the table and column.
    auto check = [&](const QString& table, const QStringList& cols) {
        const db::Result r = pos->query(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(u','), table));
        for (int i = 0; i < cols.size(); ++i)
            QVERIFY2(r.rows.front()[i] == Value(Money()), qPrintable(table + u'.' + cols[i]));
    };
    check(QStringLiteral("CURRFAC"), bill);
    check(QStringLiteral("ITEMS"), line);
    check(QStringLiteral("INVOICE"), header);
    // Two defaults that are not zero: PACK is 1 and IACTIVE is "False".
    QCOMPARE(pos->scalar(QStringLiteral("SELECT PACK FROM ITEMS")).toMoney(), M("1"));
    QCOMPARE(pos->scalar(QStringLiteral("SELECT IACTIVE FROM CURRFAC")).toString(), QStringLiteral("False"));
    // A bill total computed in SQL stays a number.
    QCOMPARE(pos->scalar(QStringLiteral("SELECT TOTAL - DISCOUNT + VAT FROM CURRFAC")), Value(Money()));
    // NULL is refused outright.
    QVERIFY_THROWS_EXCEPTION(db::Error,
                             pos->exec(QStringLiteral("UPDATE CURRFAC SET DISCOUNT = ?"), {Value()}));
}

void TestSchema::backOfficeKeepsContactPointSums() {
    const QString path = dir_->filePath(QStringLiteral("backoffice.fdb"));
    schema::createBackOfficeDatabase(path);
    db::FbConnection bo(path);
    bo.open();
    for (const char* t :
         {"USER_",    "STOCK",    "SUB",      "CARDS", "CONTACTLIST", "CONTACTDET",  "COMPANY", "CURR",
          "DETDESCR", "BARCODES", "ITEMINFO", "SITES", "ASSEMBLY",    "CUSTINVOICE", "NEXTR",   "CUSTOMER",
          "ROOMACC",  "POSITEM",  "INVOICE",  "ITEMS", "ITEMS2",      "ALLITEM",     "CONFIGS"})
        QVERIFY2(bo.tableExists(QString::fromLatin1(t)), t);

    // A contact entered without id or card gets both.
    bo.exec(QStringLiteral("INSERT INTO CONTACTLIST (NAME, WPHONE) VALUES (?, ?)"),
            {QStringLiteral("Ann"), QStringLiteral("70123456")});
    // Neither the ID nor the card was given. The ID must come out positive, and the card is built
    // from a colon followed by the work phone.
    const db::Result k = bo.query(QStringLiteral("SELECT ID, CRADNO FROM CONTACTLIST"));
    const int64_t id = k.rows.front()[0].toInt();
    QVERIFY(id > 0);
    QCOMPARE(k.rows.front()[1].toString(), QStringLiteral(":70123456"));

    const QString move = QStringLiteral(
        "INSERT INTO CONTACTDET (MID, POINTIN, POINTOUT, DDATE, DTIME, TOTAL, CURRFAC) VALUES (?, ?, ?, ?, "
        "?, ?, ?)");
    // Movement one brings 12 points in, nothing out and a total of 120000. Movement two takes 5
    // points out, with NULL in and NULL total. The contact's sums come to 12, 5 and 120000, so
    // NULLs add nothing.
    bo.exec(move, {id, M("12"), Value(), QDate::currentDate(), QTime(13, 45, 10), M("120000"), 7});
    bo.exec(move, {id, Value(), M("5"), QDate::currentDate(), QTime(14, 0), Value(), 0});
    auto sums = [&] {
        const db::Result r =
            bo.query(QStringLiteral("SELECT POINTIN, POINTOUT, TOTAL FROM CONTACTLIST WHERE ID = ?"), {id});
        return QList<Money>{r.rows.front()[0].toMoney(), r.rows.front()[1].toMoney(),
                            r.rows.front()[2].toMoney()};
    };
    QCOMPARE(sums(), (QList<Money>{M("12"), M("5"), M("120000")}));
    // DTIME keeps the seconds that were given.
    QCOMPARE(bo.scalar(QStringLiteral("SELECT DTIME FROM CONTACTDET WHERE CURRFAC = 7")).toTime(),
             QTime(13, 45, 10));
    // Deleting the second movement takes its 5 points back off the contact's POINTOUT, while the
    // other two sums stay as they were.
    bo.exec(QStringLiteral("DELETE FROM CONTACTDET WHERE CURRFAC = 0"));
    QCOMPARE(sums(), (QList<Money>{M("12"), M("0"), M("120000")}));
}

void TestSchema::localTablesOneFilePerTable() {
    const QString folder = dir_->path();
    schema::createLocalTables(folder);
    // Nine files in the order localTableFiles reports them. The letter case of each file name is
    // part of the name.
    const QStringList expected = {"user_.db", "sub.db",     "CONTACTLIST.db", "COMPANY.db", "itinfo.db",
                                  "SITES.db", "formula.db", "cards.db",       "tel.db"};
    QCOMPARE(schema::localTableFiles(), expected);
    for (const QString& file : expected) {
        QVERIFY2(QFile::exists(QDir(folder).filePath(file)), qPrintable(file));
        db::SqliteConnection c(QDir(folder).filePath(file));
        // Opens only if the constructor has not already opened the connection.
        if (!c.isOpen()) c.open();
        // Each file holds a table named after the file without its ".db".
        QVERIFY2(c.tableExists(file.chopped(3)), qPrintable(file));
    }
    // Running again leaves existing tables and their rows alone, also in a
    // file whose name differs in letter case.
    {
        db::SqliteConnection c(QDir(folder).filePath(QStringLiteral("tel.db")));
        if (!c.isOpen()) c.open();
        c.exec(QStringLiteral("INSERT INTO tel (TEL) VALUES (?)"), {QStringLiteral("70123456")});
    }
    // The file is renamed to upper case. The second run must find TEL.DB instead of creating a new
    // tel.db beside it, and must keep its one row.
    QFile::rename(QDir(folder).filePath(QStringLiteral("tel.db")),
                  QDir(folder).filePath(QStringLiteral("TEL.DB")));
    schema::createLocalTables(folder);
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("tel.db"))));
    db::SqliteConnection c(QDir(folder).filePath(QStringLiteral("TEL.DB")));
    if (!c.isOpen()) c.open();
    QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM tel")).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
