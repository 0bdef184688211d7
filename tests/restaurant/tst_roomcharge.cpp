// Charging a table's bill to a hotel room: the charge row written to the
// back office (numbering, cut texts, amounts in both currencies), the
// refusals that write nothing, "CLose To Room" closing the bill on the room
// account, and the room dialog, rendered.

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "data/db/fbconnection.h"
#include "restaurant/p_barcoderoom.h"
#include "restaurant/roomcharge.h"
#include "sale/closebill.h"
#include "tabletill.h"
#include "tilltestfolder.h"

using db::Value;
using restaurant::RoomBill;
using restaurant::RoomGuest;

namespace {

// A table's open bill, and the hotel's guests in the back office.
struct RoomTill : OpenTableTill {
    RoomTill() {
        if (!ready) return;
        bo().exec("delete from NEXTR");
        bo().exec("insert into NEXTR (NEXT_) values (500)");
        bo().exec("insert into CUSTOMER (CID, CNAME, RNO, MID) values (302, ?, 14, 2)",
                  {QStringLiteral("Abcdefghij Klmnopqrst Uvwx")});
        bo().exec("insert into CUSTOMER (CID, CNAME, RNO, MID) values (303, 'Staff', 15, 1)");
    }
    db::Connection& bo() { return m->server(); }
    int charges() { return int(bo().scalar("select count(*) from CUSTINVOICE").toInt()); }
    int nextNumber() { return int(bo().scalar("select NEXT_ from NEXTR").toInt()); }
};

const QStringList kColumns{"ID",      "MYNO",     "DAT_",     "SCURRID", "SCURRNAME", "SCURRVAL", "STOTAL",
                           "DETTYPE", "ECHAAR",   "JOB",      "CID",     "CNAME",     "RNO",      "SID",
                           "SNAME",   "SSID",     "SSNAME",   "MID",     "MNAME",     "VAT",      "USER_",
                           "AMOUNT",  "STOTALUS", "STOTALLL", "DESCR"};

// The only charge row, column by column.
QMap<QString, QString> chargeRow(db::Connection& bo) {
    const db::Result r = bo.query("select " + kColumns.join(u',') + " from CUSTINVOICE");
    QMap<QString, QString> out;
    if (r.rows.size() != 1) return out;
    for (int i = 0; i < kColumns.size(); ++i) out[kColumns[i]] = r.rows[0][i].toString();
    return out;
}

}  // namespace

class TestRoomCharge : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // The charge row as the hotel side reads it.
    void chargeRow() {
        RoomTill t;
        QVERIFY(t.ready);
        const std::optional<RoomGuest> guest = restaurant::findRoomGuest(t.bo(), "14");
        QVERIFY(guest);
        RoomBill bill{t.id, 87, M("150000"), QStringLiteral("Waiter Jean"), M("11"), M("1500")};
        const QDate today(2026, 3, 9);
        QVERIFY(restaurant::writeRoomCharge(t.bo(), t.m->pos(), *guest, bill, today).ok());
        const QMap<QString, QString> row = ::chargeRow(t.bo());
        const QMap<QString, QString> expected{{"ID", "500"},
                                              {"MYNO", "500"},
                                              {"DAT_", "09/03/2026"},
                                              {"SCURRID", "2"},
                                              {"SCURRNAME", "US$"},
                                              {"SCURRVAL", "1"},
                                              {"STOTAL", "1"},
                                              {"DETTYPE", QString(QChar(0x0645))},
                                              {"ECHAAR", "INV"},
                                              {"JOB", "REST"},
                                              {"CID", "302"},
                                              {"CNAME", "Abcdefghij Klmnopqrs"},
                                              {"RNO", "14"},
                                              {"SID", "41610001"},
                                              {"SNAME", "Hotel Rooms"},
                                              {"SSID", "7002001"},
                                              {"SSNAME", "Restaurant Sales"},
                                              {"MID", "2"},
                                              {"MNAME", "Restaurant"},
                                              {"VAT", "11"},
                                              {"USER_", "Waiter J"},
                                              {"AMOUNT", "100"},
                                              {"STOTALUS", "100"},
                                              {"STOTALLL", "150000"},
                                              {"DESCR", "Restaurent Invoice No 87"}};
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(row.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + row.value(it.key()) + " != " + it.value()));
        QCOMPARE(t.nextNumber(), 501);
        // The same bill charged again (its closing run again after a
        // failure) is not charged twice.
        QVERIFY(restaurant::writeRoomCharge(t.bo(), t.m->pos(), *guest, bill, today).ok());
        QCOMPARE(t.charges(), 1);
        QCOMPARE(t.nextNumber(), 501);
    }

    // Two tills, each with its own database and the same bill numbers, on
    // one hotel back office: every bill is charged. A closing run again on
    // one bill keeps one row, and moves it when the room was changed.
    void twoTillsAndRetries() {
        RoomTill t;
        QVERIFY(t.ready);
        TillTestFolder otherFolder;
        QVERIFY(otherFolder.isValid());
        QDir::setCurrent(t.folder.path());
        db::FbConnection other(otherFolder.file(QStringLiteral("POSLUMERIA.gdb")));
        other.open();
        const std::optional<RoomGuest> room12 = restaurant::findRoomGuest(t.bo(), "12");
        const std::optional<RoomGuest> room14 = restaurant::findRoomGuest(t.bo(), "14");
        QVERIFY(room12 && room14);
        const QDate today(2026, 3, 9);
        // Both tills number their bills alike: AUTONO 5, and the same ID.
        other.exec("insert into CURRFAC (ID, AUTONO, TABLENO, IACTIVE) values (?, 5, '12', 'True')", {t.id});
        const RoomBill here{t.id, 5, M("30000"), QStringLiteral("Jean"), M("11"), M("1500")};
        const RoomBill there{t.id, 5, M("45000"), QStringLiteral("Marie"), M("11"), M("1500")};
        QVERIFY(restaurant::writeRoomCharge(t.bo(), t.m->pos(), *room12, here, today).ok());
        QVERIFY(restaurant::writeRoomCharge(t.bo(), other, *room14, there, today).ok());
        QCOMPARE(t.charges(), 2);
        QCOMPARE(t.bo().scalar("select RNO from CUSTINVOICE where STOTALLL = 45000").toInt(), int64_t(14));
        // Run again with the same room: no second row.
        QVERIFY(restaurant::writeRoomCharge(t.bo(), t.m->pos(), *room12, here, today).ok());
        QCOMPARE(t.charges(), 2);
        // Run again with another room: that room is charged, not the first.
        QVERIFY(restaurant::writeRoomCharge(t.bo(), t.m->pos(), *room14, here, today).ok());
        QCOMPARE(t.charges(), 2);
        QCOMPARE(t.bo().scalar("select RNO from CUSTINVOICE where STOTALLL = 30000").toInt(), int64_t(14));
        QCOMPARE(t.bo().scalar("select CID from CUSTINVOICE where STOTALLL = 30000").toString(),
                 QString("302"));
        QCOMPARE(t.nextNumber(), 502);
        // The memory goes with its bill.
        t.m->pos().exec("delete from CURRFAC where ID = ?", {t.id});
        QCOMPARE(t.m->pos().scalar("select count(*) from ROOMCHARGE").toInt(), int64_t(0));
    }

    // Another till holding the counter: waited for, then said in words;
    // nothing written.
    void counterHeldByAnotherTill() {
        RoomTill t;
        QVERIFY(t.ready);
        db::FbConnection holder(t.bo().databaseName());
        holder.open();
        holder.begin();
        holder.exec("update NEXTR set NEXT_ = NEXT_ + 1");
        const std::optional<RoomGuest> guest = restaurant::findRoomGuest(t.bo(), "12");
        QVERIFY(guest);
        const RoomBill bill{t.id, 5, M("30000"), QStringLiteral("Jean"), M("11"), M("1500")};
        const Outcome o = restaurant::writeRoomCharge(t.bo(), t.m->pos(), *guest, bill);
        holder.rollback();
        QVERIFY(o.isRefused());
        QCOMPARE(o.message(), db::lockConflictMessage());
        QCOMPARE(t.charges(), 0);
        QCOMPARE(t.m->pos().scalar("select count(*) from ROOMCHARGE").toInt(), int64_t(0));
    }

    // Rooms without a guest of the hotel (MID 2), and a rate that cannot
    // convert: nothing written, the counter as it was.
    void refusals_data() {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("message");
        QTest::newRow("no guest in the room") << "99"
                                              << "1500" << restaurant::kWrongRoom;
        QTest::newRow("not a hotel guest") << "15"
                                           << "1500" << restaurant::kWrongRoom;
        QTest::newRow("not a number") << "1'2"
                                      << "1500" << restaurant::kWrongRoom;
        QTest::newRow("empty") << ""
                               << "1500" << restaurant::kWrongRoom;
        QTest::newRow("rate 0")
            << "12"
            << "0"
            << "The rate of the second currency is 0: the room charge cannot be worked out.";
    }
    void refusals() {
        QFETCH(QString, room);
        QFETCH(QString, rate);
        RoomTill t;
        QVERIFY(t.ready);
        t.m->SecondCurrencyRate = Money::parse(rate);
        const restaurant::RoomChargeResult r = restaurant::chargeRoom(*t.m, room);
        QVERIFY(r.outcome.isRefused());
        QTEST(r.outcome.message(), "message");
        QVERIFY(!r.guest);
        QCOMPARE(t.charges(), 0);
        QCOMPARE(t.nextNumber(), 500);
    }

    // "CLose To Room": the right, the print, the dialog's answer, then the
    // bill and its lines on the room account with the guest's name.
    void closeToRoom() {
        RoomTill t;
        QVERIFY(t.ready);
        t.m->SecondCurrencyRate = M("1500");
        t.enter("3005");
        t.enter("1001");
        int asked = 0;
        auto charger = [&]() -> std::optional<QString> {
            ++asked;
            const restaurant::RoomChargeResult r = restaurant::chargeRoom(*t.m, "12");
            if (!r.outcome) return std::nullopt;
            return r.guest->cname;
        };
        QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        // A user who may not close tables.
        t.setRight("CLOSETABLE", "False");
        QCOMPARE(int(sale::closeTableToRoom(*t.s, charger).status), int(sale::CloseStatus::Cancelled));
        QCOMPARE(asked, 0);
        t.setRight("CLOSETABLE", "True");
        // Cancelled in the dialog: the bill stays as it was.
        QCOMPARE(int(sale::closeTableToRoom(*t.s, [] { return std::optional<QString>(); }).status),
                 int(sale::CloseStatus::Cancelled));
        QCOMPARE(t.storedBill("IACTIVE"), QString("True"));
        QCOMPARE(t.charges(), 0);

        const Money total = t.m->CURRFAC->fieldByName("TOTAL").asMoney();
        QCOMPARE(int(sale::closeTableToRoom(*t.s, charger).status), int(sale::CloseStatus::Closed));
        QCOMPARE(asked, 1);
        QCOMPARE(t.storedBill("IACTIVE"), QString("False"));
        QCOMPARE(t.storedBill("SID"), QString("41610001"));
        QCOMPARE(t.storedBill("NAME"), QString("Guest of Room 12"));
        QCOMPARE(t.m->pos()
                     .scalar("select count(*) from ITEMS where CURRFAC = ? and SID = '41610001'", {t.id})
                     .toInt(),
                 int64_t(2));
        const QMap<QString, QString> row = ::chargeRow(t.bo());
        QCOMPARE(row.value("STOTALLL"), total.toExactString());
        QCOMPARE(row.value("DESCR"), "Restaurent Invoice No " + t.storedBill("AUTONO"));
        QCOMPARE(row.value("CID"), QString("301"));
    }

    // The dialog: a wrong room says so and stays; the right one charges
    // and closes; rendered for a look.
    void dialog() {
        RoomTill t;
        QVERIFY(t.ready);
        t.m->SecondCurrencyRate = M("1500");
        Tf_barcoderoom w(*t.m);
        QCOMPARE(w.windowTitle(), QString("Enter Room"));
        QCOMPARE(w.RzButtonEdit1->echoMode(), QLineEdit::Password);
        w.show();
        w.RzButtonEdit1->setText("77");
        t.dlg.answer("msgdlg", {});
        w.RzBitBtn1->click();
        QCOMPARE(t.dlg.asked.last().text, restaurant::kWrongRoom);
        QVERIFY(w.isVisible());
        QCOMPARE(t.charges(), 0);
        const QString png = QDir(t.folder.path()).filePath("room.png");
        QVERIFY(w.grab().save(png));
        if (qEnvironmentVariableIsSet("ROOM_PNG")) w.grab().save(qEnvironmentVariable("ROOM_PNG"));
        w.RzButtonEdit1->setText("12");
        w.RzBitBtn1->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(w.guest);
        QCOMPARE(w.guest->cname, QString("Guest of Room 12"));
        QCOMPARE(t.charges(), 1);
    }
};

QTEST_MAIN(TestRoomCharge)
#include "tst_roomcharge.moc"
