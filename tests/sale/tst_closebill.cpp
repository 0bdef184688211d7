// Closing a touch bill on a demo till, headless: lines rung up through the
// data module, the tender, the closing; then the database (bill state,
// lines sent or numbered, the points movement in the back office) and the
// PDF files the demo's folder printers received (receipt, chef and kitchen
// tickets). Also the kitchen screen's numbers (one above the highest, taken
// behind another till's numbering), the outside receipt program, the member
// card closing, and a station whose printer fails.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <atomic>
#include <thread>

#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "pdftext.h"
#include "sale/billsession.h"
#include "sale/cashinvoice.h"
#include "sale/closebill.h"
#include "sale/tender.h"
#include "sale/touchtotals.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_repmodule.h"

using db::Value;
using sale::CloseStatus;

namespace {

// A logged-in demo till with the shipped templates, on the cash bills as the
// touch screen's opener leaves them, with a new "Take Away" bill.
struct Till {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    Tposmodule m;
    std::unique_ptr<Trepmodule> rep;
    bool ready = false;

    Till() {
        folder.installTemplates();
        dlg.ok("keypad", "1234");
        ready = m.DataModuleCreate() == Tposmodule::StartResult::Ready;
        if (!ready) return;
        rep = std::make_unique<Trepmodule>(m);
        m.CURRFAC->setSqlLine(1, " WHERE iactive='C'");
        m.CURRFAC->open();
        m.CURRFAC->append();
        bill("TABLENO").setValue(QStringLiteral("Take Away"));
        bill("IACTIVE").setValue(QStringLiteral("C"));
        m.CURRFAC->post();
    }
    Field& bill(const char* name) { return (*m.CURRFAC)[QString::fromLatin1(name)]; }
    Field& line(const char* name) { return (*m.items)[QString::fromLatin1(name)]; }
    Value billId() { return bill("ID").value(); }

    // A line as a card tap makes it; `station` replaces the item's own.
    void ring(const QString& item, const char* qty = "1", const QString& station = {},
              const char* discount = "0") {
        const db::Result r = m.pos().query(
            QStringLiteral("select DESCR1, POSPRICE1, MYPRN, VAT, VOLUME from STOCK where ITEM = ?"), {item});
        QVERIFY(!r.rows.empty());
        const db::Row& s = r.rows[0];
        m.items->append();
        line("ITEM").setValue(item);
        line("DESCR").setValue(s[0]);
        line("MYPRN").setValue(station.isEmpty() ? s[2] : Value(station));
        line("DEBITUS").setValue(s[4]);
        line("YESNO").setValue(s[4].toInt() == 2 ? QStringLiteral("YES") : QStringLiteral("ALL"));
        line("VAT").setValue(s[3]);
        line("DISCOUNT").setValue(M(discount));
        line("PRICE").setValue(s[1]);
        line("QTY").setValue(M(qty));
        m.items->post();
        sale::RzDBGrid1Exit(m);
    }
    // Cash handed over, typed on the tender's keys ("@2": the second
    // currency's field), and "Close Invoice".
    void tender(const QStringList& keys) {
        sale::Tender t;
        t.start(bill("TOTAL").asMoney(), bill("CURRVALLC").asMoney());
        for (const QString& k : keys) {
            if (k == "@2")
                t.setActive(sale::Tender::Field::CashSecond);
            else
                t.press(k);
        }
        QCOMPARE(sale::closeInvoice(*m.CURRFAC, t), QString());
    }
    void setting(const char* column, const Value& v) {
        m.pos().exec(QStringLiteral("update CONFIGS set %1 = ?").arg(QString::fromLatin1(column)), {v});
        m.CONFIGS->close();
        m.CONFIGS->open();
    }
    QString printer(const QString& sub = {}) {
        return folder.file(sub.isEmpty() ? QStringLiteral("printed") : QStringLiteral("printed/") + sub);
    }
    QStringList printed(const QString& sub = {}) { return pdfFiles(printer(sub)); }
    // The bill and its lines as the database holds them.
    QString stored(const Value& id, const char* column) {
        return m.pos()
            .scalar(QStringLiteral("select %1 from CURRFAC where ID = ?").arg(QString::fromLatin1(column)),
                    {id})
            .toString();
    }
    // "Burger True 0" per line, in the order rung.
    QStringList lines(const Value& id) {
        QStringList out;
        for (const db::Row& r :
             m.pos()
                 .query(QStringLiteral("select DESCR, PRN, CLC from ITEMS where CURRFAC = ? order by ID"),
                        {id})
                 .rows)
            out << QStringLiteral("%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return out;
    }
    int pointRows(const Value& id) {
        return int(m.server()
                       .scalar(QStringLiteral("select count(*) from CONTACTDET where CURRFAC = ?"), {id})
                       .toInt());
    }
    sale::CloseResult cash() { return sale::cashAndPrint(m, *rep); }
};

QString squeeze(const QString& s) {
    return QString(s).replace(QRegularExpression("[ \\t]+"), " ");
}

void shot(const QString& pdf, const QString& name) {
    const QString shots = qEnvironmentVariable("TILL_SHOTS");
    if (shots.isEmpty() || pdf.isEmpty()) return;
    QDir().mkpath(shots);
    QVERIFY(pdfToPng(pdf, shots + "/" + name + ".png", 110));
}

}  // namespace

class TestCloseBill : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Ring up, tender, close: the bill, its lines, the points and every
    // printed document.
    void touchSale() {
        Till till;
        QVERIFY(till.ready);
        till.ring("3005");                   // Burger, KITCHEN
        till.ring("5001");                   // Caesar Salad, KITCHEN
        till.ring("1001", "2");              // Espresso, BAR
        till.ring("2003", "1", "COCKTAIL");  // a station without a printer
        QCOMPARE(sale::attachCustomer(till.m, 1, "Rami Haddad"), QString());
        sale::RzDBGrid1Exit(till.m);
        QCOMPARE(till.bill("TOTAL").asMoney(), M("37000"));
        till.tender({"20000", "@2", "20"});  // 20,000 and 20 at 1,500
        till.dlg.ok("closetable", "5301001");
        const Value id = till.billId();

        const sale::CloseResult r = till.cash();
        QCOMPARE(r.status, CloseStatus::Closed);
        QVERIFY2(till.dlg.messages().isEmpty(), qPrintable(till.dlg.messages().join('|')));
        QVERIFY(r.receiptPrinted);
        QCOMPARE(r.stationsPrinted, QStringList({"KITCHEN", "BAR"}));

        QCOMPARE(till.stored(id, "IACTIVE"), QString("False"));
        QCOMPARE(till.stored(id, "PRN"), QString("True"));
        QCOMPARE(till.stored(id, "SID"), QString("5301001"));
        QCOMPARE(till.stored(id, "CASHIN"), QString("20000"));
        QCOMPARE(till.stored(id, "CASHINUS"), QString("20"));
        QCOMPARE(till.stored(id, "CASHOUT"), QString("13000"));
        QCOMPARE(till.lines(id), QStringList({"Burger True 0", "Caesar Salad True 0", "Espresso True 0",
                                              "Orange Juice True 0"}));
        // Points: 37,000 at one point per 10,000, written once.
        const db::Result points = till.m.server().query(
            QStringLiteral("select MID, POINTIN, POINTOUT, TOTAL from CONTACTDET where CURRFAC = ?"), {id});
        QCOMPARE(int(points.rows.size()), 1);
        QCOMPARE(points.rows[0][0].toInt(), 1);
        QCOMPARE(points.rows[0][1].toMoney(), M("3"));
        QCOMPARE(points.rows[0][2].toMoney(), Money());
        QCOMPARE(points.rows[0][3].toMoney(), M("37000"));
        QCOMPARE(till.m.server().scalar("select POINTIN from CONTACTLIST where ID = 1").toMoney(), M("3"));

        // The receipt, one ticket per station with a printer and lines, the
        // two chef tickets.
        const QStringList receipts = till.printed();
        QCOMPARE(receipts.size(), 1);
        const QString receipt = squeeze(pdfText(receipts[0]));
        for (const char* text :
             {"Burger", "Espresso", "37,000.00", "Cash 20,000.00", "Cash US$ 20.00", "Change 13,000.00"})
            QVERIFY2(receipt.contains(text), qPrintable(text + QString(" in ") + receipt));
        const QStringList kitchen = till.printed("KITCHEN");
        QCOMPARE(kitchen.size(), 1);
        const QString ticket = pdfText(kitchen[0]);
        QVERIFY(ticket.contains("Burger") && ticket.contains("Caesar Salad"));
        QVERIFY(!ticket.contains("Espresso") && !ticket.contains("Orange"));
        const QStringList bar = till.printed("BAR");
        QCOMPARE(bar.size(), 1);
        QVERIFY(pdfText(bar[0]).contains("Espresso"));
        QCOMPARE(till.printed("PIZZA").size(), 0);
        QCOMPARE(till.printed("CHEF").size(), 2);
        shot(receipts[0], "receipt");
        shot(kitchen[0], "kitchen-ticket");

        // The next bill is on the screen at once.
        QVERIFY(till.billId() != id);
        QCOMPARE(till.bill("TABLENO").asString(), QString("Take Away"));
        QCOMPARE(till.bill("IACTIVE").asString(), QString("C"));
        QVERIFY(till.m.items->isEmpty());
        // The drawer opens on the receipt printer.
        QCOMPARE(till.rep->frxReport1.printerName(), till.printer());
    }

    void copiesByAccount() {
        QCOMPARE(sale::receiptCopies("4105"), 2);
        QCOMPARE(sale::receiptCopies("4201"), 1);
        QCOMPARE(sale::receiptCopies("3141"), 1);
        QCOMPARE(sale::pointsEarned(M("7"), M("95"), M("2"), M("10")), M("3"));  // by quantity first
        QCOMPARE(sale::pointsEarned(M("7"), M("95"), Money(), M("10")), M("9"));
        QCOMPARE(sale::pointsEarned(M("7"), M("95"), Money(), Money()), Money());
        QCOMPARE(sale::pointsEarned(M("0"), M("99.9999"), Money(), M("10")),
                 M("9"));  // the whole part, never rounded up
    }

    void receipts_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("myprn");
        QTest::addColumn<int>("receipts");
        QTest::newRow("account 41... gets two") << "4111001"
                                                << "ON" << 2;
        QTest::newRow("other accounts one") << "5301001"
                                            << "ON" << 1;
        QTest::newRow("printer off: none") << "4111001"
                                           << "OFF" << 0;
    }
    void receipts() {
        QFETCH(QString, account);
        QFETCH(QString, myprn);
        Till till;
        QVERIFY(till.ready);
        till.setting("MYPRN", myprn);
        till.ring("3005");
        till.tender({"20000"});
        till.dlg.ok("closetable", account);
        QCOMPARE(till.cash().status, CloseStatus::Closed);
        QTEST(int(till.printed().size()), "receipts");
        QCOMPARE(till.printed("KITCHEN").size(), 1);  // the kitchen gets its ticket whatever the receipt
    }

    // What a receipt says of the sale: the account when the customer pays
    // later ("On account", its number and name), the pack a line is sold in,
    // and the units sold (a pack of 6 is 6). The touch screens' receipt and
    // the cash invoice's.
    void receiptSays_data() {
        QTest::addColumn<bool>("cashInvoice");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("saysNot");
        QTest::newRow("touch, on account") << false << "4111001"
                                           << QStringList{"On account: 4111001 Nassar Trading",
                                                          "pack of 6: 6 units", "Subtotal (8.25 items)"}
                                           << QStringList{};
        QTest::newRow("touch, cash") << false << "5301001"
                                     << QStringList{"pack of 6: 6 units", "Subtotal (8.25 items)"}
                                     << QStringList{"On account", "Nassar"};
        QTest::newRow("cash invoice, on account")
            << true << "4111001"
            << QStringList{"On account: 4111001 Nassar Trading", "1 pack of 6 x 11,000.00", "Items 8.25"}
            << QStringList{};
        QTest::newRow("cash invoice, cash")
            << true << "5301001" << QStringList{"1 pack of 6 x 11,000.00", "Items 8.25"}
            << QStringList{"On account", "Nassar"};
    }
    void receiptSays() {
        QFETCH(bool, cashInvoice);
        QFETCH(QString, account);
        QFETCH(QStringList, says);
        QFETCH(QStringList, saysNot);
        Till till;
        QVERIFY(till.ready);
        till.ring("3005");
        // A 6-pack sold at its pack price, and 1.25 kg weighed.
        till.ring("1002");
        till.m.items->edit();
        till.line("PACK").setValue(M("6"));
        till.line("PRICE").setValue(M("11000"));
        till.m.items->post();
        till.ring("1003", "1.25");
        till.m.CURRFAC->edit();
        till.bill("SID").setValue(account);
        till.m.CURRFAC->post();
        if (cashInvoice) {
            sale::CashInvoice c(till.m);
            till.dlg.ok("closetable", account);
            const sale::CashCloseResult r = c.close(*till.rep);
            QVERIFY2(r.status == sale::CashCloseResult::Status::Closed, qPrintable(r.problems.join('|')));
        } else {
            till.tender({"100000"});
            till.dlg.ok("closetable", account);
            QCOMPARE(till.cash().status, CloseStatus::Closed);
        }
        const QStringList receipts = till.printed();
        QVERIFY(!receipts.isEmpty());
        const QString receipt = squeeze(pdfText(receipts[0]));
        for (const QString& text : says)
            QVERIFY2(receipt.contains(text), qPrintable(text + " in " + receipt));
        for (const QString& text : saysNot)
            QVERIFY2(!receipt.contains(text), qPrintable(text + " in " + receipt));
        shot(receipts[0], QStringLiteral("receipt-%1-%2").arg(cashInvoice ? "cash" : "touch", account));
    }

    // One account: charged without a question. Several: Cancel leaves the
    // bill open and nothing printed or awarded.
    void accountPicker() {
        Till till;
        QVERIFY(till.ready);
        till.ring("3005");
        QCOMPARE(sale::attachCustomer(till.m, 2, "Lina Khoury"), QString());
        const Value id = till.billId();
        till.dlg.cancel("closetable");
        QCOMPARE(till.cash().status, CloseStatus::Cancelled);
        QCOMPARE(till.stored(id, "IACTIVE"), QString("C"));
        QCOMPARE(till.stored(id, "PRN"), QString("False"));
        QCOMPARE(till.printed().size() + till.printed("KITCHEN").size() + till.printed("CHEF").size(), 0);
        QCOMPARE(till.pointRows(id), 0);
        QCOMPARE(till.lines(id), QStringList({"Burger False 0"}));

        till.m.local("sub.db").exec(QStringLiteral("delete from sub where SID <> ?"), {Value("4111002")});
        const int asked = till.dlg.asked.size();
        QCOMPARE(till.cash().status, CloseStatus::Closed);
        QCOMPARE(till.dlg.asked.size(), asked);  // no question
        QCOMPARE(till.stored(id, "SID"), QString("4111002"));
        QCOMPARE(till.pointRows(id), 1);
    }

    // Kitchen-screen mode: the lines sent get one number above the highest
    // among unsent lines of the whole database; numbered lines keep theirs;
    // a held line is left alone; no station ticket prints.
    void kitchenScreen() {
        Till till;
        QVERIFY(till.ready);
        till.setting("ORDERSCREEN", "SCREEN");
        db::Connection& pos = till.m.pos();
        pos.exec("insert into CURRFAC (ID, IACTIVE, TABLENO) values (9001, 'True', '5')");
        pos.exec(
            "insert into ITEMS (ID, CURRFAC, DESCR, MYPRN, PRN, CLC) values (90001, 9001, 'Tea', 'BAR', "
            "'False', 41)");
        pos.exec(
            "insert into ITEMS (ID, CURRFAC, DESCR, MYPRN, PRN, CLC) values (90002, 9001, 'Cola', 'BAR', "
            "'True', 77)");
        till.ring("3005");
        till.ring("1001");
        till.m.items->edit();
        till.line("CLC").setValue(M("7"));
        till.m.items->post();
        till.ring("5001");
        till.m.items->edit();
        till.line("PRN").setValue(QStringLiteral("BOOK"));
        till.m.items->post();
        till.ring("2003");  // no station: numbered too
        till.m.items->edit();
        till.line("MYPRN").clear();
        till.m.items->post();
        till.tender({"50000"});
        till.dlg.ok("closetable", "5301001");
        const Value id = till.billId();

        const sale::CloseResult r = till.cash();
        QCOMPARE(r.status, CloseStatus::Closed);
        QCOMPARE(r.kitchenNumber, M("42"));
        QCOMPARE(till.lines(id), QStringList({"Burger False 42", "Espresso False 7", "Caesar Salad BOOK 0",
                                              "Orange Juice False 42"}));
        QVERIFY(!pos.scalar("select FIDATE from ITEMS where CURRFAC = ? and CLC = 42", {id}).isNull());
        QCOMPARE(till.printed("KITCHEN").size() + till.printed("BAR").size(), 0);
        QCOMPARE(till.printed().size(), 1);
        QCOMPARE(till.stored(id, "IACTIVE"), QString("False"));
    }

    // Another till is numbering (its 42 not yet committed): this till waits
    // for it and takes 43, never the same number.
    void kitchenNumberBehindAnotherTill() {
        Till till;
        QVERIFY(till.ready);
        till.setting("ORDERSCREEN", "SCREEN");
        till.m.pos().exec("insert into CURRFAC (ID, IACTIVE, TABLENO) values (9001, 'True', '5')");
        till.m.pos().exec(
            "insert into ITEMS (ID, CURRFAC, DESCR, MYPRN, PRN, CLC) values (90001, 9001, 'Tea', "
            "'BAR', 'False', 41)");
        till.ring("3005");
        till.tender({"20000"});
        till.dlg.ok("closetable", "5301001");
        const Value id = till.billId();

        std::atomic<int> stage{0};
        QString otherError;
        std::thread other([&] {
            try {
                db::FbConnection c(till.folder.file("POSLUMERIA.gdb"));
                c.open();
                c.begin();
                c.query("select ID from CONFIGS with lock");
                c.exec("insert into CURRFAC (ID, IACTIVE, TABLENO) values (9002, 'True', '6')");
                c.exec(
                    "insert into ITEMS (ID, CURRFAC, DESCR, MYPRN, PRN, CLC) values (90003, 9002, 'Pizza', "
                    "'PIZZA', 'False', 42)");
                stage = 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                c.commit();
                c.close();
            } catch (const std::exception& e) {
                otherError = QString::fromUtf8(e.what());
            }
            stage = 2;
        });
        while (stage == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const sale::CloseResult r = till.cash();
        other.join();
        QCOMPARE(otherError, QString());
        QCOMPARE(r.status, CloseStatus::Closed);
        QCOMPARE(r.kitchenNumber, M("43"));
        QCOMPARE(till.lines(id), QStringList({"Burger False 43"}));
    }

    // Another till holds the bill's row (it is writing the bill) while this
    // one closes it: the close waits for it. When the other till lets go
    // within the wait, by rolling back or by committing, the bill closes;
    // past the wait the cashier reads in words that another till is working
    // on it, and nothing of the close is written.
    void closeWaitsForAnotherTill_data() {
        QTest::addColumn<QString>("holder");  // what the other till does at last
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("closes");
        QTest::newRow("rolls back within the wait") << "rollback" << 700 << true;
        QTest::newRow("commits within the wait") << "commit" << 700 << true;
        QTest::newRow("holds past the wait") << "rollback" << 4000 << false;
    }
    void closeWaitsForAnotherTill() {
        QFETCH(QString, holder);
        QFETCH(int, holdMs);
        QFETCH(bool, closes);
        Till till;
        QVERIFY(till.ready);
        till.ring("3005");
        QCOMPARE(sale::attachCustomer(till.m, 1, "Rami Haddad"), QString());
        till.tender({"20000"});
        till.dlg.ok("closetable", "5301001");
        const Value id = till.billId();
        const QStringList linesBefore = till.lines(id);

        std::atomic<int> stage{0};
        QString otherError;
        std::thread other([&] {
            try {
                db::FbConnection c(till.folder.file("POSLUMERIA.gdb"));
                c.open();
                c.begin();
                c.exec("update CURRFAC set EXTRANOTE = 'other till' where ID = ?", {id});
                stage = 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                if (holder == "commit")
                    c.commit();
                else
                    c.rollback();
                c.close();
            } catch (const std::exception& e) {
                otherError = QString::fromUtf8(e.what());
            }
            stage = 2;
        });
        while (stage == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sale::BillSession session(till.m, sale::BillKind::TakeAway);
        session.lockWaitSeconds = 2;
        QElapsedTimer waited;
        waited.start();
        const sale::CloseResult r = sale::cashAndPrint(session, *till.rep);
        const qint64 ms = waited.elapsed();
        other.join();
        QCOMPARE(otherError, QString());

        if (closes) {
            QCOMPARE(r.status, CloseStatus::Closed);
            QVERIFY2(ms >= holdMs - 100, qPrintable(QString::number(ms)));
            QCOMPARE(till.stored(id, "IACTIVE"), QString("False"));
            QCOMPARE(till.pointRows(id), 1);
            return;
        }
        QCOMPARE(r.status, CloseStatus::Failed);
        QVERIFY2(ms >= 1900, qPrintable(QString::number(ms)));
        const QString said = till.dlg.messages().join('|');
        QVERIFY2(said.contains("Error To Save!!!") && said.contains(db::lockConflictMessage()) &&
                     !said.contains("deadlock", Qt::CaseInsensitive) && !said.contains("lock conflict"),
                 qPrintable(said));
        // Nothing of the close: the bill open, unprinted, no points, no receipt.
        QCOMPARE(till.stored(id, "IACTIVE"), QString("C"));
        QVERIFY(till.stored(id, "PRN") != "True");
        QCOMPARE(till.pointRows(id), 0);
        QCOMPARE(till.printed().size(), 0);
        QCOMPARE(till.lines(id), linesBefore);

        // Once the other till is done, the same close goes through.
        till.dlg.asked.clear();
        QCOMPARE(sale::cashAndPrint(session, *till.rep).status, CloseStatus::Closed);
        QCOMPARE(till.stored(id, "IACTIVE"), QString("False"));
    }

    // "hash.exe" beside the till takes the bill's identifier in "inv.txt"
    // instead of the till printing the receipt.
    void receiptProgram_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("invWritable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("runs") << QByteArray("#!/bin/sh\ncp inv.txt got.txt\n") << true
                              << int(CloseStatus::Closed) << QString();
        QTest::newRow("fails") << QByteArray("#!/bin/sh\nexit 3\n") << true << int(CloseStatus::Closed)
                               << QString("hash.exe: ended with code 3");
        QTest::newRow("inv.txt cannot be written")
            << QByteArray("#!/bin/sh\n") << false << int(CloseStatus::Failed)
            << QString("inv.txt cannot be written");
    }
    void receiptProgram() {
        QFETCH(QByteArray, script);
        QFETCH(bool, invWritable);
        QFETCH(QString, message);
        Till till;
        QVERIFY(till.ready);
        QFile hash(till.folder.file("hash.exe"));
        QVERIFY(hash.open(QIODevice::WriteOnly));
        hash.write(script);
        hash.close();
        hash.setPermissions(hash.permissions() | QFile::ExeOwner | QFile::ExeUser);
        if (!invWritable) QVERIFY(QDir().mkdir(till.folder.file("inv.txt")));
        till.ring("3005");
        till.tender({"20000"});
        till.dlg.ok("closetable", "5301001");
        const Value id = till.billId();

        QTEST(int(till.cash().status), "status");
        QCOMPARE(till.printed().size(), 0);
        if (message.isEmpty()) {
            QVERIFY(till.dlg.messages().isEmpty());
        } else {
            QCOMPARE(till.dlg.messages().size(), 1);
            QVERIFY2(till.dlg.messages()[0].contains(message), qPrintable(till.dlg.messages()[0]));
        }
        if (QTest::currentDataTag() == QByteArray("runs")) {
            QFile got(till.folder.file("got.txt"));
            QVERIFY(got.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(got.readAll()).trimmed(), id.toString());
        }
        // Without inv.txt the closing stops before the tickets, the bill open.
        QCOMPARE(till.printed("KITCHEN").size(), invWritable ? 1 : 0);
        QCOMPARE(till.stored(id, "IACTIVE"), QString(invWritable ? "False" : "C"));
    }

    // A closing that failed after the points were written (here: the
    // outside receipt program cannot get the bill) and is run again writes
    // the same movement, not a second one.
    void pointsOncePerBill() {
        Till till;
        QVERIFY(till.ready);
        QFile hash(till.folder.file("hash.exe"));
        QVERIFY(hash.open(QIODevice::WriteOnly));
        hash.write("#!/bin/sh\n");
        hash.close();
        hash.setPermissions(hash.permissions() | QFile::ExeOwner);
        QVERIFY(QDir().mkdir(till.folder.file("inv.txt")));
        till.ring("3005");
        QCOMPARE(sale::attachCustomer(till.m, 1, "Rami Haddad"), QString());
        till.tender({"20000"});
        const Value id = till.billId();
        till.dlg.ok("closetable", "5301001");
        QCOMPARE(till.cash().status, CloseStatus::Failed);
        QCOMPARE(till.pointRows(id), 1);

        QVERIFY(QDir().rmdir(till.folder.file("inv.txt")));
        till.dlg.ok("closetable", "5301001");
        QCOMPARE(till.cash().status, CloseStatus::Closed);
        QCOMPARE(till.pointRows(id), 1);
        QCOMPARE(till.m.server().scalar("select POINTIN from CONTACTLIST where ID = 1").toMoney(), M("1"));
    }

    // The member card: the account found (not the typed card number), its
    // discount on the lines that have none, capped at MAXDISC; no account
    // picker, no points, no chef tickets. A tender cancelled leaves the bill
    // open with the card's account and discounts.
    void cardClose_data() {
        QTest::addColumn<bool>("tenderOk");
        QTest::newRow("paid") << true;
        QTest::newRow("tender cancelled") << false;
    }
    void cardClose() {
        QFETCH(bool, tenderOk);
        Till till;
        QVERIFY(till.ready);
        till.m.pos().exec("update STOCK set MAXDISC = 2 where ITEM = '1001'");
        till.ring("3005");                        // Burger: takes the card's 5 %
        till.ring("5001", "1", QString(), "10");  // Caesar Salad: keeps its 10 %
        till.ring("1001");                        // Espresso: 5 % capped at 2 %
        QCOMPARE(sale::attachCustomer(till.m, 1, "Rami Haddad"), QString());
        ui::Answer card;
        card.accepted = true;
        card.text = "9001";  // the member card's number
        card.extra = {{"SID", "4111001"}, {"SNAME", "Nassar Trading"}, {"DISCOUNT", "5"}, {"SBALANCE", "0"}};
        till.dlg.answer("barcode", card);
        if (tenderOk)
            till.dlg.ok("helpdesk");
        else
            till.dlg.cancel("helpdesk");
        const Value id = till.billId();

        const sale::CloseResult r = sale::creditCardAndPrint(till.m, *till.rep);
        QCOMPARE(r.status, tenderOk ? CloseStatus::Closed : CloseStatus::Cancelled);
        QCOMPARE(till.stored(id, "SID"), QString("4111001"));
        QCOMPARE(till.stored(id, "NAME"), QString("Nassar Trading"));
        QCOMPARE(till.stored(id, "SDISC"), QString("5"));
        QCOMPARE(till.stored(id, "TOTAL"), QString("26140"));  // 13,300 + 9,900 + 2,940
        QCOMPARE(till.m.pos()
                     .query("select DISCOUNT, SID from ITEMS where CURRFAC = ? order by ID", {id})
                     .rows.size(),
                 size_t(3));
        QStringList discounts;
        for (const db::Row& row :
             till.m.pos().query("select DISCOUNT, SID from ITEMS where CURRFAC = ? order by ID", {id}).rows)
            discounts << row[0].toString() + " " + row[1].toString();
        QCOMPARE(discounts, QStringList({"5 4111001", "10 4111001", "2 4111001"}));
        for (const ui::Question& q : till.dlg.asked) QVERIFY(q.kind != "closetable");
        QCOMPARE(till.pointRows(id), 0);
        QCOMPARE(till.printed("CHEF").size(), 0);
        if (tenderOk) {
            QCOMPARE(till.stored(id, "IACTIVE"), QString("False"));
            QCOMPARE(till.printed().size(), 2);  // an account beginning with 41
            QCOMPARE(till.printed("KITCHEN").size(), 1);
            QCOMPARE(till.printed("BAR").size(), 1);
            QCOMPARE(till.lines(id),
                     QStringList({"Burger True 0", "Caesar Salad True 0", "Espresso True 0"}));
        } else {
            QCOMPARE(till.stored(id, "IACTIVE"), QString("C"));
            QCOMPARE(till.printed().size() + till.printed("KITCHEN").size(), 0);
        }
    }

    // The member-card closing on a kitchen-screen till: the stations still
    // get their paper tickets and the lines their number; the screen's
    // message label is cleared after the card is read and before the tender.
    // A receipt that did not print keeps the bill open; closing it again
    // prints the receipt, but no second kitchen ticket.
    void cardCloseKitchenScreen_data() {
        QTest::addColumn<bool>("receiptFails");
        QTest::newRow("receipt prints") << false;
        QTest::newRow("receipt printed at the second try") << true;
    }
    void cardCloseKitchenScreen() {
        QFETCH(bool, receiptFails);
        Till till;
        QVERIFY(till.ready);
        till.setting("ORDERSCREEN", "SCREEN");
        if (receiptFails) {
            QFile blocker(till.folder.file("blocked"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            till.setting("PINVOICE", till.folder.file("blocked/receipts"));
        }
        till.m.pos().exec("insert into CURRFAC (ID, IACTIVE, TABLENO) values (9001, 'True', '5')");
        till.m.pos().exec(
            "insert into ITEMS (ID, CURRFAC, DESCR, MYPRN, PRN, CLC) values (90001, 9001, 'Tea', 'BAR', "
            "'False', 41)");
        till.ring("3005");  // Burger, KITCHEN
        till.ring("1001");  // Espresso, BAR
        ui::Answer card;
        card.accepted = true;
        card.text = "9001";
        card.extra = {{"SID", "5301001"}, {"SNAME", "Nassar Trading"}, {"DISCOUNT", "0"}};
        till.dlg.answer("barcode", card);
        till.dlg.ok("helpdesk");
        if (receiptFails) till.dlg.cancel("confirm");  // no second try now
        const Value id = till.billId();
        QString lastAskedAtClear;
        sale::CloseOptions o;
        o.beforeTender = [&] {
            lastAskedAtClear = till.dlg.asked.isEmpty() ? "" : till.dlg.asked.last().kind;
        };

        sale::CloseResult r = sale::creditCardAndPrint(till.m, *till.rep, o);
        if (receiptFails) {
            QCOMPARE(r.status, CloseStatus::ReceiptPending);
            till.setting("PINVOICE", till.printer());
            r = sale::creditCardAndPrint(till.m, *till.rep, o);
            QVERIFY(r.receiptPrinted);
        }
        QCOMPARE(r.status, CloseStatus::Closed);
        QCOMPARE(lastAskedAtClear, QString("barcode"));
        QCOMPARE(till.lines(id), QStringList({"Burger False 42", "Espresso False 42"}));
        QCOMPARE(till.printed("KITCHEN").size(), 1);
        QCOMPARE(till.printed("BAR").size(), 1);
        QVERIFY(squeeze(pdfText(till.printed("BAR").value(0))).contains("Espresso"));
        QCOMPARE(till.stored(id, "IACTIVE"), QString("False"));
    }

    // A station whose printer fails is named to the cashier; its lines stay
    // unsent and the bill open. Closing again sends only those lines, and
    // prints no second receipt or points. The chef tickets carry each line
    // once, with the send that takes it to its station.
    void stationPrinterFails() {
        Till till;
        QVERIFY(till.ready);
        QFile blocker(till.folder.file("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        till.setting("BAR", till.folder.file("blocked/BAR"));
        till.ring("3005");
        till.ring("1001");
        QCOMPARE(sale::attachCustomer(till.m, 1, "Rami Haddad"), QString());
        till.tender({"20000"});
        till.dlg.ok("closetable", "5301001");
        const Value id = till.billId();

        sale::CloseResult r = till.cash();
        QCOMPARE(r.status, CloseStatus::KitchenPending);
        QCOMPARE(r.stationsFailed, QStringList({"BAR"}));
        QCOMPARE(till.dlg.messages().size(), 1);
        QVERIFY2(till.dlg.messages()[0].contains("BAR ticket not printed"),
                 qPrintable(till.dlg.messages()[0]));
        QCOMPARE(till.lines(id), QStringList({"Burger True 0", "Espresso False 0"}));
        QCOMPARE(till.stored(id, "IACTIVE"), QString("C"));
        QCOMPARE(till.billId(), id);  // still the bill on the screen
        QCOMPARE(till.pointRows(id), 1);
        const QStringList firstChef = till.printed("CHEF");
        QCOMPARE(firstChef.size(), 2);
        for (const QString& ticket : firstChef) {
            const QString text = squeeze(pdfText(ticket));
            QVERIFY2(text.contains("Burger") && !text.contains("Espresso"), qPrintable(text));
        }

        till.setting("BAR", till.printer("BAR"));
        const int asked = till.dlg.asked.size();
        r = till.cash();
        QCOMPARE(r.status, CloseStatus::Closed);
        QCOMPARE(till.dlg.asked.size(), asked);  // no account question, no message
        QCOMPARE(r.stationsPrinted, QStringList({"BAR"}));
        QCOMPARE(till.lines(id), QStringList({"Burger True 0", "Espresso True 0"}));
        QCOMPARE(till.stored(id, "IACTIVE"), QString("False"));
        QCOMPARE(till.stored(id, "CASHIN"), QString("20000"));
        QCOMPARE(till.printed("BAR").size(), 1);
        QCOMPARE(till.printed("KITCHEN").size(), 1);
        QCOMPARE(till.printed().size(), 1);
        QCOMPARE(till.printed("CHEF").size(), 4);
        for (const QString& ticket : till.printed("CHEF")) {
            if (firstChef.contains(ticket)) continue;
            const QString text = squeeze(pdfText(ticket));
            QVERIFY2(text.contains("Espresso") && !text.contains("Burger"), qPrintable(text));
        }
        QCOMPARE(till.pointRows(id), 1);
    }

    // A receipt that does not print is offered again; when it still does
    // not, the bill stays open with its receipt due, and closing it again
    // (no right asked) prints it once and closes the bill, without a second
    // account question, points or tickets.
    void receiptNotPrintedStaysDue() {
        Till till;
        QVERIFY(till.ready);
        QFile blocker(till.folder.file("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        till.setting("PINVOICE", till.folder.file("blocked/receipts"));
        till.ring("1001");
        QCOMPARE(sale::attachCustomer(till.m, 1, "Rami Haddad"), QString());
        till.tender({"20000"});
        till.dlg.ok("closetable", "5301001");
        till.dlg.ok("confirm");      // try again: still no printer
        till.dlg.cancel("confirm");  // no more tries
        const Value id = till.billId();

        sale::CloseResult r = till.cash();
        QCOMPARE(r.status, CloseStatus::ReceiptPending);
        QVERIFY(!r.receiptPrinted);
        QCOMPARE(till.stored(id, "IACTIVE"), QString("C"));
        QCOMPARE(till.stored(id, "PRN"), QString("True"));
        QCOMPARE(till.stored(id, "DOPRN"), QString("True"));
        QCOMPARE(till.billId(), id);
        QCOMPARE(till.pointRows(id), 1);
        QCOMPARE(till.printed("BAR").size(), 1);
        QStringList confirms;
        for (const ui::Question& q : till.dlg.asked)
            if (q.kind == "confirm") confirms << q.text.section('\n', 1);
        QCOMPARE(confirms, QStringList({"Try again?", "Try again?"}));

        till.setting("PINVOICE", till.printer());
        const int asked = till.dlg.asked.size();
        r = till.cash();
        QCOMPARE(r.status, CloseStatus::Closed);
        QVERIFY(r.receiptPrinted);
        QCOMPARE(till.dlg.asked.size(), asked);
        QCOMPARE(till.stored(id, "IACTIVE"), QString("False"));
        QCOMPARE(till.stored(id, "DOPRN"), QString("False"));
        QCOMPARE(till.printed().size(), 1);
        QCOMPARE(till.printed("BAR").size(), 1);
        QCOMPARE(till.pointRows(id), 1);
    }

    // The multi-price screen's closings: the account picker always asked,
    // a receipt (two for an account beginning with "4"), a ticket for every
    // station even in kitchen-screen mode, no points, no chef tickets, a
    // held line kept back; the card closing gives every line the card's
    // discount without a tender. The last bill closed leaves a new
    // "Delivery" bill.
    void multiPrice_data() {
        QTest::addColumn<bool>("card");
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("receipts");
        QTest::newRow("cash, account 4201001") << false << "4201001" << 2;
        QTest::newRow("cash, account 5301001") << false << "5301001" << 1;
        QTest::newRow("card") << true << "4111001" << 2;
    }
    void multiPrice() {
        QFETCH(bool, card);
        QFETCH(QString, account);
        QFETCH(int, receipts);
        Till till;
        QVERIFY(till.ready);
        till.setting("ORDERSCREEN", "SCREEN");
        till.m.local("sub.db").exec(QStringLiteral("delete from sub where SID <> ?"), {Value(account)});
        till.m.CURRFAC->remove();
        till.m.pos().exec("update CURRFAC set IACTIVE = 'False' where IACTIVE = 'C'");
        sale::BillSession s(till.m, sale::BillKind::MultiPrice);
        s.showBills();
        QVERIFY(s.startBill().ok());
        till.ring("3005", "1", QString(), "20");  // Burger at 20 %
        till.ring("1001");                        // Espresso
        till.m.items->edit();
        till.line("PRN").setValue(QStringLiteral("BOOK"));
        till.m.items->post();
        QCOMPARE(sale::attachCustomer(till.m, 1, "Rami Haddad"), QString());
        const Value id = till.billId();
        sale::CloseResult r;
        if (card) {
            ui::Answer a;
            a.accepted = true;
            a.text = "9001";
            a.extra = {{"SID", account}, {"SNAME", "Nassar Trading"}, {"DISCOUNT", "5"}};
            till.dlg.answer("barcode", a);
            r = sale::multiPriceCardAndPrint(s, *till.rep);
        } else {
            till.dlg.ok("closetable", account);
            r = sale::multiPriceCashAndPrint(s, *till.rep);
        }
        QCOMPARE(r.status, CloseStatus::Closed);
        QStringList kinds;
        for (const ui::Question& q : till.dlg.asked) kinds << q.kind;
        QCOMPARE(kinds.contains("closetable"), !card);  // asked though the till has one account
        QVERIFY(!kinds.contains("helpdesk"));
        QCOMPARE(till.stored(id, "SID"), account);
        QCOMPARE(till.stored(id, "IACTIVE"), QString("False"));
        QCOMPARE(till.lines(id), QStringList({"Burger True 0", "Espresso BOOK 0"}));
        QCOMPARE(int(till.printed().size()), receipts);
        QCOMPARE(till.printed("KITCHEN").size(), 1);
        QCOMPARE(till.printed("CHEF").size(), 0);
        QCOMPARE(till.pointRows(id), 0);
        const db::Result disc =
            till.m.pos().query("select DISCOUNT from ITEMS where CURRFAC = ? order by ID", {id});
        QCOMPARE(disc.rows[0][0].toMoney(), card ? M("5") : M("20"));
        QCOMPARE(disc.rows[1][0].toMoney(), card ? M("5") : Money());
        // The next bill: a new delivery bill, this till's.
        QVERIFY(till.billId() != id);
        QCOMPARE(till.bill("TABLENO").asString(), QString("Delivery"));
        QCOMPARE(till.bill("IACTIVE").asString(), QString("D"));
        s.releaseBills();
        QVERIFY(till.m.pos()
                    .scalar("select HELDBY from CURRFAC where IACTIVE = 'D' and TABLENO = 'Delivery'")
                    .isNull());
    }
};

QTEST_MAIN(TestCloseBill)
#include "tst_closebill.moc"
