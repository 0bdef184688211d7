// The control panel on a demo till: the searches, closing and reopening a
// bill behind two questions, force-closing, printing a bill (with and
// without "hash.exe"), a panel whose bill has gone, the rights around the
// running total and the cube, and pictures of the three tabs.
//
// Pictures: with TILL_SHOTS set to a folder, "screenshots" writes
// control-current.png, control-closing.png and control-audit.png there.

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "backoffice/billpanels.h"
#include "backoffice/controlpanel.h"
#include "backoffice/linesgrid.h"
#include "backoffice/p_control.h"
#include "backoffice/p_cube.h"
#include "backofficetill.h"
#include "modalwindow.h"
#include "pdftext.h"
#include "scripts/demo/demosales.h"

namespace {

// Bills of the day: ID, number, state, total.
void addBills(BackOfficeTill& t) {
    t.exec(QStringLiteral("delete from CURRFAC"));
    const QList<std::tuple<int, int, const char*, const char*>> bills = {
        {101, 15, "False", "2500"}, {102, 7, "C", "0"},      {103, 150, "True", "2500"},
        {104, 16, "D", "900"},      {105, 17, "BOOK", "40"}, {106, 18, "MOB", "75.5"}};
    for (const auto& [id, no, state, total] : bills)
        t.exec(QStringLiteral("insert into CURRFAC (ID, AUTONO, IACTIVE, TABLENO, TOTAL, USER_) "
                              "values (?, ?, ?, 'Take Away', ?, 'Manager')"),
               {id, no, QString::fromLatin1(state), M(total)});
    t.exec(
        QStringLiteral("insert into ITEMS (ID, CURRFAC, ITEM, DESCR, QTY, PRICE, TOTAL) "
                       "values (9001, 101, '1001', 'Espresso', 1, 2500, 2500)"));
}

QStringList shownNumbers(Tf_control& w) {
    QStringList out;
    Dataset& d = *w.currfac;
    for (int r = 0; r < d.recordCount(); ++r)
        out << d.valueAt(r, d[QStringLiteral("AUTONO")].index()).toString();
    return out;
}

QString state(BackOfficeTill& t, int id) {
    return t.scalar(QStringLiteral("select IACTIVE from CURRFAC where ID = ?"), {id}).toString();
}

void choosePanel(Tf_control& w, int autono) {
    QVERIFY(w.currfac->locate(QStringLiteral("AUTONO"), db::Value(autono)));
}

}  // namespace

class TestControl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void searches_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        const QStringList all = {"15", "7", "150", "16", "17", "18"};
        QTest::newRow("number") << "Edit1"
                                << "15" << QStringList({"15"});
        QTest::newRow("number with blanks") << "Edit1"
                                            << " 150 " << QStringList({"150"});
        QTest::newRow("empty") << "Edit1"
                               << "" << all;
        QTest::newRow("letters") << "Edit1"
                                 << "abc" << all;
        QTest::newRow("number then letters") << "Edit1"
                                             << "15abc" << all;
        QTest::newRow("quote") << "Edit1"
                               << "1' or '1'='1" << all;
        QTest::newRow("amount") << "Edit2"
                                << "2500" << QStringList({"15", "150"});
        QTest::newRow("amount with decimals") << "Edit2"
                                              << "75.50" << QStringList({"18"});
        QTest::newRow("amount letters") << "Edit2"
                                        << "abc" << all;
    }
    void searches() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        BackOfficeTill t;
        QVERIFY(t.ready);
        addBills(t);
        Tf_control w(*t.m);
        auto* edit = w.findChild<QLineEdit*>(field);
        QTest::keyClicks(edit, QStringLiteral("9"));  // a search first, then the text
        edit->setText(typed);
        QCOMPARE(shownNumbers(w), shown);
        QVERIFY(w.currfac->isActive());
        // Clearing the field shows every bill again.
        edit->clear();
        QCOMPARE(shownNumbers(w).size(), 6);
    }

    void closedSalesSearchAndDate() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        const QDate day(2026, 3, 2);
        for (const auto& [id, bill, no, total] :
             QList<std::tuple<int, int, int, int>>{{1, 500, 15, 100}, {2, 500, 15, 50}, {3, 501, 16, 70}})
            t.exec(QStringLiteral("insert into ITEMS3 (ID, CURRFAC, AUTOCURRFAC, FDATE, TOTAL, DESCR) "
                                  "values (?, ?, ?, ?, ?, 'x')"),
                   {id, bill, no, day, Money::fromInt(total)});
        Tf_control w(*t.m);
        w.RzPageControl1->setCurrentIndex(1);
        QCOMPARE(w.DateEdit1->date(), t.m->today());
        QCOMPARE(w.QITEMS3->recordCount(), 0);
        w.DateEdit1->setDate(day);
        QCOMPARE(w.QITEMS3->recordCount(), 2);
        w.Edit3->setText(QStringLiteral("15"));
        QCOMPARE(w.QITEMS3->recordCount(), 1);
        QCOMPARE((*w.QITEMS3)[QStringLiteral("TOTAL")].asMoney(), Money::fromInt(150));
        QCOMPARE(w.Table2->recordCount(), 2);  // the bill's lines
        // "Invoice" previews the copy of that bill.
        w.RzMenuButton1->click();
        QCOMPARE(t.previewed, QStringList({"oldposinv.fr3"}));
        const QString copy = pdfText(t.previewPdfs.value(0));
        QVERIFY2(copy.contains(QStringLiteral("Invoice 15")) && copy.contains(QStringLiteral("150.00")),
                 qPrintable(copy));
        w.Edit3->setText(QStringLiteral("x"));
        QCOMPARE(w.QITEMS3->recordCount(), 2);
    }

    // Both questions must be answered OK; Cancel at the second changes
    // nothing. Then the bill closes, and "Open Invoice =0" makes it an open
    // delivery order.
    void closeAndOpenAskTwice() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        addBills(t);
        Tf_control w(*t.m);
        choosePanel(w, 7);
        t.dlg.ok(QStringLiteral("confirm")).cancel(QStringLiteral("confirm"));
        w.CloseInvoice1Click();
        QCOMPARE(state(t, 102), QStringLiteral("C"));
        const int asked = int(t.dlg.asked.size());
        QVERIFY(asked >= 2);
        QCOMPARE(t.dlg.asked[asked - 2].text, control::kCloseQuestion);
        QCOMPARE(t.dlg.asked[asked - 1].text, control::kSecondQuestion);
        for (int i : {asked - 2, asked - 1}) {
            QCOMPARE(t.dlg.asked[i].icon, ui::Icon::Warning);
            QCOMPARE(t.dlg.asked[i].choices, QStringList({"OK", "Cancel"}));
        }

        t.dlg.ok(QStringLiteral("confirm")).ok(QStringLiteral("confirm"));
        w.CloseInvoice1Click();
        QCOMPARE(state(t, 102), QStringLiteral("False"));
        QCOMPARE(state(t, 101), QStringLiteral("False"));  // only that bill
        QCOMPARE(state(t, 104), QStringLiteral("D"));
        // The list was read again and still stands on the bill.
        QCOMPARE((*w.currfac)[QStringLiteral("IACTIVE")].asString(), QStringLiteral("False"));

        t.dlg.ok(QStringLiteral("confirm")).ok(QStringLiteral("confirm"));
        w.OpenInvoice01Click();
        QCOMPARE(state(t, 102), QStringLiteral("D"));
        QCOMPARE(t.dlg.asked[int(t.dlg.asked.size()) - 2].text, control::kOpenQuestion);
    }

    // The lines' footer shows the count and the sum as money.
    void footerTotalIsMoney() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        addBills(t);
        t.exec(
            QStringLiteral("insert into ITEMS (ID, CURRFAC, ITEM, DESCR, QTY, PRICE, TOTAL) "
                           "values (9002, 101, '1002', 'Tea', 5, 2500, 12500)"));
        Tf_control w(*t.m);
        choosePanel(w, 15);
        QCOMPARE(w.DBGrid1->footer->text(), QStringLiteral("Lines: 2     Total: 15,000.00"));
    }

    // Every bill that is not an open table closes.
    void forceCloseLeavesOpenTables() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        addBills(t);
        Tf_control w(*t.m);
        t.dlg.ok(QStringLiteral("confirm")).cancel(QStringLiteral("confirm"));
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        QCOMPARE(state(t, 105), QStringLiteral("BOOK"));
        t.dlg.ok(QStringLiteral("confirm")).ok(QStringLiteral("confirm"));
        QTest::mouseClick(w.RzBitBtn1, Qt::LeftButton);
        for (int id : {101, 102, 104, 105, 106}) QCOMPARE(state(t, id), QStringLiteral("False"));
        QCOMPARE(state(t, 103), QStringLiteral("True"));
        QVERIFY(t.dlg.messages().isEmpty());
    }

    // "Print Current Invoice ": with hash.exe the other program gets the
    // bill's ID and the bill stays as it was; without it the bill prints and
    // closes.
    void printCurrentInvoice() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        addBills(t);
        const QString printed = t.folder.file(QStringLiteral("printed/control"));
        QVERIFY(QDir().mkpath(printed));
        t.rep->frxReport1.setPrinterName(printed);
        Tf_control w(*t.m);

        QFile hash(t.folder.file(QStringLiteral("hash.exe")));
        QVERIFY(hash.open(QIODevice::WriteOnly));
        hash.write("#!/bin/sh\nsleep 0.2\ncp inv.txt hashed.txt\n");
        hash.close();
        QVERIFY(hash.setPermissions(hash.permissions() | QFileDevice::ExeOwner));
        choosePanel(w, 7);
        w.PrintCurrentInvoice1Click();
        QFile hashed(t.folder.file(QStringLiteral("hashed.txt")));
        QVERIFY(hashed.open(QIODevice::ReadOnly));  // it was waited for
        QCOMPARE(hashed.readAll().trimmed(), QByteArray("102"));
        QCOMPARE(state(t, 102), QStringLiteral("C"));
        QVERIFY(pdfFiles(printed).isEmpty());
        QCOMPARE((*t.m->CURRFAC)[QStringLiteral("ID")].asInt(), 106);  // the last bill

        QVERIFY(QFile::remove(hash.fileName()));
        choosePanel(w, 7);
        w.PrintCurrentInvoice1Click();
        QCOMPARE(state(t, 102), QStringLiteral("False"));
        QCOMPARE(pdfFiles(printed).size(), 1);
        QVERIFY(t.dlg.messages().isEmpty());

        // A bill that has gone since the list was read prints nothing and
        // closes nothing, not even the data module's current bill.
        choosePanel(w, 16);
        t.exec(QStringLiteral("delete from CURRFAC where ID = 104"));
        t.m->CURRFAC->close();
        t.m->CURRFAC->open();
        t.m->CURRFAC->last();
        w.PrintCurrentInvoice1Click();
        QCOMPARE(pdfFiles(printed).size(), 1);
        QCOMPARE(state(t, 106), QStringLiteral("MOB"));
        QCOMPARE(t.dlg.messages().size(), 1);
        // The list was read again: the gone bill is no longer a panel.
        QVERIFY(!w.currfac->locate(QStringLiteral("ID"), db::Value(104)));
        choosePanel(w, 17);
        t.exec(QStringLiteral("delete from CURRFAC where ID = 105"));
        w.PrintA41Click();
        QVERIFY2(t.previewed.isEmpty(), qPrintable(t.previewed.join(',')));
        QCOMPARE(t.dlg.messages().size(), 2);
        // The same bill's close and open change nothing either.
        t.dlg.ok(QStringLiteral("confirm")).ok(QStringLiteral("confirm"));
        const int before =
            int(t.scalar(QStringLiteral("select count(*) from CURRFAC where IACTIVE = 'False'")).toInt());
        w.CloseInvoice1Click();
        QCOMPARE(
            int(t.scalar(QStringLiteral("select count(*) from CURRFAC where IACTIVE = 'False'")).toInt()),
            before);
    }

    // "Current Zed" and "BI" by the user's ACCREPRATIO.
    void ratioRights() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        addBills(t);
        t.exec(
            QStringLiteral("insert into ITEMS (ID, CURRFAC, ITEM, DESCR, QTY, PRICE, TOTAL) "
                           "values (9002, 103, '1001', 'Espresso', 1, 2500, 2500)"));
        t.setRight(QStringLiteral("ACCREPRATIO"), QStringLiteral("Yes"));
        {
            Tf_control w(*t.m);
            w.show();
            // The sold bills, and the open table apart; the booking, the
            // mobile order and the bills without lines are neither.
            QVERIFY(w.RzDBEdit1->isVisible() && w.OpenZedEdit->isVisible());
            QCOMPARE(w.RzDBEdit1->text(), QStringLiteral("2,500.00"));
            QCOMPARE(w.OpenZedEdit->text(), QStringLiteral("2,500.00"));
            w.RzBitBtn2Click();                          // needs exactly "True": nothing opens
            QCOMPARE(t.dlg.asked.size(), qsizetype(1));  // the log-in only
            bool shown = false;
            CubeFromDate = QDate();
            ui::Answer range;
            range.accepted = true;
            range.extra = {{QStringLiteral("from"), QDate(2026, 1, 1)},
                           {QStringLiteral("to"), QDate(2026, 1, 31)}};
            t.dlg.answer(QStringLiteral("fromto"), range);
            whenShown<Tf_cube>([&](Tf_cube&) { shown = true; });
            w.RzBitBtn3Click();
            QVERIFY(shown);
            QCOMPARE(CubeFromDate, QDate(2026, 1, 1));
            QCOMPARE(CubeToDate, QDate(2026, 1, 31));
        }
        t.setRight(QStringLiteral("ACCREPRATIO"), QStringLiteral("False"));
        {
            Tf_control w(*t.m);
            w.show();
            QVERIFY(!w.RzDBEdit1->isVisible() && !w.OpenZedEdit->isVisible());
            const qsizetype asked = t.dlg.asked.size();
            w.RzBitBtn3Click();
            QCOMPARE(t.dlg.asked.size(), asked);
        }
        t.setRight(QStringLiteral("ACCREPRATIO"), QStringLiteral("True"));
        {
            Tf_control w(*t.m);
            bool shown = false;
            whenShown<Tf_cube>([&](Tf_cube& c) { shown = c.waitForLines().ok() && c.data.rowCount() == 2; });
            w.RzBitBtn2Click();  // the day's lines
            QVERIFY(shown);
        }
    }

    // The day's bills in a grid of six panels a row with three rows in
    // view, at the till's screen widths.
    void billPanelsSixByThree_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("1024") << 1024;
        QTest::newRow("1280") << 1280;
    }
    void billPanelsSixByThree() {
        QFETCH(int, width);
        BackOfficeTill t;
        QVERIFY(t.ready);
        t.exec(QStringLiteral("delete from CURRFAC"));
        for (int i = 1; i <= 20; ++i)
            t.exec(QStringLiteral("insert into CURRFAC (ID, AUTONO, IACTIVE, TABLENO, TOTAL, USER_) "
                                  "values (?, ?, 'C', 'Take Away', 100, 'Manager')"),
                   {200 + i, i});
        Tf_control w(*t.m);
        w.setWindowState(Qt::WindowNoState);
        w.resize(width, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        BillPanels& g = *w.DBCtrlGrid1;
        QCOMPARE(g.model()->rowCount(), 20);
        const auto panel = [&](int i) { return g.visualRect(g.model()->index(i, 0)); };
        for (int i = 1; i < 6; ++i) {
            QCOMPARE(panel(i).top(), panel(0).top());
            QVERIFY(panel(i).left() > panel(i - 1).right());
        }
        QCOMPARE(panel(6).left(), panel(0).left());
        QVERIFY(panel(6).top() > panel(0).bottom());
        QVERIFY2(g.viewport()->rect().contains(panel(17)), "the third row is not in view");
        QVERIFY2(panel(18).top() >= g.viewport()->height(), "a fourth row is in view");
        // The six fill the width.
        QVERIFY(g.viewport()->width() - panel(5).right() < panel(0).width() / 2);
    }

    void screenshots() {
        if (!qEnvironmentVariableIsSet("TILL_SHOTS")) QSKIP("TILL_SHOTS is not set");
        const QString dir = qEnvironmentVariable("TILL_SHOTS");
        BackOfficeTill t;
        QVERIFY(t.ready);
        demo::addDemoSales(t.pos(), t.m->today(), 10);
        Tf_control w(*t.m);
        w.setWindowState(Qt::WindowNoState);
        w.resize(1280, 800);
        w.show();
        choosePanel(w, 2);
        w.DBCtrlGrid1->followDataset();
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(dir + QStringLiteral("/control-current.png")));
        w.RzPageControl1->setCurrentIndex(1);
        w.DateEdit1->setDate(t.m->today().addDays(-1));
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(dir + QStringLiteral("/control-closing.png")));
        w.RzPageControl1->setCurrentIndex(2);
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(dir + QStringLiteral("/control-audit.png")));
        w.RzPageControl1->setCurrentIndex(0);
        w.resize(1024, 768);
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(dir + QStringLiteral("/control-1024.png")));
    }
};

QTEST_MAIN(TestControl)
#include "tst_control.moc"
