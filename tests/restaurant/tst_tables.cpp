// The tables board on a demo till: the card colours and times, opening a
// table (keypad entries, a new table, a reopened one, a table bill left
// without lines, a table held by another till), waiter mode, booking, a
// booked card's confirmation, printing, and the window on the demo's
// tables.
//
// Pictures: with TILL_SCREENSHOTS set to a folder, "window" writes
// tablesboard.png there.

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <future>
#include <memory>
#include <thread>

#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "restaurant/mobileorders.h"
#include "restaurant/movelines.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/tables.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_repmodule.h"
#include "ui/p_time.h"

using db::Value;
using restaurant::TablesBoard;

namespace {

const QDateTime kNow(QDate(2024, 6, 11), QTime(20, 0));

struct Till {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<TablesBoard> board;
    bool ready = false;
    explicit Till(const QString& password = QStringLiteral("1234")) {
        dlg.ok("keypad", password);
        m = std::make_unique<Tposmodule>();
        ready = m->DataModuleCreate() == Tposmodule::StartResult::Ready;
        if (!ready) return;
        board = std::make_unique<TablesBoard>(*m);
        board->now = [] { return kNow; };
    }
    int64_t count(const char* sql, const QList<Value>& params = {}) {
        return m->pos().scalar(QString::fromLatin1(sql), params).toInt();
    }
    // A bill of the day on `table` in hall `hall`, with `lines` lines.
    int64_t bill(const char* table, const char* state, const char* user = "Manager", int lines = 1,
                 int hall = 1) {
        const int64_t id = m->pos().scalar(QStringLiteral("execute procedure GETNEXTC")).toInt();
        m->pos().exec(QStringLiteral("insert into CURRFAC (ID, TABLENO, IACTIVE, USER_, ZALEID, CREATETIME, "
                                     "COVER, TOTAL) values (?, ?, ?, ?, ?, '10:00', 2, ?)"),
                      {id, QString::fromLatin1(table), QString::fromLatin1(state), QString::fromLatin1(user),
                       hall, Money::fromInt(1000 * lines)});
        for (int i = 0; i < lines; ++i)
            m->pos().exec(QStringLiteral("insert into ITEMS (ID, CURRFAC, ITEM, QTY, PRICE, TOTAL) "
                                         "values (gen_id(GENITEMS, 1), ?, '1001', 1, 1000, 1000)"),
                          {id});
        return id;
    }
    QString state(int64_t id) {
        return m->pos().scalar(QStringLiteral("select IACTIVE from CURRFAC where ID = ?"), {id}).toString();
    }
    // The table bill screen: records how it was asked and, with `addLine`,
    // saves a line on the bill as the screen does.
    TablesBoard::ShowBill screen(QList<bool>& shown, bool addLine) {
        return [this, &shown, addLine](bool newTable) {
            shown << newTable;
            if (addLine) {
                Dataset& lines = *m->items;
                lines.append();
                lines[QStringLiteral("ITEM")].setValue(QStringLiteral("1001"));
                lines.post();
                lines.applyUpdates();
            }
            return true;
        };
    }
};

}  // namespace

class TestTables : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    void cardColours_data() {
        QTest::addColumn<QString>("prn");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("colour");
        QTest::newRow("normal") << "False"
                                << "True" << 100 << restaurant::cardcolour::kNormal;
        QTest::newRow("printed") << "True"
                                 << "True" << 100 << restaurant::cardcolour::kPrinted;
        QTest::newRow("neither") << ""
                                 << "True" << 100 << restaurant::cardcolour::kBase;
        QTest::newRow("booked over printed") << "True"
                                             << "BOOK" << 16 << restaurant::cardcolour::kBooked;
        QTest::newRow("booking due") << "False"
                                     << "BOOK" << 15 << restaurant::cardcolour::kDue;
        QTest::newRow("booking past") << "True"
                                      << "True" << -40 << restaurant::cardcolour::kDue;
    }
    void cardColours() {
        QFETCH(QString, prn);
        QFETCH(QString, state);
        QFETCH(int, minutes);
        QFETCH(int, colour);
        QCOMPARE(restaurant::cardColour(prn, state, minutes), colour);
    }

    void times() {
        using restaurant::minutesToBooking;
        QCOMPARE(minutesToBooking(QDateTime(), kNow), 100);
        QCOMPARE(minutesToBooking(kNow.addSecs(10 * 60), kNow), 10);
        QCOMPARE(minutesToBooking(kNow.addSecs(-90 * 60), kNow), -90);
        QCOMPARE(minutesToBooking(kNow.addSecs(30), kNow), 0);  // halves to even
        QCOMPARE(minutesToBooking(kNow.addSecs(90), kNow), 2);
        // A booking tomorrow is far away; a time without its day is today's.
        QCOMPARE(minutesToBooking(kNow.addDays(1), kNow), 1440);
        QCOMPARE(minutesToBooking(QDateTime(QDate(1899, 12, 30), QTime(20, 5)), kNow), 5);
        QCOMPARE(restaurant::elapsed(QTime(18, 45), QTime(20, 0)), QStringLiteral("01:15"));
    }

    // Across midnight: a table opened at 23:30 has been open an hour at
    // 00:30, and a booking made at 23:07 for an hour later is tomorrow's,
    // not a booking already past.
    void acrossMidnight() {
        QCOMPARE(restaurant::elapsed(QTime(23, 30), QTime(0, 30)), QStringLiteral("01:00"));
        QCOMPARE(restaurant::elapsed(QTime(20, 30), QTime(20, 0)), QStringLiteral("23:30"));
        const QDate day(2026, 12, 12);
        const QDateTime late(day, QTime(23, 7));
        Tf_time w;
        w.now = [&] { return late; };
        w.show();
        w.findChild<QPushButton*>(QStringLiteral("step + 1 h"))->click();
        QCOMPARE(w.RzDateTimeEdit1->dateTime(), QDateTime(day.addDays(1), QTime(0, 7)));
        w.findChild<QPushButton*>(QStringLiteral("step - 1 h"))->click();
        QCOMPARE(w.RzDateTimeEdit1->dateTime(), late);
        // A time of day typed in stands on today's date: one long past is
        // the next day's; one of this evening or the coming day stays.
        using restaurant::bookingMoment;
        QCOMPARE(bookingMoment(QDateTime(day, QTime(0, 7)), late), QDateTime(day.addDays(1), QTime(0, 7)));
        QCOMPARE(bookingMoment(QDateTime(day, QTime(22, 0)), late), QDateTime(day, QTime(22, 0)));
        const QDateTime afterMidnight(day, QTime(0, 30));
        QCOMPARE(bookingMoment(QDateTime(day, QTime(13, 0)), afterMidnight), QDateTime(day, QTime(13, 0)));
        QCOMPARE(restaurant::minutesToBooking(bookingMoment(QDateTime(day, QTime(0, 7)), late), late), 60);
    }

    // Cancel, an empty entry and "0" open nothing.
    void openTableEntries_data() {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("entry");
        QTest::newRow("cancel") << false << "5";
        QTest::newRow("empty") << true << "  ";
        QTest::newRow("zero") << true << "0";
    }
    void openTableEntries() {
        QFETCH(bool, accepted);
        QFETCH(QString, entry);
        Till t;
        QVERIFY(t.ready);
        const int64_t before = t.count("select count(*) from CURRFAC");
        t.dlg.answer("tablenoC", ui::Answer{accepted, entry, -1, {}});
        QList<bool> shown;
        t.board->runOpenTable(t.screen(shown, true));
        QVERIFY(shown.isEmpty());
        QCOMPARE(t.count("select count(*) from CURRFAC"), before);
    }

    // A new table: one guest, in the hall, held by this till while its
    // screen is open, asking for the waiter unless MINUSQTY is "YES"; kept
    // when the screen saved a line, let go afterwards.
    void newTable_data() {
        QTest::addColumn<QString>("minusQty");
        QTest::addColumn<bool>("asksWaiter");
        QTest::newRow("asks for the waiter") << "NO" << true;
        QTest::newRow("MINUSQTY YES") << "YES" << false;
    }
    void newTable() {
        QFETCH(QString, minusQty);
        QFETCH(bool, asksWaiter);
        Till t;
        QVERIFY(t.ready);
        t.m->pos().exec(QStringLiteral("update CONFIGS set MINUSQTY = ?"), {minusQty});
        t.m->CONFIGS->refresh();
        QList<bool> shown;
        int64_t held = -1;
        TablesBoard::ShowBill screen = t.screen(shown, true);
        t.dlg.ok("tablenoC", "12");
        t.board->runOpenTable([&](bool n) {
            held =
                t.count("select count(*) from CURRFAC where TABLENO = '12' and HELDBY = CURRENT_CONNECTION");
            return screen(n);
        });
        QCOMPARE(shown, QList<bool>{asksWaiter});
        QCOMPARE(held, int64_t(1));
        QCOMPARE(
            t.count("select count(*) from CURRFAC where TABLENO = '12' and IACTIVE = 'True' and COVER = 1 "
                    "and ZALEID = 1 and CREATETIME = '20:00' and HELDBY is null"),
            int64_t(1));
        QCOMPARE(
            t.count("select count(*) from ITEMS i join CURRFAC c on c.ID = i.CURRFAC where c.TABLENO = '12'"),
            int64_t(1));
        QCOMPARE(t.board->MYREST.recordCount(), 1);
    }

    // Opening a table that has an open, booked or mobile bill in the hall
    // reopens it: "True", its time restarted.
    void reopen_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("open") << "True";
        QTest::newRow("booked") << "BOOK";
        QTest::newRow("mobile") << "MOB";
    }
    void reopen() {
        QFETCH(QString, state);
        Till t;
        QVERIFY(t.ready);
        const int64_t other = t.bill("3", "True", "Manager", 1, 2);  // the same number in another hall
        const int64_t id = t.bill("3", state.toLatin1().constData());
        QList<bool> shown;
        t.dlg.ok("tablenoC", "3");
        t.board->runOpenTable(t.screen(shown, false));
        QCOMPARE(shown, QList<bool>{false});
        QCOMPARE(t.state(id), QStringLiteral("True"));
        QCOMPARE(t.count("select count(*) from CURRFAC where ID = ? and CREATETIME = '20:00'", {id}),
                 int64_t(1));
        QCOMPARE(t.count("select count(*) from CURRFAC where ID = ? and CREATETIME = '10:00'", {other}),
                 int64_t(1));
        QCOMPARE(t.count("select count(*) from CURRFAC where TABLENO = '3'"), int64_t(2));
    }

    // A table bill that ends with no saved line removes its bill, for a new
    // table and a reopened one alike; lines the screen did not save are
    // dropped with it.
    void emptyTableBillRemovesBill_data() {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("unsavedLine");
        QTest::newRow("new table") << false << false;
        QTest::newRow("reopened table") << true << false;
        QTest::newRow("line never saved") << false << true;
    }
    void emptyTableBillRemovesBill() {
        QFETCH(bool, existing);
        QFETCH(bool, unsavedLine);
        Till t;
        QVERIFY(t.ready);
        if (existing) t.bill("8", "True", "Manager", 0);
        t.dlg.ok("tablenoC", "8");
        t.board->runOpenTable([&](bool) {
            if (unsavedLine) {
                t.m->items->append();
                t.m->items->post();  // into the cache only
            }
            return true;
        });
        QCOMPARE(t.count("select count(*) from CURRFAC where TABLENO = '8'"), int64_t(0));
        QCOMPARE(t.count("select count(*) from ITEMS where CURRFAC is not null and CURRFAC not in "
                         "(select ID from CURRFAC)"),
                 int64_t(0));
        QVERIFY(t.dlg.messages().isEmpty());
    }

    // Two tills never work on one table: a table another till holds is
    // refused, and nothing of it changes.
    void tableHeldByAnotherTill() {
        Till t;
        QVERIFY(t.ready);
        const int64_t id = t.bill("6", "True");
        db::FbConnection other(t.folder.file("POSLUMERIA.gdb"));
        other.open();
        QCOMPARE(other.exec("update CURRFAC set HELDBY = CURRENT_CONNECTION where ID = ?", {id}), int64_t(1));
        QList<bool> shown;
        t.dlg.ok("tablenoC", "6");
        t.board->runOpenTable(t.screen(shown, true));
        QVERIFY(shown.isEmpty());
        QCOMPARE(t.dlg.messages(), QStringList{QStringLiteral("This bill is open on another till.")});
        QCOMPARE(t.count("select count(*) from CURRFAC where ID = ? and CREATETIME = '10:00'", {id}),
                 int64_t(1));
        // Once that till is gone the table opens here.
        other.close();
        t.dlg.ok("tablenoC", "6");
        t.board->runOpenTable(t.screen(shown, true));
        QCOMPARE(shown.size(), 1);
    }

    // No path leaves two open bills on one table, and a card opens its
    // own bill.
    void oneOpenBillPerTable() {
        Till t;
        QVERIFY(t.ready);
        // A mobile order for a table that is open: its lines go to that
        // table's bill, which the board's card opens.
        const int64_t open = t.bill("5", "True");
        const int64_t order = t.bill("5", "MOB", "Manager", 2);
        Trepmodule rep(*t.m);
        const restaurant::TakeOver taken = restaurant::takeOverMobileOrder(*t.m, rep);
        QCOMPARE(taken.billId.toInt(), open);
        QCOMPARE(t.count("select count(*) from CURRFAC where ID = ?", {order}), int64_t(0));
        QCOMPARE(t.count("select count(*) from ITEMS where CURRFAC = ?", {open}), int64_t(3));
        QCOMPARE(t.count("select count(*) from CURRFAC where TABLENO = '5'"), int64_t(1));
        QVERIFY(t.board->openCards().ok());
        QCOMPARE(t.board->MYREST.recordCount(), 1);

        // Two open bills on one table (written by another program): each
        // card opens its own.
        const int64_t first = t.bill("3", "True");
        const int64_t second = t.bill("3", "True");
        QVERIFY(t.board->openCards().ok());
        for (const int64_t id : {first, second}) {
            int row = -1;
            for (int r = 0; r < t.board->MYREST.recordCount(); ++r)
                if (t.board->MYREST.valueAt(r, t.board->MYREST.fieldByName("ID").index()).toInt() == id)
                    row = r;
            const TablesBoard::Opened o = t.board->openCard(row);
            QVERIFY(o.outcome.ok());
            QCOMPARE(o.billId.toInt(), id);
            QVERIFY(t.board->finishTable(o.billId).ok());
        }
    }

    // Two tills opening one new table number at the same moment: on every
    // way of opening it, in a hall or on a till without halls, the table
    // ends with one bill.
    void twoTillsOpenOneNewTable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("halls");
        for (const bool halls : {true, false}) {
            const char* where = halls ? "" : ", no hall";
            QTest::addRow("Open Table%s", where) << "open" << halls;
            QTest::addRow("Manage%s", where) << "manage" << halls;
            QTest::addRow("Booking%s", where) << "book" << halls;
        }
    }
    void twoTillsOpenOneNewTable() {
        QFETCH(QString, path);
        QFETCH(bool, halls);
        Till t;
        QVERIFY(t.ready);
        if (!halls) {
            t.m->pos().exec(QStringLiteral("delete from MYZALE"));
            t.m->ZALE->close();
            t.m->ZALE->open();
        }
        QVERIFY(t.board->openCards().ok());
        const Value hall = t.board->hallId();
        QCOMPARE(hall.isNull(), !halls);
        // The other till is in the middle of opening table 20, locking what
        // a till locks to start a table.
        std::promise<void> started;
        std::thread other([&] {
            db::FbConnection c(t.folder.file("POSLUMERIA.gdb"));
            c.open();
            c.begin(db::TransactionOptions{});
            c.exec("update MYZALE set ID = ID where ID = 1");
            const Value id = c.scalar("execute procedure GETNEXTC");
            c.exec("insert into CURRFAC (ID, TABLENO, IACTIVE, ZALEID) values (?, '20', 'True', ?)",
                   {id, hall});
            started.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            c.commit();
            c.close();
        });
        started.get_future().wait();
        Outcome o;
        bool booked = false;
        if (path == "open") {
            o = t.board->openTable("20").outcome;
            t.board->finishTable(Value());
        } else if (path == "manage") {
            restaurant::LineMover mover(*t.m, hall);
            if (mover.open().ok()) o = mover.openNewTable("20");
        } else {
            o = t.board->book("20", &booked);
        }
        other.join();
        if (path != "book") QVERIFY2(o.isRefused(), qPrintable(o.text()));
        QVERIFY(!booked);
        QCOMPARE(t.count("select count(*) from CURRFAC where TABLENO = '20'"), int64_t(1));
    }

    // The board's card layout is kept in "MYTOUSH" and read back by the
    // next board, only for a user who may design the screens.
    void layoutStoreFollowsUdesign_data() {
        QTest::addColumn<QString>("udesign");
        QTest::addColumn<bool>("kept");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("False") << "False" << false;
    }
    void layoutStoreFollowsUdesign() {
        QFETCH(QString, udesign);
        QFETCH(bool, kept);
        Till t;
        QVERIFY(t.ready);
        t.m->touser->edit();
        (*t.m->touser)[QStringLiteral("UDESIGN")].setValue(udesign);
        t.m->touser->post();
        int spacing = 0;
        {
            Tf_mytoush w(*t.m);
            QVERIFY2(!QFile::exists(w.toush.fileName()), qPrintable(w.toush.fileName()));
            QCOMPARE(QFileInfo(w.toush.fileName()).fileName(), QStringLiteral("MYTOUSH"));
            spacing = w.cxGrid1->spacing() + 7;
            w.cxGrid1->setSpacing(spacing);
            w.RzBitBtn3->click();  // "Exit"
            QCOMPARE(QFile::exists(w.toush.fileName()), kept);
        }
        Tf_mytoush again(*t.m);
        QCOMPARE(again.cxGrid1->spacing() == spacing, kept);
    }

    // Waiter mode: only the waiter's own cards and counts; another user's
    // table is refused; after each table the keypad comes back until a
    // valid password is typed.
    void waiterMode() {
        Till t(QStringLiteral("2222"));
        QVERIFY(t.ready);
        QCOMPARE(t.m->CurrentUserName, QStringLiteral("Waiter"));
        t.bill("1", "True", "Manager");
        t.bill("2", "True", "Waiter");
        t.bill("4", "BOOK", "Waiter");
        QVERIFY(t.board->openCards().ok());
        QCOMPARE(t.board->MYREST.recordCount(), 2);
        QCOMPARE(t.board->counts().count, int64_t(1));
        QCOMPARE(t.board->counts().total, Money::fromInt(1000));

        QList<bool> shown;
        t.dlg.ok("tablenoC", "1");
        t.board->runOpenTable(t.screen(shown, true));
        QVERIFY(shown.isEmpty());
        QCOMPARE(t.dlg.messages(), QStringList{QStringLiteral("Table Open By Another User!!!")});

        // The waiter's own table, then the log-off: Cancel and a wrong
        // password bring the keypad back.
        t.dlg.ok("tablenoC", "2").cancel("keypad").ok("keypad", "9").ok("keypad", "1111");
        t.board->runOpenTable(t.screen(shown, false));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(t.m->CurrentUserName, QStringLiteral("Cashier"));
        // Not a waiter: every table again.
        QCOMPARE(t.board->MYREST.recordCount(), 3);
        QCOMPARE(t.board->counts().count, int64_t(2));
    }

    // Booking: "0" is a table; a table with a bill is not booked again.
    void booking() {
        Till t;
        QVERIFY(t.ready);
        t.dlg.ok("tablenoC", "0");
        t.board->runBooking();
        QCOMPARE(
            t.count("select count(*) from CURRFAC where TABLENO = '0' and IACTIVE = 'BOOK' and ZALEID = 1 "
                    "and HELDBY is null"),
            int64_t(1));
        QCOMPARE(
            t.count("select count(*) from ITEMS i join CURRFAC c on c.ID = i.CURRFAC where c.TABLENO = '0'"),
            int64_t(1));
        QCOMPARE(t.board->MYREST.recordCount(), 1);

        const int64_t id = t.bill("5", "True");
        const int64_t before = t.count("select count(*) from CURRFAC");
        bool booked = true;
        QVERIFY(t.board->book(QStringLiteral("5"), &booked).ok());
        QVERIFY(!booked);
        QCOMPARE(t.count("select count(*) from CURRFAC"), before);
        QCOMPARE(t.state(id), QStringLiteral("True"));
    }

    // A booked card asks first, and loses its booking time when opened.
    void bookedCard_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }
    void bookedCard() {
        QFETCH(bool, confirmed);
        Till t;
        QVERIFY(t.ready);
        const int64_t id = t.bill("9", "BOOK");
        t.m->pos().exec(QStringLiteral("update CURRFAC set LASTTIME = ? where ID = ?"),
                        {kNow.addSecs(600), id});
        QVERIFY(t.board->openCards().ok());
        QCOMPARE(t.board->MYREST[QStringLiteral("mytime2")].asInt(), int64_t(10));
        t.dlg.answer("confirm", ui::Answer{confirmed, {}, -1, {}});
        QList<bool> shown;
        t.board->runOpenCard(0, t.screen(shown, false));
        QCOMPARE(t.dlg.asked.at(1).kind, QStringLiteral("confirm"));
        QCOMPARE(t.dlg.asked.at(1).text, QStringLiteral("You are sure to open a booked Table?"));
        QCOMPARE(shown.size(), confirmed ? 1 : 0);
        QCOMPARE(t.state(id), confirmed ? QStringLiteral("True") : QStringLiteral("BOOK"));
        QCOMPARE(t.count("select count(*) from CURRFAC where ID = ? and LASTTIME is null", {id}),
                 int64_t(confirmed ? 1 : 0));
    }

    // A card whose table was closed meanwhile on another till opens nothing.
    void goneCard() {
        Till t;
        QVERIFY(t.ready);
        const int64_t id = t.bill("7", "True");
        QVERIFY(t.board->openCards().ok());
        t.m->pos().exec(QStringLiteral("update CURRFAC set IACTIVE = 'False' where ID = ?"), {id});
        QList<bool> shown;
        t.board->runOpenCard(0, t.screen(shown, true));
        QVERIFY(shown.isEmpty());
        QCOMPARE(t.state(id), QStringLiteral("False"));
        QCOMPARE(t.board->MYREST.recordCount(), 0);
    }

    void print() {
        Till t;
        QVERIFY(t.ready);
        int printed = 0;
        t.dlg.ok("tablenoC", "4");
        t.board->runPrint([&] { ++printed; });
        QCOMPARE(printed, 0);
        QCOMPARE(t.dlg.messages(), QStringList{QStringLiteral("Wrong Table No!!!")});
        const int64_t id = t.bill("4", "True");
        t.dlg.ok("tablenoC", "4");
        t.board->runPrint([&] {
            ++printed;
            QCOMPARE((*t.m->CURRFAC)[QStringLiteral("ID")].asInt(), id);
        });
        QCOMPARE(printed, 1);
        QCOMPARE(t.count("select count(*) from CURRFAC where ID = ? and HELDBY is null", {id}), int64_t(1));
    }

    // The window on a few tables: the cards, the counts, the panel a
    // waiter does not see.
    void window() {
        Till t;
        QVERIFY(t.ready);
        t.bill("2", "True");
        const int64_t printed = t.bill("5", "True", "Manager", 2);
        t.m->pos().exec(QStringLiteral("update CURRFAC set PRN = 'True', NAME = 'Family Saad' where ID = ?"),
                        {printed});
        const int64_t booked = t.bill("9", "BOOK", "Manager", 1);
        t.m->pos().exec(QStringLiteral("update CURRFAC set LASTTIME = ?, NAME = 'Booked' where ID = ?"),
                        {QDateTime::currentDateTime().addSecs(3600), booked});
        t.bill("T1", "True", "Manager", 1, 2);
        Tf_mytoush w(*t.m);
        QCOMPARE(w.windowTitle(), QStringLiteral("Pos Touch"));
        QCOMPARE(w.cxGrid1DBCardView1->rowCount(), 3);
        QCOMPARE(w.countPanel->text(), QStringLiteral("Count: 3   Cover: 6"));
        QCOMPARE(w.totalPanel->text(), QStringLiteral("Total : 4,000.00"));
        QVERIFY(!w.RzPanel4->isHidden());
        QVERIFY(!w.RzBitBtn7->isHidden());
        const QModelIndex second = w.cxGrid1DBCardView1->index(1, 0);
        QCOMPARE(second.data(restaurant::TableCardModel::ColourRole).value<QColor>(),
                 restaurant::windowsColour(restaurant::cardcolour::kPrinted));
        // Another hall shows its own cards.
        w.hallButtons->button(1)->click();
        QCOMPARE(w.cxGrid1DBCardView1->rowCount(), 1);
        w.hallButtons->button(0)->click();

        w.resize(1280, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(w.grab().save(QDir(folder).filePath(QStringLiteral("tablesboard.png"))));
        }

        // "Cash Invoice" opens the touch cash screen, also on a till whose
        // main window opens the multi-price screen.
        t.m->pos().exec(QStringLiteral("update CONFIGS set MILTIPRICE = 1"));
        t.m->CONFIGS->refresh();
        QString opened;
        QTimer::singleShot(0, [&] {
            if (QWidget* screen = QApplication::activeModalWidget()) {
                opened = screen->objectName();
                static_cast<QDialog*>(screen)->reject();
            }
        });
        w.RzBitBtn5->click();
        QCOMPARE(opened, QStringLiteral("f_touchcash2"));

        // The restaurant closing: no right-hand panel, Manage, Delivery or
        // Mobile Auto Order.
        t.m->pos().exec(QStringLiteral("update CONFIGS set CLOSINGREST = 'True'"));
        t.m->CONFIGS->refresh();
        w.applyUserMode();
        for (QWidget* hidden : {static_cast<QWidget*>(w.RzPanel4), static_cast<QWidget*>(w.RzBitBtn7),
                                static_cast<QWidget*>(w.RzBitBtn13), static_cast<QWidget*>(w.RzBitBtn11)})
            QVERIFY(hidden->isHidden());
    }

    // A waiter's board: no right-hand panel, "Manage" or switch to the
    // delivery view (which would show nothing but the left column); a
    // waiter logging on while the delivery view shows gets the tables back.
    void waiterWindow() {
        Till t(QStringLiteral("2222"));
        QVERIFY(t.ready);
        Tf_mytoush w(*t.m);
        QVERIFY(w.RzPanel4->isHidden());
        QVERIFY(w.RzBitBtn7->isHidden());
        QVERIFY(w.RzBitBtn13->isHidden());

        t.dlg.ok("keypad", "1234");
        w.RzBitBtn6Click();  // "Log Off": the manager
        QVERIFY(!w.RzBitBtn13->isHidden());
        w.RzBitBtn13->click();
        QVERIFY(w.RzPanel5->isHidden());
        t.dlg.ok("keypad", "2222");
        w.RzBitBtn6Click();  // the waiter
        QVERIFY(!w.RzPanel5->isHidden());
        QVERIFY(w.RzPanel4->isHidden());
        QVERIFY(w.RzBitBtn13->isHidden());
        QCOMPARE(w.RzBitBtn13->text(), QStringLiteral("Delivery"));
    }
};

QTEST_MAIN(TestTables)
#include "tst_tables.moc"
