// The report module on a real demo till: receipts of a rung bill printed to
// the demo's PDF folder printers and read back, kitchen tickets narrowed by
// "BDEtable1" per station, the printer left and restored between documents,
// copies, missing templates and failed printers.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include "data/configedit.h"
#include "data/p_posmodule.h"
#include "modalwindow.h"
#include "pdftext.h"
#include "platform/report/printer.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_repmodule.h"
#include "ui/reportdesigner.h"
#include "ui/reportpreview.h"

using db::Value;

namespace {

// The kitchen stations in printing order: filter value and settings column.
const QList<std::pair<QString, QString>> kStations = {{"KITCHEN", "KITCHEN"},
                                                      {"BAR", "BAR"},
                                                      {"COCKTAIL", "COCKTAIL"},
                                                      {"FAST FOOD", "FASTFOOD"},
                                                      {"OVEN", "OVEN"},
                                                      {"BOUCHERY", "BOUCHERY"},
                                                      {"SNACK", "SNACK"},
                                                      {"CAFETERIA", "CAFETERIA"},
                                                      {"PATESSERIE", "PATESSERIE"},
                                                      {"PIZZA", "PIZZA"},
                                                      {"SHISHAZ", "SHISHAZ"}};

// A logged-in demo till with the shipped templates in its folder and a cash
// bill of a few lines, totalled as the sale screens total it.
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
        m.CURRFAC->open();
        m.CURRFAC->append();
        bill("TABLENO").setValue(QStringLiteral("Take Away"));
        bill("IACTIVE").setValue(QStringLiteral("C"));
        m.CURRFAC->post();
    }
    Field& bill(const char* name) { return (*m.CURRFAC)[QString::fromLatin1(name)]; }
    Field& line(const char* name) { return (*m.items)[QString::fromLatin1(name)]; }
    void addLine(const QString& item, const QString& descr, const char* qty, const char* price,
                 const QString& station, const char* discount = "0") {
        m.items->append();
        line("ITEM").setValue(item);
        line("DESCR").setValue(descr);
        line("MYPRN").setValue(station);
        line("VAT").setValue(M("11"));
        line("DISCOUNT").setValue(M(discount));
        line("PRICE").setValue(M(price));
        line("QTY").setValue(M(qty));
        m.items->post();
    }
    // The bill's totals from its lines, then the cash handed over.
    void total(const char* cashIn) {
        Money total, vat, qty;
        for (int r = 0; r < m.items->recordCount(); ++r) {
            total += m.items->valueAt(r, line("TOTAL").index()).toMoney();
            vat += m.items->valueAt(r, line("VATAMOUNT").index()).toMoney();
            qty += m.items->valueAt(r, line("QTY").index()).toMoney();
        }
        m.CURRFAC->edit();
        bill("TOTAL").setValue(total);
        bill("SUBTOTAL").setValue(total - vat);
        bill("VAT").setValue(vat);
        bill("QTY").setValue(qty);
        bill("CASHIN").setValue(M(cashIn));
        bill("CASHOUT").setValue(M(cashIn) - total);
        m.CURRFAC->post();
    }
    QString setting(const char* column) { return m.setting(QString::fromLatin1(column)); }
    // The kitchen step of closing a touch bill: one ticket per station with a
    // printer and lines.
    QStringList printStationTickets() {
        QStringList printed;
        report::Report& r = rep->frxReport1;
        r.loadFromFile("touchorder.fr3");
        report::Query* q = r.findQuery("BDEtable1");
        if (!q) return {"no BDEtable1"};
        for (const auto& [station, column] : kStations) {
            const QString printer = m.setting(column);
            if (printer.isEmpty()) continue;
            q->setFilter("myprn='" + station + "'");
            r.setPrinterName(printer);
            r.prepareReport();
            if (q->isEmpty()) continue;
            if (r.print()) printed << station;
        }
        return printed;
    }
};

QString squeeze(const QString& s) {
    return QString(s).replace(QRegularExpression("[ \\t]+"), " ");
}

}  // namespace

class TestReportModule : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    void receiptOfABillReadsBack() {
        Till t;
        QVERIFY(t.ready);
        const QString arabic = QString::fromUtf8("قهوة عربية");
        t.addLine("1001", "Espresso", "2", "3000", "BAR");
        t.addLine("3002", "Club Sandwich", "1", "12000", "KITCHEN", "10");
        t.addLine("1099", arabic, "1", "4000", "BAR");
        t.total("30000");
        const int lineRow = t.m.items->recNo();

        const QString pinvoice = t.setting("PINVOICE");
        report::PrintOutcome out =
            t.rep->frxReport1.printTemplate(report::PrintRequest("touchinv.fr3", pinvoice));
        QVERIFY2(out.printed(), qPrintable(out.reason));
        QCOMPARE(out.result.files.size(), 1);
        QVERIFY2(t.rep->frxReport1.problems().isEmpty(), qPrintable(t.rep->frxReport1.problems().join('\n')));
        QCOMPARE(t.m.items->recNo(), lineRow);  // printing does not move the lines

        const QString text = squeeze(pdfText(out.result.files.first()));
        // For people looking at the documents: TILL_REPORT_OUT=<folder>
        // receives each shipped template filled from this bill.
        if (qEnvironmentVariableIsSet("TILL_REPORT_OUT")) {
            const QString dir = qEnvironmentVariable("TILL_REPORT_OUT");
            for (const char* name :
                 {"touchinv", "posinv", "touchorder", "orderchef", "orderchef2", "drawer"}) {
                t.rep->frxReport1.loadFromFile(QString(name) + ".fr3");
                QVERIFY(t.rep->frxReport1.exportToPdf(dir + "/" + name + ".pdf"));
            }
        }
        const QString billNo = t.bill("AUTONO").asString();
        for (const QString& expected :
             {QString("Demo Restaurant"), "Bill No: " + billNo, QString("Take Away"),
              QString("Cashier: Manager"), QString("Espresso 2 3,000.00 6,000.00"),
              QString("Club Sandwich 1 12,000.00 10,800.00"), QString("discount 10%"),
              QString("1 4,000.00 4,000.00"), QString("TOTAL 20,800.00"), QString("Total US$ 13.87"),
              QString("Cash 30,000.00"), QString("Change 9,200.00"), QString("twenty thousand")})
            QVERIFY2(text.contains(expected, Qt::CaseInsensitive), qPrintable(expected + "\n---\n" + text));
        // The Arabic name reads back in logical order once normalised.
        QVERIFY2(text.contains(arabic), qPrintable(text));
    }

    void stationTicketsOnlyWhereThereAreLines() {
        Till t;
        QVERIFY(t.ready);
        t.addLine("1001", "Espresso", "2", "3000", "BAR");
        t.addLine("3001", "Chicken Sandwich", "1", "9000", "KITCHEN");
        t.addLine("3005", "Burger", "3", "14000", "KITCHEN");
        t.total("0");
        // PIZZA has a printer but no lines; the other stations have no printer.
        QCOMPARE(t.printStationTickets(), QStringList({"KITCHEN", "BAR"}));
        const QStringList kitchen = pdfFiles(t.setting("KITCHEN"));
        const QStringList bar = pdfFiles(t.setting("BAR"));
        QCOMPARE(kitchen.size(), 1);
        QCOMPARE(bar.size(), 1);
        QVERIFY(pdfFiles(t.setting("PIZZA")).isEmpty());
        const QString k = squeeze(pdfText(kitchen.first()));
        QVERIFY2(k.contains("Chicken Sandwich") && k.contains("Burger") && !k.contains("Espresso"),
                 qPrintable(k));
        QVERIFY2(k.contains("KITCHEN") && k.contains("Take Away"), qPrintable(k));
        const QString b = squeeze(pdfText(bar.first()));
        QVERIFY2(b.contains("Espresso") && !b.contains("Burger"), qPrintable(b));

        // Lines already sent to the kitchen are not sent again.
        t.m.pos().exec("update items set prn = 'True'");
        QCOMPARE(t.printStationTickets(), QStringList());
    }

    void previousPrinterRestoredAndLeftForTheNext() {
        Till t;
        QVERIFY(t.ready);
        t.addLine("3001", "Chicken Sandwich", "1", "9000", "KITCHEN");
        t.total("0");
        report::Report& r = t.rep->frxReport1;
        QCOMPARE(r.printerName(), QString("Default"));
        r.loadFromFile("touchinv.fr3");
        r.setPrinterName(t.setting("PINVOICE"));
        const QString saved = r.printerName();
        QCOMPARE(t.printStationTickets(), QStringList({"KITCHEN"}));

        // A document that sets no printer goes to the printer the last one
        // set: the last station with a printer (PIZZA), though it had no lines.
        QVERIFY(r.printTemplate(report::PrintRequest("drawer.fr3")).printed());
        QCOMPARE(pdfFiles(t.setting("PIZZA")).size(), 1);

        r.setPrinterName(saved);
        QVERIFY(r.printTemplate(report::PrintRequest("drawer.fr3")).printed());
        QCOMPARE(pdfFiles(t.setting("PINVOICE")).size(), 1);
        QVERIFY(pdfFiles(t.setting("PINVOICE")).first().contains("/drawer-"));
    }

    void copiesChefTicketsAndMissingTemplates() {
        Till t;
        QVERIFY(t.ready);
        t.addLine("1001", "Espresso", "1", "3000", "BAR");
        t.total("0");
        report::Report& r = t.rep->frxReport1;

        // A bill charged to an account starting with 41 prints twice.
        auto out = r.printTemplate(report::PrintRequest("touchinv.fr3", t.setting("PINVOICE")).withCopies(2));
        QVERIFY(out.printed());
        QCOMPARE(out.result.files.size(), 2);
        QCOMPARE(pdfFiles(t.setting("PINVOICE")).size(), 2);

        // Chef tickets: printed when the template exists and has lines.
        const QString chef = t.setting("ORDERCHEF");
        out = r.printTemplate(report::PrintRequest("orderchef.fr3", chef).whenFileExists().whenRows());
        QVERIFY2(out.printed(), qPrintable(out.reason));
        QVERIFY(squeeze(pdfText(out.result.files.first())).contains("1 Espresso"));
        QFile::remove(t.folder.file("orderchef2.fr3"));
        out = r.printTemplate(report::PrintRequest("orderchef2.fr3", chef).whenFileExists().whenRows());
        QCOMPARE(out.status, report::PrintOutcome::Status::Skipped);
        QCOMPARE(out.reason, QString("File No Exist : orderchef2.fr3"));
        QCOMPARE(pdfFiles(chef).size(), 1);

        // Without the test for the file, a missing template is an empty
        // report: nothing comes out, and that is no failure.
        QVERIFY(!r.loadFromFile("nothere.fr3"));
        QVERIFY(r.prepared().isEmpty());
        QVERIFY(r.print().ok);
        QCOMPARE(pdfFiles(t.setting("PINVOICE")).size(), 2);
    }

    void failedPrintIsReportedWithThePrinter() {
        Till t;
        QVERIFY(t.ready);
        t.addLine("1001", "Espresso", "1", "3000", "BAR");
        report::Report& r = t.rep->frxReport1;
        auto out = r.printTemplate(report::PrintRequest("touchinv.fr3", QString("NoSuchPrinter_4711")));
        QCOMPARE(out.status, report::PrintOutcome::Status::Failed);
        QVERIFY2(out.reason.contains("NoSuchPrinter_4711"), qPrintable(out.reason));

        // A folder printer that cannot be made.
        QFile blocker(t.folder.file("blocked"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        out = r.printTemplate(report::PrintRequest("touchinv.fr3", t.folder.file("blocked/sub")));
        QCOMPARE(out.status, report::PrintOutcome::Status::Failed);
        QVERIFY2(out.reason.contains("blocked/sub"), qPrintable(out.reason));
    }

    void previewOffersTheSettingsFolderPrinters() {
        Till t;
        QVERIFY(t.ready);
        configedit::resetPrinters(*t.m.CONFIGS);
        for (const auto& [column, value] : std::vector<std::pair<QString, QString>>{
                 {"PINVOICE", "printed/receipts"},
                 {"KITCHEN", "printed/KITCHEN"},
                 {"BAR", "Bar-Queue"},  // a CUPS queue, offered only when CUPS has it
                 {"ORDERCHEF", "printed/KITCHEN"}})
            QVERIFY(configedit::setSetting(*t.m.CONFIGS, column, value).ok());
        const QStringList folders{"printed/KITCHEN", "printed/receipts"};
        QCOMPARE(t.rep->settingsPrinters(), folders);

        report::Report& r = t.rep->frxReport1;
        r.loadFromFile("drawer.fr3");
        r.setPrinterName("printed/receipts");
        ui::PreviewWindow preview(r);
        QStringList offered;
        QString chosen;
        whenShown<ui::PrinterChoice>([&](ui::PrinterChoice& c) {
            for (int i = 0; i < c.printerList->count(); ++i) offered << c.printerList->item(i)->text();
            chosen = c.chosen();
            c.reject();
        });
        preview.findChild<QPushButton*>("printButton")->click();
        QCOMPARE(offered.mid(offered.size() - 3), folders + QStringList{"PDF file"});
        QCOMPARE(chosen, QString("printed/receipts"));
    }

    void userTableIsNotOpenedByTheReport() {
        Till t;
        QVERIFY(t.ready);
        t.m.touser->close();
        report::Report& r = t.rep->frxReport1;
        r.loadFromText(
            "page size=roll80\nband title\n text | user [frxuser_.USERNAME] bill [frxcurrfac.ID]\nend\n");
        QCOMPARE(r.prepared().texts(), QStringList({"user  bill " + t.bill("ID").asString()}));
        QVERIFY(!t.m.touser->isActive());
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems().join('\n')));
    }

    void designerPreviewsAndSaves() {
        Till t;
        QVERIFY(t.ready);
        t.addLine("1001", "Espresso", "2", "3000", "BAR");
        t.total("10000");
        report::Report& r = t.rep->frxReport1;
        QVERIFY(r.loadFromFile("touchinv.fr3"));
        ui::ReportDesigner d(r);
        d.resize(1024, 740);
        QCOMPARE(d.previewPageCount(), 1);
        QCOMPARE(d.problems->text(), QString("No problems."));
        if (qEnvironmentVariableIsSet("TILL_REPORT_OUT"))
            d.grab().save(qEnvironmentVariable("TILL_REPORT_OUT") + "/designer.png");

        // A typo is listed with its line; the rest still previews.
        d.editor->setPlainText(r.text() + "band summary\n  txt | oops\n  text | [frxcurrfac.NOPE]\nend\n");
        QVERIFY(d.isModified());
        d.refreshPreview();
        const int lines = int(d.editor->toPlainText().count('\n'));
        QVERIFY2(d.problems->text().contains(QString("line %1: unknown item txt").arg(lines - 2)),
                 qPrintable(d.problems->text()));
        QVERIFY(d.problems->text().contains("NOPE"));
        QCOMPARE(d.previewPageCount(), 1);

        // Saving writes the till's copy and the report in use.
        QVERIFY(d.save());
        QVERIFY(!d.isModified());
        QFile saved(t.folder.file("touchinv.fr3"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), d.editor->toPlainText());
        QCOMPARE(r.text(), d.editor->toPlainText());

        // The preview window shows the same pages.
        ui::PreviewWindow preview(r);
        QCOMPARE(preview.pageCount(), 1);
        if (qEnvironmentVariableIsSet("TILL_REPORT_OUT"))
            preview.grab().save(qEnvironmentVariable("TILL_REPORT_OUT") + "/preview.png");

        // Without a report loaded the designer shows an empty one.
        r.clear();
        ui::ReportDesigner empty(r);
        QCOMPARE(empty.previewPageCount(), 0);
        QVERIFY(empty.editor->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestReportModule)
#include "tst_reportmodule.moc"
