// Dataset semantics over a real SQLite file: navigation, editing states,
// events, write-back by key, master/detail, cached updates, filters.

#include <QTemporaryDir>
#include <QtTest>

#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/db/sqliteconnection.h"

using db::Value;

// Every test slot gets its own SQLite file, because Qt Test runs init() before each slot and
// cleanup() after it. Rows written by one test are therefore never seen by the next. Each dataset
// is parented to a local QObject that is destroyed when its slot returns, before cleanup() closes
// the connection the dataset points at.
class TestDataset : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The fixture owns the connection and replaces it per test. Datasets receive only conn.get(),
    // so none of them may outlive the slot that made it.
    std::unique_ptr<db::SqliteConnection> conn;
    // Pre-incremented in init(), so the files are t1.db, t2.db and so on, and an earlier test's
    // file is never reopened.
    int dbCounter = 0;

    // Builds a dataset over bill in id order. The caller's owner deletes it, and the connection
    // must already be open before open() is called on it.
    Dataset* bills(QObject* owner) {
        auto* ds = new Dataset(QStringLiteral("bills"), owner);
        ds->setConnection(conn.get());
        ds->setSql({"select * from bill", "", "order by id"});
        return ds;
    }

private slots:
    // Schema and data: three bills, each with total 10.25, and four lines whose qty equals their
    // id.
    void init() {
        conn =
            std::make_unique<db::SqliteConnection>(dir.filePath(QStringLiteral("t%1.db").arg(++dbCounter)));
        conn->open();
        conn->exec(
            "create table bill (id integer primary key, tableno varchar(20), iactive varchar(5), "
            "total numeric(18,4) not null default 0, note varchar(10))");
        conn->exec(
            "create table line (id integer primary key, bill integer, item varchar(20), "
            "qty numeric(18,4) not null default 0)");
        // Bill 2 is the only row with tableno 'Take Away' and iactive 'C', which the locate,
        // filter and replaceable-line tests single out.
        const char* rows[][3] = {{"1", "5", "True"}, {"2", "Take Away", "C"}, {"3", "7", "False"}};
        for (auto& r : rows)
            conn->exec("insert into bill (id, tableno, iactive, total) values (?, ?, ?, ?)",
                       {Value(QString(r[0]).toInt()), Value(r[1]), Value(r[2]), Value(M("10.25"))});
        // Worked row: with i = 4 the line gets bill 2, item I4 and qty 4. Bill 1 therefore has
        // three lines and bill 2 has one.
        for (int i = 1; i <= 4; ++i)
            conn->exec(
                "insert into line (id, bill, item, qty) values (?, ?, ?, ?)",
                {Value(i), Value(i <= 3 ? 1 : 2), Value(QString("I%1").arg(i)), Value(Money::fromInt(i))});
    }
    void cleanup() { conn.reset(); }

    // After open() the cursor sits on row 1 with bof true. Eof turns true only on a next() past
    // row 3, and recNo stays 3 after that.
    void navigationAndLocate() {
        QObject owner;
        Dataset* ds = bills(&owner);
        ds->open();
        QCOMPARE(ds->recordCount(), 3);
        QVERIFY(ds->bof());
        QCOMPARE(ds->fieldByName("TOTAL").asMoney(), M("10.25"));
        ds->next();
        ds->next();
        QVERIFY(!ds->eof());
        ds->next();
        QVERIFY(ds->eof());
        QCOMPARE(ds->recNo(), 3);
        // The third argument is true, and with it the lower-case "take away" matches the stored
        // "Take Away".
        QVERIFY(ds->locate("tableno", {Value("take away")}, true));
        QCOMPARE(ds->fieldByName("ID").asInt(), 2);
        QVERIFY(!ds->locate("tableno", Value("nowhere")));
        QCOMPARE(ds->fieldByName("ID").asInt(), 2);  // a failed locate stays put
    }

    void replaceableLineAndBoundParams() {
        QObject owner;
        Dataset* ds = bills(&owner);
        ds->setSqlLine(1, " WHERE iactive='C'");
        ds->open();
        QCOMPARE(ds->recordCount(), 1);
        ds->close();
        // The query text names ":t" while the code binds "T", so parameter names match without
        // regard to case.
        ds->setSql({"select * from bill", "where tableno = :t", "order by id"});
        ds->setParam("T", Value("x' or '1'='1"));  // a quote stays data
        ds->open();
        QCOMPARE(ds->recordCount(), 0);
    }

    // A query read in batches: each batch's rows follow the last, a batch
    // without rows is passed over, a refresh starts again at the first
    // batch, and closing drops the batches.
    void batchesFollowOneAnother() {
        QObject owner;
        Dataset* ds = bills(&owner);
        // Each batch binds both parameters. {3, 1} yields ids 1 and 3 in id order, {9, 9} yields
        // nothing, and {2, 2} yields id 2, which gives 1, 3, 2.
        ds->setSqlLine(1, "where id = :a or id = :b");
        const QList<QList<int>> batches = {{3, 1}, {9, 9}, {2, 2}};
        int next = 0;
        // The callback's first argument is true when reading starts over, so next resets.
        // Returning false ends the reading. Because next is captured by reference, its count lasts
        // across calls.
        ds->setBatches([&](Dataset& d, bool first) {
            if (first) next = 0;
            if (next >= batches.size()) return false;
            d.setParam("a", Value(batches[next][0]));
            d.setParam("b", Value(batches[next][1]));
            ++next;
            return true;
        });
        auto ids = [&] {
            QList<int> out;
            for (ds->first(); !ds->eof(); ds->next()) out << ds->fieldByName("ID").asInt();
            return out;
        };
        ds->open();
        QCOMPARE(ids(), (QList<int>{1, 3, 2}));
        ds->refresh();
        QCOMPARE(ids(), (QList<int>{1, 3, 2}));
        // Closing drops the callback given to setBatches, so the open() below runs the query only
        // once.
        ds->close();
        ds->open();
        QCOMPARE(ids(), (QList<int>{2}));  // the last parameters, no more batches
    }

    // onChange runs inside setValue. The nested NOTE assignment fires NOTE's handler before the
    // TABLENO handler resumes, which is why "note:" comes before "after nested".
    void fieldChangeEventsInOrder() {
        QObject owner;
        Dataset* ds = bills(&owner);
        ds->open();
        QStringList log;
        ds->fieldByName("TABLENO").onChange = [&](Field& f) {
            log << "tableno:" + f.asString();
            f.dataset()["NOTE"].setValue(QStringLiteral("n-") + f.asString());  // nested assignment
            log << "after nested";
        };
        ds->fieldByName("NOTE").onChange = [&](Field& f) { log << "note:" + f.asString(); };
        ds->edit();
        ds->fieldByName("TABLENO").setValue("9");
        ds->fieldByName("TABLENO").setValue("9");  // same value: still an assignment
        QCOMPARE(log, QStringList({"tableno:9", "note:n-9", "after nested", "tableno:9", "note:n-9",
                                   "after nested"}));
        // Both calls sit in one immediately invoked lambda. cancel() leaves edit mode, and that is
        // why the setValue afterwards throws DatasetError.
        QVERIFY_THROWS_EXCEPTION(DatasetError, [&] {
            ds->cancel();
            ds->fieldByName("NOTE").setValue("x");  // not in edit mode
        }());
    }

    // append() fires beforeInsert, onNewRecord and afterInsert, then afterScroll as the cursor
    // lands on the new row. post() then fires beforePost and afterPost.
    void eventOrderOfInsertAndPost() {
        QObject owner;
        Dataset* ds = bills(&owner);
        QStringList log;
        ds->beforeInsert = [&](Dataset&) { log << "beforeInsert"; };
        ds->onNewRecord = [&](Dataset& d) {
            log << "newRecord";
            d["ID"].setValue(10);
            d["TABLENO"].setValue("12");
        };
        ds->afterInsert = [&](Dataset&) { log << "afterInsert"; };
        ds->beforePost = [&](Dataset&) { log << "beforePost"; };
        ds->afterPost = [&](Dataset&) { log << "afterPost"; };
        ds->afterScroll = [&](Dataset&) { log << "afterScroll"; };
        ds->open();
        // Clearing the log here drops the afterScroll that open() itself raised.
        log.clear();
        ds->append();
        // Values assigned inside onNewRecord are defaults, so the record still reads as
        // unmodified.
        QVERIFY(!ds->isModified());  // defaults do not count as changes
        ds->post();
        QCOMPARE(log, QStringList({"beforeInsert", "newRecord", "afterInsert", "afterScroll", "beforePost",
                                   "afterPost"}));
        // The row was read back: the database default of TOTAL shows.
        QCOMPARE(ds->fieldByName("TOTAL").asMoney(), Money());
        // Reading through the connection rather than the dataset shows the insert reached the
        // file.
        QCOMPARE(conn->scalar("select tableno from bill where id = 10").toString(), QString("12"));
    }

    // post() sends only the columns that changed, keyed by id, so a change made by another
    // statement to a different column survives.
    void updateWritesChangedColumnsByKey() {
        QObject owner;
        Dataset* ds = bills(&owner);
        ds->open();
        ds->edit();
        ds->fieldByName("TOTAL").setAsMoney(M("12345678.9999"));
        // Another till changes a column this dataset did not touch.
        conn->exec("update bill set note = 'other' where id = 1");
        ds->post();
        const auto r = conn->query("select total, note from bill where id = 1");
        // A value with eight integer digits and four decimals fits numeric(18,4) and comes back
        // unrounded.
        QCOMPARE(r.rows[0][0].toMoney(), M("12345678.9999"));
        QCOMPARE(r.rows[0][1].toString(), QString("other"));
        // A row deleted behind the dataset's back is reported, not ignored.
        ds->next();
        conn->exec("delete from bill where id = 2");
        ds->edit();
        ds->fieldByName("TOTAL").setAsMoney(M("1"));
        // The update matches no row, because row 2 is gone. post() throws and leaves the dataset
        // editing, so the user can still cancel.
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds->post());
        QVERIFY(ds->isEditing());
        ds->cancel();
        // Deleting by key also finds no row, so remove() throws as well.
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds->remove());
    }

    // The lines dataset is tied to the master by ID = BILL and re-reads its rows for the master's
    // current row each time the master scrolls.
    void masterDetail() {
        QObject owner;
        Dataset* master = bills(&owner);
        auto* lines = new Dataset("lines", &owner);
        lines->setConnection(conn.get());
        lines->setTableName("line");
        lines->setMaster(master, {"ID"}, {"BILL"});
        lines->setIndexFieldNames("BILL;ID");
        // Opening the detail inside the master's afterOpen means the master already has a current
        // row to link by.
        master->afterOpen = [&](Dataset&) { lines->open(); };
        master->open();
        QCOMPARE(lines->recordCount(), 3);
        master->next();
        QCOMPARE(lines->recordCount(), 1);
        QCOMPARE(lines->fieldByName("ITEM").asString(), QString("I4"));
        // The appended line gets BILL from the master's current ID, which is 2, without the test
        // setting it.
        lines->append();
        lines->fieldByName("ID").setValue(50);
        QCOMPARE(lines->fieldByName("BILL").asInt(), 2);  // linked to the master row
        lines->post();
        // Bill 3 owns no lines, so the detail is empty. Going back to bill 1 shows its three lines
        // again.
        master->next();
        QCOMPARE(lines->recordCount(), 0);
        master->first();
        QCOMPARE(lines->recordCount(), 3);
    }

    // With cached updates on, post(), remove() and append() change only the dataset. The database
    // still has 4 lines until applyUpdates().
    void cachedUpdates() {
        QObject owner;
        auto* lines = new Dataset("lines", &owner);
        lines->setConnection(conn.get());
        lines->setTableName("line");
        lines->setIndexFieldNames("ID");
        lines->setCachedUpdates(true);
        lines->open();
        lines->edit();
        lines->fieldByName("QTY").setAsMoney(M("7.5"));
        lines->post();
        lines->next();
        lines->remove();
        lines->append();
        lines->fieldByName("ID").setValue(60);
        lines->fieldByName("BILL").setValue(1);
        lines->post();
        QVERIFY(lines->updatesPending());
        QCOMPARE(conn->scalar("select count(*) from line").toInt(), 4);  // nothing written yet
        lines->cancelUpdates();
        QCOMPARE(lines->recordCount(), 4);
        QVERIFY(lines->locate("ID", Value(1)));
        QCOMPARE(lines->fieldByName("QTY").asMoney(), M("1"));

        // A failing apply writes nothing and keeps the cache.
        lines->edit();
        lines->fieldByName("QTY").setAsMoney(M("2.5"));
        lines->post();
        lines->append();
        lines->fieldByName("ID").setValue(2);  // key already taken
        lines->post();
        QVERIFY_THROWS_EXCEPTION(db::Error, lines->applyUpdates());
        QCOMPARE(conn->scalar("select qty from line where id = 1").toMoney(), M("1"));
        QVERIFY(lines->updatesPending());
        lines->last();
        lines->remove();  // drop the bad row, then apply
        lines->applyUpdates();
        QCOMPARE(conn->scalar("select qty from line where id = 1").toMoney(), M("2.5"));
        // A successful apply writes the cached qty 2.5 and leaves nothing pending.
        QVERIFY(!lines->updatesPending());
    }

    void filtersAndCalculatedFields() {
        QObject owner;
        Dataset* ds = bills(&owner);
        ds->addCalculatedField("DOUBLED", db::Type::Money);
        // The handler runs for each row read. For a total of 10.25 it gives DOUBLED = 20.5.
        ds->onCalcFields = [](Dataset& d) {
            d["DOUBLED"].setValue(d["TOTAL"].asMoney() * Money::fromInt(2));
        };
        ds->open();
        QCOMPARE(ds->fieldByName("DOUBLED").asMoney(), M("20.5"));
        // Bill 2 passes through iactive 'C', and bill 3 passes through tableno 7 with iactive
        // 'False'. Bill 1 has tableno 5 and fails, so 2 rows remain.
        ds->setFilter("iactive='C' or (tableno = '7' and not iactive = 'True')");
        ds->setFiltered(true);
        QCOMPARE(ds->recordCount(), 2);
        // A new filter takes effect at once while filtering is on. The trailing * matches any
        // rest, so only "Take Away" passes.
        ds->setFilter("tableno = 'Take*'");
        QCOMPARE(ds->recordCount(), 1);
        ds->setFiltered(false);
        QCOMPARE(ds->recordCount(), 3);
        // A malformed expression is rejected when it is set, even with filtering off.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ds->setFilter("tableno = "));

        // The model shows the dataset's rows in the chosen columns. The display format renders
        // 10.25 as "10.25". Model row 1 is bill 2.
        DatasetModel model(ds);
        ds->fieldByName("TOTAL").setDisplayFormat("#,0.00;-#,0.00");
        model.setColumns({"TABLENO", "TOTAL", "DOUBLED"});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString("Take Away"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("10.25"));
    }

    // On reading, a throwing onCalcFields is logged and its field stays null. On editing, the
    // throw undoes the one assignment and reaches the caller.
    void failingCalculationOrDefaultsAreLoggedOrRefused() {
        QObject owner;
        Dataset* ds = bills(&owner);
        ds->addCalculatedField("PER_NOTE", db::Type::Money);
        // Fails on a row whose note is "bad".
        ds->onCalcFields = [](Dataset& d) {
            if (d["NOTE"].asString() == "bad") throw std::runtime_error("no rate");
            d["PER_NOTE"].setValue(d["TOTAL"].asMoney());
        };
        conn->exec("update bill set note = 'bad' where id = 2");
        // Reading rows: the row shows empty and the log says why.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bills: calculated fields failed: no rate"));
        ds->open();
        ds->next();
        QVERIFY(ds->fieldByName("PER_NOTE").isNull());
        // A change whose calculation fails is refused whole: the row keeps
        // what it held, and the caller gets the error.
        ds->first();
        ds->edit();
        // The calculation sees TOTAL 3, so PER_NOTE becomes 3. Both values must survive the
        // refused NOTE change below.
        ds->fieldByName("TOTAL").setValue(M("3"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bills: setting note failed: no rate"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ds->fieldByName("NOTE").setValue("bad"));
        QCOMPARE(ds->fieldByName("NOTE").asString(), QString());
        QCOMPARE(ds->fieldByName("TOTAL").asMoney(), M("3"));
        QCOMPARE(ds->fieldByName("PER_NOTE").asMoney(), M("3"));
        ds->post();
        QCOMPARE(conn->scalar("select total from bill where id = 1").toMoney(), M("3"));
        // A new row whose defaults cannot be set is not begun.
        ds->onNewRecord = [](Dataset&) { throw std::runtime_error("no number"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ds->append());
        QVERIFY(!ds->isEditing());
        QCOMPARE(ds->recordCount(), 3);
    }

    void memoryTable() {
        QObject owner;
        // With no connection, only defined fields and rows kept in memory.
        Dataset tel("MYTEL", &owner);
        // The last argument is the text size. The post below keeps only the first 5 characters.
        tel.defineField("TEL", db::Type::Text, 5);
        tel.open();
        QVERIFY(tel.isEmpty());
        tel.append();
        tel.fieldByName("TEL").setValue("0123456789");
        tel.post();
        QCOMPARE(tel.fieldByName("TEL").asString(), QString("01234"));  // cut to the field's size
        QCOMPARE(tel.recordCount(), 1);
        // Closing a memory table discards its rows, so reopening starts empty.
        tel.close();
        tel.open();
        QVERIFY(tel.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
