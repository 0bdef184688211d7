// The orders from the mobile devices on a demo till: the poller takes the
// waiting orders over one at a time, the lowest table number first, prints
// those that ask for it and sends every one to the kitchen; an order another
// till is taking over is left to it; a mobile card of the tables board opens
// only an order of the first hall.

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "data/db/fbconnection.h"
#include "pdftext.h"
#include "restaurant/mobilecards.h"
#include "restaurant/mobileorders.h"
#include "restaurant/mobilepanel.h"
#include "restaurant/p_mob.h"
#include "restaurant/p_mytoush.h"
#include "restaurant/tables.h"
#include "sale/saletill.h"
#include "ui/p_repmodule.h"

using db::Value;

namespace {

struct MobileTill : SaleTill {
    std::unique_ptr<Trepmodule> rep;
    MobileTill() {
        if (!ready) return;
        s.reset();
        sale::showEveryBill(*m);
        rep = std::make_unique<Trepmodule>(*m);
    }
    // A waiting order as the ordering program writes it: one burger.
    int64_t order(const char* table, const char* doprn, int hall = 1) {
        const int64_t id = m->pos().scalar(QStringLiteral("execute procedure GETNEXTC")).toInt();
        exec(QStringLiteral("insert into CURRFAC (ID, TABLENO, IACTIVE, DOPRN, USER_, ZALEID, TOTAL) "
                            "values (?, ?, 'MOB', ?, 'Mobile', ?, 14000)"),
             {id, QString::fromLatin1(table), QString::fromLatin1(doprn), hall});
        exec(QStringLiteral("insert into ITEMS (ID, CURRFAC, ITEM, DESCR, MYPRN, QTY, PRICE, TOTAL) "
                            "values (gen_id(GENITEMS, 1), ?, '3005', 'Burger', 'KITCHEN', 1, 14000, 14000)"),
             {id});
        return id;
    }
    QString column(int64_t id, const char* column) {
        return m->pos()
            .scalar(QStringLiteral("select %1 from CURRFAC where ID = ?").arg(QString::fromLatin1(column)),
                    {id})
            .toString();
    }
    QString linesSent(int64_t id) {
        return m->pos()
            .scalar(QStringLiteral("select list(PRN) from ITEMS where CURRFAC = ?"), {id})
            .toString();
    }
};

}  // namespace

class TestMobileOrders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { initTestEnvironment(); }

    // Three orders, three polls: table 3, then 5, then 7; each sent to the
    // kitchen, printed only when it asked to be; a fourth poll finds none.
    void takesOverInTableOrder() {
        MobileTill t;
        QVERIFY(t.ready);
        const int64_t seven = t.order("7", "True");
        const int64_t three = t.order("3", "False");
        const int64_t five = t.order("5", "True");
        struct Want {
            int64_t id;
            bool printed;
        };
        for (const Want& w : {Want{three, false}, Want{five, true}, Want{seven, true}}) {
            const restaurant::TakeOver r = restaurant::takeOverMobileOrder(*t.m, *t.rep);
            QVERIFY2(r.outcome.ok(), qPrintable(r.outcome.text()));
            QCOMPARE(r.billId.toInt(), w.id);
            QCOMPARE(r.printed, w.printed);
            QCOMPARE(int(r.sent), int(sale::CloseStatus::Sent));
            QCOMPARE(t.column(w.id, "IACTIVE"), QString("True"));
            QCOMPARE(t.column(w.id, "PRN"), QString(w.printed ? "True" : "False"));
            QCOMPARE(t.column(w.id, "DOPRN"), QString("False"));
            QCOMPARE(t.linesSent(w.id), QString("True"));
            QVERIFY(t.column(w.id, "HELDBY").isEmpty());  // let go
        }
        QCOMPARE(pdfFiles(t.folder.file("printed")).size(), 2);
        QCOMPARE(pdfFiles(t.folder.file("printed/KITCHEN")).size(), 3);
        const restaurant::TakeOver none = restaurant::takeOverMobileOrder(*t.m, *t.rep);
        QVERIFY(none.outcome.ok());
        QVERIFY(none.billId.isNull());
    }

    // Two tills polling at once: the order the other till holds is skipped,
    // the next one taken; once the other till has taken it over (it is no
    // longer waiting) this till never takes it again.
    void twoTillsNeverTakeOneOrder() {
        MobileTill t;
        QVERIFY(t.ready);
        const int64_t first = t.order("1", "False");
        const int64_t second = t.order("2", "False");
        db::FbConnection other(t.folder.file("POSLUMERIA.gdb"));
        other.open();
        QCOMPARE(other.exec("update CURRFAC set HELDBY = CURRENT_CONNECTION where ID = ?", {first}),
                 int64_t(1));

        restaurant::TakeOver r = restaurant::takeOverMobileOrder(*t.m, *t.rep);
        QVERIFY(r.outcome.ok());
        QCOMPARE(r.billId.toInt(), second);
        QCOMPARE(t.column(first, "IACTIVE"), QString("MOB"));

        // The other till takes it over and lets it go.
        other.exec("update CURRFAC set IACTIVE = 'True', HELDBY = null where ID = ?", {first});
        r = restaurant::takeOverMobileOrder(*t.m, *t.rep);
        QVERIFY(r.outcome.ok());
        QVERIFY(r.billId.isNull());
        QCOMPARE(t.linesSent(first), QString("False"));  // this till sent nothing of it
        other.close();
    }

    // A mobile card opens its own order, in whichever hall it was written.
    void mobileCardOpensItsOwnOrder() {
        MobileTill t;
        QVERIFY(t.ready);
        restaurant::TablesBoard board(*t.m);
        const int64_t elsewhere = t.order("8", "False", 2);
        restaurant::TablesBoard::Opened o = restaurant::openMobileCard(board, Value(elsewhere));
        QVERIFY(o.outcome.ok());
        QCOMPARE(o.billId.toInt(), elsewhere);
        QVERIFY(board.finishTable(o.billId).ok());
        QCOMPARE(t.column(elsewhere, "IACTIVE"), QString("True"));

        const int64_t here = t.order("9", "False", 1);
        QList<bool> shown;
        QString stateShown;
        bool heldShown = false;
        restaurant::runOpenMobileCard(board, Value(here), [&](bool newTable) {
            shown << newTable;
            stateShown = t.column(here, "IACTIVE");
            heldShown = !t.column(here, "HELDBY").isEmpty();
            return true;
        });
        QCOMPARE(stateShown, QString("True"));
        QVERIFY(heldShown);
        QCOMPARE(shown, QList<bool>{false});
        QCOMPARE(t.column(here, "IACTIVE"), QString("True"));  // its line keeps it
        QVERIFY(t.column(here, "HELDBY").isEmpty());
    }

    // The board's mobile cards: "Mobile" reads them again; the timer's tick
    // does nothing while the board is not the active window. The timer runs
    // only with MOB 1.
    void boardCards() {
        MobileTill t;
        QVERIFY(t.ready);
        t.order("4", "True");
        Tf_mytoush board(*t.m);
        restaurant::MobilePanel& panel = *board.mobile;
        QCOMPARE(panel.cxGridDBCardView2->rowCount(), 1);
        QCOMPARE(
            panel.cxGridDBCardView2->index(0, 0).data(restaurant::TableCardModel::ColourRole).value<QColor>(),
            restaurant::windowsColour(restaurant::mobilecolour::kPrint));
        t.order("2", "False");
        panel.BUThreadTimer1Timer();  // not active: nothing read
        QCOMPARE(panel.cxGridDBCardView2->rowCount(), 1);
        board.Label1->click();
        QCOMPARE(panel.cxGridDBCardView2->rowCount(), 2);
        QCOMPARE(panel.cxGridDBCardView2->index(0, 0).data(Qt::DisplayRole).toString(), QString("2"));
        QCOMPARE(panel.BUThreadTimer1.Delay(), 30000);

        t.set(QStringLiteral("MOB"), 1);
        board.show();
        QVERIFY(QTest::qWaitForWindowActive(&board));
        QVERIFY(panel.BUThreadTimer1.Active());
        board.hide();
        QTRY_VERIFY(!panel.BUThreadTimer1.Active());
    }

    // "Mobile Autu Order": "Auto Mobile Order" takes one order over; the
    // tick takes none while the window is not active.
    void autoOrderWindow() {
        MobileTill t;
        QVERIFY(t.ready);
        const int64_t a = t.order("6", "False");
        const int64_t b = t.order("1", "False");
        Tf_mob w(*t.m);
        QCOMPARE(w.windowTitle(), QString("Mobile Autu Order"));
        QCOMPARE(w.BUThreadTimer1.Delay(), 20000);
        w.BUThreadTimer1Timer();  // not shown, not active
        QCOMPARE(t.column(b, "IACTIVE"), QString("MOB"));
        w.Label1->click();
        QCOMPARE(t.column(b, "IACTIVE"), QString("True"));
        QCOMPARE(t.column(a, "IACTIVE"), QString("MOB"));
        QCOMPARE(w.cxGridDBCardView2->rowCount(), 1);
        QVERIFY(w.lastResult->text().contains("Table 1"));
        if (const QByteArray shots = qgetenv("TILL_SCREENSHOTS"); !shots.isEmpty()) {
            w.resize(1024, 700);
            w.show();
            QVERIFY(w.grab().save(QString::fromLocal8Bit(shots) + "/mobileautoorder.png"));
        }
    }

    // A kitchen printer that cannot print, with nobody at the till: the
    // poller says so on its window, opens no message box and keeps polling.
    void pollerProblemsDoNotStopIt() {
        MobileTill t;
        QVERIFY(t.ready);
        QFile blocker(t.folder.file("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        t.set(QStringLiteral("KITCHEN"), t.folder.file("blocked/kitchen"));
        const int64_t id = t.order("3", "False");
        Tf_mob w(*t.m);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        t.dlg.asked.clear();
        w.BUThreadTimer1Timer();
        QCOMPARE(t.column(id, "IACTIVE"), QString("True"));
        QCOMPARE(t.dlg.asked.size(), 0);
        QVERIFY2(w.lastResult->text().contains("KITCHEN"), qPrintable(w.lastResult->text()));
        QVERIFY(w.BUThreadTimer1.Active());
        // The dialogs are the till's again afterwards.
        QCOMPARE(&ui::dialogs(), static_cast<ui::Dialogs*>(&t.dlg));
    }
};

QTEST_MAIN(TestMobileOrders)
#include "tst_mobileorders.moc"
