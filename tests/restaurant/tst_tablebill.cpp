// The table bill on a demo till, headless: a table's bill as the tables
// board opens it (lines in cached updates), the card taps, keys and delete
// key of the table, "Back" (lines written, tickets printed, lines sent),
// "Print" and "Close Table"; and the screen itself, rendered.

#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <atomic>
#include <thread>

#include "data/db/fbconnection.h"
#include "pdftext.h"
#include "restaurant/p_touchinv.h"
#include "restaurant/tablebill.h"
#include "restaurant/tablebill_launch.h"
#include "sale/closebill.h"
#include "sale/linecommands.h"
#include "sale/saletill.h"
#include "ui/bublinkinglabel.h"
#include "ui/p_repmodule.h"

using db::Value;

namespace {

// A query on one item, as a card of the item cards.
struct Card {
    Dataset ds{QStringLiteral("stock")};
    Card(Tposmodule& m, const QString& item) {
        ds.setConnection(&m.pos());
        ds.setSql({QStringLiteral("select * from stock where item = :item")});
        ds.setParam(QStringLiteral("item"), item);
        ds.open();
    }
};

// The demo till with a table's open bill, as the tables board leaves it
// before showing the table bill: the bill posted, its lines in cached
// updates; the session has the table bill's rules.
struct TableTill : SaleTill {
    std::unique_ptr<Trepmodule> rep;
    Value id;

    TableTill() {
        if (!ready) return;
        s.reset();
        Dataset& bills = *m->CURRFAC;
        bills.close();
        bills.setSqlLine(1, QStringLiteral(" WHERE iactive='True'"));
        bills.open();
        bills.append();
        billField("TABLENO").setValue(QStringLiteral("12"));
        billField("IACTIVE").setValue(QStringLiteral("True"));
        bills.post();
        id = billField("ID").value();
        // Opening the lines turns their cache off: it is turned on after.
        m->items->close();
        m->items->open();
        m->items->setCachedUpdates(true);
        s = std::make_unique<sale::TouchSession>(*m, pending, balance, sale::BillKind::Table);
        s->entry = sale::EntryOptions::tableBill();
        s->commands = sale::CommandOptions::tableBill();
        s->totalsOptions = sale::TotalsOptions::tableBill();
        rep = std::make_unique<Trepmodule>(*m);
    }
    void tap(const QString& item) {
        Card card(*m, item);
        sale::addCardLine(*s, card.ds);
    }
    int storedLines() {
        return int(
            m->pos().scalar(QStringLiteral("select count(*) from ITEMS where CURRFAC = ?"), {id}).toInt());
    }
    // "Burger 1 True" per line as the database holds it.
    QStringList stored() {
        QStringList out;
        for (const db::Row& r :
             m->pos()
                 .query(QStringLiteral("select DESCR, QTY, PRN from ITEMS where CURRFAC = ? order by ID"),
                        {id})
                 .rows)
            out << QStringLiteral("%1 %2 %3")
                       .arg(r[0].toString(), r[1].toMoney().toExactString(), r[2].toString());
        return out;
    }
    QString storedBill(const char* column) {
        return m->pos()
            .scalar(QStringLiteral("select %1 from CURRFAC where ID = ?").arg(QString::fromLatin1(column)),
                    {id})
            .toString();
    }
    QStringList printed(const QString& sub = {}) {
        return pdfFiles(
            folder.file(sub.isEmpty() ? QStringLiteral("printed") : QStringLiteral("printed/") + sub));
    }
    void markSentAndReload() {
        QCOMPARE(int(sale::sendTableOrder(*s, *rep).status), int(sale::CloseStatus::Sent));
        lines().last();
    }
};

}  // namespace

class TestTableBill : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Card taps stay in memory until "Back", which writes them, prints a
    // ticket per station and marks them sent.
    void cachedUntilBack() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");  // Burger, KITCHEN
        t.tap("1001");  // Espresso, BAR
        t.tap("3005");
        QCOMPARE(t.lineCount(), 3);
        QCOMPARE(t.storedLines(), 0);
        // The totals summed the cached lines.
        QVERIFY(t.billField("TOTAL").asMoney() > M("28000"));

        const sale::CloseResult r = sale::sendTableOrder(*t.s, *t.rep);
        QCOMPARE(int(r.status), int(sale::CloseStatus::Sent));
        QCOMPARE(r.stationsPrinted, QStringList({"KITCHEN", "BAR"}));
        QCOMPARE(t.stored(), QStringList({"Burger 1 True", "Espresso 1 True", "Burger 1 True"}));
        QCOMPARE(t.storedBill("IACTIVE"), QString("True"));
        const QStringList kitchen = t.printed("KITCHEN");
        QCOMPARE(kitchen.size(), 1);
        QVERIFY(pdfText(kitchen[0]).contains("Burger"));
        QVERIFY(!pdfText(kitchen[0]).contains("Espresso"));

        // Nothing new: no further ticket.
        QCOMPARE(int(sale::sendTableOrder(*t.s, *t.rep).status), int(sale::CloseStatus::Sent));
        QCOMPARE(t.printed("KITCHEN").size(), 1);
    }

    // A booked table's lines are sent but stay unsent; a held line
    // ("BOOK") neither.
    void bookedTableStaysUnsent() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        t.tap("3001");
        QVERIFY(sale::toggleBooking(*t.s));  // the sandwich is held
        t.bill().edit();
        t.billField("LASTTIME").setValue(QDateTime(QDate(2026, 1, 1), QTime(20, 30)));
        t.bill().post();
        QCOMPARE(int(sale::sendTableOrder(*t.s, *t.rep).status), int(sale::CloseStatus::Sent));
        QCOMPARE(t.stored(), QStringList({"Burger 1 False", "Chicken Sandwich 1 BOOK"}));
        QCOMPARE(t.printed("KITCHEN").size(), 1);
    }

    // A booked table holds an empty line: no kitchen ticket carries it.
    void bookedTableTicketsWithoutItsEmptyLine() {
        TableTill t;
        QVERIFY(t.ready);
        t.lines().append();
        t.lines().post();
        t.tap("3005");
        QCOMPARE(int(sale::sendTableOrder(*t.s, *t.rep).status), int(sale::CloseStatus::Sent));
        QStringList tickets = pdfFiles(t.m->setting(QStringLiteral("ORDERCHEF")));
        QCOMPARE(tickets.size(), 3);  // orderchef.fr3, orderchef2.fr3 and orderchef3.fr3
        tickets << t.printed("KITCHEN");
        for (const QString& file : tickets) {
            const QString text = pdfText(file);
            QVERIFY2(text.contains("Burger"), qPrintable(text));
            QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("(^|\\n)\\s*0\\s*(\\n|$)"))),
                     qPrintable(text));
        }
        QVERIFY(pdfText(tickets.first()).contains("1 line(s)"));
    }

    // The card tap: MYDEL 1 adds to the item's line (sent or not); a
    // printed or paid bill takes nothing.
    void cardTap_data() {
        QTest::addColumn<int>("mydel");
        QTest::addColumn<QString>("billColumn");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("MYDEL 0: two lines")
            << 0 << QString() << QStringList({"3005 1x1@14000-0", "3005 1x1@14000-0"});
        QTest::newRow("MYDEL 1: one line of 2") << 1 << QString() << QStringList({"3005 2x1@14000-0"});
        QTest::newRow("printed") << 0 << "PRN" << QStringList({"3005 1x1@14000-0"});
        QTest::newRow("paid") << 0 << "PAID" << QStringList({"3005 1x1@14000-0"});
    }
    void cardTap() {
        QFETCH(int, mydel);
        QFETCH(QString, billColumn);
        QFETCH(QStringList, expected);
        TableTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("MYDEL"), mydel);
        t.tap("3005");
        if (!billColumn.isEmpty()) {
            t.bill().edit();
            t.bill()[billColumn].setValue(QStringLiteral("True"));
            t.bill().post();
        }
        t.tap("3005");
        QCOMPARE(t.lineSummary(), expected);
    }

    // MYDEL 1 on a sent line: the line grows and stays sent.
    void cardTapOnSentLine() {
        TableTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("MYDEL"), 1);
        t.tap("3005");
        t.markSentAndReload();
        t.tap("3005");
        QCOMPARE(t.lineSummary(), QStringList({"3005 2x1@14000-0"}));
        QCOMPARE(t.line("PRN").asString(), QString("True"));
    }

    // Keys "0" to "9" on an unsent line; refused on a sent one, a numbered
    // one and on a paid bill.
    void quantityKeys() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        QVERIFY(sale::quantityKey(*t.s, 0));
        QCOMPARE(t.line("QTY").asMoney(), Money());
        QVERIFY(sale::quantityKey(*t.s, 4));
        QCOMPARE(t.line("QTY").asMoney(), M("4"));
        t.markSentAndReload();
        QVERIFY(!sale::quantityKey(*t.s, 2));
        QVERIFY(!sale::quantityDialog(*t.s));
        QCOMPARE(t.line("QTY").asMoney(), M("4"));

        t.tap("1001");
        t.lines().edit();
        t.line("CLC").setValue(M("41"));
        t.lines().post();
        QVERIFY(!sale::quantityKey(*t.s, 2));
        t.tap("1002");
        t.bill().edit();
        t.billField("PAID").setValue(QStringLiteral("True"));
        t.bill().post();
        t.lines().last();
        QVERIFY(!sale::quantityKey(*t.s, 2));
    }

    // The delete key: an unsent line goes; a sent line gets a reversing
    // line at the price it was sold for; with MYDEL 1 a password of a user
    // with POSDELETE deletes it, another password nothing.
    void deleteKey() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3001");
        QVERIFY(sale::deleteLine(*t.s));
        QCOMPARE(t.lineCount(), 0);

        t.tap("3005");
        QVERIFY(sale::quantityKey(*t.s, 3));
        t.lines().edit();
        t.line("DISCOUNT").setValue(M("10"));
        t.line("PRICE").setValue(M("13000"));
        t.lines().post();
        t.markSentAndReload();
        QVERIFY(sale::deleteLine(*t.s));
        QCOMPARE(t.lineSummary(), QStringList({"3005 3x1@13000-10", "3005 -3x1@13000-10"}));
        t.lines().last();
        QCOMPARE(t.line("PRN").asString(), QString("False"));
        QCOMPARE(t.billField("TOTAL").asMoney(), Money());

        t.set(QStringLiteral("MYDEL"), 1);
        t.lines().first();
        t.dlg.ok(QStringLiteral("password"), QStringLiteral("no such password"));
        QVERIFY(!sale::deleteLine(*t.s));
        QCOMPARE(t.lineCount(), 2);
        t.dlg.ok(QStringLiteral("password"), QStringLiteral("1234"));  // the Manager may delete
        QVERIFY(sale::deleteLine(*t.s));
        QCOMPARE(t.lineCount(), 1);
    }

    // "Discount" from the number keypad: a percentage, or an amount spread
    // over the bill; nothing of the item's own discount added.
    void discount() {
        TableTill t;
        QVERIFY(t.ready);
        t.exec(QStringLiteral("update stock set SALESDISC = 5 where ITEM = '3005'"));
        t.tap("3005");  // 14,000 less 5 %
        t.tap("1001");
        t.dlg.ok(QStringLiteral("tableno"), QStringLiteral("10"));
        QVERIFY(sale::discountAll(*t.s));
        for (const QString& l : t.lineSummary()) QVERIFY2(l.endsWith("-10"), qPrintable(l));
    }

    // "Table No : " with the number of another open table: the waiter reads
    // which table is open, and the bill keeps its number and the guests
    // being changed on it.
    void tableNumberOfAnOpenTable() {
        TableTill t;
        QVERIFY(t.ready);
        const Value other = t.m->pos().scalar(QStringLiteral("execute procedure GETNEXTC"));
        t.exec(QStringLiteral("insert into CURRFAC (ID, TABLENO, IACTIVE, ZALEID) values (?, '7', 'True', "
                              "(select ZALEID from CURRFAC where ID = ?))"),
               {other, t.id});
        t.m->CURRFAC->edit();
        t.billField("COVER").setValue(4);
        t.dlg.ok(QStringLiteral("tablenoC"), QStringLiteral("7"));
        QVERIFY(!restaurant::tableNumber(*t.s));
        QCOMPARE(t.dlg.messages(), QStringList{"Table 7 is already open: choose another number."});
        QCOMPARE(t.billField("TABLENO").asString(), QString("12"));
        t.m->CURRFAC->post();
        QCOMPARE(t.storedBill("TABLENO"), QString("12"));
        QCOMPARE(t.storedBill("COVER"), QString("4"));
        t.dlg.ok(QStringLiteral("tablenoC"), QStringLiteral("8"));
        QVERIFY(restaurant::tableNumber(*t.s));
        QCOMPARE(t.storedBill("TABLENO"), QString("8"));
    }

    // "Free Item": Cancel, like a wrong password, shows the keypad again;
    // a password with the price right frees the line.
    void freeItemAsksUntilAPassword() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        t.dlg.asked.clear();
        t.dlg.cancel(QStringLiteral("keypad"))
            .ok(QStringLiteral("keypad"), QStringLiteral("no such"))
            .ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        QVERIFY(restaurant::freeItem(*t.s));
        QCOMPARE(t.dlg.asked.size(), 3);
        QCOMPARE(t.lines()[QStringLiteral("PRICE")].asMoney(), Money());
    }

    // "Print" writes the lines, prints the bill and marks it printed; with
    // CCD "7" a printed bill is not printed again.
    void print() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        QCOMPARE(t.storedBill("PRN"), QString("True"));
        QCOMPARE(t.storedBill("DOPRN"), QString("False"));
        QCOMPARE(t.storedLines(), 1);
        QCOMPARE(t.printed().size(), 1);
        QVERIFY(pdfText(t.printed()[0]).contains("Burger"));
        QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        QCOMPARE(t.printed().size(), 2);
        t.set(QStringLiteral("CCD"), QStringLiteral("7"));
        const Outcome again = sale::printTableBill(*t.s, *t.rep);
        QVERIFY(!again.ok());
        QCOMPARE(again.text(), QString("No Previligies !!!"));
        QCOMPARE(t.printed().size(), 2);
    }

    // The line list's grounds: a held-back line and, once the bill is
    // printed, every line on the light rose of a held line (the stored
    // colour 0x00BBGGRR 13421823); white again when the bill is reopened.
    void lineGrounds() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        t.tap("1001");
        Tf_touchinv w(*t.m);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto grounds = [&w] {
            QStringList out;
            for (int row = 0; row < w.tttt->model()->rowCount(); ++row)
                out << w.tttt->model()->index(row, 1).data(Qt::BackgroundRole).value<QColor>().name();
            return out;
        };
        const QString rose = QStringLiteral("#ffcccc");
        const QString white = QStringLiteral("#ffffff");
        QCOMPARE(grounds(), QStringList({white, white}));
        w.RzLabel2Click();  // "Booking" on the current (last) line
        QCOMPARE(grounds(), QStringList({white, rose}));
        w.RzBitBtn1Click();  // "Print"
        QCOMPARE(t.storedBill("PRN"), QString("True"));
        QCOMPARE(grounds(), QStringList({rose, rose}));
        t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        w.RzBitBtn19->click();  // "Void": the bill reopened
        QCOMPARE(t.storedBill("PRN"), QString("False"));
        QCOMPARE(grounds(), QStringList({white, rose}));
    }

    // The line list's columns (Description, Qty, Total, Disc%) and the
    // customer's name in the status bar, shown steadily.
    void linesAndCustomer() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        t.lines().edit();
        t.lines()[QStringLiteral("DISCOUNT")].setValue(M("10"));
        t.lines().post();
        t.bill().edit();
        t.billField("NAME").setValue(QStringLiteral("Rami Haddad"));
        t.bill().post();
        Tf_touchinv w(*t.m);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QAbstractItemModel* model = w.tttt->model();
        QStringList captions, cells;
        for (int c = 1; c < model->columnCount(); ++c) {
            captions << model->headerData(c, Qt::Horizontal).toString();
            cells << model->index(0, c).data().toString();
        }
        QCOMPARE(captions, QStringList({"Description", "Qty", "Total", "Disc%"}));
        QCOMPARE(cells, QStringList({"Burger", "1", "12,600.00", "10"}));
        QVERIFY(w.lname->text().startsWith("Rami"));
        // Steady, to be read at any moment.
        QVERIFY(!w.lname->Blinking());
        QTest::qWait(700);
        QVERIFY(w.lname->isVisible());
    }

    // The item cards' layout is kept in "toushview" when the screen closes
    // and read back when it shows, only for a user who may design.
    void layoutStoreFollowsUdesign_data() {
        QTest::addColumn<QString>("udesign");
        QTest::addColumn<bool>("kept");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("False") << "False" << false;
    }
    void layoutStoreFollowsUdesign() {
        QFETCH(QString, udesign);
        QFETCH(bool, kept);
        TableTill t;
        QVERIFY(t.ready);
        t.m->touser->edit();
        (*t.m->touser)[QStringLiteral("UDESIGN")].setValue(udesign);
        t.m->touser->post();
        int spacing = 0;
        {
            Tf_touchinv w(*t.m);
            QCOMPARE(QFileInfo(w.toushview.fileName()).fileName(), QStringLiteral("toushview"));
            QVERIFY(!QFile::exists(w.toushview.fileName()));
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            spacing = w.cxGrid1->spacing() + 5;
            w.cxGrid1->setSpacing(spacing);
            w.accept();
            QCOMPARE(QFile::exists(w.toushview.fileName()), kept);
        }
        Tf_touchinv again(*t.m);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.cxGrid1->spacing() == spacing, kept);
    }

    // "Close Table": refused before the print; the picker cancelled leaves
    // the bill open; an account closes it, lines entered after the print
    // included.
    void closeTable() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        QCOMPARE(int(sale::closeTableOnAccount(*t.s).status), int(sale::CloseStatus::Cancelled));
        QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        QCOMPARE(int(sale::enterCode(*t.s, QStringLiteral("1001")).outcome), int(sale::EntryOutcome::Line));
        t.dlg.cancel(QStringLiteral("closetable"));
        QCOMPARE(int(sale::closeTableOnAccount(*t.s).status), int(sale::CloseStatus::Cancelled));
        QCOMPARE(t.storedBill("IACTIVE"), QString("True"));
        t.dlg.ok(QStringLiteral("closetable"), QStringLiteral("5301001"));
        QCOMPARE(int(sale::closeTableOnAccount(*t.s).status), int(sale::CloseStatus::Closed));
        QCOMPARE(t.storedBill("IACTIVE"), QString("False"));
        QCOMPARE(t.storedBill("SID"), QString("5301001"));
        QCOMPARE(t.storedBill("USER_"), t.m->CurrentUserName);
        QCOMPARE(t.storedLines(), 2);
    }

    // "Close Table" while another till writes the table's bill: the close
    // waits for it; past the wait the waiter reads in words that another
    // till is working on it, and the table stays open as it was.
    void closeTableWaitsForAnotherTill_data() {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("closes");
        QTest::newRow("the other till commits within the wait") << 700 << true;
        QTest::newRow("the other till holds past the wait") << 4000 << false;
    }
    void closeTableWaitsForAnotherTill() {
        QFETCH(int, holdMs);
        QFETCH(bool, closes);
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        t.s->lockWaitSeconds = 2;
        std::atomic<int> stage{0};
        QString otherError;
        std::thread other([&] {
            try {
                db::FbConnection c(t.folder.file("POSLUMERIA.gdb"));
                c.open();
                c.begin();
                c.exec("update CURRFAC set EXTRANOTE = 'two guests' where ID = ?", {t.id});
                stage = 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                c.commit();
                c.close();
            } catch (const std::exception& e) {
                otherError = QString::fromUtf8(e.what());
            }
            stage = 2;
        });
        while (stage == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        t.dlg.ok(QStringLiteral("closetable"), QStringLiteral("5301001"));
        const sale::CloseResult r = sale::closeTableOnAccount(*t.s);
        other.join();
        QCOMPARE(otherError, QString());
        if (closes) {
            QCOMPARE(int(r.status), int(sale::CloseStatus::Closed));
            QCOMPARE(t.storedBill("IACTIVE"), QString("False"));
            QCOMPARE(t.storedBill("EXTRANOTE"), QString("two guests"));
            return;
        }
        QCOMPARE(int(r.status), int(sale::CloseStatus::Failed));
        const QString said = t.dlg.messages().join('|');
        QVERIFY2(said.contains(db::lockConflictMessage()) && !said.contains("deadlock", Qt::CaseInsensitive),
                 qPrintable(said));
        QCOMPARE(t.storedBill("IACTIVE"), QString("True"));
    }

    // "Close Credit": every line takes the card's discount, whatever it had;
    // the bill is charged to the card's account and closed.
    void closeCredit() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        t.tap("1001");
        t.lines().edit();
        t.line("DISCOUNT").setValue(M("30"));
        t.lines().post();
        QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        ui::Answer card;
        card.accepted = true;
        card.text = "9001";
        card.extra = {{"SID", "4111001"}, {"SNAME", "Nassar Trading"}, {"DISCOUNT", "15"}};
        t.dlg.answer("barcode", card);
        QCOMPARE(int(sale::closeTableOnCard(*t.s).status), int(sale::CloseStatus::Closed));
        QCOMPARE(t.storedBill("IACTIVE"), QString("False"));
        QCOMPARE(t.storedBill("SID"), QString("4111001"));
        QCOMPARE(t.storedBill("SDISC"), QString("15"));
        const db::Result lines = t.m->pos().query(
            QStringLiteral("select DISCOUNT, SID, TOTAL from ITEMS where CURRFAC = ? order by ID"), {t.id});
        QCOMPARE(int(lines.rows.size()), 2);
        Money sum;
        for (const db::Row& r : lines.rows) {
            QCOMPARE(r[0].toMoney(), M("15"));
            QCOMPARE(r[1].toString(), QString("4111001"));
            sum += r[2].toMoney();
        }
        QCOMPARE(sum, M("17000") * M("0.85"));
    }

    // "Back" whose lines cannot be written keeps the screen and its lines
    // and says so; once the write works, "Back" sends them and leaves.
    void backKeepsOrderWhenWriteFails() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        t.m->pos().exec("CREATE EXCEPTION NO_LINES 'no lines today'");
        t.m->pos().exec(
            "CREATE TRIGGER ITEMS_REFUSE FOR ITEMS BEFORE INSERT AS BEGIN EXCEPTION NO_LINES; END");
        Tf_touchinv w(*t.m);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.RzBitBtn8->click();
        QVERIFY(w.isVisible());
        QVERIFY(w.RzBitBtn8->isEnabled());
        QVERIFY(t.dlg.messages().contains(Tf_touchinv::kOrderKept));
        QCOMPARE(t.lineCount(), 1);
        QCOMPARE(t.storedLines(), 0);

        t.m->pos().exec("DROP TRIGGER ITEMS_REFUSE");
        w.RzBitBtn8->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(t.stored(), QStringList({"Burger 1 True"}));
    }

    // Lines that cannot be marked sent are not reported as sent.
    void notMarkedIsNotSent() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        t.m->pos().exec("CREATE EXCEPTION NOT_SENT 'not now'");
        t.m->pos().exec(
            "CREATE TRIGGER ITEMS_UNSENT FOR ITEMS BEFORE UPDATE AS BEGIN IF (NEW.PRN = 'True') "
            "THEN EXCEPTION NOT_SENT; END");
        const sale::CloseResult r = sale::sendTableOrder(*t.s, *t.rep);
        QVERIFY(r.status != sale::CloseStatus::Sent);
        QCOMPARE(t.stored(), QStringList({"Burger 1 False"}));
    }

    // Enter in the entry field adds the typed or scanned code; Enter on an
    // empty field runs "Cash In".
    void enterInEntryField() {
        TableTill t;
        QVERIFY(t.ready);
        Tf_touchinv w(*t.m);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.e_bar->setText("3005");
        QTest::keyClick(w.e_bar, Qt::Key_Return);
        QCOMPARE(t.lineCount(), 1);
        QVERIFY(w.isVisible());
        QVERIFY(w.e_bar->text().isEmpty());
        t.dlg.cancel("helpdesk");
        QTest::keyClick(w.e_bar, Qt::Key_Enter);
        QCOMPARE(t.dlg.asked.last().kind, QString("helpdesk"));
        QCOMPARE(t.lineCount(), 1);
        QVERIFY(w.isVisible());
    }

    // "Close Credit" is one transaction: a line that cannot take the card
    // leaves the bill open on its own account with every line as it was.
    void closeCreditAllOrNothing() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        t.tap("1001");
        QVERIFY(sale::printTableBill(*t.s, *t.rep).ok());
        const QString account = t.storedBill("SID");
        t.m->pos().exec("CREATE EXCEPTION NO_CARD 'no card'");
        t.m->pos().exec(
            "CREATE TRIGGER ITEMS_NO_CARD FOR ITEMS BEFORE UPDATE AS BEGIN IF (NEW.ITEM = '1001' "
            "AND NEW.SID = '4111001') THEN EXCEPTION NO_CARD; END");
        ui::Answer card;
        card.accepted = true;
        card.text = "9001";
        card.extra = {{"SID", "4111001"}, {"SNAME", "Nassar Trading"}, {"DISCOUNT", "15"}};
        t.dlg.answer("barcode", card);
        QCOMPARE(int(sale::closeTableOnCard(*t.s).status), int(sale::CloseStatus::Failed));
        QCOMPARE(t.storedBill("IACTIVE"), QString("True"));
        QCOMPARE(t.storedBill("SID"), account);
        QCOMPARE(t.storedBill("NAME"), QString());
        QCOMPARE(t.m->pos()
                     .scalar("select count(*) from ITEMS where CURRFAC = ? and (SID = '4111001' or "
                             "DISCOUNT = 15)",
                             {t.id})
                     .toInt(),
                 int64_t(0));
        QCOMPARE(t.billField("SID").asString(), account);

        // Once the card can be taken, the same screen closes on it.
        t.m->pos().exec("DROP TRIGGER ITEMS_NO_CARD");
        t.dlg.answer("barcode", card);
        QCOMPARE(int(sale::closeTableOnCard(*t.s).status), int(sale::CloseStatus::Closed));
        QCOMPARE(t.storedBill("SID"), QString("4111001"));
    }

    // After "Open Invoice After Print" "Close Table" is off again, while
    // "Close Credit" and "CLose To Room" stay on and close the bill.
    void closingsAfterReopen() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        Tf_touchinv w(*t.m);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.RzBitBtn1Click();  // "Print"
        QVERIFY(w.btnclose->isEnabled());
        t.dlg.ok("keypad", "1234");
        w.OpenInvoiceAfterPrint1Click();
        QCOMPARE(t.storedBill("PRN"), QString("False"));
        QVERIFY(!w.btnclose->isEnabled());
        QVERIFY(w.rzcedit->isEnabled());
        QVERIFY(w.RzBitBtn21->isEnabled());
        ui::Answer card;
        card.accepted = true;
        card.text = "9001";
        card.extra = {{"SID", "4111001"}, {"SNAME", "Nassar Trading"}, {"DISCOUNT", "0"}};
        t.dlg.answer("barcode", card);
        w.rzcedit->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(t.storedBill("IACTIVE"), QString("False"));
        QCOMPARE(t.storedBill("SID"), QString("4111001"));
    }

    // The board's ways in: the screen shown until "Back" (OK, the order
    // sent, the window freed), and "Print" without showing it.
    void launch() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        QTimer::singleShot(0, [] {
            QVERIFY(f_touchinv && f_touchinv->isVisible());
            f_touchinv->RzBitBtn8->click();
        });
        QVERIFY(restaurant::showTableBill(*t.m, nullptr, false));
        QVERIFY(!f_touchinv);
        QCOMPARE(t.stored(), QStringList({"Burger 1 True"}));

        restaurant::printTableBill(*t.m, nullptr);
        QVERIFY(!f_touchinv);
        QCOMPARE(t.storedBill("PRN"), QString("True"));
    }

    // The pole display's text.
    void poleText_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("port 3, short name") << 3 << "Cafe Lune"
                                            << QByteArray(
                                                   "\x0c"
                                                   "Cafe Lune...........Your amount = 12.500");
        QTest::newRow("port 1, long name")
            << 1 << "The Very Long Restaurant" << QByteArray("\x1b@The Very Long RestauYour amount = 12.500");
        QTest::newRow("port 1, no name")
            << 1 << "" << QByteArray("\x1b@....................Your amount = 12.500");
        QTest::newRow("port 0") << 0 << "Cafe" << QByteArray();
    }
    void poleText() {
        QFETCH(int, port);
        QFETCH(QString, company);
        QFETCH(QByteArray, expected);
        QCOMPARE(restaurant::poleDisplayText(port, company, M("12.5")), expected);
    }

    // The screen on a table with lines, rendered at its design size.
    void screen() {
        TableTill t;
        QVERIFY(t.ready);
        t.tap("3005");
        t.tap("1001");
        t.tap("5001");
        Tf_touchinv w(*t.m);
        QCOMPARE(f_touchinv, &w);
        w.resize(1280, 719);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        QCOMPARE(w.findChild<QPushButton*>("RzBitBtn8")->text(), QString("Back"));
        QVERIFY(!w.btnclose->isEnabled());
        QCOMPARE(w.tttt->model()->rowCount(), 3);
        const QString shots = qEnvironmentVariable("TILL_SCREENSHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QVERIFY(w.grab().save(shots + "/touchinv.png"));
            for (const QSize size : {QSize(1024, 768), QSize(1280, 1024)}) {
                w.resize(size);
                QTest::qWait(50);
                QVERIFY(w.grab().save(shots + QStringLiteral("/touchinv-%1.png").arg(size.width())));
            }
            w.resize(1280, 719);
        }
        // At 1024×768 every command's caption is whole.
        w.resize(1024, 768);
        QTest::qWait(50);
        for (QPushButton* b : w.RzPanel9->findChildren<QPushButton*>())
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->contentsRect().width(),
                     qPrintable(b->text()));
        w.resize(1280, 719);
        w.RzBitBtn1Click();  // "Print"
        QVERIFY(w.btnclose->isEnabled());
        QCOMPARE(t.storedLines(), 3);
        // "Void" (Open Invoice After Print) asks on the password keypad.
        t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        w.RzBitBtn19->click();
        QCOMPARE(t.dlg.asked.last().kind, QStringLiteral("keypad"));
        QCOMPARE(t.storedBill("PRN"), QString("False"));
        QVERIFY(!w.btnclose->isEnabled());
    }
};

QTEST_MAIN(TestTableBill)
#include "tst_tablebill.moc"
