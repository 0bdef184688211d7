// The transfer of posted days to the back offices: what arrives where, what
// the till keeps, and what a failure at each side leaves behind.
#include "backoffice/transfer.h"

#include <QFile>
#include <QtTest>

#include "backofficetill.h"
#include "data/maintenance.h"

using db::Value;

namespace {

Money amount(const char* s) {
    return Money::parse(QString::fromLatin1(s));
}

// A posted day on top of the demo's: bill SI2001 with the same item twice
// and a bill discount, and its "NOM" twin SI2001R with one line.
void postDay(BackOfficeTill& t) {
    const QDate day = QDate::currentDate();
    t.exec(QStringLiteral("insert into INVOICE2 (ID, FDATE, SITE, SUBTOTAL, DISCOUNT, NET, YESNO, FTYPE) "
                          "values ('SI2001', ?, '01', ?, ?, ?, 'True', 1)"),
           {Value(day), Value(amount("30")), Value(amount("5")), Value(amount("30"))});
    t.exec(QStringLiteral("insert into INVOICE2 (ID, FDATE, SITE, NET, YESNO, FTYPE) "
                          "values ('SI2001R', ?, '01', ?, 'NOM', 1)"),
           {Value(day), Value(amount("7"))});
    int id = 100;
    const auto line = [&](const char* mid, const char* item, const char* qty, const char* total) {
        t.exec(QStringLiteral("insert into ITEMS2 (ID, MID, ITEM, SITE, QTY, PACK, PRICE, TOTAL, FDATE) "
                              "values (?, ?, ?, '01', ?, 1, 10, ?, ?)"),
               {Value(++id), Value(QString::fromLatin1(mid)), Value(QString::fromLatin1(item)),
                Value(amount(qty)), Value(amount(total)), Value(day)});
    };
    line("SI2001", "1001", "1", "10");
    line("SI2001", "1001", "2", "20");
    line("SI2001R", "1002", "1", "7");
}

int64_t count(db::Connection& c, const QString& sql) {
    return c.scalar(sql).toInt();
}

void setSetting(BackOfficeTill& t, const QString& column, const QString& value) {
    t.exec(QStringLiteral("update CONFIGS set %1 = ?").arg(column), {Value(value)});
    t.m->CONFIGS->close();
    t.m->CONFIGS->open();
}

}  // namespace

class TestTransfer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    // A posted day reaches both back offices and leaves the till empty.
    void postedDay() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        postDay(t);
        const Outcome o = backoffice::transferToServer(*t.m);
        QVERIFY2(o.ok(), qPrintable(o.text()));

        db::Connection& bo = t.m->server();
        QCOMPARE(count(bo, QStringLiteral("select count(*) from INVOICE")), 2);  // SI1001, SI2001
        // The bill discount travels in OTHER; NET is the total before it.
        const db::Result inv =
            bo.query(QStringLiteral("select NET, OTHER, DISCOUNT from INVOICE where ID = 'SI2001'"));
        QCOMPARE(inv.rows[0][0].toMoney(), amount("30"));
        QCOMPARE(inv.rows[0][1].toMoney(), amount("5"));
        QCOMPARE(inv.rows[0][2].toMoney(), Money());
        // The same item twice: one summed line, two unsummed ones; the
        // trigger books the sale as a credit movement.
        const db::Result sum =
            bo.query(QStringLiteral("select QTY, TOTAL, CREDITQTY, CREDITUS, FTYPE from ITEMS where MID = "
                                    "'SI2001' and ITEM = '1001'"));
        QCOMPARE(int(sum.rows.size()), 1);
        QCOMPARE(sum.rows[0][0].toMoney(), amount("3"));
        QCOMPARE(sum.rows[0][1].toMoney(), amount("30"));
        QCOMPARE(sum.rows[0][2].toMoney(), amount("3"));
        QCOMPARE(sum.rows[0][3].toMoney(), amount("30"));
        QCOMPARE(sum.rows[0][4].toInt(), 1);
        QCOMPARE(count(bo, QStringLiteral("select count(*) from ITEMS2 where MID = 'SI2001'")), 2);
        QCOMPARE(count(bo, QStringLiteral("select count(*) from ALLITEM a join ITEMS i on a.MID = i.ID "
                                          "where i.MID = 'SI2001'")),
                 1);
        // The twin goes to the second back office only.
        QCOMPARE(count(bo, QStringLiteral("select count(*) from INVOICE where YESNO = 'NOM'")), 0);
        db::Connection& bo2 = t.m->server2();
        QCOMPARE(count(bo2, QStringLiteral("select count(*) from INVOICE where ID = 'SI2001R'")), 1);
        QCOMPARE(count(bo2, QStringLiteral("select count(*) from ITEMS where MID = 'SI2001R'")), 1);

        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from INVOICE2")), 0);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from ITEMS2")), 0);
    }

    // Without ipm.txt the twins are not sent and stay on the till, and the
    // user is told; a till that exports its sales transfers nothing and
    // keeps them.
    void withoutSecondBackOfficeAndExportingTill() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        postDay(t);
        setSetting(t, QStringLiteral("EXTYESNO"), QStringLiteral("YES"));
        QVERIFY(backoffice::transferToServer(*t.m).isRefused());
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from INVOICE2")), 3);
        QCOMPARE(count(t.m->server(), QStringLiteral("select count(*) from INVOICE")), 0);

        setSetting(t, QStringLiteral("EXTYESNO"), QStringLiteral("NO"));
        QVERIFY(QFile::rename(t.folder.file(QStringLiteral("ipm.txt")),
                              t.folder.file(QStringLiteral("ipm.off"))));
        QString note;
        QVERIFY(backoffice::transferToServer(*t.m, &note).ok());
        QVERIFY2(note.contains(QStringLiteral("ipm.txt")), qPrintable(note));
        QCOMPARE(count(t.m->server(), QStringLiteral("select count(*) from INVOICE")), 2);
        QCOMPARE(count(t.m->server2(), QStringLiteral("select count(*) from INVOICE")), 0);
        QCOMPARE(t.scalar(QStringLiteral("select ID from INVOICE2")).toString(), QStringLiteral("SI2001R"));
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from ITEMS2")), 1);

        // Once ipm.txt names the second back office, its rows go there.
        QVERIFY(QFile::rename(t.folder.file(QStringLiteral("ipm.off")),
                              t.folder.file(QStringLiteral("ipm.txt"))));
        QVERIFY(backoffice::transferToServer(*t.m, &note).ok());
        QVERIFY(note.isEmpty());
        QCOMPARE(count(t.m->server2(), QStringLiteral("select count(*) from INVOICE")), 1);
        QCOMPARE(count(t.m->server(), QStringLiteral("select count(*) from INVOICE")), 2);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from INVOICE2")), 0);
    }

    // A day left in the back office by a run that stopped, then re-keyed by
    // "Maintenance With New SN", is not sent a second time.
    void resendAfterMaintenance() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        postDay(t);
        t.exec(QStringLiteral("CREATE EXCEPTION REFUSED 'refused'"));
        t.exec(QStringLiteral(
            "CREATE TRIGGER REFUSE FOR INVOICE2 BEFORE DELETE AS BEGIN EXCEPTION REFUSED; END"));
        QVERIFY(backoffice::transferToServer(*t.m).isFailed());
        t.exec(QStringLiteral("DROP TRIGGER REFUSE"));
        t.dlg.ok(QStringLiteral("confirm"));
        QVERIFY(maintenance::withNewSN(t.pos(), QStringLiteral("001"), t.m->today()).ok());

        const Outcome o = backoffice::transferToServer(*t.m);
        QVERIFY2(o.ok(), qPrintable(o.text()));
        db::Connection& bo = t.m->server();
        QCOMPARE(count(bo, QStringLiteral("select count(*) from INVOICE")), 2);
        QCOMPARE(bo.scalar(QStringLiteral("select sum(QTY) from ITEMS where MID = 'SI2001'")).toMoney(),
                 amount("3"));
        QCOMPARE(count(t.m->server2(), QStringLiteral("select count(*) from INVOICE")), 1);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from INVOICE2")), 0);
    }

    // An id the back office holds for another posting (another till's,
    // another day's) stops the transfer before anything moves: nothing is
    // sent, nothing leaves the till.
    void collidingIdStopsTheTransfer() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        postDay(t);
        db::Connection& bo = t.m->server();
        bo.exec(QStringLiteral("insert into INVOICE (ID, FDATE, SITE, NET, YESNO, FTYPE) "
                               "values ('SI2001', ?, '01', ?, 'ALL', 1)"),
                {Value(QDate::currentDate().addDays(-40)), Value(amount("99"))});

        const Outcome o = backoffice::transferToServer(*t.m);
        QVERIFY(o.isFailed());
        QVERIFY2(o.error().contains(QStringLiteral("SI2001")), qPrintable(o.text()));
        QCOMPARE(count(bo, QStringLiteral("select count(*) from INVOICE")), 1);
        QCOMPARE(count(bo, QStringLiteral("select count(*) from ITEMS")), 0);
        QCOMPARE(count(t.m->server2(), QStringLiteral("select count(*) from INVOICE")), 0);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from INVOICE2")), 3);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from ITEMS2")), 5);
    }

    // A run that stops inside the back office's processing leaves the rest
    // unprocessed; the next run processes them, each invoice once, and only
    // then do they leave the till.
    void processingStoppedIsFinishedNextTime() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        postDay(t);
        db::Connection& bo = t.m->server();
        bo.exec(QStringLiteral("CREATE TABLE DOINVLOG (ID VARCHAR(30))"));
        bo.exec(QStringLiteral("CREATE TABLE DOINVSTOP (ID VARCHAR(30))"));
        bo.exec(QStringLiteral("CREATE EXCEPTION STOPPED 'stopped'"));
        bo.exec(
            QStringLiteral("CREATE OR ALTER PROCEDURE DOINV (MYID VARCHAR(30)) AS BEGIN "
                           "INSERT INTO DOINVLOG (ID) VALUES (:MYID); "
                           "IF (EXISTS (SELECT 1 FROM DOINVSTOP WHERE ID = :MYID)) THEN EXCEPTION STOPPED; "
                           "END"));
        bo.exec(QStringLiteral("INSERT INTO DOINVSTOP (ID) VALUES ('SI2001')"));
        const auto log = [&] {
            QStringList ids;
            for (const db::Row& r : bo.query(QStringLiteral("select ID from DOINVLOG order by ID")).rows)
                ids << r[0].toString();
            return ids;
        };

        QVERIFY(backoffice::transferToServer(*t.m).isFailed());
        QCOMPARE(log(), QStringList{"SI1001"});
        QCOMPARE(count(bo, QStringLiteral("select count(*) from INVOICE")), 2);
        QCOMPARE(t.scalar(QStringLiteral("select list(ID) from INVOICE2")).toString(),
                 QStringLiteral("SI2001"));
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from ITEMS2")), 2);

        bo.exec(QStringLiteral("DELETE FROM DOINVSTOP"));
        const Outcome o = backoffice::transferToServer(*t.m);
        QVERIFY2(o.ok(), qPrintable(o.text()));
        QCOMPARE(log(), (QStringList{"SI1001", "SI2001"}));
        QCOMPARE(count(bo, QStringLiteral("select count(*) from INVOICE")), 2);
        QCOMPARE(count(bo, QStringLiteral("select count(*) from ITEMS2")), 4);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from INVOICE2")), 0);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from ITEMS2")), 0);
    }

    // A failure on either side loses nothing, and the next run completes
    // the transfer without sending anything twice.
    void failureThenRerun_data() {
        QTest::addColumn<bool>("backOfficeSide");
        QTest::newRow("back office refuses a line") << true;
        QTest::newRow("till cannot empty its tables") << false;
    }
    void failureThenRerun() {
        QFETCH(bool, backOfficeSide);
        BackOfficeTill t;
        QVERIFY(t.ready);
        postDay(t);
        db::Connection& bo = t.m->server();
        db::Connection& failing = backOfficeSide ? bo : t.pos();
        failing.exec(QStringLiteral("CREATE EXCEPTION REFUSED 'refused'"));
        failing.exec(backOfficeSide
                         ? QStringLiteral("CREATE TRIGGER REFUSE FOR ITEMS2 BEFORE INSERT AS BEGIN "
                                          "IF (NEW.MID = 'SI2001') THEN EXCEPTION REFUSED; END")
                         : QStringLiteral("CREATE TRIGGER REFUSE FOR INVOICE2 BEFORE DELETE AS BEGIN "
                                          "EXCEPTION REFUSED; END"));

        const Outcome failed = backoffice::transferToServer(*t.m);
        QVERIFY(failed.isFailed());
        // The till keeps every posting row and line.
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from INVOICE2")), 3);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from ITEMS2")), 5);
        QCOMPARE(count(bo, QStringLiteral("select count(*) from INVOICE")), backOfficeSide ? 0 : 2);
        if (backOfficeSide) {
            QCOMPARE(failed.message(), backoffice::kTransferError);
            QCOMPARE(count(t.m->server2(), QStringLiteral("select count(*) from INVOICE")), 0);
        }

        failing.exec(QStringLiteral("DROP TRIGGER REFUSE"));
        const Outcome o = backoffice::transferToServer(*t.m);
        QVERIFY2(o.ok(), qPrintable(o.text()));
        QCOMPARE(count(bo, QStringLiteral("select count(*) from INVOICE")), 2);
        QCOMPARE(count(bo, QStringLiteral("select count(*) from ITEMS")), 3);   // 2 + 1 summed
        QCOMPARE(count(bo, QStringLiteral("select count(*) from ITEMS2")), 4);  // 2 + 2
        QCOMPARE(count(t.m->server2(), QStringLiteral("select count(*) from INVOICE")), 1);
        QCOMPARE(count(t.m->server2(), QStringLiteral("select count(*) from ITEMS")), 1);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from INVOICE2")), 0);
        QCOMPARE(count(t.pos(), QStringLiteral("select count(*) from ITEMS2")), 0);
    }
};

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
