// Batch moves between the demo till's databases: each mode, the copy into
// a local table as one transaction, and the till's stock copy with its
// filters.

#include <QtTest>

#include "data/batchmove.h"
#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "platform/money.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

using db::Value;

namespace {

// The members are built in order: the folder copy is made and becomes the working folder before
// DataModuleCreate runs, and dlg.ok is called with "keypad" and "1234" before it as well. ok is
// true only when DataModuleCreate returns Ready; every test checks it first.
struct Till {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    Tposmodule m;
    Till() {
        dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        ok = m.DataModuleCreate() == Tposmodule::StartResult::Ready;
    }
    bool ok = false;
};

// "K=V;..." of a two-column table, ordered by K.
QString contents(db::Connection& c, const QString& table) {
    // Rows are joined in K order, as "1=a;2=old;3=c;9=keep"; an empty table gives an empty string.
    QStringList out;
    for (const auto& r : c.query(QStringLiteral("select K, V from %1 order by K").arg(table)).rows)
        out << r[0].toString() + u'=' + r[1].toString();
    return out.join(u';');
}

QStringList columnNames(db::Connection& c, const QString& table) {
    QStringList out;
    // Names are upper-cased so that columns from a local table and from Firebird compare equal
    // whatever their case.
    for (const auto& col : c.tableColumns(table)) out << col.name.toUpper();
    return out;
}

// A source query on the back office over rows K = 1..n with V = 'a', 'b', ...
std::unique_ptr<Dataset> source(Tposmodule& m, int n, const QString& select = QStringLiteral("select K, V"),
                                const QString& table = QStringLiteral("BMSRC")) {
    // The table is made and filled only when missing, so a later call with another n keeps the
    // rows already there; n = 3 gives 1=a, 2=b, 3=c.
    db::Connection& bo = m.server();
    if (!bo.tableExists(table)) {
        bo.exec(QStringLiteral("create table %1 (K integer not null primary key, V varchar(10))").arg(table));
        for (int k = 1; k <= n; ++k)
            bo.exec(QStringLiteral("insert into %1 values (?, ?)").arg(table),
                    {Value(k), Value(QString(QChar(u'a' + k - 1)))});
    }
    auto ds = std::make_unique<Dataset>(QStringLiteral("src"));
    ds->setConnection(&bo);
    // The select and the order clause go to setSql as two parts, so the order by K follows the
    // table name.
    ds->setSql({select + QStringLiteral(" from ") + table, QStringLiteral("order by K")});
    return ds;
}

}  // namespace

// Each test builds its own Till, so its changes stay in its own copied folder.
class TestBatchMove : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Firebird to Firebird: source K=1..3 (a, b, c) into a target holding 2=old and 9=keep.
    void modes_data() {
        // A problems value of -1 marks a row where the move must throw.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("abortOnProblem");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("problems");
        using batch::Mode;
        // Key 2 is already in the target: append skips it as one problem, and with abortOnProblem
        // the move throws and neither 1 nor 3 stays; update changes only 2; append or update adds
        // 1 and 3 and changes 2; copy drops 9=keep.
        QTest::newRow("append, refused row skipped")
            << int(Mode::Append) << false << "1=a;2=old;3=c;9=keep" << 1;
        QTest::newRow("append, refused row aborts: nothing stays")
            << int(Mode::Append) << true << "2=old;9=keep" << -1;
        QTest::newRow("update") << int(Mode::Update) << true << "2=b;9=keep" << 0;
        QTest::newRow("append or update") << int(Mode::AppendUpdate) << true << "1=a;2=b;3=c;9=keep" << 0;
        QTest::newRow("copy") << int(Mode::Copy) << true << "1=a;2=b;3=c" << 0;
    }
    void modes() {
        QFETCH(int, mode);
        QFETCH(bool, abortOnProblem);
        QFETCH(QString, expected);
        QFETCH(int, problems);
        Till till;
        QVERIFY(till.ok);
        db::Connection& pos = till.m.pos();
        // The target table is made afresh in each run's own copied till.
        pos.exec(QStringLiteral("create table BMDST (K integer not null primary key, V varchar(10))"));
        pos.exec(QStringLiteral("insert into BMDST values (2, 'old')"));
        pos.exec(QStringLiteral("insert into BMDST values (9, 'keep')"));
        auto src = source(till.m, 3);

        batch::Options o;
        o.mode = batch::Mode(mode);
        o.abortOnProblem = abortOnProblem;
        if (problems < 0) {
            QVERIFY_THROWS_EXCEPTION(std::exception, batch::move(*src, pos, QStringLiteral("BMDST"), o));
        } else {
            const batch::Result r = batch::move(*src, pos, QStringLiteral("BMDST"), o);
            // read is 3 in every row that does not throw, also for update, where only one source
            // row matches a target row.
            QCOMPARE(r.read, 3);
            QCOMPARE(r.problems, problems);
        }
        // The target is compared in both branches, so the throwing row also checks that nothing
        // stayed.
        QCOMPARE(contents(pos, QStringLiteral("BMDST")), expected);
    }

    // Inserts into Firebird inside a transaction travel in blocks of rows:
    // every row and value arrives (the last block a short one), and a row
    // refused in a later block leaves nothing behind.
    void blocksCarryEveryRow() {
        Till till;
        QVERIFY(till.ok);
        db::Connection& bo = till.m.server();
        db::Connection& pos = till.m.pos();
        const QString columns =
            QStringLiteral("(K integer not null primary key, V varchar(20), M numeric(18,4), D date)");
        bo.exec(QStringLiteral("create table BMWIDE ") + columns);
        pos.exec(QStringLiteral("create table BMWIDE ") + columns);
        // V is null when k is a multiple of 7, 10 of the 75 rows, and D when k is a multiple of 5,
        // 15 rows; V holds a quote and a non-ASCII character.
        constexpr int kRows = 75;
        db::inTransaction(bo, [&] {
            auto insert = bo.prepare(QStringLiteral("insert into BMWIDE values (?, ?, ?, ?)"));
            for (int k = 1; k <= kRows; ++k) {
                insert->bindAll({Value(k), k % 7 ? Value(QStringLiteral("O'Neil \u0661%1").arg(k)) : Value(),
                                 Value(Money::fromInt(k) / Money::fromInt(8)),
                                 k % 5 ? Value(QDate(2026, 12, 1).addDays(k)) : Value()});
                insert->execute();
                // The prepared insert is reset after each execute so it can run again with the
                // next row's values.
                insert->reset();
            }
        });
        const QString all = QStringLiteral("select K, V, M, D from BMWIDE order by K");
        auto dump = [&](db::Connection& c) {
            QStringList out;
            for (const auto& r : c.query(all).rows) {
                QStringList cells;
                for (const Value& v : r) cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                out << cells.join(u'|');
            }
            return out;
        };
        auto src = std::make_unique<Dataset>(QStringLiteral("src"));
        src->setConnection(&bo);
        src->setSql({QStringLiteral("select K, V, M, D from BMWIDE"), QStringLiteral("order by K")});
        batch::Options o;
        o.mode = batch::Mode::Append;

        // With key 50 already present, the append fails late in the run; the count of 1 shows that
        // none of the rows before 50 remain.
        pos.exec(QStringLiteral("insert into BMWIDE (K) values (50)"));
        QVERIFY_THROWS_EXCEPTION(std::exception, batch::move(*src, pos, QStringLiteral("BMWIDE"), o));
        QCOMPARE(pos.scalar(QStringLiteral("select count(*) from BMWIDE")).toInt(), int64_t(1));

        // The target is emptied, then all 75 rows must arrive with every value equal to the
        // source's.
        pos.exec(QStringLiteral("delete from BMWIDE"));
        const batch::Result r = batch::move(*src, pos, QStringLiteral("BMWIDE"), o);
        QCOMPARE(r.read, kRows);
        QCOMPARE(r.written, kRows);
        // dump writes nulls as "<null>", so a null and an empty text do not compare equal.
        QCOMPARE(dump(pos), dump(bo));
    }

    void columnMapsRenameColumns() {
        Till till;
        QVERIFY(till.ok);
        db::Connection& pos = till.m.pos();
        pos.exec(QStringLiteral("create table BMMAP (CODE integer not null primary key, NOTE varchar(10))"));
        auto src = source(till.m, 2);
        batch::Options o;
        // Each pair maps a source column to the target column that receives it.
        o.columns = {{QStringLiteral("K"), QStringLiteral("CODE")},
                     {QStringLiteral("V"), QStringLiteral("NOTE")}};
        QCOMPARE(batch::move(*src, pos, QStringLiteral("BMMAP"), o).written, 2);
        QCOMPARE(pos.scalar(QStringLiteral("select NOTE from BMMAP where CODE = 2")).toString(),
                 QStringLiteral("b"));
    }

    // Firebird to a local table: the copy replaces the table with the
    // source's columns and rows.
    void copyIntoLocalTable() {
        Till till;
        QVERIFY(till.ok);
        // tosub is closed before batch::run replaces the local table, and reopened on that table
        // at the end.
        till.m.tosub->close();
        const batch::Result r = batch::run(till.m, QStringLiteral("bmsub"));
        db::Connection& bo = till.m.server();
        // The back-office query gives the SIDs the copy must hold, in SID order, to compare one by
        // one.
        const auto expected = bo.query(
            QStringLiteral("select SID from sub where smain='False' and SID<>'' and SNAME<>'' order by SID"));
        QVERIFY(!expected.rows.empty());
        QCOMPARE(r.read, int(expected.rows.size()));
        db::Connection& local = till.m.local(QStringLiteral("sub.db"));
        const auto got = local.query(QStringLiteral("select SID from sub order by SID"));
        QCOMPARE(got.rows.size(), expected.rows.size());
        for (size_t i = 0; i < got.rows.size(); ++i)
            QCOMPARE(got.rows[i][0].toString(), expected.rows[i][0].toString());
        QCOMPARE(columnNames(local, QStringLiteral("sub")), columnNames(bo, QStringLiteral("SUB")));
        till.m.tosub->setConnection(&local);
        till.m.tosub->open();
        QCOMPARE(till.m.tosub->recordCount(), int(expected.rows.size()));
    }

    // The source fails on its third row, after the table was dropped,
    // created again and given two rows: the old table stays whole.
    void failedCopyKeepsTheOldLocalTable() {
        Till till;
        QVERIFY(till.ok);
        till.m.tosub->close();
        db::Connection& local = till.m.local(QStringLiteral("sub.db"));
        const int before = int(local.scalar(QStringLiteral("select count(*) from sub")).toInt());
        const QStringList columns = columnNames(local, QStringLiteral("sub"));
        QVERIFY(before > 0);

        // X is 10 / (3 - K): K = 1 gives 5, K = 2 gives 10 and K = 3 divides by zero, so two rows
        // are written before the failure.
        auto src = source(till.m, 5, QStringLiteral("select K, V, 10 / (3 - K) as X"));
        batch::Options o;
        o.mode = batch::Mode::Copy;
        try {
            batch::move(*src, local, QStringLiteral("sub"), o);
            QFAIL("the copy did not fail");
        } catch (const std::exception& e) {
            // The error text must mention dividing, so a failure of another kind does not pass.
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("divide"), Qt::CaseInsensitive),
                     e.what());
        }
        QCOMPARE(int(local.scalar(QStringLiteral("select count(*) from sub")).toInt()), before);
        QCOMPARE(columnNames(local, QStringLiteral("sub")), columns);
        // The failed copy must leave no transaction open on the local connection.
        QVERIFY(!local.inTransaction());
    }

    // The stock copy keeps what the settings' CCD and WHEREIS let through.
    void stockCopyFilters_data() {
        QTest::addColumn<QString>("ccd");
        QTest::addColumn<int>("whereis");
        QTest::addColumn<QString>("filter");  // the same rows, as the back office selects them
        // CCD "5" keeps items with a quantity of at least 1 whatever WHEREIS says; WHEREIS 3 alone
        // keeps place 3; with neither, every item is kept.
        QTest::newRow("CCD 5: quantity of at least 1, whatever WHEREIS") << "5" << 3 << "qty >= 1";
        QTest::newRow("WHEREIS 3: place 3") << "" << 3 << "whereis = '3'";
        QTest::newRow("no filter") << "" << 0 << "1 = 1";
    }
    void stockCopyFilters() {
        QFETCH(QString, ccd);
        QFETCH(int, whereis);
        QFETCH(QString, filter);
        Till till;
        QVERIFY(till.ok);
        Tposmodule& m = till.m;
        // The settings are changed through CONFIGS and posted before the stock copy reads them.
        m.CONFIGS->edit();
        (*m.CONFIGS)[QStringLiteral("CCD")].setValue(ccd);
        (*m.CONFIGS)[QStringLiteral("WHEREIS")].setValue(whereis);
        m.CONFIGS->post();
        db::Connection& bo = m.server();
        // Half the items in place 3, some with stock, one hidden from the tills.
        bo.exec(
            QStringLiteral("update stock set whereis = iif(mod(cast(item as integer), 2) = 0, '3', '1'), "
                           "qty = iif(mod(cast(item as integer), 3) = 0, 0, 5)"));
        bo.exec(QStringLiteral("update stock set yesno = 'NO' where item = (select min(item) from stock)"));

        // locstock is closed before the local stock table is emptied and filled again.
        m.locstock->close();
        // The delete and the copy run in one transaction on the till's database.
        db::inTransaction(m.pos(), [&] {
            m.pos().exec(QStringLiteral("delete from stock"));
            batch::run(m, QStringLiteral("bmstock"));
        });

        QStringList want, got;
        // The expected items apply the same base conditions as the copy (shown, with an item and a
        // description) plus the row's filter.
        for (const auto& r :
             bo.query(QStringLiteral("select item from stock where yesno<>'NO' and item<>'' and "
                                     "descr1<>'' and %1 order by item")
                          .arg(filter))
                 .rows)
            want << r[0].toString();
        for (const auto& r : m.pos().query(QStringLiteral("select item from stock order by item")).rows)
            got << r[0].toString();
        // want must not be empty, so an empty copy cannot pass by matching an empty expectation.
        QVERIFY(!want.isEmpty());
        QCOMPARE(got, want);
    }

    void everyPairIsDefined() {
        // There are 14 names; copyPairs must hold exactly that many, and looking up each name must
        // give back a pair with that name.
        const QStringList moves = {"bmsub",     "bmstock", "bmuser",  "bmcurr",    "bmdescr",
                                   "bmcontact", "bmcomp",  "bmbar",   "bminfo",    "bmsites",
                                   "bmqty",     "bmassem", "bmcards", "bmcontact2"};
        QCOMPARE(int(batch::copyPairs().size()), moves.size());
        for (const QString& mv : moves) QCOMPARE(batch::copyPair(mv).move, mv);
        // Refreshing everything from the demo back office works pair by pair.
        Till till;
        QVERIFY(till.ok);
        Tposmodule& m = till.m;
        // The datasets are closed before their local tables are replaced.
        for (Dataset* d : {m.tosub, m.touser, m.tocontact, m.tocomp, m.toinfo, m.TOSITES, m.toassem,
                           m.Tocards, m.locstock, m.tocurr})
            d->close();
        // Ten of the 14 pairs are run, each in turn; a failure names the pair and its error.
        for (const char* mv : {"bmsub", "bmuser", "bmcurr", "bmcontact", "bmcomp", "bminfo", "bmsites",
                               "bmqty", "bmassem", "bmcards"}) {
            try {
                batch::run(m, QString::fromLatin1(mv));
            } catch (const std::exception& e) {
                QFAIL(qPrintable(
                    QStringLiteral("%1: %2").arg(QString::fromLatin1(mv), QString::fromUtf8(e.what()))));
            }
        }
        // The local user table must hold as many rows as the back office has users with a
        // non-empty name.
        QCOMPARE(
            m.local(QStringLiteral("user_.db")).scalar(QStringLiteral("select count(*) from user_")).toInt(),
            m.server().scalar(QStringLiteral("select count(*) from user_ where username<>''")).toInt());
    }
};

// The guiless main makes a QCoreApplication, so these tests make no widgets.
QTEST_GUILESS_MAIN(TestBatchMove)
#include "tst_batchmove.moc"
