// The day's reports on a demo till with the day's sales: each report with
// and without its right, the password cases, the X report's copy of the
// day's lines (and no X report from a copy that failed), a missing
// template, and the receipt of a bill found by its number.
//
// Pictures: with TILL_SHOTS set to a folder, "pictures" writes the first
// page of each report there (dayreport-<template>.png).

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/p_pospr.h"
#include "backoffice/dayfigures.h"
#include "backoffice/dayreports.h"
#include "backofficetill.h"
#include "data/dataset.h"
#include "data/users.h"
#include "modalwindow.h"
#include "pdftext.h"
#include "scripts/demo/demosales.h"
#include "ui/reportpreview.h"
#include "xlsxcells.h"

using dayreports::DayReport;

Q_DECLARE_METATYPE(DayReport)

namespace {

// A demo till with sales of the day and closed days, and the main window's
// own users table.
struct DayTill : BackOfficeTill {
    Dataset users{QStringLiteral("touser")};
    explicit DayTill(const QString& password = QStringLiteral("1234")) : BackOfficeTill(password) {
        users.setTableName(QStringLiteral("user_"));
        if (ready) demo::addDemoSales(pos(), m->today(), 3);
    }
    Outcome run(DayReport which, const QString& password) {
        dlg.ok(QStringLiteral("keypad"), password);
        return dayreports::previewDayReport(*m, users, rep->frxReport1, which);
    }
    QString previewText(int i = 0) { return previewPdfs.size() > i ? pdfText(previewPdfs[i]) : QString(); }
};

QList<qint64> ids(const db::Result& r) {
    QList<qint64> out;
    for (const db::Row& row : r.rows) out << row[0].toInt();
    return out;
}

}  // namespace

class TestDayReports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Manager (1234) has every right; Cashier (1111) posreport only; Waiter
    // (2222) neither.
    void rights_data() {
        QTest::addColumn<DayReport>("report");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");  // "" and a title: previewed
        QTest::addColumn<QString>("title");
        const QString noRight = dayreports::kNoPermission;
        QTest::newRow("X, manager") << DayReport::X << "1234"
                                    << ""
                                    << "X REPORT";
        QTest::newRow("detail, manager") << DayReport::Detail << "1234"
                                         << ""
                                         << "Current Detail Report";
        QTest::newRow("chef, manager") << DayReport::Chef << "1234"
                                       << ""
                                       << "CHEF DETAIL";
        QTest::newRow("old Z, manager") << DayReport::OldZ << "1234"
                                        << ""
                                        << "OLD Z REPORT";
        QTest::newRow("detail, cashier") << DayReport::Detail << "1111"
                                         << ""
                                         << "Current Detail Report";
        QTest::newRow("old Z, cashier") << DayReport::OldZ << "1111" << noRight << "";
        QTest::newRow("X, waiter") << DayReport::X << "2222" << noRight << "";
        QTest::newRow("detail, waiter") << DayReport::Detail << "2222" << noRight << "";
        QTest::newRow("chef, waiter") << DayReport::Chef << "2222" << noRight << "";
        QTest::newRow("wrong password") << DayReport::Chef << "9999" << dayreports::kWrongPassword << "";
        QTest::newRow("empty password") << DayReport::X << "" << dayreports::kWrongPassword << "";
        QTest::newRow("shifted form is not the password")
            << DayReport::Detail << users::shiftPassword(QStringLiteral("1234")) << dayreports::kWrongPassword
            << "";
    }
    void rights() {
        QFETCH(DayReport, report);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, title);
        DayTill t;
        QVERIFY(t.ready);
        const Outcome o = t.run(report, password);
        QCOMPARE(o.message(), message);
        QCOMPARE(o.ok(), message.isEmpty());
        QCOMPARE(t.previewed.size(), o.ok() ? 1 : 0);
        if (o.ok()) {
            QCOMPARE(t.previewed.first(), dayreports::templateOf(report));
            QVERIFY2(t.previewText().contains(title), qPrintable(t.previewText()));
        }
        QVERIFY(!t.users.isActive());
    }

    void cancelledKeypad() {
        DayTill t;
        QVERIFY(t.ready);
        t.dlg.cancel(QStringLiteral("keypad"));
        const Outcome o = dayreports::previewDayReport(*t.m, t.users, t.rep->frxReport1, DayReport::X);
        QVERIFY(o.isRefused());
        QVERIFY(o.message().isEmpty());
        QVERIFY(t.previewed.isEmpty());
        QVERIFY(!QFile::exists(t.folder.file(QStringLiteral("items.db"))));
    }

    // A report printed with another user's password names that user; the
    // logged-in waiter stays the current user, without the right to print.
    void reportNamesWhosePasswordPrintedIt() {
        DayTill t(QStringLiteral("2222"));
        QVERIFY(t.ready);
        QVERIFY(t.run(DayReport::X, QStringLiteral("1234")).ok());
        QVERIFY2(t.previewText().contains(QRegularExpression(QStringLiteral("by\\s+Manager"))),
                 qPrintable(t.previewText()));
        QVERIFY(!t.users.isActive());
        QCOMPARE(t.m->CurrentUserName, QStringLiteral("Waiter"));
        QCOMPARE((*t.m->touser)[QStringLiteral("USERNAME")].asString(), QStringLiteral("Waiter"));
        QCOMPARE(t.run(DayReport::X, QStringLiteral("2222")).message(), dayreports::kNoPermission);
        // The report module's own user is the logged-in one again.
        report::DataSet* user = t.rep->frxReport1.datasets()->find(QStringLiteral("frxuser_"));
        QVERIFY(user);
        QCOMPARE(user->value(QStringLiteral("USERNAME"), -1).text(), QStringLiteral("Waiter"));
    }

    // The copy holds exactly the lines present when the report is asked
    // for, open tables included, and the report adds them up.
    void xReportCopiesTheDay() {
        DayTill t;
        QVERIFY(t.ready);
        const QString everyLine = QStringLiteral("select ID from ITEMS order by ID");
        QVERIFY(t.scalar(QStringLiteral("select count(*) from ITEMS i join CURRFAC c on c.ID = i.CURRFAC "
                                        "where c.IACTIVE = 'True'"))
                    .toInt() > 0);
        QVERIFY(t.run(DayReport::X, QStringLiteral("1234")).ok());
        db::Connection& copy = t.m->local(dayreports::kSnapshotFile);
        QCOMPARE(ids(copy.query(QStringLiteral("select ID from items order by ID"))),
                 ids(t.pos().query(everyLine)));

        // A line sold since, and one taken away: the next copy follows.
        t.exec(
            QStringLiteral("insert into ITEMS (ID, CURRFAC, ITEM, DESCR, QTY, PRICE, TOTAL, VATAMOUNT) "
                           "select 990001, min(ID), '9', 'Late Espresso', 3, 1234.5, 3703.5, 0 "
                           "from CURRFAC"));
        t.exec(QStringLiteral("delete from ITEMS where ID = (select min(ID) from ITEMS)"));
        QVERIFY(t.run(DayReport::X, QStringLiteral("1234")).ok());
        QCOMPARE(ids(copy.query(QStringLiteral("select ID from items order by ID"))),
                 ids(t.pos().query(everyLine)));

        // The figures: the sold bills, and the open ones apart.
        const QString text = t.previewText(1);
        const dayfigures::CurrentZed day = dayfigures::currentZed(t.pos());
        QVERIFY(day.saleBills > 0 && day.openBills > 0);
        QVERIFY2(text.contains(QStringLiteral("Late Espresso")), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(
                     QStringLiteral("NET\\s+%1").arg(QRegularExpression::escape(day.sales.toString())))),
                 qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Open bills and tables \\(%1\\)\\s+%2")
                                                      .arg(day.openBills)
                                                      .arg(QRegularExpression::escape(day.open.toString())))),
                 qPrintable(text));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Bills\\s+%1\\b").arg(day.saleBills))));
        QVERIFY(text.contains(QStringLiteral("3,703.50")));
    }

    // A copy that cannot be made shows no X report at all (an older copy
    // would print yesterday's figures as today's) and says why.
    void failedCopyShowsNothing() {
        DayTill t;
        QVERIFY(t.ready);
        QFile broken(t.folder.file(QStringLiteral("items.db")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
        broken.close();
        const Outcome o = t.run(DayReport::X, QStringLiteral("1234"));
        QVERIFY(o.isFailed());
        QVERIFY2(o.message().contains(QStringLiteral("items.db")), qPrintable(o.text()));
        QVERIFY(t.previewed.isEmpty());
    }

    void missingTemplateIsNamed() {
        DayTill t;
        QVERIFY(t.ready);
        QVERIFY(QFile::remove(t.folder.file(QStringLiteral("chef.fr3"))));
        const Outcome o = t.run(DayReport::Chef, QStringLiteral("1234"));
        QVERIFY(o.isRefused());
        QCOMPARE(o.message(), QStringLiteral("File No Exist : chef.fr3"));
        QVERIFY(t.previewed.isEmpty());
    }

    void invoiceByNumber() {
        DayTill t;
        QVERIFY(t.ready);
        const QString printed = t.folder.file(QStringLiteral("printed/receipts"));
        QVERIFY(QDir().mkpath(printed));
        t.exec(QStringLiteral("update CONFIGS set PINVOICE = ?"), {printed});
        t.m->CONFIGS->close();
        t.m->CONFIGS->open();
        const db::Result second = t.pos().query(
            QStringLiteral("select c.AUTONO, i.DESCR from CURRFAC c join ITEMS i on i.CURRFAC = c.ID "
                           "where c.IACTIVE = 'False' order by c.ID desc, i.ID"));
        QVERIFY(!second.rows.empty());
        const qint64 number = second.rows[0][0].toInt();
        const QString descr = second.rows[0][1].toString();
        auto print = [&](const QString& password, const QString& typed) {
            t.dlg.ok(QStringLiteral("keypad"), password);
            t.dlg.ok(QStringLiteral("input"), typed);
            return dayreports::printInvoiceByNumber(*t.m, t.users, t.rep->frxReport1);
        };

        // The copy carries the bill's day and time, not the moment of printing.
        const QDate day = t.m->today().addDays(-1);
        t.exec(QStringLiteral("update INVOICE set FDATE = ?"), {day});
        t.m->invoice->close();
        t.m->invoice->open();
        t.exec(QStringLiteral("update CURRFAC set CREATETIME = '06:07:00' where AUTONO = ?"), {int(number)});
        QVERIFY(print(QStringLiteral("1111"), QString::number(number)).ok());
        QCOMPARE(pdfFiles(printed).size(), 1);
        const QString text = pdfText(QDir(printed).filePath(pdfFiles(printed).first()));
        QVERIFY2(text.contains(QStringLiteral("Invoice %1").arg(number)), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(day.toString(QStringLiteral("dd/MM/yyyy")) +
                                                  QStringLiteral("\\s+06:07"))),
                 qPrintable(text));
        QVERIFY2(text.contains(descr), qPrintable(text));
        QVERIFY(!t.m->CURRFAC->isActive());
        QVERIFY(!t.m->items->isActive());

        // Nothing else prints: a number of no bill, a text, a password
        // without the right, a cancelled number box.
        Outcome o = print(QStringLiteral("1234"), QStringLiteral("987654"));
        QCOMPARE(o.message(), QStringLiteral("No invoice of the day has the number 987654."));
        o = print(QStringLiteral("1234"), QStringLiteral("12a"));
        QVERIFY(o.isRefused() && !o.message().isEmpty());
        o = print(QStringLiteral("2222"), QString::number(number));
        QCOMPARE(o.message(), dayreports::kNoPermission);
        t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        t.dlg.cancel(QStringLiteral("input"));
        o = dayreports::printInvoiceByNumber(*t.m, t.users, t.rep->frxReport1);
        QVERIFY(o.isRefused() && o.message().isEmpty());
        QCOMPARE(pdfFiles(printed).size(), 1);
    }

    // The main window's buttons, menu items and F1 run the reports.
    void mainWindow() {
        DayTill t;
        QVERIFY(t.ready);
        Tf_pospr w(*t.m);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QList<std::pair<std::function<void()>, QString>> commands = {
            {[&] { w.RzBitBtn6->click(); }, "zreport.fr3"},
            {[&] { w.RzBitBtn1->click(); }, "zdetails.fr3"},
            {[&] { w.RzBitBtn3->click(); }, "chef.fr3"},
            {[&] { w.action(QStringLiteral("X : Print Current Z- Report  F1"))->trigger(); }, "zreport.fr3"},
            {[&] { w.action(QStringLiteral("Print Current Detail Report"))->trigger(); }, "zdetails.fr3"},
            {[&] { w.action(QStringLiteral("Print Chef Detail"))->trigger(); }, "chef.fr3"},
            {[&] { w.action(QStringLiteral("Print Old Z-Report"))->trigger(); }, "oldzreport.fr3"},
            {[&] { QTest::keyClick(&w, Qt::Key_F1); }, "zreport.fr3"},
        };
        for (const auto& [run, file] : commands) {
            t.previewed.clear();
            t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
            run();
            QCOMPARE(t.previewed, QStringList{file});
        }
        QVERIFY(t.dlg.messages().isEmpty());
        // The waiter is told, and nothing is shown.
        t.previewed.clear();
        t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("2222"));
        w.RzBitBtn6->click();
        QVERIFY(t.previewed.isEmpty());
        QCOMPARE(t.dlg.messages(), QStringList{dayreports::kNoPermission});
        // The bill by its number, asked after the password.
        t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
        t.dlg.cancel(QStringLiteral("input"));
        w.action(QStringLiteral("Print Invoice By No"))->trigger();
        QCOMPARE(t.dlg.asked.last().kind, QStringLiteral("input"));
        QCOMPARE(t.dlg.messages().size(), 1);
    }

    // "Print Current Detail Report" exported from its preview after the
    // page is set up on A4, an 80 mm and a 58 mm roll: the workbook, the CSV
    // and the plain text hold the same cells on every paper (the rolls shrink
    // the A4 columns to their width, which must not join a bill's number and
    // time, nor two bills' rows). A roll takes a roll's narrow margins.
    void detailExportsHoldTheReportsCellsOnEveryPaper() {
        DayTill t;
        QVERIFY(t.ready);
        QTemporaryDir out;
        // The time the report was printed, to the minute, may turn between
        // two exports.
        const QRegularExpression printed(QStringLiteral("Printed \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
        const auto steady = [&](QString text) { return text.replace(printed, QStringLiteral("Printed")); };
        struct Exported {
            QString csv, text, workbook;
            QList<double> margins;
        };
        QMap<QString, Exported> byPaper;
        const QStringList papers = {QStringLiteral("A4"), QStringLiteral("Roll 80 mm"),
                                    QStringLiteral("Roll 58 mm")};
        const backoffice::Previewer before = backoffice::previewer();
        backoffice::previewer() = [&](report::Report& r, QWidget*) {
            ui::PreviewWindow preview(r);
            for (const QString& paper : papers) {
                whenShown<ui::PageSetupDialog>([&](ui::PageSetupDialog& d) {
                    d.paperBox->setCurrentIndex(d.paperBox->findText(paper));
                    d.okButton->click();
                });
                preview.findChild<QPushButton*>(QStringLiteral("pageSetupButton"))->click();
                const report::PageSetup page = r.pageSetup();
                byPaper[paper].margins = {page.left, page.top, page.right, page.bottom};
                for (const char* suffix : {"csv", "xlsx", "txt"}) {
                    const QString file =
                        out.filePath(QStringLiteral("%1.%2").arg(paper, QLatin1String(suffix)));
                    whenShown<QFileDialog>([&](QFileDialog& d) {
                        d.selectFile(file);
                        QMetaObject::invokeMethod(&d, "accept");
                    });
                    preview.exportMenu->findChild<QAction*>(QStringLiteral("export_") + QLatin1String(suffix))
                        ->trigger();
                }
                QFile csv(out.filePath(paper + QStringLiteral(".csv")));
                QFile text(out.filePath(paper + QStringLiteral(".txt")));
                QVERIFY(csv.open(QIODevice::ReadOnly) && text.open(QIODevice::ReadOnly));
                byPaper[paper].csv = steady(QString::fromUtf8(csv.readAll()));
                byPaper[paper].text = steady(QString::fromUtf8(text.readAll()));
                const QString book = out.filePath(paper + QStringLiteral(".xlsx"));
                QString error;
                const QJsonArray rows = xlsxRows(book, xlsxSheets(book).value(0), &error);
                QVERIFY2(error.isEmpty(), qPrintable(error));
                byPaper[paper].workbook = steady(QString::fromUtf8(QJsonDocument(rows).toJson()));
            }
        };
        const Outcome shown = t.run(DayReport::Detail, QStringLiteral("1234"));
        backoffice::previewer() = before;
        QVERIFY(shown.ok());
        QCOMPARE(t.dlg.messages().size(), 9);  // where each export went
        QCOMPARE(byPaper.size(), 3);

        // On A4 each bill is a row, its number and time in cells of their own.
        const QStringList lines = byPaper["A4"].csv.split(QStringLiteral("\r\n"));
        const QRegularExpression bill(QStringLiteral("(^|;)1;\\d\\d:\\d\\d;"));
        QVERIFY2(lines.filter(bill).size() == 1, qPrintable(byPaper["A4"].csv));
        for (const QString& paper : papers.mid(1)) {
            const Exported& a4 = byPaper["A4"];
            const Exported& roll = byPaper[paper];
            const QStringList a4Rows = a4.csv.split(QStringLiteral("\r\n"));
            const QStringList rollRows = roll.csv.split(QStringLiteral("\r\n"));
            for (int i = 0; i < std::max(a4Rows.size(), rollRows.size()); ++i)
                QVERIFY2(rollRows.value(i) == a4Rows.value(i),
                         qPrintable(QStringLiteral("%1, CSV row %2: %3\non A4: %4")
                                        .arg(paper)
                                        .arg(i + 1)
                                        .arg(rollRows.value(i), a4Rows.value(i))));
            QCOMPARE(roll.workbook, a4.workbook);
            QCOMPARE(roll.text, a4.text);
        }

        // A4 keeps the template's margins; the rolls print nearly to the edge.
        QCOMPARE(byPaper["A4"].margins, QList<double>({12, 10, 12, 12}));
        for (const QString& paper : papers.mid(1)) {
            const QList<double>& m = byPaper[paper].margins;
            QVERIFY2(m[0] <= 3 && m[2] <= 3 && m[1] <= 3 && m[3] <= 3,
                     qPrintable(paper + QStringLiteral(": left %1, right %2").arg(m[0]).arg(m[2])));
        }
    }

    // The detail and chef reports count the items sold from the lines (not
    // the bill's points quantity), list and count a bill of total 0, show
    // the line discounts, and add up the VAT as the X report does.
    void detailAndChefFigures() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        Dataset users{QStringLiteral("touser")};
        users.setTableName(QStringLiteral("user_"));
        t.exec(QStringLiteral("delete from CURRFAC"));
        t.exec(QStringLiteral("update CONFIGS set VATTYPE = 'TTC', PERCE = 1"));
        t.m->CONFIGS->close();
        t.m->CONFIGS->open();
        const auto bill = [&](int no, const char* state) {
            t.exec(QStringLiteral(
                       "insert into CURRFAC (ID, AUTONO, IACTIVE, QTY, USER_) values (?, ?, ?, 2, 'Rita')"),
                   {900 + no, no, QString::fromLatin1(state)});
        };
        const auto line = [&](int no, const char* qty, const char* price, const char* disc, const char* total,
                              const char* vat) {
            t.exec(QStringLiteral(
                       "insert into ITEMS (ID, CURRFAC, ITEM, DESCR, QTY, ALLQTY, PRICE, DISCOUNT, TOTAL, "
                       "VATAMOUNT) values (?, ?, 'D1', 'Dish', ?, ?, ?, ?, ?, ?)"),
                   {t.m->GETITEMS(), 900 + no, M(qty), M(qty), M(price), M(disc), M(total), M(vat)});
        };
        bill(13, "False");
        line(13, "3", "1000", "10", "2700", "245.45");
        line(13, "1", "500", "0", "500", "45.45");
        bill(14, "False");  // given away: total 0
        line(14, "1", "100", "100", "0", "0");
        bill(15, "True");
        line(15, "2", "400", "0", "800", "72.73");
        t.exec(QStringLiteral("execute procedure DOCHECK"));
        for (DayReport r : {DayReport::Detail, DayReport::Chef, DayReport::X}) {
            t.dlg.ok(QStringLiteral("keypad"), QStringLiteral("1234"));
            QVERIFY(dayreports::previewDayReport(*t.m, users, t.rep->frxReport1, r).ok());
        }
        const QString detail = pdfText(t.previewPdfs[0]);
        const QString chef = pdfText(t.previewPdfs[1]);
        const QString x = pdfText(t.previewPdfs[2]);
        QVERIFY2(detail.contains(
                     QRegularExpression(QStringLiteral("\\b13\\b.*Closed\\s+4\\s+290\\.90\\s+3,200\\.00"))),
                 qPrintable(detail));
        QVERIFY2(detail.contains(QRegularExpression(QStringLiteral("Closed bills \\(2\\)"))),
                 qPrintable(detail));
        QVERIFY2(detail.contains(QRegularExpression(QStringLiteral("Line discounts\\s+400\\.00"))),
                 qPrintable(detail));
        QVERIFY2(detail.contains(QRegularExpression(QStringLiteral("VAT included\\s+363\\.63"))),
                 qPrintable(detail));
        // The X adds up the sold bills; the open table stands apart.
        QVERIFY2(x.contains(QRegularExpression(QStringLiteral("VAT included\\s+290\\.90"))), qPrintable(x));
        QVERIFY2(x.contains(QRegularExpression(QStringLiteral("Open bills and tables \\(1\\)\\s+800\\.00"))),
                 qPrintable(x));
        QVERIFY2(chef.contains(QRegularExpression(QStringLiteral("Rita\\s+3\\s+7\\s+4,000\\.00"))),
                 qPrintable(chef));
    }

    void pictures() {
        if (!qEnvironmentVariableIsSet("TILL_SHOTS")) QSKIP("TILL_SHOTS is not set");
        const QString dir = qEnvironmentVariable("TILL_SHOTS");
        DayTill t;
        QVERIFY(t.ready);
        for (DayReport r : {DayReport::X, DayReport::Detail, DayReport::Chef, DayReport::OldZ})
            QVERIFY(t.run(r, QStringLiteral("1234")).ok());
        for (int i = 0; i < t.previewPdfs.size(); ++i)
            QVERIFY(
                pdfToPng(t.previewPdfs[i], dir + QStringLiteral("/dayreport-%1.png").arg(t.previewed[i])));
    }
};

QTEST_MAIN(TestDayReports)
#include "tst_dayreports.moc"
