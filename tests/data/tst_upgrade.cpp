// The schema upgrade on real databases: a fresh till and an upgraded one are
// left as they are, an older till gets what it lacks (chains included), and
// the objects it re-creates work: bill totals, the table-move check, the
// restore procedure and the back office's point sums.

#include <QTemporaryDir>
#include <QtTest>

#include "common/dberror.h"
#include "common/testenv.h"
#include "data/db/fbconnection.h"
#include "data/schema.h"
#include "data/upgrade.h"

using db::Value;

namespace {

// Everything the upgrade could change: columns with their types and
// defaults, indexes, keys, triggers, procedures, exceptions and the rows of
// the settings and bill tables.
QStringList snapshot(db::Connection& c) {
    QStringList out;
    auto add = [&](const QString& sql) {
        for (const db::Row& row : c.query(sql).rows) {
            QStringList cells;
            for (const Value& v : row) cells << v.toString().trimmed();
            out << cells.join(u'|');
        }
    };
    add(QStringLiteral(
        "select rf.rdb$relation_name, rf.rdb$field_name, f.rdb$field_type, f.rdb$field_length, "
        "f.rdb$field_scale, cast(rf.rdb$default_source as varchar(200)) from rdb$relation_fields rf "
        "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$system_flag = 0 order by 1, 2"));
    add(
        QStringLiteral("select rdb$index_name, rdb$relation_name from rdb$indices where rdb$system_flag = 0 "
                       "order by 1"));
    add(
        QStringLiteral("select rdb$trigger_name, rdb$trigger_source from rdb$triggers "
                       "where rdb$system_flag = 0 order by 1"));
    add(
        QStringLiteral("select rdb$procedure_name, rdb$procedure_source "
                       "from rdb$procedures where rdb$system_flag = 0 order by 1"));
    add(QStringLiteral("select rdb$exception_name, rdb$message from rdb$exceptions order by 1"));
    if (c.tableExists(QStringLiteral("CONFIGS"))) add(QStringLiteral("select * from configs order by id"));
    if (c.tableExists(QStringLiteral("CURRFAC"))) add(QStringLiteral("select * from currfac order by id"));
    if (c.tableExists(QStringLiteral("CONTACTLIST")))
        add(QStringLiteral("select * from contactlist order by id"));
    return out;
}

bool hasColumn(db::Connection& c, const QString& table, const QString& column) {
    for (const db::ColumnInfo& col : c.tableColumns(table))
        if (col.name == column) return true;
    return false;
}

}  // namespace

class TestUpgrade : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        const QString posPath = dir_->filePath(QStringLiteral("POSLUMERIA.gdb"));
        const QString boPath = dir_->filePath(QStringLiteral("office.gdb"));
        schema::createPosDatabase(posPath);
        schema::createBackOfficeDatabase(boPath);
        pos_ = std::make_unique<db::FbConnection>(posPath);
        pos_->open();
        bo_ = std::make_unique<db::FbConnection>(boPath);
        bo_->open();
    }
    void cleanup() {
        pos_.reset();
        bo_.reset();
    }

    void everyCreatedObjectHasADefinition() {
        // A group whose object the schema does not define would be left out
        // silently: all but the posting procedure must be there.
        for (const auto& [kind, name] :
             std::vector<std::pair<QString, QString>>{{"TABLE", "STOCK"},
                                                      {"TABLE", "BARCODES"},
                                                      {"TABLE", "USER_"},
                                                      {"TABLE", "CURR"},
                                                      {"TABLE", "SITES"},
                                                      {"TABLE", "DETDESCR"},
                                                      {"TABLE", "CENTRO"},
                                                      {"PROCEDURE", "GETNEXTC"},
                                                      {"PROCEDURE", "DOCHECK"},
                                                      {"TRIGGER", "CURRFACTRIGGERbu"},
                                                      {"EXCEPTION", "TABLE_ALREADY_OPEN"}})
            QVERIFY2(!upgrade::definition(schema::posScript(), kind, name).isEmpty(), qPrintable(name));
        for (const char* t : {"CONTACTLISTTRIGGER3", "CONTACTLISTTRIGGER4", "CONTACTDETTRIGGER1",
                              "CONTACTDETTRIGGER2", "CONTACTDETTRIGGER3"})
            QVERIFY2(!upgrade::definition(schema::backOfficeScript(), "TRIGGER", t).isEmpty(), t);
        QVERIFY(!upgrade::definition(schema::backOfficeScript(), "TABLE", "CONTACTDET").isEmpty());
    }

    void freshAndUpgradedDatabasesStayAsTheyAre() {
        // A day with a bill, so the totals recomputation has something to do.
        pos_->exec("INSERT INTO CURRFAC (ID, TABLENO, IACTIVE, TOTAL) VALUES (1, '4', 'True', ?)", {M("12")});
        pos_->exec("INSERT INTO ITEMS (ID, CURRFAC, TOTAL, VATAMOUNT) VALUES (1, 1, ?, ?)",
                   {M("12"), M("1")});
        pos_->exec("UPDATE CONFIGS SET MMM = '26', MYCOM = 0");
        bo_->exec("INSERT INTO CONTACTLIST (NAME, WPHONE) VALUES ('Ann', '70123456')");

        upgrade::run(*pos_, bo_.get());
        const QStringList posOnce = snapshot(*pos_), boOnce = snapshot(*bo_);
        // An existing prefix and port are kept; the restore procedure is new.
        QCOMPARE(pos_->scalar("SELECT MMM FROM CONFIGS").toString(), QStringLiteral("26"));
        QCOMPARE(pos_->scalar("SELECT MYCOM FROM CONFIGS").toInt(), 0);
        QCOMPARE(
            pos_->scalar("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'ERESTORE'").toInt(),
            1);

        const upgrade::Report second = upgrade::run(*pos_, bo_.get());
        QCOMPARE(snapshot(*pos_), posOnce);
        QCOMPARE(snapshot(*bo_), boOnce);
        // Only the totals recomputation and the definitions of triggers,
        // procedures and exceptions (re-applied as they stand) run again:
        // no column, table, key or index is added twice.
        int definitions = 0;
        for (const upgrade::Group& g : upgrade::groups())
            for (const QString& sql : g.chain)
                if (sql.startsWith("CREATE OR ALTER", Qt::CaseInsensitive)) ++definitions;
        QCOMPARE(second.done, definitions + 1);
    }

    void olderDefinitionsAreReplaced() {
        // Sources of the current objects, as a fresh database has them.
        auto sources = [](db::Connection& c) {
            QStringList out;
            for (const db::Row& r : c.query("select rdb$trigger_name, rdb$trigger_source from rdb$triggers "
                                            "where rdb$system_flag = 0 order by 1")
                                        .rows)
                out << r[0].toString().trimmed() + '|' + r[1].toString();
            for (const db::Row& r :
                 c.query("select rdb$procedure_name, rdb$procedure_source from rdb$procedures order by 1")
                     .rows)
                out << r[0].toString().trimmed() + '|' + r[1].toString();
            for (const db::Row& r :
                 c.query("select rdb$exception_name, rdb$message from rdb$exceptions").rows)
                out << r[0].toString().trimmed() + '|' + r[1].toString();
            return out;
        };
        const QStringList posFresh = sources(*pos_), boFresh = sources(*bo_);

        // An older till: the table-move check fails by a division by zero,
        // the next bill number is read before it is moved on, the exception
        // and the bill totals and contact rules are older texts.
        pos_->exec(
            "CREATE OR ALTER TRIGGER CURRFACTRIGGERbu FOR CURRFAC ACTIVE BEFORE UPDATE POSITION 1 AS\n"
            "DECLARE VARIABLE N INTEGER;\n"
            "BEGIN\n"
            "  IF (NEW.IACTIVE = 'True' AND NEW.TABLENO <> OLD.TABLENO) THEN\n"
            "  BEGIN\n"
            "    SELECT COUNT(*) FROM CURRFAC WHERE IACTIVE = 'True' AND TABLENO = NEW.TABLENO INTO :N;\n"
            "    IF (N > 0) THEN N = 1 / 0;\n"
            "  END\n"
            "END");
        pos_->exec(
            "CREATE OR ALTER PROCEDURE GETNEXTC RETURNS (MYJID INTEGER) AS BEGIN "
            "SELECT NEXT_ FROM NEXTC INTO :MYJID; UPDATE NEXTC SET NEXT_=NEXT_+1; END");
        pos_->exec("CREATE OR ALTER PROCEDURE DOCHECK AS BEGIN END");
        pos_->exec("CREATE OR ALTER EXCEPTION TABLE_ALREADY_OPEN 'old text'");
        bo_->exec(
            "CREATE OR ALTER TRIGGER CONTACTLISTTRIGGER3 FOR CONTACTLIST ACTIVE BEFORE UPDATE POSITION 0 "
            "AS BEGIN END");
        bo_->exec(
            "CREATE OR ALTER TRIGGER CONTACTDETTRIGGER2 FOR CONTACTDET ACTIVE AFTER INSERT POSITION 0 "
            "AS BEGIN END");
        QVERIFY(sources(*pos_) != posFresh);

        upgrade::run(*pos_, bo_.get());

        // The restore procedure is the upgrade's own; a fresh database has none.
        QStringList upgraded = sources(*pos_);
        upgraded.erase(std::remove_if(upgraded.begin(), upgraded.end(),
                                      [](const QString& s) { return s.startsWith("ERESTORE|"); }),
                       upgraded.end());
        QCOMPARE(upgraded, posFresh);
        QCOMPARE(sources(*bo_), boFresh);
        const QString add =
            QStringLiteral("INSERT INTO CURRFAC (ID, TABLENO, IACTIVE, ZALEID) VALUES (?, ?, ?, 1)");
        pos_->exec(add, {1, "5", "True"});
        pos_->exec(add, {2, "6", "True"});
        const auto e = errorOf([&] { pos_->exec("UPDATE CURRFAC SET TABLENO = '5' WHERE ID = 2"); });
        QVERIFY(e.has_value());
        QVERIFY2(e->message().contains("TABLE_ALREADY_OPEN"), qPrintable(e->message()));
        QVERIFY2(!e->message().contains("divide", Qt::CaseInsensitive), qPrintable(e->message()));
    }

    // A database made by an older program gets this program's posting,
    // bill totals and restore procedures at start-up; one that has them is
    // left alone.
    void olderProceduresAreReplaced() {
        pos_->exec("CREATE OR ALTER PROCEDURE DOEMPTY AS BEGIN DELETE FROM INVOICE; END");
        pos_->exec("CREATE OR ALTER PROCEDURE ERESTORE (FROMDATE DATE, TODATE DATE) AS BEGIN EXIT; END");
        pos_->exec("CREATE OR ALTER PROCEDURE DOCHECK AS BEGIN UPDATE CURRFAC SET TOTAL = 0; END");
        QCOMPARE(upgrade::refreshProcedures(*pos_), 3);
        QCOMPARE(upgrade::refreshProcedures(*pos_), 0);
        // Exactly the procedures this program ships.
        for (const auto& [name, shipped] :
             {std::pair{QStringLiteral("DOEMPTY"), upgrade::postingProcedure()},
              std::pair{QStringLiteral("DOCHECK"), upgrade::billTotalsProcedure()}}) {
            const QString stored =
                pos_->scalar("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?",
                             {name})
                    .toString();
            QCOMPARE(stored.simplified(),
                     shipped.mid(shipped.indexOf(QStringLiteral("\nAS\n")) + 4).simplified());
        }
    }

    void olderDatabaseGetsWhatItLacks() {
        pos_->exec("INSERT INTO INVOICE (ID, CURRVALLC) VALUES ('SI1001', ?)", {M("89500")});
        pos_->exec("INSERT INTO CURRFAC (ID) VALUES (1)");
        for (const char* sql :
             {"DROP PROCEDURE DOEMPTY", "ALTER TABLE CONFIGS DROP MMM", "ALTER TABLE CURRFAC DROP CURRVALLC",
              "ALTER TABLE CONFIGS DROP PRICE", "ALTER TABLE CONFIGS DROP SNACK",
              "ALTER TABLE CONFIGS DROP MYCOM", "ALTER TABLE ITEMS DROP EXTRANOTE",
              "ALTER TABLE ITEMS2 DROP EXTRANOTE", "DROP TABLE CENTRO", "DROP INDEX STOCKINDEX56",
              "DROP TRIGGER STOCKSEENTRIGGER", "DROP TABLE STOCKSEEN"})
            pos_->exec(QString::fromLatin1(sql));
        bo_->exec("DROP TABLE CONTACTDET");
        bo_->exec("ALTER TABLE CONTACTLIST DROP FADDRESS");

        upgrade::run(*pos_, bo_.get());

        QCOMPARE(pos_->scalar("SELECT MMM FROM CONFIGS").toString(), QStringLiteral("27"));
        QCOMPARE(pos_->scalar("SELECT MYCOM FROM CONFIGS").toInt(), 1);
        QCOMPARE(pos_->scalar("SELECT CURRVALLC FROM CURRFAC").toMoney(), M("89500"));
        // The station printers hang on the price level: once PRICE is added,
        // KITCHEN exists and the rest of its chain is left out.
        QVERIFY(hasColumn(*pos_, "CONFIGS", "PRICE"));
        // The posting procedure comes back with the columns it reads.
        QCOMPARE(
            pos_->scalar("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'DOEMPTY'").toInt(),
            1);
        QVERIFY(!hasColumn(*pos_, "CONFIGS", "SNACK"));
        // A chain goes on through every table that lacks the column.
        QVERIFY(hasColumn(*pos_, "ITEMS", "EXTRANOTE"));
        QVERIFY(hasColumn(*pos_, "ITEMS2", "EXTRANOTE"));
        QVERIFY(pos_->tableExists("CENTRO"));
        pos_->exec("INSERT INTO CENTRO (FILENAME, MYTEXT) VALUES ('a.xml', 'x')");
        QVERIFY(errorOf([&] { pos_->exec("INSERT INTO CENTRO (FILENAME) VALUES ('a.xml')"); }).has_value());
        // An index chain stops at the first index that exists.
        QCOMPARE(
            pos_->scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'STOCKINDEX56'").toInt(),
            0);

        // Item changes are noted for the item search of every till.
        pos_->exec("INSERT INTO STOCK (ITEM, DESCR1) VALUES ('X1', 'Tea')");
        QCOMPARE(pos_->scalar("SELECT COUNT(*) FROM STOCKSEEN WHERE ITEM = 'X1'").toInt(), int64_t(1));

        QVERIFY(hasColumn(*bo_, "CONTACTLIST", "FADDRESS"));
        QVERIFY(hasColumn(*bo_, "CONTACTDET", "CURRFAC"));
        QCOMPARE(
            bo_->scalar("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = 'CONTACTDET'").toInt(),
            3);
    }

    void recreatedBillTotals_data() {
        QTest::addColumn<QString>("vatType");
        QTest::addColumn<Money>("total");
        QTest::addColumn<Money>("subtotal");
        // Lines 10.00 (VAT 1.50) and 5.25 (VAT 0.75), bill discount 2.
        QTest::newRow("prices include VAT") << "TTC" << M("13.25") << M("13");
        QTest::newRow("VAT added") << "NOTTC" << M("15.5") << M("15.25");
    }
    void recreatedBillTotals() {
        QFETCH(QString, vatType);
        QFETCH(Money, total);
        QFETCH(Money, subtotal);
        pos_->exec("DROP PROCEDURE DOCHECK");
        pos_->exec("UPDATE CONFIGS SET VATTYPE = ?", {vatType});
        pos_->exec("INSERT INTO CURRFAC (ID, DISCOUNT, TOTAL) VALUES (1, ?, ?)", {M("2"), M("999")});
        pos_->exec("INSERT INTO ITEMS (ID, CURRFAC, TOTAL, VATAMOUNT) VALUES (1, 1, ?, ?)",
                   {M("10"), M("1.5")});
        pos_->exec("INSERT INTO ITEMS (ID, CURRFAC, TOTAL, VATAMOUNT) VALUES (2, 1, ?, ?)",
                   {M("5.25"), M("0.75")});

        upgrade::run(*pos_, bo_.get());  // re-creates DOCHECK and runs it

        const db::Result r = pos_->query("SELECT TOTAL, VAT, SUBTOTAL FROM CURRFAC WHERE ID = 1");
        QCOMPARE(r.rows[0][0].toMoney(), total);
        QCOMPARE(r.rows[0][1].toMoney(), M("2.25"));
        QCOMPARE(r.rows[0][2].toMoney(), subtotal);
    }

    void recreatedTableMoveCheckNamesItsError() {
        pos_->exec("DROP TRIGGER CURRFACTRIGGERbu");
        pos_->exec("DROP EXCEPTION TABLE_ALREADY_OPEN");
        upgrade::run(*pos_, bo_.get());

        const QString add =
            QStringLiteral("INSERT INTO CURRFAC (ID, TABLENO, IACTIVE, ZALEID) VALUES (?, ?, ?, 1)");
        pos_->exec(add, {1, "5", "True"});
        pos_->exec(add, {2, "5", "True"});  // two bills already open on table 5
        pos_->exec(add, {3, "6", "True"});
        const auto e = errorOf([&] { pos_->exec("UPDATE CURRFAC SET TABLENO = '5' WHERE ID = 3"); });
        QVERIFY(e.has_value());
        QVERIFY2(e->message().contains("TABLE_ALREADY_OPEN"), qPrintable(e->message()));
        QCOMPARE(pos_->exec("UPDATE CURRFAC SET TABLENO = '7' WHERE ID = 3"), int64_t(1));
    }

    void recreatedContactTriggersKeepPointSums() {
        for (const char* t : {"CONTACTDETTRIGGER1", "CONTACTDETTRIGGER2", "CONTACTDETTRIGGER3"})
            bo_->exec(QStringLiteral("DROP TRIGGER %1").arg(QString::fromLatin1(t)));
        upgrade::run(*pos_, bo_.get());

        bo_->exec("INSERT INTO CONTACTLIST (ID, NAME, WPHONE) VALUES (5, 'Ann', '701')");
        const QString move =
            QStringLiteral("INSERT INTO CONTACTDET (MID, POINTIN, POINTOUT, TOTAL) VALUES (5, ?, ?, ?)");
        bo_->exec(move, {M("12"), Value(), M("120")});
        bo_->exec(move, {Value(), M("5"), M("30.5")});
        const db::Result r = bo_->query("SELECT POINTIN, POINTOUT, TOTAL FROM CONTACTLIST WHERE ID = 5");
        QCOMPARE(r.rows[0][0].toMoney(), M("12"));
        QCOMPARE(r.rows[0][1].toMoney(), M("5"));
        QCOMPARE(r.rows[0][2].toMoney(), M("150.5"));
        QCOMPARE(bo_->scalar("SELECT COUNT(*) FROM CONTACTDET WHERE ID IS NULL").toInt(), 0);
    }

    void restoreProcedureRebuildsPostingsFromHistory() {
        QVERIFY(upgrade::createRestoreProcedure(*pos_));
        QVERIFY(upgrade::createRestoreProcedure(*pos_));  // an existing one is replaced
        // A day header duplicated by an interrupted close counts once.
        const QString header = QStringLiteral(
            "INSERT INTO INVOICE (ID, JOB, SSID, VATSID, CURRVALLC) VALUES (?, 3, '700', '443', ?)");
        pos_->exec(header, {"SI7001", M("1500")});
        pos_->exec(header, {"SI7000", M("1500")});
        const QString line = QStringLiteral(
            "INSERT INTO ITEMS3 (ID, CURRFAC, SID, FDATE, TOTAL, VATAMOUNT) VALUES (?, ?, ?, ?, ?, ?)");
        const QDate day(2026, 3, 4);
        pos_->exec(line, {1, 10, "530", day, M("10"), M("1")});
        pos_->exec(line, {2, 11, "530", day, M("5"), M("0.5")});
        pos_->exec(line, {3, 12, "530", day.addDays(1), M("7"), M("0")});
        pos_->exec(line, {4, 13, "530", day.addDays(9), M("99"), M("0")});  // outside the dates

        pos_->exec("EXECUTE PROCEDURE ERESTORE(?, ?)", {day, day.addDays(1)});

        const db::Result inv =
            pos_->query("SELECT ID, FNO, SUBTOTAL, VAT, NET, USER_, CURRVALLC FROM INVOICE2 ORDER BY ID");
        QCOMPARE(int(inv.rows.size()), 2);
        QCOMPARE(inv.rows[0][0].toString(), QStringLiteral("SIrS11"));
        QCOMPARE(inv.rows[0][1].toString(), QStringLiteral("SI7001"));
        QCOMPARE(inv.rows[0][2].toMoney(), M("15"));
        QCOMPARE(inv.rows[0][3].toMoney(), M("1.5"));
        QCOMPARE(inv.rows[0][5].toString(), QStringLiteral("COMP"));
        QCOMPARE(inv.rows[0][6].toMoney(), M("1500"));
        // Every copied line points to a posting row of its day and account.
        const db::Result lines = pos_->query("SELECT ID, MID, STTYPE FROM ITEMS2 ORDER BY ID");
        QCOMPARE(int(lines.rows.size()), 3);
        QCOMPARE(lines.rows[0][1].toString(), QStringLiteral("SIrS11"));
        QCOMPARE(lines.rows[1][1].toString(), QStringLiteral("SIrS11"));
        QCOMPARE(lines.rows[2][1].toString(), QStringLiteral("SIrS12"));
        QCOMPARE(lines.rows[0][2].toString(), QStringLiteral("-"));
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<db::FbConnection> pos_, bo_;
};

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
