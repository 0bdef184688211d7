// The Firebird wrapper against real database files through the embedded
// engine: creation, exact money, dates, UTF-8 text, blobs, procedures,
// transactions, no-wait lock conflicts, errors.

#include <sys/stat.h>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

#include "common/dberror.h"
#include "common/testenv.h"
#include "data/db/fbconnection.h"
#include "data/db/fbenv.h"
#include "platform/paths.h"

using namespace db;

// Registers db::Value with Qt's meta-type system so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(db::Value)

namespace {

// A fresh database in a folder of its own, opened.
struct Fixture {
    // Each Fixture gets its own temporary folder and file. Members initialise in declaration
    // order, so dir is ready before path is built from it.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("test.fdb"));
    std::unique_ptr<FbConnection> c;
    Fixture() {
        // Creates the file first and then opens a connection to it. createDatabase refuses a file
        // that already exists, as createdDatabase shows.
        FbConnection::createDatabase(path);
        c = std::make_unique<FbConnection>(path);
        c->open();
    }
    // Returns COUNT(*) of the named table over the fixture's connection. The table name is pasted
    // into the SQL text, so callers pass fixed names.
    int64_t count(const QString& table) {
        return c->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
};

}  // namespace

// Qt Test runs private slots in declaration order. lockFolder therefore runs right after
// initTestCase and before any Fixture attaches, as its own comment requires.
class TestFbConnection : public QObject {
    Q_OBJECT

    // One database for the tests that only read expressions.
    std::unique_ptr<Fixture> shared_;
    // Builds the shared database on first use, which the read-only expression tests share.
    // cleanupTestCase drops it, closing its connection at the end of the run.
    Fixture& shared() {
        if (!shared_) shared_ = std::make_unique<Fixture>();
        return *shared_;
    }

private slots:
    void initTestCase() { initTestEnvironment(); }
    void cleanupTestCase() { shared_.reset(); }
    void lockFolder();
    void locate_data();
    void locate();
    void createdDatabase();
    void money_data();
    void money();
    void otherScales_data();
    void otherScales();
    void bindScales_data();
    void bindScales();
    void textParameters_data();
    void textParameters();
    void dates_data();
    void dates();
    void arabicText();
    void blobs();
    void procedures();
    void transactions();
    void cursorsAndTransactions();
    void lockConflict_data();
    void lockConflict();
    void lockTimeoutWaitsForTheOtherTill();
    void snapshotKeepsItsView();
    void keyViolation_data();
    void keyViolation();
    void errors();
    void rowsAffected();
    void statementsOutliveConnection();
    void tableColumns();
};

// Runs before any attach of this process: the engine reads FIREBIRD_LOCK once.
void TestFbConnection::lockFolder() {
    // Both variables are saved and restored by a scope guard, so every exit, including a failed
    // QVERIFY's early return, puts the environment back.
    const QByteArray savedLock = qgetenv("FIREBIRD_LOCK");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        qputenv("FIREBIRD_LOCK", savedLock);
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
    });
    QTemporaryDir dir;
    // Returns the permission bits, for example 0700, or -1 when stat fails.
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };

    // An explicit folder, parents included; a second call changes nothing.
    qunsetenv("FIREBIRD_LOCK");
    const QString wanted = dir.filePath(QStringLiteral("a/lock"));
    // Sets FIREBIRD_LOCK to the given folder and creates "a" and "lock" on the way, with mode
    // 0700. The second call finds the variable set and leaves it alone.
    prepareEmbeddedEngine(wanted);
    QCOMPARE(qEnvironmentVariable("FIREBIRD_LOCK"), wanted);
    QCOMPARE(mode(wanted), 0700);
    prepareEmbeddedEngine(dir.filePath(QStringLiteral("other")));
    QCOMPARE(qEnvironmentVariable("FIREBIRD_LOCK"), wanted);

    // The default: a private folder under the user's runtime folder.
    qunsetenv("FIREBIRD_LOCK");
    const QString runtime = dir.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(runtime));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // With no argument and FIREBIRD_LOCK unset, it uses XDG_RUNTIME_DIR plus "/till-firebird".
    prepareEmbeddedEngine();
    QCOMPARE(qEnvironmentVariable("FIREBIRD_LOCK"), runtime + QStringLiteral("/till-firebird"));
    QCOMPARE(mode(runtime + QStringLiteral("/till-firebird")), 0700);

    // A file in the way is refused, not used.
    qunsetenv("FIREBIRD_LOCK");
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file at the wanted path makes the call fail, and FIREBIRD_LOCK stays unset.
    QVERIFY(errorOf([&] { prepareEmbeddedEngine(blocker.fileName()); }));
    QVERIFY(qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"));
}

// Each row gives a connection target, whether it should count as remote, and the name to attach
// with.
void TestFbConnection::locate_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("attachName");  // empty: the local file as platform::mapLocalPath maps it

    QTest::newRow("absolute file") << "/srv/till/POS.gdb" << false << "/srv/till/POS.gdb";
    // A bare name and drive-letter paths, with either separator, count as local. Their expected
    // attach name is computed in locate() through mapLocalPath.
    QTest::newRow("file name") << "POSLUMERIA.gdb" << false << "";
    QTest::newRow("drive path") << "C:\\till\\POS.gdb" << false << "";
    QTest::newRow("drive path, slashes") << "c:/POS.gdb" << false << "";
    // A host before the colon, optionally with "/port" or a bracketed IPv6 address, marks the
    // target remote. It is attached exactly as written, even when the server-side path has a drive
    // letter.
    QTest::newRow("host") << "server:/db/pos.fdb" << true << "server:/db/pos.fdb";
    QTest::newRow("host and port") << "192.168.1.5/3051:/db/pos.fdb" << true
                                   << "192.168.1.5/3051:/db/pos.fdb";
    QTest::newRow("host, server's drive path")
        << "shop-1:D:\\data\\POS.GDB" << true << "shop-1:D:\\data\\POS.GDB";
    QTest::newRow("ipv6 and port") << "[::1]/3050:/db/x.fdb" << true << "[::1]/3050:/db/x.fdb";
}

void TestFbConnection::locate() {
    QFETCH(QString, target);
    QFETCH(bool, remote);
    QFETCH(QString, attachName);
    // The expected name for local rows is mapLocalPath's result made absolute.
    if (attachName.isEmpty()) attachName = QFileInfo(platform::mapLocalPath(target)).absoluteFilePath();
    const FbConnection::Location where = FbConnection::locate(target);
    QCOMPARE(where.remote, remote);
    QCOMPARE(where.attachName, attachName);
    // Local attach names must be absolute whatever form the target took.
    if (!remote) QVERIFY(QFileInfo(where.attachName).isAbsolute());
}

void TestFbConnection::createdDatabase() {
    Fixture f;
    // Joining MON$ATTACHMENTS on CURRENT_CONNECTION keeps only this attachment's row, which yields
    // exactly one result row.
    const Result r = f.c->query(QStringLiteral(
        "SELECT M.MON$SQL_DIALECT, M.MON$PAGE_SIZE, TRIM(D.RDB$CHARACTER_SET_NAME), A.MON$REMOTE_PROTOCOL "
        "FROM MON$DATABASE M CROSS JOIN RDB$DATABASE D "
        "JOIN MON$ATTACHMENTS A ON A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    QCOMPARE(r.rows.size(), size_t(1));
    QCOMPARE(r.rows[0][0].toInt(), 3);
    QCOMPARE(r.rows[0][1].toInt(), 8192);
    QCOMPARE(r.rows[0][2].toString(), QStringLiteral("UTF8"));
    QVERIFY(r.rows[0][3].isNull());  // embedded, not through a server

    // Never over an existing database, open or not.
    f.c->exec(QStringLiteral("CREATE TABLE KEEP (ID INTEGER)"));
    // createDatabase refuses the path while it is open and again after close, and its message
    // names the path. The KEEP table still being there afterwards shows the file was left alone.
    QVERIFY(errorOf([&] { FbConnection::createDatabase(f.path); }));
    f.c->close();
    const auto again = errorOf([&] { FbConnection::createDatabase(f.path); });
    QVERIFY(again);
    QVERIFY2(again->message().contains(f.path), qPrintable(again->message()));
    f.c->open();
    QVERIFY(f.c->tableExists(QStringLiteral("KEEP")));
}

void TestFbConnection::money_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("serverText");  // as the engine itself prints the stored value

    // The extremes are the signed 64-bit range at four decimals, the most a NUMERIC(18,4) holds.
    QTest::newRow("largest") << "922337203685477.5807"
                             << "922337203685477.5807";
    QTest::newRow("smallest") << "-922337203685477.5808"
                              << "-922337203685477.5808";
    // The engine's VARCHAR cast always prints all four decimals, so "0" shows as "0.0000" and
    // "1234567.89" shows with two trailing zeros.
    QTest::newRow("zero") << "0"
                          << "0.0000";
    QTest::newRow("one unit") << "0.0001"
                              << "0.0001";
    QTest::newRow("minus one unit") << "-0.0001"
                                    << "-0.0001";
    QTest::newRow("four decimals") << "12.3456"
                                   << "12.3456";
    QTest::newRow("negative four decimals") << "-98765.4321"
                                            << "-98765.4321";
    QTest::newRow("two decimals") << "1234567.89"
                                  << "1234567.8900";
}

// Money and its exact text both go in and come back without a double in between.
void TestFbConnection::money() {
    QFETCH(QString, text);
    QFETCH(QString, serverText);
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT NUMERIC(18,4))"));
    const Money m = Money::parse(text);
    // The same amount goes in twice, once bound as Money and once as text. Both rows must read
    // back with identical raw units.
    f.c->exec(QStringLiteral("INSERT INTO T VALUES (1, ?)"), {m});
    f.c->exec(QStringLiteral("INSERT INTO T VALUES (2, ?)"), {text});

    const Result r =
        f.c->query(QStringLiteral("SELECT AMOUNT, CAST(AMOUNT AS VARCHAR(30)) FROM T ORDER BY ID"));
    QCOMPARE(r.columns[0].type, Type::Money);
    QCOMPARE(r.columns[0].scale, 4);
    QCOMPARE(r.rows.size(), size_t(2));
    for (const Row& row : r.rows) {
        QCOMPARE(row[0].type(), Type::Money);
        QCOMPARE(row[0].toMoney().raw(), m.raw());
        QCOMPARE(row[1].toString(), serverText);
    }
    // The Money parameter must compare equal to the stored value. The ORDER BY makes the first
    // match, ID 1, the scalar.
    QCOMPARE(f.c->scalar(QStringLiteral("SELECT ID FROM T WHERE AMOUNT = ? ORDER BY ID"), {m}).toInt(), 1);
}

// Values of other scales come back as Money at four decimals, rounded half to even. For example,
// 1.23445 gives 1.2344 because 4 is even, and 1.23455 gives 1.2346. Scale 0 comes back as an
// integer, and TRUE comes back as 1.
void TestFbConnection::otherScales_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<db::Value>("expected");

    QTest::newRow("2 decimals") << "CAST('1.23' AS NUMERIC(18,2))" << Value(M("1.23"));
    QTest::newRow("integer storage") << "CAST('-1.5' AS NUMERIC(9,1))" << Value(M("-1.5"));
    QTest::newRow("smallint storage") << "CAST('12.34' AS NUMERIC(4,2))" << Value(M("12.34"));
    QTest::newRow("6 decimals") << "CAST('1.234565' AS NUMERIC(18,6))" << Value(M("1.2346"));
    QTest::newRow("half to even, down") << "CAST('1.23445' AS NUMERIC(18,5))" << Value(M("1.2344"));
    QTest::newRow("half to even, up") << "CAST('1.23455' AS NUMERIC(18,5))" << Value(M("1.2346"));
    QTest::newRow("negative half") << "CAST('-1.23445' AS NUMERIC(18,5))" << Value(M("-1.2344"));
    // 2.5 times 0.0001 is 0.00025 at eight decimals. Half to even turns it into 0.0002.
    QTest::newRow("product has 8 decimals")
        << "CAST('2.5' AS NUMERIC(18,4)) * CAST('0.0001' AS NUMERIC(18,4))" << Value(M("0.0002"));
    QTest::newRow("sum keeps 4 decimals")
        << "CAST('0.1' AS NUMERIC(18,4)) + CAST('0.2' AS NUMERIC(18,4))" << Value(M("0.3"));
    QTest::newRow("no decimals") << "CAST(7 AS NUMERIC(18,0))" << Value(7);
    QTest::newRow("bigint") << "CAST(-9223372036854775808 AS BIGINT)" << Value(int64_t(INT64_MIN));
    QTest::newRow("boolean") << "TRUE" << Value(1);
    QTest::newRow("double") << "CAST(0.5 AS DOUBLE PRECISION)" << Value(0.5);
}

void TestFbConnection::otherScales() {
    QFETCH(QString, expression);
    QFETCH(db::Value, expected);
    // RDB$DATABASE always has a single row, so the select yields exactly one value.
    const Value got = shared().c->scalar(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(expression));
    QVERIFY2(got == expected, qPrintable(got.toString()));
}

// On binding, the value is rounded to the column's scale, half to even. 1.005 becomes 1.00 and
// 1.015 becomes 1.02. Text is trimmed and rounded the same way, so "12.3456789" becomes 12.3457.
void TestFbConnection::bindScales_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<db::Value>("value");
    QTest::addColumn<QString>("serverText");

    QTest::newRow("money, 2 decimals, half down") << "NUMERIC(18,2)" << Value(M("1.005")) << "1.00";
    QTest::newRow("money, 2 decimals, half up") << "NUMERIC(18,2)" << Value(M("1.015")) << "1.02";
    QTest::newRow("money, 6 decimals") << "NUMERIC(18,6)" << Value(M("-1.2345")) << "-1.234500";
    QTest::newRow("money, integer storage") << "NUMERIC(9,2)" << Value(M("123.45")) << "123.45";
    QTest::newRow("integer into money column") << "NUMERIC(18,4)" << Value(12) << "12.0000";
    QTest::newRow("text, extra decimals") << "NUMERIC(18,4)" << Value("12.3456789") << "12.3457";
    QTest::newRow("text with blanks") << "NUMERIC(18,4)" << Value(" -7 ") << "-7.0000";
    QTest::newRow("text into integer") << "INTEGER" << Value("42") << "42";
    QTest::newRow("money into text") << "VARCHAR(30)" << Value(M("-0.0001")) << "-0.0001";
}

void TestFbConnection::bindScales() {
    QFETCH(QString, column);
    QFETCH(db::Value, value);
    QFETCH(QString, serverText);
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE T (X %1)").arg(column));
    f.c->exec(QStringLiteral("INSERT INTO T VALUES (?)"), {value});
    // The engine's own cast shows what was stored, independent of the wrapper's read conversion.
    QCOMPARE(f.c->scalar(QStringLiteral("SELECT CAST(X AS VARCHAR(30)) FROM T")).toString(), serverText);
}

// Text into typed parameters is read as the till writes it; dates are day first.
void TestFbConnection::textParameters_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<db::Value>("expected");

    QTest::newRow("money") << "NUMERIC(18,4)"
                           << "0.1" << Value(M("0.1"));
    // At two decimals 0.125 lies halfway between two values, and half to even gives 0.12.
    QTest::newRow("money, half to even") << "NUMERIC(18,2)"
                                         << "0.125" << Value(M("0.12"));
    QTest::newRow("bigint") << "BIGINT"
                            << "9223372036854775807" << Value(int64_t(INT64_MAX));
    // In the slashed form the first number is the day, not the month. The ISO form must give the
    // same date.
    QTest::newRow("date, day first") << "DATE"
                                     << "05/03/2024" << Value(QDate(2024, 3, 5));
    QTest::newRow("date, ISO") << "DATE"
                               << "2024-03-05" << Value(QDate(2024, 3, 5));
    QTest::newRow("time") << "TIME"
                          << "13:05:00" << Value(QTime(13, 5));
    QTest::newRow("timestamp") << "TIMESTAMP"
                               << "05/03/2024 13:05:00" << Value(QDateTime(QDate(2024, 3, 5), QTime(13, 5)));
    QTest::newRow("double") << "DOUBLE PRECISION"
                            << "0.5" << Value(0.5);
    QTest::newRow("boolean") << "BOOLEAN"
                             << "true" << Value(1);
}

void TestFbConnection::textParameters() {
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(db::Value, expected);
    // Casting the parameter makes the engine describe it with the target type, so the wrapper has
    // to convert the bound text into that type.
    const Value got =
        shared().c->scalar(QStringLiteral("SELECT CAST(? AS %1) FROM RDB$DATABASE").arg(type), {text});
    QVERIFY2(got == expected, qPrintable(got.toString()));
}

void TestFbConnection::dates_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("serverDate");
    QTest::addColumn<QString>("serverTime");

    // The rows cover a leap day, the engine's base day and both ends of the date range. Engine
    // time has four fractional digits, so 999 ms prints as .9990.
    QTest::newRow("leap day, last millisecond")
        << QDate(2024, 2, 29) << QTime(23, 59, 59, 999) << "2024-02-29"
        << "23:59:59.9990";
    QTest::newRow("day zero of the engine") << QDate(1858, 11, 17) << QTime(0, 0) << "1858-11-17"
                                            << "00:00:00.0000";
    QTest::newRow("first day") << QDate(1, 1, 1) << QTime(12, 0, 0, 1) << "0001-01-01"
                               << "12:00:00.0010";
    QTest::newRow("last day") << QDate(9999, 12, 31) << QTime(7, 30) << "9999-12-31"
                              << "07:30:00.0000";
}

void TestFbConnection::dates() {
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QString, serverDate);
    QFETCH(QString, serverTime);
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE T (D DATE, T TIME, TS TIMESTAMP)"));
    const QDateTime moment(date, time);
    // One value of each kind is bound: date, time, and the two combined into a timestamp. The
    // timestamp's text must equal the date text, a space, and the time text.
    f.c->exec(QStringLiteral("INSERT INTO T VALUES (?, ?, ?)"), {date, time, moment});
    const Result r = f.c->query(QStringLiteral(
        "SELECT D, T, TS, CAST(D AS VARCHAR(30)), CAST(T AS VARCHAR(30)), CAST(TS AS VARCHAR(40)) FROM T"));
    QCOMPARE(r.columns[0].type, Type::Date);
    QCOMPARE(r.columns[1].type, Type::Time);
    QCOMPARE(r.columns[2].type, Type::Timestamp);
    const Row& row = r.rows.at(0);
    QCOMPARE(row[0].toDate(), date);
    QCOMPARE(row[1].toTime(), time);
    QCOMPARE(row[2].toDateTime(), moment);
    QCOMPARE(row[3].toString(), serverDate);
    QCOMPARE(row[4].toString(), serverTime);
    QCOMPARE(row[5].toString(), serverDate + u' ' + serverTime);
}

void TestFbConnection::arabicText() {
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE T (NAME VARCHAR(20), CODE CHAR(10), NOTE BLOB SUB_TYPE TEXT)"));
    // All these characters are single UTF-16 units, so name.size() is also the character count the
    // engine reports.
    const QString name = QStringLiteral("مرحبا بالعالم ١٢٣");  // 17 characters, 31 bytes
    const QString code = QStringLiteral("عربي");
    // The blob holds the name 3000 times, which is 51000 characters, to exercise long text blobs.
    f.c->exec(QStringLiteral("INSERT INTO T VALUES (?, ?, ?)"), {name, code, name.repeated(3000)});

    const Result r = f.c->query(
        QStringLiteral("SELECT NAME, CODE, NOTE, CHAR_LENGTH(NAME), OCTET_LENGTH(NAME), CHAR_LENGTH(NOTE) "
                       "FROM T WHERE NAME = ?"),
        {name});
    QCOMPARE(r.rows.size(), size_t(1));
    const Row& row = r.rows[0];
    QCOMPARE(row[0].toString(), name);
    QCOMPARE(row[1].toString(), code);  // CHAR comes back without its padding
    QCOMPARE(row[2].type(), Type::Text);
    QCOMPARE(row[2].toString(), name.repeated(3000));
    QCOMPARE(row[3].toInt(), int64_t(name.size()));
    QCOMPARE(row[4].toInt(), int64_t(name.toUtf8().size()));
    QCOMPARE(row[5].toInt(), int64_t(name.size()) * 3000);
    // The column length is reported in characters (20), not in UTF-8 bytes.
    QCOMPARE(r.columns[0].length, 20);

    // Too long for the column: refused, not cut.
    const auto tooLong =
        errorOf([&] { f.c->exec(QStringLiteral("INSERT INTO T (NAME) VALUES (?)"), {name + name}); });
    QVERIFY(tooLong);
    QVERIFY2(tooLong->message().contains(QStringLiteral("truncation")), qPrintable(tooLong->message()));
}

void TestFbConnection::blobs() {
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE B (ID INTEGER, DATA BLOB SUB_TYPE BINARY)"));
    QByteArray big(200000, '\0');  // several segments, every byte value
    // Because 7 is odd, each run of 256 consecutive i values hits every byte value once.
    for (int i = 0; i < big.size(); ++i) big[i] = char((i * 7) & 0xff);
    // An empty array and bytes with embedded zeros must come back as they are, distinct from the
    // SQL NULL inserted as id 9.
    const QList<QByteArray> blobs{big, QByteArray(), QByteArray("\0\1\2", 3)};
    // One prepared insert is reused, with new parameters bound on each pass.
    auto insert = f.c->prepare(QStringLiteral("INSERT INTO B VALUES (?, ?)"));
    for (int i = 0; i < blobs.size(); ++i) {
        insert->bindAll({i, blobs[i]});
        insert->execute();
    }
    f.c->exec(QStringLiteral("INSERT INTO B VALUES (9, ?)"), {Value()});

    const Result r = f.c->query(QStringLiteral("SELECT DATA FROM B ORDER BY ID"));
    QCOMPARE(r.columns[0].type, Type::Blob);
    QCOMPARE(r.rows.size(), size_t(4));
    for (int i = 0; i < blobs.size(); ++i) {
        QCOMPARE(r.rows[size_t(i)][0].type(), Type::Blob);
        QCOMPARE(r.rows[size_t(i)][0].toBlob(), blobs[i]);
    }
    // Row 3 is id 9, whose null must read as null and not as an empty blob.
    QVERIFY(r.rows[3][0].isNull());
}

void TestFbConnection::procedures() {
    Fixture f;
    // PSQL bodies keep their ':' references; nothing rewrites them.
    f.c->exec(QStringLiteral("CREATE GENERATOR GEN_JID"));
    f.c->exec(
        QStringLiteral("CREATE PROCEDURE NEWJID RETURNS (MYJID INTEGER) AS\n"
                       "DECLARE VARIABLE N INTEGER;\n"
                       "BEGIN\n"
                       "  N = GEN_ID(GEN_JID, 1);\n"
                       "  MYJID = :N;\n"
                       "END"));
    f.c->exec(
        QStringLiteral("CREATE PROCEDURE ADDUP (A NUMERIC(18,4), B NUMERIC(18,4)) "
                       "RETURNS (TOTAL NUMERIC(18,4)) AS BEGIN TOTAL = :A + :B; END"));
    f.c->exec(
        QStringLiteral("CREATE PROCEDURE COUNTUP (N INTEGER) RETURNS (I INTEGER) AS\n"
                       "BEGIN\n"
                       "  I = 1;\n"
                       "  WHILE (I <= :N) DO BEGIN SUSPEND; I = I + 1; END\n"
                       "END"));

    // The statement describes one output column named after RETURNS. Each execute gives exactly
    // one row, so a second fetch reports none.
    auto jid = f.c->prepare(QStringLiteral("EXECUTE PROCEDURE NEWJID"));
    QCOMPARE(jid->columnCount(), 1);
    QCOMPARE(jid->column(0).name, QStringLiteral("MYJID"));
    for (int expected = 1; expected <= 2; ++expected) {
        jid->execute();
        QVERIFY(jid->fetch());
        QCOMPARE(jid->value(0), Value(expected));
        QVERIFY(!jid->fetch());
    }
    // The generator counts on from the prepared runs: 1, 2, then 3 here. The RETURNING insert
    // below gets 4.
    QCOMPARE(f.c->scalar(QStringLiteral("EXECUTE PROCEDURE NEWJID")), Value(3));

    // 0.1 plus 0.2 is exact in NUMERIC(18,4), so the procedure returns exactly 0.3.
    QCOMPARE(f.c->scalar(QStringLiteral("EXECUTE PROCEDURE ADDUP(?, ?)"), {M("0.1"), M("0.2")}),
             Value(M("0.3")));

    // The selectable procedure emits one row per SUSPEND, I = 1 to 3, so the last row holds 3.
    const Result rows = f.c->query(QStringLiteral("SELECT I FROM COUNTUP(?)"), {3});
    QCOMPARE(rows.rows.size(), size_t(3));
    QCOMPARE(rows.rows[2][0], Value(3));

    // INSERT ... RETURNING gives its row the same way.
    f.c->exec(QStringLiteral("CREATE TABLE J (ID INTEGER, NAME VARCHAR(10))"));
    QCOMPARE(f.c->scalar(QStringLiteral("INSERT INTO J VALUES (GEN_ID(GEN_JID, 1), ?) RETURNING ID"), {"x"}),
             Value(4));
}

void TestFbConnection::transactions() {
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    // A second connection to the same file sees only committed rows. That is how each step checks
    // what was really committed.
    FbConnection other(f.path);
    other.open();
    auto otherCount = [&] { return other.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(); };

    // Prepared outside a transaction, executed inside one: the transaction decides.
    auto insert = f.c->prepare(QStringLiteral("INSERT INTO T VALUES (?)"));
    f.c->begin();
    QVERIFY(f.c->inTransaction());
    insert->bindAll({1});
    insert->execute();
    QCOMPARE(f.count(QStringLiteral("T")), 1);
    QCOMPARE(otherCount(), 0);
    f.c->rollback();
    QVERIFY(!f.c->inTransaction());
    QCOMPARE(f.count(QStringLiteral("T")), 0);

    // Prepared inside a transaction.
    f.c->begin();
    auto insert2 = f.c->prepare(QStringLiteral("INSERT INTO T VALUES (?)"));
    insert2->bindAll({2});
    insert2->execute();
    // begin() throws while a transaction is already open.
    QVERIFY(errorOf([&] { f.c->begin(); }));  // no nesting
    f.c->commit();
    QCOMPARE(otherCount(), 1);

    // Outside begin() each statement commits at once, and prepared statements
    // keep working after the commits.
    insert->bindAll({3});
    insert->execute();
    insert2->bindAll({4});
    insert2->execute();
    QCOMPARE(otherCount(), 3);

    // inTransaction() commits on return, rolls back on a throw.
    db::inTransaction(*f.c, [&] { f.c->exec(QStringLiteral("DELETE FROM T")); });
    QCOMPARE(otherCount(), 0);
    // The first insert succeeds and the second fails, so the helper rolls both back and rethrows
    // the Error.
    QVERIFY_THROWS_EXCEPTION(Error, db::inTransaction(*f.c, [&] {
                                 f.c->exec(QStringLiteral("INSERT INTO T VALUES (5)"));
                                 f.c->exec(QStringLiteral("INSERT INTO NOSUCHTABLE VALUES (5)"));
                             }));
    QVERIFY(!f.c->inTransaction());
    QCOMPARE(f.count(QStringLiteral("T")), 0);

    // Closing rolls back what is open.
    f.c->begin();
    f.c->exec(QStringLiteral("INSERT INTO T VALUES (6)"));
    f.c->close();
    QCOMPARE(otherCount(), 0);
}

// A select's own transaction ends with its cursor; an explicit transaction
// takes its cursors with it.
void TestFbConnection::cursorsAndTransactions() {
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    for (int i = 0; i < 3; ++i) f.c->exec(QStringLiteral("INSERT INTO T VALUES (?)"), {i});
    // Counts open transactions of this attachment only. Every statement run outside begin() has
    // one of its own.
    const QString openTransactions =
        QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");

    auto select = f.c->prepare(QStringLiteral("SELECT ID FROM T ORDER BY ID"));
    select->execute();
    QVERIFY(select->fetch());
    // The half-read select keeps its transaction open, and the counting query adds its own, which
    // makes 2.
    QCOMPARE(f.c->scalar(openTransactions).toInt(), 2);  // the half-read select and this query
    select->reset();
    QCOMPARE(f.c->scalar(openTransactions).toInt(), 1);
    select->execute();
    int rows = 0;
    while (select->fetch()) ++rows;
    QCOMPARE(rows, 3);
    QCOMPARE(f.c->scalar(openTransactions).toInt(), 1);

    f.c->begin();
    select->execute();
    QVERIFY(select->fetch());
    f.c->commit();
    // The commit ends the explicit transaction and the cursor with it, so the next fetch throws.
    QVERIFY_THROWS_EXCEPTION(Error, select->fetch());
    select->execute();  // and runs again afterwards
    QVERIFY(select->fetch());
    QCOMPARE(select->value(0), Value(0));
}

// Each row gives a statement on row 1 and says whether the second connection runs it inside
// begin() or as a statement with its own transaction.
void TestFbConnection::lockConflict_data() {
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("explicitTransaction");

    QTest::newRow("update") << "UPDATE T SET QTY = 2 WHERE ID = 1" << false;
    QTest::newRow("delete") << "DELETE FROM T WHERE ID = 1" << false;
    QTest::newRow("update in a transaction") << "UPDATE T SET QTY = 2 WHERE ID = 1" << true;
    QTest::newRow("select with lock") << "SELECT ID FROM T WHERE ID = 1 WITH LOCK" << true;
}

// A no-wait transaction fails at once on a row another transaction changed.
void TestFbConnection::lockConflict() {
    QFETCH(QString, second);
    QFETCH(bool, explicitTransaction);
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, QTY INTEGER)"));
    f.c->exec(QStringLiteral("INSERT INTO T VALUES (1, 0)"));
    FbConnection other(f.path);
    other.open();

    f.c->begin();
    // This connection holds an uncommitted change to row 1. The second connection's no-wait
    // attempt must fail at once.
    f.c->exec(QStringLiteral("UPDATE T SET QTY = 1 WHERE ID = 1"));
    if (explicitTransaction) other.begin();
    const auto e = errorOf([&] { other.query(second); });
    QVERIFY(e);
    QVERIFY2(e->isLockConflict(),
             qPrintable(QStringLiteral("%1 (%2)").arg(e->message()).arg(e->engineCode())));
    QVERIFY(!e->isKeyViolation());
    QVERIFY(!e->message().isEmpty());
    // Shown to the user, it says in words that another till holds the row.
    const Outcome shown = Outcome::failed(QStringLiteral("Error To Save!!!"), *e);
    QVERIFY2(shown.text().contains(lockConflictMessage()) && !shown.text().contains("deadlock"),
             qPrintable(shown.text()));
    other.rollback();

    // With the holder committed, the row is free and the same update reports 1 row.
    f.c->commit();
    QCOMPARE(other.exec(QStringLiteral("UPDATE T SET QTY = 2 WHERE ID = 1")), int64_t(1));
}

// A transaction with a lock timeout waits for the row: it writes once the
// holder commits within the wait, and fails as a lock conflict past it.
void TestFbConnection::lockTimeoutWaitsForTheOtherTill() {
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, QTY INTEGER)"));
    f.c->exec(QStringLiteral("INSERT INTO T VALUES (1, 0)"));
    FbConnection other(f.path);
    other.open();
    TransactionOptions wait;
    wait.lockTimeoutSeconds = 5;

    f.c->begin();
    f.c->exec(QStringLiteral("UPDATE T SET QTY = 1 WHERE ID = 1"));
    // The holder thread rolls back after 300 ms, well within the 5-second wait. The waiting update
    // then goes through, and its committed 2 is what the first connection reads.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        f.c->rollback();
    });
    other.begin(wait);
    const auto released = errorOf([&] { other.exec(QStringLiteral("UPDATE T SET QTY = 2 WHERE ID = 1")); });
    holder.join();
    QVERIFY2(!released, released ? qPrintable(released->message()) : "");
    other.commit();
    QCOMPARE(f.c->scalar(QStringLiteral("SELECT QTY FROM T")).toInt(), 2);

    // This time the holder does not release within the 1-second wait, so the update fails and
    // counts as a lock conflict.
    wait.lockTimeoutSeconds = 1;
    f.c->begin();
    f.c->exec(QStringLiteral("UPDATE T SET QTY = 3 WHERE ID = 1"));
    other.begin(wait);
    const auto held = errorOf([&] { other.exec(QStringLiteral("UPDATE T SET QTY = 4 WHERE ID = 1")); });
    QVERIFY(held);
    QVERIFY2(held->isLockConflict(), qPrintable(held->message()));
    other.rollback();
    f.c->commit();
    QVERIFY(!lockConflictMessage().contains(QStringLiteral("deadlock")));
}

// A snapshot transaction reads what stood at its start, whatever commits meanwhile.
void TestFbConnection::snapshotKeepsItsView() {
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
    FbConnection other(f.path);
    other.open();
    TransactionOptions snapshot;
    snapshot.snapshot = true;
    // The snapshot starts here. The insert committed below stays invisible to it until its commit,
    // after which a new statement sees 1 row.
    other.begin(snapshot);
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    f.c->exec(QStringLiteral("INSERT INTO T VALUES (1)"));
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    other.commit();
    QCOMPARE(other.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
}

// Duplicate keys rejected two ways, by a primary key and by a unique constraint, must both be
// classed as key violations.
void TestFbConnection::keyViolation_data() {
    QTest::addColumn<QString>("table");

    QTest::newRow("primary key") << "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)";
    QTest::newRow("unique constraint") << "CREATE TABLE T (ID INTEGER UNIQUE)";
}

void TestFbConnection::keyViolation() {
    QFETCH(QString, table);
    Fixture f;
    f.c->exec(table);
    f.c->exec(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
    const auto e = errorOf([&] { f.c->exec(QStringLiteral("INSERT INTO T (ID) VALUES (1)")); });
    QVERIFY(e);
    QVERIFY2(e->isKeyViolation(), qPrintable(e->message()));
    QVERIFY(!e->isLockConflict());
    // The failed insert wrote nothing, so one row remains.
    QCOMPARE(f.count(QStringLiteral("T")), 1);

    // A unique index (not a constraint) reports its own code.
    f.c->exec(QStringLiteral("CREATE TABLE U (CODE VARCHAR(10))"));
    f.c->exec(QStringLiteral("CREATE UNIQUE INDEX U_CODE ON U (CODE)"));
    f.c->exec(QStringLiteral("INSERT INTO U VALUES ('a')"));
    const auto index = errorOf([&] { f.c->exec(QStringLiteral("INSERT INTO U VALUES ('a')")); });
    QVERIFY(index);
    QVERIFY2(index->isKeyViolation(), qPrintable(index->message()));
}

void TestFbConnection::errors() {
    Fixture f;
    const auto unknown = errorOf([&] { f.c->query(QStringLiteral("SELECT * FROM NOSUCHTABLE")); });
    QVERIFY(unknown);
    // The message carries the engine's text and the table name, and the sqlcode is -204.
    QVERIFY2(unknown->message().contains(QStringLiteral("Table unknown")), qPrintable(unknown->message()));
    QVERIFY(unknown->message().contains(QStringLiteral("NOSUCHTABLE")));
    QCOMPARE(unknown->sqlcode(), -204L);
    QCOMPARE(unknown->engineCode(), 335544569L);  // isc_dsql_error
    QVERIFY(!unknown->isLockConflict());
    QVERIFY(!unknown->isKeyViolation());

    // A missing file is reported as such by the embedded engine, not as a
    // failed network request.
    FbConnection missing(f.dir.filePath(QStringLiteral("missing.fdb")));
    const auto notThere = errorOf([&] { missing.open(); });
    QVERIFY(notThere);
    QVERIFY2(notThere->message().contains(QStringLiteral("missing.fdb")), qPrintable(notThere->message()));
    QVERIFY(!missing.isOpen());

    // Text that is not a number, wrong parameter counts, unbound parameters.
    f.c->exec(QStringLiteral("CREATE TABLE T (AMOUNT NUMERIC(18,4))"));
    // A comma decimal, letters, empty text and exponent notation are each refused for a NUMERIC
    // parameter. The message names the parameter's position.
    for (const char* bad : {"12,5", "abc", "", "1e5"}) {
        const auto e = errorOf([&] { f.c->exec(QStringLiteral("INSERT INTO T VALUES (?)"), {bad}); });
        QVERIFY2(e, bad);
        QVERIFY2(e->message().contains(QStringLiteral("Parameter 1")), qPrintable(e->message()));
    }
    // The remaining cases must each fail: an extra parameter, an unbound one, and COMMIT sent as
    // SQL text. The zero count afterwards shows none of them inserted a row.
    QVERIFY(errorOf([&] { f.c->exec(QStringLiteral("INSERT INTO T VALUES (?)"), {1, 2}); }));
    QVERIFY(errorOf([&] { f.c->prepare(QStringLiteral("INSERT INTO T VALUES (?)"))->execute(); }));
    QVERIFY(errorOf([&] { f.c->exec(QStringLiteral("COMMIT")); }));
    QCOMPARE(f.count(QStringLiteral("T")), 0);
}

void TestFbConnection::rowsAffected() {
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE T (ID INTEGER, QTY INTEGER)"));
    auto insert = f.c->prepare(QStringLiteral("INSERT INTO T VALUES (?, 0)"));
    for (int i = 1; i <= 3; ++i) {
        insert->bindAll({i});
        insert->execute();
        QCOMPARE(insert->rowsAffected(), int64_t(1));
    }
    // The unfiltered update counts all 3 rows. An update that matches no row counts 0.
    QCOMPARE(f.c->exec(QStringLiteral("UPDATE T SET QTY = QTY + 1")), int64_t(3));
    QCOMPARE(f.c->exec(QStringLiteral("UPDATE T SET QTY = 0 WHERE ID = 99")), int64_t(0));
    // Inside a transaction the count of the last run is there when asked:
    // after the statement's reset, and after its transaction has ended.
    auto update = f.c->prepare(QStringLiteral("UPDATE T SET QTY = QTY + 1 WHERE ID <= ?"));
    f.c->begin();
    update->bindAll({2});
    update->execute();
    update->reset();
    QCOMPARE(update->rowsAffected(), int64_t(2));
    update->bindAll({1});
    update->execute();
    f.c->commit();
    QCOMPARE(update->rowsAffected(), int64_t(1));
    f.c->begin();
    update->bindAll({9});
    update->execute();
    f.c->rollback();
    QCOMPARE(update->rowsAffected(), int64_t(3));
    // Ids 2 and 3 are deleted, giving 2. A SELECT passed to exec reports 0 rows affected.
    QCOMPARE(f.c->exec(QStringLiteral("DELETE FROM T WHERE ID > ?"), {1}), int64_t(2));
    QCOMPARE(f.c->exec(QStringLiteral("SELECT * FROM T")), int64_t(0));
}

// Statements prepare again after a reconnect and fail cleanly once the
// connection is gone.
void TestFbConnection::statementsOutliveConnection() {
    Fixture f;
    f.c->exec(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    auto insert = f.c->prepare(QStringLiteral("INSERT INTO T VALUES (?)"));
    auto select = f.c->prepare(QStringLiteral("SELECT ID FROM T"));
    insert->bindAll({1});
    insert->execute();
    select->execute();
    QVERIFY(select->fetch());

    // After close() the prepared insert throws. After open() the same handle prepares again and
    // reuses its bound 1, so the table holds 2 rows.
    f.c->close();
    QVERIFY_THROWS_EXCEPTION(Error, insert->execute());
    f.c->open();
    insert->execute();  // the bound value stays
    QCOMPARE(f.count(QStringLiteral("T")), 2);

    // The statements outlive the destroyed connection and report Error instead of running.
    f.c.reset();
    QVERIFY_THROWS_EXCEPTION(Error, insert->execute());
    QVERIFY_THROWS_EXCEPTION(Error, select->fetch());
}

void TestFbConnection::tableColumns() {
    Fixture f;
    f.c->exec(
        QStringLiteral("CREATE TABLE ITEMS (ITEMNO VARCHAR(15) NOT NULL, PRICE NUMERIC(18,4), QTY INTEGER, "
                       "SOLD DATE, AT_ TIMESTAMP, NOTE BLOB SUB_TYPE TEXT, PIC BLOB, FLAG BOOLEAN, "
                       "CODE CHAR(3))"));
    // Table names are matched regardless of case. An unknown table gives false and an empty column
    // list.
    QVERIFY(f.c->tableExists(QStringLiteral("items")));
    QVERIFY(!f.c->tableExists(QStringLiteral("nothing")));
    QVERIFY(f.c->tableColumns(QStringLiteral("nothing")).empty());

    const std::vector<ColumnInfo> columns = f.c->tableColumns(QStringLiteral("Items"));
    const QStringList names{"ITEMNO", "PRICE", "QTY", "SOLD", "AT_", "NOTE", "PIC", "FLAG", "CODE"};
    // The mapping the wrapper reports: CHAR, VARCHAR and text blobs read as Text, a plain BLOB as
    // Blob, and BOOLEAN as Int.
    const QList<Type> types{Type::Text, Type::Money, Type::Int, Type::Date, Type::Timestamp,
                            Type::Text, Type::Blob,  Type::Int, Type::Text};
    QCOMPARE(columns.size(), size_t(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(columns[size_t(i)].name, names[i]);
        QCOMPARE(columns[size_t(i)].type, types[i]);
    }
    QCOMPARE(columns[0].length, 15);
    QVERIFY(!columns[0].nullable);
    QCOMPARE(columns[1].scale, 4);
    QVERIFY(columns[1].nullable);
    QCOMPARE(columns[8].length, 3);

    const Result r = f.c->query(QStringLiteral("SELECT ITEMNO, PRICE AS Amount FROM ITEMS"));
    // indexOf matches the alias without regard to case and returns -1 for a name not in the
    // result.
    QCOMPARE(r.indexOf(QStringLiteral("amount")), 1);
    QCOMPARE(r.indexOf(QStringLiteral("missing")), -1);
}

QTEST_GUILESS_MAIN(TestFbConnection)
#include "tst_fbconnection.moc"
