// Customers and loyalty points on a demo till: saving a contact, the
// look-ups and their group of tills, the number the window opens with,
// cashing points off a bill, and the customer window itself.

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include "data/db/connection.h"
#include "modalwindow.h"
#include "pdftext.h"
#include "sale/contacts.h"
#include "sale/dialogs_sale.h"
#include "sale/linecommands.h"
#include "sale/p_cashinv.h"
#include "sale/p_helpdesk.h"
#include "sale/p_telep.h"
#include "sale/p_telep2.h"
#include "sale/touchtotals.h"
#include "saletill.h"
#include "ui/bublinkinglabel.h"
#include "ui/figurelabel.h"
#include "ui/p_myinput.h"
#include "ui/p_repmodule.h"
#include "ui/widgetdialogs.h"

using db::Value;

namespace {

// A bill of 100.00 in two lines (60 and 40), no discounts.
void billOf100(SaleTill& t) {
    t.addItem(QStringLiteral("8060"), M("60"));
    t.addItem(QStringLiteral("8040"), M("40"));
    sale::enterCode(*t.s, QStringLiteral("8060"));
    sale::enterCode(*t.s, QStringLiteral("8040"));
    sale::RzDBGrid1Exit(*t.m);
}

QStringList discounts(SaleTill& t) {
    QStringList out;
    Dataset& l = t.lines();
    for (int row = 0; row < l.recordCount(); ++row)
        out << l.valueAt(row, l.fieldByName(QStringLiteral("DISCOUNT")).index()).toMoney().toExactString();
    return out;
}

// A bill of 33,000 in three lines of 11,000.
void billOf33000(SaleTill& t) {
    t.addItem(QStringLiteral("8110"), M("11000"));
    for (int i = 0; i < 3; ++i) sale::enterCode(*t.s, QStringLiteral("8110"));
    sale::RzDBGrid1Exit(*t.m);
}

// In the customer window, as a cashier's hands: Omar's telephone on the
// keys and Enter, "Out  Cash Point", 10 typed into the input box and its
// OK, then "Ok" or "Cancel". Gives the points and their money as the window
// showed them after cashing.
QString cashTenPoints(Tf_telep& w, bool ok) {
    for (QChar digit : QStringLiteral("71999000"))
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("key") + digit), Qt::LeftButton);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    whenShown<Tf_myinput>([](Tf_myinput& in) {
        QTest::keyClicks(in.RzEdit1, QStringLiteral("10"));
        QTest::mouseClick(in.RzBitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(w.RzBitBtn5, Qt::LeftButton);
    QTextDocument points;
    points.setHtml(w.pointsLabel->text());
    const QString shown = (points.toPlainText() + QStringLiteral(" ") + w.amountLabel->text()).simplified();
    QTest::mouseClick(ok ? w.BitBtn1 : w.BitBtn2, Qt::LeftButton);
    return shown;
}

int movements(SaleTill& t) {
    return int(t.m->server().scalar(QStringLiteral("select count(*) from CONTACTDET")).toInt());
}

}  // namespace

class TestCustomers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void savingAContact() {
        SaleTill t;
        QVERIFY(t.ready);
        sale::ContactBook book(*t.m, sale::ContactStore::BackOffice);
        const auto before = t.m->server().scalar(QStringLiteral("select count(*) from CONTACTLIST")).toInt();

        // Three characters or fewer: nothing happens, not even a message.
        const auto shortPhone =
            book.save({QStringLiteral("123"), QStringLiteral("Ann"), {}, {}}, std::nullopt);
        QVERIFY(shortPhone.outcome.isRefused());
        QVERIFY(shortPhone.outcome.message().isEmpty());
        QCOMPARE(t.m->server().scalar(QStringLiteral("select count(*) from CONTACTLIST")).toInt(), before);

        // A blank card becomes ":" and the telephone; the contact comes back
        // with the number the back office gave it.
        const auto saved = book.save(
            {QStringLiteral("76123456"), QStringLiteral("Ann"), QStringLiteral("Rue 1"), {}}, std::nullopt);
        QVERIFY2(saved.outcome.ok(), qPrintable(saved.outcome.text()));
        QCOMPARE(saved.card, QStringLiteral(":76123456"));
        QVERIFY(saved.contact && saved.contact->id > 0);
        QCOMPARE(saved.contact->card, QStringLiteral(":76123456"));
        QCOMPARE(saved.contact->address1, QStringLiteral("Rue 1"));

        // A correction writes the same row.
        const auto again = book.save(
            {QStringLiteral("76123456"), QStringLiteral("Ann B"), {}, QStringLiteral("C77")}, saved.contact);
        QVERIFY(again.outcome.ok());
        QCOMPARE(again.contact->id, saved.contact->id);
        QCOMPARE(again.contact->name, QStringLiteral("Ann B"));

        // A name longer than its column is refused before anything is written.
        const auto tooLong = book.save({QStringLiteral("76999999"), QString(60, u'x'), {}, {}}, std::nullopt);
        QVERIFY(tooLong.outcome.isRefused());
        QVERIFY(!book.find(QStringLiteral("76999999"), QStringLiteral("HHH")));

        // The local copy: a new contact carries FAX "POS" and no number.
        sale::ContactBook local(*t.m, sale::ContactStore::Local);
        const auto here =
            local.save({QStringLiteral("70555666"), QStringLiteral("Local"), {}, {}}, std::nullopt);
        QVERIFY2(here.outcome.ok(), qPrintable(here.outcome.text()));
        QCOMPARE(here.contact->fax, QStringLiteral("POS"));
        QCOMPARE(here.contact->id, 0);
    }

    void lookUpsKeepToTheTillsGroup() {
        SaleTill t;
        QVERIFY(t.ready);
        t.m->server().exec(
            QStringLiteral("insert into CONTACTLIST (NAME, WPHONE, CRADNO, ATTENTION) values "
                           "('Elsewhere', '79000111', 'C900', 'OTHER')"));
        sale::ContactBook book(*t.m, sale::ContactStore::BackOffice);
        QVERIFY(!book.find(QStringLiteral("79000111"), QStringLiteral("HHH")));
        QVERIFY(book.find(QStringLiteral("70111222"), QStringLiteral("HHH")));  // no ATTENTION: every till
        // The card finds it, but the contact query (what callers take) does not.
        QCOMPARE(book.findByCard(QStringLiteral("C900"))->name, QStringLiteral("Elsewhere"));
        QVERIFY(!book.find(QStringLiteral("HHHH"), QStringLiteral("C900")));
    }

    void theCallerBeatsTheBillsContact() {
        SaleTill t;
        QVERIFY(t.ready);
        sale::ContactBook book(*t.m, sale::ContactStore::BackOffice);
        QCOMPARE(sale::openingPhone(*t.m, book), QString());
        t.bill().edit();
        t.billField("CONTACT").setValue(1);
        t.bill().post();
        QCOMPARE(sale::openingPhone(*t.m, book), QStringLiteral("70111222"));
        t.m->MYTEL->open();
        t.m->MYTEL->append();
        (*t.m->MYTEL)[QStringLiteral("TEL")].setValue(QStringLiteral("03444555"));
        t.m->MYTEL->post();
        QCOMPARE(sale::openingPhone(*t.m, book), QStringLiteral("03444555"));
    }

    void cashingPoints() {
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("POINTOUTAMOUNT"), M("2"));
        billOf100(t);
        const sale::Contact c = withPoints(t, 7);
        const int before = movements(t);

        // 5 points x 2 = 10 off a bill of 100: every line 10 %.
        const Outcome o = sale::cashOutPoints(*t.m, c, QStringLiteral("5"), true);
        QVERIFY2(o.ok(), qPrintable(o.text()));
        QCOMPARE(discounts(t), QStringList({"10", "10"}));
        QCOMPARE(t.billField("TOTAL").asMoney(), M("90"));
        QCOMPARE(movements(t), before + 1);
        const db::Result mv = t.m->server().query(QStringLiteral(
            "select POINTIN, POINTOUT, TOTAL, CURRFAC from CONTACTDET where MID = 3 order by ID desc"));
        QCOMPARE(mv.rows[0][1].toMoney(), M("5"));
        QCOMPARE(mv.rows[0][0].toMoney(), Money());
        QCOMPARE(mv.rows[0][2].toMoney(), Money());
        QCOMPARE(mv.rows[0][3].toInt(), 0);
        // The ticket shows the customer as before cashing.
        const QStringList tickets = pdfFiles(t.folder.file(QStringLiteral("printed")));
        QCOMPARE(tickets.size(), 1);
        const QString ticket = pdfText(tickets[0]);
        QVERIFY2(
            ticket.contains(QStringLiteral("Points Cashed")) && ticket.contains(QStringLiteral("Omar Saleh")),
            qPrintable(ticket));
        QVERIFY(ticket.simplified().contains(QStringLiteral("Balance before 7")));
        if (!qEnvironmentVariable("TILL_SHOTS").isEmpty())
            QVERIFY(pdfToPng(tickets[0], qEnvironmentVariable("TILL_SHOTS") + QStringLiteral("/PointOut.png"),
                             110));

        // The next cash-out comes off what the lines still charge: 2 points
        // = 4 of 90, so each line gives 4.4444 % more of its remaining 90 %.
        sale::ContactBook book(*t.m, sale::ContactStore::BackOffice);
        const sale::Contact now = *book.findById(3);
        QCOMPARE(now.balance(), M("2"));
        QVERIFY(sale::cashOutPoints(*t.m, now, QStringLiteral("2"), true).ok());
        QCOMPARE(discounts(t), QStringList({"14", "14"}));
        QCOMPARE(t.billField("TOTAL").asMoney(), M("86"));
    }

    // The bill comes down by exactly the points' money: the rounding rest of
    // the percentage goes onto one line, prices with VAT or without.
    void cashingPointsComesOffExactly_data() {
        QTest::addColumn<QStringList>("prices");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("vatType");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("pointValue");
        QTest::newRow("33,000 in three lines, 10 x 1,000") << QStringList{"11000", "11000", "11000"} << "0"
                                                           << "TTC" << 10 << "1000";
        QTest::newRow("one line of 33,000") << QStringList{"33000"} << "0"
                                            << "TTC" << 10 << "1000";
        QTest::newRow("small prices, 3 x 1") << QStringList{"0.7", "0.7", "0.7", "2.9", "1.1"} << "0"
                                             << "TTC" << 3 << "1";
        QTest::newRow("VAT included") << QStringList{"11000", "7300", "1250"} << "11"
                                      << "TTC" << 7 << "1000";
        QTest::newRow("VAT on top") << QStringList{"11000", "7300", "1250"} << "11"
                                    << "NOTTC" << 7 << "1000";
    }
    void cashingPointsComesOffExactly() {
        QFETCH(QStringList, prices);
        QFETCH(QString, vat);
        QFETCH(QString, vatType);
        QFETCH(int, points);
        QFETCH(QString, pointValue);
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("POINTOUTAMOUNT"), Money::parse(pointValue));
        t.set(QStringLiteral("VATTYPE"), vatType);
        for (int i = 0; i < prices.size(); ++i) {
            const QString code = QStringLiteral("87%1").arg(i);
            t.addItem(code, Money::parse(prices[i]), {{"VAT", Money::parse(vat)}});
            sale::enterCode(*t.s, code);
        }
        sale::RzDBGrid1Exit(*t.m);
        const Money before = t.billField("TOTAL").asMoney();
        const sale::Contact c = withPoints(t, 17);
        const Outcome o = sale::cashOutPoints(*t.m, c, QString::number(points), true);
        QVERIFY2(o.ok(), qPrintable(o.text()));
        const Money off = Money::parse(pointValue) * Money::fromInt(points);
        QCOMPARE(t.billField("TOTAL").asMoney(), before - off);
        // As stored, and as the lines add up.
        const Money stored =
            t.m->pos()
                .scalar(QStringLiteral("select TOTAL from CURRFAC where ID = ?"), {t.billField("ID").value()})
                .toMoney();
        QCOMPARE(stored, before - off);
        const Money lines =
            t.m->pos()
                .scalar(QStringLiteral("select sum(TOTAL) + %1 from ITEMS where CURRFAC = ?")
                            .arg(vatType == QLatin1String("TTC") ? QStringLiteral("0")
                                                                 : QStringLiteral("sum(VATAMOUNT)")),
                        {t.billField("ID").value()})
                .toMoney();
        QCOMPARE(lines, before - off);
    }

    // Points cashed through the real windows, the customer window ended by
    // "Ok" and by "Cancel": the window shows the balance left, the screen
    // beneath shows the stored total, the bill comes down by exactly the
    // points' money, and the back office has taken the points.
    void cashingPointsThroughTheWindows_data() {
        QTest::addColumn<bool>("cashInvoice");
        QTest::addColumn<bool>("ok");
        QTest::newRow("payment dialog, Ok") << false << true;
        QTest::newRow("payment dialog, Cancel") << false << false;
        QTest::newRow("cash invoice, Ok") << true << true;
        QTest::newRow("cash invoice, Cancel") << true << false;
    }
    void cashingPointsThroughTheWindows() {
        QFETCH(bool, cashInvoice);
        QFETCH(bool, ok);
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("POINTOUTAMOUNT"), M("1000"));
        billOf33000(t);
        withPoints(t, 17);
        const Value billId = t.billField("ID").value();
        ui::WidgetDialogs real;
        ui::registerSaleDialogs(real);
        ui::setDialogs(&real);
        QString pointsShown;
        QStringList screen;  // what the screen beneath shows of the total
        QStringList expected;
        auto stored = [&] {
            return t.m->pos()
                .scalar(QStringLiteral("select TOTAL from CURRFAC where ID = ?"), {billId})
                .toMoney();
        };
        if (cashInvoice) {
            Trepmodule rep(*t.m);
            Tf_cashinv w(*t.m, rep);
            w.resize(1024, 768);
            w.show();
            QCoreApplication::processEvents();
            whenShown<Tf_telep>([&](Tf_telep& c) { pointsShown = cashTenPoints(c, ok); });
            QTest::mouseClick(w.btnContact, Qt::LeftButton);
            QCoreApplication::processEvents();
            Money gridTotal;
            const QAbstractItemModel* grid = w.RzDBGrid1->model();
            for (int row = 0; row < grid->rowCount(); ++row)
                gridTotal = gridTotal + Money::parse(grid->index(row, 6).data().toString().remove(u','));
            screen << w.billTotal->text() << w.totalll->text() << gridTotal.toString();
            expected << stored().toString() << stored().toExactString() << stored().toString();
        } else {
            whenShown<Tf_helpdesk>([&](Tf_helpdesk& d) {
                whenShown<Tf_telep>([&](Tf_telep& c) { pointsShown = cashTenPoints(c, ok); });
                QTest::mouseClick(d.RzBitBtn2, Qt::LeftButton);
                screen << d.Edit3->text();
                QTest::mouseClick(d.RzBitBtn1, Qt::LeftButton);
            });
            ui::Question q;
            q.kind = QStringLiteral("helpdesk");
            QVERIFY(ui::dialogs().ask(q).accepted);
            expected << stored().toExactString();
        }
        ui::setDialogs(&t.dlg);
        sale::customerWindow() = {};

        QCOMPARE(pointsShown, QStringLiteral("17 - 10 7 7000"));
        QCOMPARE(stored(), M("23000"));
        QCOMPARE(screen, expected);
        const db::Result omar =
            t.m->server().query(QStringLiteral("select POINTIN - POINTOUT from CONTACTLIST where ID = 3"));
        QCOMPARE(omar.rows[0][0].toMoney(), M("7"));
        QCOMPARE(
            t.m->pos().scalar(QStringLiteral("select CONTACT from CURRFAC where ID = ?"), {billId}).toInt(),
            ok ? 3 : 0);
    }

    void cashingPointsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pointValue");
        QTest::addColumn<QString>("message");
        QTest::newRow("more than the balance") << "8"
                                               << "2" << sale::kPointOverBalance;
        QTest::newRow("more than the bill") << "7"
                                            << "20" << sale::kOutPointOverTotal;
        QTest::newRow("negative") << "-1"
                                  << "2" << QString();
        QTest::newRow("not a number") << "5x"
                                      << "2" << QStringLiteral("Type a whole number of points.");
    }
    void cashingPointsRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, pointValue);
        QFETCH(QString, message);
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("POINTOUTAMOUNT"), Money::parse(pointValue));
        billOf100(t);
        const sale::Contact c = withPoints(t, 7);
        const int before = movements(t);
        const Outcome o = sale::cashOutPoints(*t.m, c, typed, true);
        QVERIFY(o.isRefused());
        QCOMPARE(o.message(), message);
        QCOMPARE(movements(t), before);
        QCOMPARE(discounts(t), QStringList({"0", "0"}));
    }

    void aFailedMovementLeavesTheBill() {
        SaleTill t;
        QVERIFY(t.ready);
        t.set(QStringLiteral("POINTOUTAMOUNT"), M("2"));
        billOf100(t);
        const sale::Contact c = withPoints(t, 7);
        t.m->server().exec(
            QStringLiteral("alter table CONTACTDET add constraint NOPOINTOUT check (POINTOUT = 0)"));
        const Outcome o = sale::cashOutPoints(*t.m, c, QStringLiteral("5"), true);
        QVERIFY(o.isFailed());
        QCOMPARE(discounts(t), QStringList({"0", "0"}));
        QCOMPARE(t.billField("TOTAL").asMoney(), M("100"));
    }

    // "Refresh" copies the back office's contacts of the till's group into
    // the local copy; the local variant's "Out Point" writes the movement
    // and leaves the lines alone.
    void localCopy() {
        SaleTill t;
        QVERIFY(t.ready);
        t.m->server().exec(
            QStringLiteral("insert into CONTACTLIST (NAME, WPHONE, ATTENTION) values "
                           "('New Here', '78111000', 'POS')"));
        t.m->server().exec(
            QStringLiteral("insert into CONTACTLIST (NAME, WPHONE, ATTENTION) values "
                           "('Elsewhere', '79000111', 'OTHER')"));
        withPoints(t, 7);
        QVERIFY(sale::refreshLocalContacts(*t.m).ok());
        sale::ContactBook local(*t.m, sale::ContactStore::Local);
        QVERIFY(local.find(QStringLiteral("78111000"), QStringLiteral("HHH")));
        QVERIFY(!local.find(QStringLiteral("79000111"), QStringLiteral("HHH")));

        t.set(QStringLiteral("POINTOUTAMOUNT"), M("2"));
        billOf100(t);
        const int before = movements(t);
        const sale::Contact omar = *local.find(QStringLiteral("71999000"), QStringLiteral("HHH"));
        QVERIFY(sale::cashOutPoints(*t.m, omar, QStringLiteral("3"), false).ok());
        QCOMPARE(movements(t), before + 1);
        QCOMPARE(discounts(t), QStringList({"0", "0"}));
    }

    void theWindow() {
        SaleTill t;
        QVERIFY(t.ready);
        t.bill().edit();
        t.billField("CONTACT").setValue(2);
        t.bill().post();
        Tf_telep w(*t.m);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.Edit1->text(), QStringLiteral("03444555"));
        QCOMPARE(w.Edit3->text(), QStringLiteral("Lina Khoury"));
        QVERIFY(w.contact());

        // A telephone of three characters: "Ok" does nothing, the window stays.
        w.Edit1->setText(QStringLiteral("123"));
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QVERIFY(w.isVisible());
        QCOMPARE(w.result(), 0);

        // A new customer typed on the keyboard; the card is left blank.
        w.Edit1->setFocus();
        w.Edit1->clear();
        QTest::keyClicks(w.Edit1, QStringLiteral("71222333"));
        QTest::keyClick(w.Edit1, Qt::Key_Return);  // not found: on to the name
        QVERIFY(!w.contact());
        QTest::keyClicks(w.Edit3, QStringLiteral("Karim N"));
        QTest::keyClick(w.Edit3, Qt::Key_Return);
        QTest::keyClicks(w.Edit2, QStringLiteral("Main Road"));
        QTest::keyClick(w.Edit2, Qt::Key_Return);
        QTest::keyClick(w.Edit4, Qt::Key_Return);
        QVERIFY(w.BitBtn1->hasFocus());
        QTest::keyClick(w.BitBtn1, Qt::Key_Space);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(w.contact() && w.contact()->id > 0);
        QCOMPARE(w.Edit4->text(), QStringLiteral(":71222333"));
    }

    // Escape cancels the window, as its "Cancel" does, whichever field has the keyboard.
    void escapeCancels() {
        SaleTill t;
        QVERIFY(t.ready);
        Tf_telep w(*t.m);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.Edit1->setFocus();
        QTest::keyClicks(w.Edit1, QStringLiteral("7011"));
        QTest::keyClick(w.Edit1, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // Typing never moves the window's parts: "tel Not found!!" appearing
    // and going, a customer found with a purchase history, and the points.
    void theWindowKeepsItsLayout() {
        SaleTill t;
        QVERIFY(t.ready);
        Tf_telep w(*t.m);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QList<QWidget*> parts = {w.Edit1, w.Edit3, w.Edit2, w.RzBitBtn2, w.cxGrid1, w.BitBtn1};
        auto places = [&] {
            QList<QRect> out;
            for (QWidget* p : parts) out << p->geometry();
            return out;
        };
        const QList<QRect> start = places();
        w.Edit1->setFocus();
        QTest::keyClicks(w.Edit1, QStringLiteral("71222333"));
        QTest::keyClick(w.Edit1, Qt::Key_Tab);  // leaving the field: not found
        QVERIFY(w.lqty->isVisible() || w.lqty->Blinking());
        QCOMPARE(places(), start);
        w.Edit1->setFocus();
        w.Edit1->clear();
        QTest::keyClicks(w.Edit1, QStringLiteral("70111222"));
        QTest::keyClick(w.Edit1, Qt::Key_Return);  // found, with its history
        QCOMPARE(w.Edit3->text(), QStringLiteral("Rami Haddad"));
        QCOMPARE(places(), start);
    }

    // The Help Desk's "Point" chooses the customer in the customer window
    // and puts it on the bill.
    void theHelpDeskChoosesThroughTheCustomerWindow() {
        SaleTill t;
        QVERIFY(t.ready);
        billOf100(t);
        ui::WidgetDialogs real;
        ui::registerSaleDialogs(real);
        Tf_helpdesk desk(*t.m);
        whenShown<Tf_telep>([](Tf_telep& w) {
            w.Edit1->setText(QStringLiteral("70111222"));
            w.Edit1KeyPress();
            QCOMPARE(w.Edit3->text(), QStringLiteral("Rami Haddad"));
            w.BitBtn1Click();
        });
        desk.RzBitBtn2Click();
        sale::customerWindow() = {};
        QCOMPARE(t.billField("CONTACT").asInt(), 1);
        QCOMPARE(t.billField("NAME").asString(), QStringLiteral("Rami Haddad"));
    }

    // Set TILL_SHOTS to a folder to get pictures of the customer windows.
    void screenshots() {
        const QString folder = qEnvironmentVariable("TILL_SHOTS");
        if (folder.isEmpty()) QSKIP("TILL_SHOTS not set");
        QDir().mkpath(folder);
        SaleTill t;
        QVERIFY(t.ready);
        t.bill().edit();
        t.billField("CONTACT").setValue(2);
        t.bill().post();
        Tf_telep w(*t.m);
        w.show();
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(folder + "/telep.png"));
        Tf_telep2 local(*t.m);
        local.show();
        QCoreApplication::processEvents();
        QVERIFY(local.grab().save(folder + "/telep2.png"));
    }
};

QTEST_MAIN(TestCustomers)
#include "tst_customers.moc"
