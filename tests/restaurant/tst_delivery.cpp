// Delivery orders on a demo till: a new delivery for a customer (one in
// the restaurant view, one after another in the delivery view), a delivery
// left without lines, opening a delivery from its card and by its number,
// a delivery gone or held by another till, the drivers' check (giving a
// bill to a driver, taking it back, closing one or all, the closing right)
// and the board in its delivery view.
//
// Pictures: with TILL_SCREENSHOTS set to a folder, "window" writes
// deliverypanel.png, deliveryboard.png and deliverycheck.png there.

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "data/datasetmodel.h"
#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "platform/translator.h"
#include "restaurant/delivery.h"
#include "restaurant/deliverycards.h"
#include "restaurant/deliverycheck.h"
#include "restaurant/p_deliv.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/p_touchinv.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/bublinkinglabel.h"
#include "ui/p_mychef.h"

using db::Value;
using restaurant::DeliveryBoard;
using restaurant::DeliveryCheck;
using restaurant::TablesBoard;

namespace {

struct Till {
    TillTestFolder folder;
    ScriptedDialogs dlg;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<TablesBoard> tables;
    std::unique_ptr<DeliveryBoard> board;
    bool ready = false;
    Till() {
        dlg.ok("keypad", "1234");
        m = std::make_unique<Tposmodule>();
        ready = m->DataModuleCreate() == Tposmodule::StartResult::Ready;
        if (!ready) return;
        tables = std::make_unique<TablesBoard>(*m);
        board = std::make_unique<DeliveryBoard>(*m, *tables);
    }
    int64_t count(const char* sql, const QList<Value>& params = {}) {
        return m->pos().scalar(QString::fromLatin1(sql), params).toInt();
    }
    // A bill numbered `autoNo` in state `state`, with `lines` lines.
    int64_t bill(int autoNo, const char* state, const char* chef = "", int lines = 1,
                 const char* table = "Delivery") {
        const int64_t id = m->pos().scalar(QStringLiteral("execute procedure GETNEXTC")).toInt();
        m->pos().exec(QStringLiteral("insert into CURRFAC (ID, AUTONO, TABLENO, IACTIVE, USER_, CHEF, NAME, "
                                     "TOTAL) values (?, ?, ?, ?, 'Manager', ?, 'Customer', ?)"),
                      {id, autoNo, QString::fromLatin1(table), QString::fromLatin1(state),
                       QString::fromLatin1(chef), Money::fromInt(1000 * lines)});
        for (int i = 0; i < lines; ++i)
            m->pos().exec(QStringLiteral("insert into ITEMS (ID, CURRFAC, ITEM, QTY, PRICE, TOTAL) "
                                         "values (gen_id(GENITEMS, 1), ?, '1001', 1, 1000, 1000)"),
                          {id});
        return id;
    }
    QString column(const char* column, int64_t id) {
        return m->pos()
            .scalar(QStringLiteral("select %1 from CURRFAC where ID = ?").arg(QLatin1String(column)), {id})
            .toString();
    }
    // The table bill screen: checks that the delivery is current, held by
    // this till and its lines written at once; with `addLine` it adds one.
    DeliveryBoard::ShowBill screen(int& shown, bool addLine, bool result = true) {
        return [this, &shown, addLine, result] {
            ++shown;
            const Value id = (*m->CURRFAC)[QStringLiteral("ID")].value();
            if (count("select count(*) from CURRFAC where ID = ? and HELDBY = CURRENT_CONNECTION", {id}) != 1)
                qWarning() << "the delivery is not held by this till";
            if (m->items->cachedUpdates()) qWarning() << "the delivery's lines are cached";
            if (addLine) {
                Dataset& lines = *m->items;
                lines.append();
                lines[QStringLiteral("ITEM")].setValue(QStringLiteral("1001"));
                lines.post();
            }
            return result;
        };
    }
};

// The customer window answering these customers, then Cancel.
DeliveryBoard::PickCustomer customers(QList<sale::ChosenCustomer> list, int& asked) {
    return [list, &asked]() mutable -> std::optional<sale::ChosenCustomer> {
        ++asked;
        if (list.isEmpty()) return std::nullopt;
        return list.takeFirst();
    };
}

}  // namespace

class TestDelivery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    void cardColours() {
        QCOMPARE(restaurant::deliveryCardColour(QStringLiteral("True")), restaurant::cardcolour::kPrinted);
        for (const char* prn : {"False", "", "BOOK"})
            QCOMPARE(restaurant::deliveryCardColour(QString::fromLatin1(prn)), restaurant::cardcolour::kBase);
        QCOMPARE(DeliveryBoard::numberOf(QStringLiteral(" 57 ")), int64_t(57));
        QCOMPARE(DeliveryBoard::numberOf(QStringLiteral("5x")), int64_t(0));
        QCOMPARE(DeliveryBoard::numberOf(QString()), int64_t(0));
    }

    // New Delivery: in the restaurant view one delivery; in the delivery
    // view the customer window comes back after each delivery taken until it
    // is cancelled. Each is a "D" bill on "Delivery" for its customer, its
    // lines written at once, let go afterwards.
    void newDelivery_data() {
        QTest::addColumn<bool>("deliveryView");
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("asked");
        QTest::newRow("restaurant view") << false << 1 << 1;
        QTest::newRow("delivery view") << true << 2 << 3;
    }
    void newDelivery() {
        QFETCH(bool, deliveryView);
        QFETCH(int, taken);
        QFETCH(int, asked);
        Till t;
        QVERIFY(t.ready);
        t.board->setDeliveryView(deliveryView);
        int pickCount = 0;
        int shown = 0;
        const int done = t.board->runNewDelivery(
            customers({{7, QStringLiteral("Saad"), {}}, {8, QStringLiteral("Rami"), {}}}, pickCount),
            t.screen(shown, true));
        QCOMPARE(done, taken);
        QCOMPARE(pickCount, asked);
        QCOMPARE(shown, taken);
        QCOMPARE(
            t.count("select count(*) from CURRFAC where IACTIVE = 'D' and TABLENO = 'Delivery' and NAME = "
                    "'Saad' and CONTACT = 7 and HELDBY is null"),
            int64_t(1));
        QCOMPARE(
            t.count("select count(*) from CURRFAC where IACTIVE = 'D' and NAME = 'Rami' and CONTACT = 8"),
            int64_t(taken - 1));
        QCOMPARE(
            t.count("select count(*) from ITEMS i join CURRFAC c on c.ID = i.CURRFAC where c.IACTIVE = 'D'"),
            int64_t(taken));
        QCOMPARE(t.board->MYORDER.recordCount(), taken);
        QVERIFY(t.dlg.messages().isEmpty());
    }

    // A delivery left without lines is removed, whatever the screen
    // returned; a cancelled customer window makes no bill; a screen that
    // does not return OK ends the round in the delivery view too.
    void noDelivery_data() {
        QTest::addColumn<int>("customers");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("shown");
        QTest::newRow("customer cancelled") << 0 << true << 0;
        QTest::newRow("no lines, OK") << 1 << true << 1;
        QTest::newRow("no lines, cancelled") << 2 << false << 1;
    }
    void noDelivery() {
        QFETCH(int, customers);
        QFETCH(bool, result);
        QFETCH(int, shown);
        Till t;
        QVERIFY(t.ready);
        t.board->setDeliveryView(true);
        const int64_t before = t.count("select count(*) from CURRFAC");
        QList<sale::ChosenCustomer> list;
        for (int i = 0; i < customers; ++i) list << sale::ChosenCustomer{i + 1, QStringLiteral("C"), {}};
        int asked = 0;
        int screens = 0;
        t.board->runNewDelivery(::customers(list, asked), t.screen(screens, false, result));
        QCOMPARE(screens, shown);
        QCOMPARE(t.count("select count(*) from CURRFAC"), before);
    }

    // A card tap and Delivery By No open the delivery; a number that is not
    // a delivery's, or not a number, opens nothing; a delivery left without
    // lines is removed.
    void openByNumber_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("shown");
        QTest::newRow("its number") << "57" << 1;
        QTest::newRow("another number") << "58" << 0;
        QTest::newRow("not a number") << "abc" << 0;
    }
    void openByNumber() {
        QFETCH(QString, entry);
        QFETCH(int, shown);
        Till t;
        QVERIFY(t.ready);
        const int64_t id = t.bill(57, "D");
        t.bill(58, "True", "", 1, "4");  // an open table is not a delivery
        QVERIFY(t.board->openOrders().ok());
        t.dlg.ok("myinput", entry);
        int screens = 0;
        int64_t onBill = 0;
        t.board->runByNumber([&]() -> bool {
            ++screens;
            onBill = (*t.m->CURRFAC)[QStringLiteral("ID")].asInt();
            // The screen removes the line: the delivery is then removed.
            t.m->items->first();
            t.m->items->remove();
            return true;
        });
        QCOMPARE(t.dlg.asked.last().text, QStringLiteral("Enter Delivery No : "));
        QCOMPARE(screens, shown);
        if (shown) QCOMPARE(onBill, id);
        QCOMPARE(t.count("select count(*) from CURRFAC where ID = ?", {id}), int64_t(1 - shown));
    }

    void byNumberWithoutDeliveries() {
        Till t;
        QVERIFY(t.ready);
        QVERIFY(t.board->openOrders().ok());
        const int asked = t.dlg.asked.size();
        int screens = 0;
        t.board->runByNumber(t.screen(screens, false));
        QCOMPARE(t.dlg.asked.size(), asked);
        QCOMPARE(screens, 0);
    }

    // A card whose delivery was closed meanwhile opens nothing; one another
    // till is working on is refused and stays as it is.
    void cardGoneOrHeld() {
        Till t;
        QVERIFY(t.ready);
        const int64_t gone = t.bill(60, "D");
        const int64_t held = t.bill(61, "D");
        QVERIFY(t.board->openOrders().ok());
        t.m->pos().exec(QStringLiteral("update CURRFAC set IACTIVE = 'False' where ID = ?"), {gone});
        db::FbConnection other(t.folder.file("POSLUMERIA.gdb"));
        other.open();
        QCOMPARE(other.exec("update CURRFAC set HELDBY = CURRENT_CONNECTION where ID = ?", {held}),
                 int64_t(1));
        int screens = 0;
        t.board->runOpenCard(0, t.screen(screens, true));
        QCOMPARE(screens, 0);
        QCOMPARE(t.column("IACTIVE", gone), QStringLiteral("False"));
        QCOMPARE(t.board->MYORDER.recordCount(), 1);
        t.board->runOpenCard(0, t.screen(screens, true));
        QCOMPARE(screens, 0);
        QCOMPARE(t.dlg.messages(), QStringList{QStringLiteral("This bill is open on another till.")});
        other.close();
        t.board->runOpenCard(0, t.screen(screens, true));
        QCOMPARE(screens, 1);
        QCOMPARE(t.count("select count(*) from ITEMS where CURRFAC = ?", {held}), int64_t(2));
    }

    // Delivery Check: a number typed gives that delivery to the driver; an
    // open table or a closed bill with that number keeps its waiter and is
    // said; a text that is not a number does nothing; no driver, nothing
    // given; Uncheck takes a bill back.
    void assignAndUncheck() {
        Till t;
        QVERIFY(t.ready);
        const int64_t delivery = t.bill(70, "D");
        const int64_t table = t.bill(71, "True", "Waiter", 1, "5");
        const int64_t closed = t.bill(72, "False", "Waiter");
        DeliveryCheck check(*t.m);
        check.driver = QStringLiteral("Driver1");
        QVERIFY(check.open().ok());
        QCOMPARE(check.Query1.recordCount(), 0);
        Outcome o = check.assign(QStringLiteral("71"));
        QVERIFY(o.isRefused());
        QCOMPARE(o.message(), QStringLiteral("No delivery in progress has the number 71."));
        QCOMPARE(t.column("CHEF", table), QStringLiteral("Waiter"));
        QVERIFY(check.assign(QStringLiteral("72")).isRefused());
        QCOMPARE(t.column("CHEF", closed), QStringLiteral("Waiter"));
        QVERIFY(check.assign(QStringLiteral("x70")).ok());
        QCOMPARE(t.column("CHEF", delivery), QString());
        check.driver = QStringLiteral(" ");
        QVERIFY(check.assign(QStringLiteral("70")).isRefused());
        QCOMPARE(t.column("CHEF", delivery), QString());
        check.driver = QStringLiteral("Driver1");
        QVERIFY(check.assign(QStringLiteral("70")).ok());
        QCOMPARE(check.Query1.recordCount(), 1);
        QCOMPARE(check.Query1[QStringLiteral("AUTONO")].asInt(), int64_t(70));
        QVERIFY(check.showPaid(true).ok());
        QCOMPARE(check.Query1.recordCount(), 0);
        QVERIFY(check.showPaid(false).ok());
        QVERIFY(check.uncheck(0).ok());
        QCOMPARE(t.column("CHEF", delivery), QString());
        QCOMPARE(check.Query1.recordCount(), 0);
    }

    // "Driver Manager": a cancelled picker or one without a name opens no
    // Delivery Check, whoever was the driver before.
    void driverPicker_data() {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("driver");
        QTest::newRow("cancelled") << false << "Driver2"
                                   << "";
        QTest::newRow("no name") << true << ""
                                 << "";
        QTest::newRow("chosen") << true << "Driver2"
                                << "Driver2";
    }
    void driverPicker() {
        QFETCH(bool, accepted);
        QFETCH(QString, name);
        QFETCH(QString, driver);
        Till t;
        QVERIFY(t.ready);
        SelectedChefName = QStringLiteral("Driver1");
        Tf_mytoush w(*t.m);
        if (accepted)
            t.dlg.ok("mychef", name);
        else
            t.dlg.cancel("mychef");
        QString opened;
        QTimer::singleShot(0, [&] {
            if (auto* check = qobject_cast<Tf_deliverycheck*>(QApplication::activeModalWidget())) {
                opened = check->Edit1->text();
                check->reject();
            }
        });
        w.RzBitBtn8->click();
        QCOMPARE(opened, driver);
    }

    // "Close All Invoices" with five unpaid deliveries: none unpaid, five
    // paid. A user without the closing right closes nothing; a delivery
    // another till is working on stays open.
    void closeAll_data() {
        QTest::addColumn<QString>("closeTable");
        QTest::addColumn<bool>("heldElsewhere");
        QTest::addColumn<int>("unpaid");
        QTest::addColumn<int>("paid");
        QTest::newRow("all closed") << "True" << false << 0 << 5;
        QTest::newRow("no closing right") << "False" << false << 5 << 0;
        QTest::newRow("one held by another till") << "True" << true << 1 << 4;
    }
    void closeAll() {
        QFETCH(QString, closeTable);
        QFETCH(bool, heldElsewhere);
        QFETCH(int, unpaid);
        QFETCH(int, paid);
        Till t;
        QVERIFY(t.ready);
        QList<int64_t> ids;
        for (int no = 80; no < 85; ++no) ids << t.bill(no, "D", "Driver1");
        t.bill(90, "D", "Driver2");
        db::FbConnection other(t.folder.file("POSLUMERIA.gdb"));
        other.open();
        if (heldElsewhere)
            other.exec("update CURRFAC set HELDBY = CURRENT_CONNECTION where ID = ?", {ids[2]});
        t.m->touser->edit();
        (*t.m->touser)[QStringLiteral("CLOSETABLE")].setValue(closeTable);
        t.m->touser->post();
        DeliveryCheck check(*t.m);
        check.driver = QStringLiteral("Driver1");
        QVERIFY(check.open().ok());
        QCOMPARE(check.Query1.recordCount(), 5);
        t.dlg.ok("confirm");
        check.runCloseAll();
        QCOMPARE(check.Query1.recordCount(), unpaid);
        QVERIFY(check.showPaid(true).ok());
        QCOMPARE(check.Query1.recordCount(), paid);
        QCOMPARE(t.count("select count(*) from CURRFAC where CHEF = 'Driver2' and IACTIVE = 'D'"),
                 int64_t(1));
        if (closeTable == QLatin1String("False")) QCOMPARE(t.dlg.asked.last().kind, QStringLiteral("keypad"));
        if (heldElsewhere)
            QCOMPARE(
                t.dlg.messages(),
                QStringList{QStringLiteral("This delivery is already closed, or open on another till.")});
    }

    void closeSelected() {
        Till t;
        QVERIFY(t.ready);
        const int64_t first = t.bill(80, "D", "Driver1");
        const int64_t second = t.bill(81, "D", "Driver1");
        DeliveryCheck check(*t.m);
        check.driver = QStringLiteral("Driver1");
        QVERIFY(check.open().ok());
        t.dlg.cancel("confirm");
        check.runCloseSelected(1);
        QCOMPARE(t.dlg.asked.last().text, QStringLiteral("Are You Sure To Close The Active Invoice???"));
        QCOMPARE(t.column("IACTIVE", second), QStringLiteral("D"));
        t.dlg.ok("confirm");
        check.runCloseSelected(1);
        QCOMPARE(t.column("IACTIVE", second), QStringLiteral("False"));
        QCOMPARE(t.column("IACTIVE", first), QStringLiteral("D"));
        QCOMPARE(check.Query1.recordCount(), 1);
    }

    // A delivery card's heading is its number under the word for number in
    // the board's language ("N° 57"), never the answer "No" ("Non 57").
    void cardHeadingInTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("heading");
        QTest::newRow("English") << 1 << QStringLiteral("No. 57");
        QTest::newRow("French") << 3 << QStringLiteral("N° 57");
        QTest::newRow("Arabic") << 2 << QStringLiteral("رقم \u206657\u2069");
    }
    void cardHeadingInTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, heading);
        Till t;
        QVERIFY(t.ready);
        t.bill(57, "D", "Driver1", 2);
        QVERIFY(platform::translator().setDictionaryFile(
            QStringLiteral(TILL_SOURCE_DIR "/templates/poslumeria.mld")));
        Tf_mytoush w(*t.m);
        platform::translator().setLanguage(language);
        const QString shown =
            w.cxGridDBCardView1->index(0, 0).data(restaurant::DeliveryCardModel::HeadingRole).toString();
        platform::translator().setLanguage(1);
        QCOMPARE(shown, heading);
    }

    // The delivery's table bill names the bill's customer in its status
    // bar, as a table names its guest: a new delivery and one opened from
    // its card.
    void customerOnTheTableBill_data() {
        QTest::addColumn<bool>("fromCard");
        QTest::newRow("new delivery") << false;
        QTest::newRow("from its card") << true;
    }
    void customerOnTheTableBill() {
        QFETCH(bool, fromCard);
        Till t;
        QVERIFY(t.ready);
        Value id;
        if (fromCard) {
            id = Value(t.bill(61, "D"));
            t.m->pos().exec(
                QStringLiteral("update CURRFAC set NAME = 'Omar Saleh', CONTACT = 3 where ID = ?"), {id});
            QVERIFY(t.board->openOrders());
            const TablesBoard::Opened opened = t.board->openDelivery(id);
            QVERIFY(opened.outcome);
        } else {
            const TablesBoard::Opened opened = t.board->newDelivery({3, QStringLiteral("Omar Saleh"), {}});
            QVERIFY(opened.outcome);
            id = opened.billId;
        }
        QCOMPARE(t.column("NAME", id.toInt()), QStringLiteral("Omar Saleh"));
        Tf_touchinv w(*t.m);
        w.resize(1024, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.lname->toolTip(), QStringLiteral("Omar Saleh"));
        QTRY_COMPARE(w.lname->text(), QStringLiteral("Omar Saleh"));
        // Shown whenever the cashier looks, not a third of the time.
        for (int i = 0; i < 8; ++i) {
            QVERIFY2(w.lname->isVisible(), qPrintable(QString::number(i)));
            QTest::qWait(100);
        }
    }

    // The board: the delivery cards, the view switch and its counts; the
    // Delivery Check window on a driver.
    void window() {
        Till t;
        QVERIFY(t.ready);
        const int64_t printed = t.bill(57, "D", "Driver1", 2);
        t.m->pos().exec(QStringLiteral("update CURRFAC set PRN = 'True', NAME = 'Family Saad' where ID = ?"),
                        {printed});
        t.bill(58, "D", "", 1);
        t.bill(59, "True", "Waiter", 3, "4");
        Tf_mytoush w(*t.m);
        QCOMPARE(w.cxGridDBCardView1->rowCount(), 2);
        const QModelIndex first = w.cxGridDBCardView1->index(0, 0);
        QCOMPARE(first.data(Qt::DisplayRole).toString(), QStringLiteral("57"));
        QCOMPARE(first.data(restaurant::DeliveryCardModel::ColourRole).value<QColor>(),
                 restaurant::windowsColour(restaurant::cardcolour::kPrinted));
        QCOMPARE(
            w.cxGridDBCardView1->index(1, 0).data(restaurant::DeliveryCardModel::ColourRole).value<QColor>(),
            restaurant::windowsColour(restaurant::cardcolour::kBase));
        w.resize(1280, 800);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.countPanel->text().startsWith(QStringLiteral("Count: 1 ")));
        const QString folder = qEnvironmentVariable("TILL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(w.grab().save(QDir(folder).filePath(QStringLiteral("deliverypanel.png"))));
        }

        w.RzBitBtn13->click();
        QCOMPARE(w.RzBitBtn13->text(), QStringLiteral("Restaurent"));
        QVERIFY(w.RzPanel5->isHidden());
        QVERIFY(w.cxGrid3->isHidden());
        QTRY_VERIFY(w.RzPanel4->width() > 600);
        QVERIFY(w.countPanel->text().startsWith(QStringLiteral("Count: 2 ")));
        QCOMPARE(w.totalPanel->text(), QStringLiteral("Total : 3,000.00"));
        if (!folder.isEmpty())
            QVERIFY(w.grab().save(QDir(folder).filePath(QStringLiteral("deliveryboard.png"))));
        w.RzBitBtn13->click();
        QCOMPARE(w.RzBitBtn13->text(), QStringLiteral("Delivery"));
        QVERIFY(!w.RzPanel5->isHidden());
        QTRY_COMPARE(w.RzPanel4->width(), 250);
        QVERIFY(w.countPanel->text().startsWith(QStringLiteral("Count: 1 ")));

        Tf_deliverycheck check(*t.m);
        QCOMPARE(check.windowTitle(), QStringLiteral("Delivery Check"));
        check.Edit1->setText(QStringLiteral("Driver1"));
        check.show();
        QVERIFY(QTest::qWaitForWindowExposed(&check));
        QCOMPARE(check.gridModel->rowCount(), 1);
        QCOMPARE(check.gridModel->headerData(0, Qt::Horizontal).toString(), QStringLiteral("No"));
        // The bill's discount is a column of the list, hidden.
        QCOMPARE(check.gridModel->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Discount"));
        QVERIFY(check.cxGrid1DBTableView1->isColumnHidden(4));
        check.RzButtonEdit1->setText(QStringLiteral("58"));
        QTest::keyClick(check.RzButtonEdit1, Qt::Key_Return);
        QCOMPARE(check.gridModel->rowCount(), 2);
        QVERIFY(check.RzButtonEdit1->text().isEmpty());
        if (!folder.isEmpty())
            QVERIFY(check.grab().save(QDir(folder).filePath(QStringLiteral("deliverycheck.png"))));
    }
};

QTEST_MAIN(TestDelivery)
#include "tst_delivery.moc"
