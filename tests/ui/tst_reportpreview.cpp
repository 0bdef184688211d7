// The report preview: "Print..." offers the till's printers (the CUPS
// queues of a private cupsd on 127.0.0.1, the settings' folder printers)
// and a PDF file, and prints where the user chooses; a queue that refuses
// the job is said so. Its keys export, find text, set the page up and move
// between pages.
//
// TILL_SCREENSHOTS=<folder> ui_tst_reportpreview writes the windows as PNG.

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "cupsserver.h"
#include "modalwindow.h"
#include "pdftext.h"
#include "platform/report/printer.h"
#include "platform/report/report.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "ui/reportpreview.h"

namespace {

// Three pages of 80 x 40 mm: a title and lines "Item 1" ... "Item 20".
struct LongReport {
    report::MemoryDataSet rows{{"DESCR"}};
    report::DatasetRegistry registry;
    report::Report report;
    LongReport() {
        for (int i = 1; i <= 20; ++i) rows.addRow({QStringLiteral("Item %1").arg(i)});
        registry.add("rows", &rows);
        report.setDatasets(&registry);
        report.loadFromText(
            "page width=80mm height=40mm margins=5mm\n"
            "band title\n  text | Sales of the day\nend\n"
            "band master rows\n  text | [rows.\"DESCR\"]\nend\n",
            "sales.fr3");
    }
};

void click(QWidget& w, const char* name) {
    QPushButton* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    b->click();
}

void shoot(QWidget& w, const QString& name) {
    if (qEnvironmentVariableIsSet("TILL_SCREENSHOTS"))
        w.grab().save(qEnvironmentVariable("TILL_SCREENSHOTS") + "/" + name + ".png");
}

}  // namespace

class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        initTestEnvironment();
        QVERIFY2(cups_.start(), qPrintable(cups_.error()));
        for (const char* queue : {"TillKitchen", "TillAccept", "TillReject"})
            QVERIFY2(cups_.addQueue(QString::fromLatin1(queue)), qPrintable(cups_.error()));
        QVERIFY2(cups_.reject("TillReject"), qPrintable(cups_.error()));
    }

    void printOffersTheTillsPrinters_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("said");  // the message shown, empty when none
        QTest::newRow("a printer") << "TillAccept"
                                   << "";
        QTest::newRow("a printer that refuses jobs") << "TillReject"
                                                     << "not accepting jobs";
        QTest::newRow("a PDF file") << "PDF file"
                                    << "";
    }
    void printOffersTheTillsPrinters() {
        QFETCH(QString, choice);
        QFETCH(QString, said);
        ScriptedDialogs dlg;
        QTemporaryDir out;
        report::Report r;
        r.loadFromText("page size=roll80\nband title\n  text | Take Away 13.00\nend\n", "receipt.fr3");
        ui::PreviewWindow preview(r);
        const int jobsBefore = cups_.jobCount(choice);
        QStringList offered;
        whenShown<ui::PrinterChoice>([&](ui::PrinterChoice& c) {
            for (int i = 0; i < c.printerList->count(); ++i) offered << c.printerList->item(i)->text();
            shoot(c, "printer-choice");
            const QList<QListWidgetItem*> found = c.printerList->findItems(choice, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            c.printerList->setCurrentItem(found.first());
            if (choice == ui::PrinterChoice::pdfFile()) {
                whenShown<QFileDialog>([&](QFileDialog& d) {
                    d.selectFile(out.filePath("receipt.pdf"));
                    QMetaObject::invokeMethod(&d, "accept");
                });
            }
            c.okButton->click();
        });
        preview.findChild<QPushButton*>("printButton")->click();
        QCOMPARE(offered, QStringList({"TillAccept", "TillKitchen", "TillReject", "PDF file"}));
        if (said.isEmpty()) {
            QCOMPARE(dlg.messages(), QStringList());
        } else {
            QCOMPARE(dlg.messages().size(), 1);
            QVERIFY2(dlg.messages().first().contains(choice) && dlg.messages().first().contains(said),
                     qPrintable(dlg.messages().first()));
        }
        if (choice == ui::PrinterChoice::pdfFile()) {
            QVERIFY(pdfText(out.filePath("receipt.pdf")).contains("Take Away 13.00"));
        } else {
            QCOMPARE(cups_.jobCount(choice), jobsBefore + (said.isEmpty() ? 1 : 0));
        }
    }

    void printerChoicesFollowTheTill_data() {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("reportPrinter");
        QTest::addColumn<QString>("defaultQueue");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("current");
        const QStringList queues{"Bar", "Kitchen"};
        QTest::newRow("the default queue") << QStringList() << "Default"
                                           << "Kitchen" << queues << 1;
        QTest::newRow("no default queue") << QStringList() << ""
                                          << "" << queues << -1;
        QTest::newRow("settings folders, once each, queues named there left out")
            << QStringList{"/srv/print/kitchen", "Bar", "C:\\printed", "/srv/print/kitchen", ""} << "kitchen"
            << "Bar" << QStringList{"Bar", "Kitchen", "/srv/print/kitchen", "C:\\printed"} << 1;
        QTest::newRow("the report's own folder")
            << QStringList{"/srv/print/kitchen"} << "/srv/print/chef"
            << "Bar" << QStringList{"Bar", "Kitchen", "/srv/print/kitchen", "/srv/print/chef"} << 3;
        QTest::newRow("a queue CUPS does not have") << QStringList() << "Cashier"
                                                    << "Bar" << queues << -1;
    }
    void printerChoicesFollowTheTill() {
        QFETCH(QStringList, settings);
        QFETCH(QString, reportPrinter);
        QFETCH(QString, defaultQueue);
        QFETCH(QStringList, offered);
        QFETCH(int, current);
        const report::PrinterChoices c =
            report::printerChoices({"Bar", "Kitchen"}, settings, reportPrinter, defaultQueue);
        QCOMPARE(c.names, offered);
        QCOMPARE(c.current, current);
    }

    void printGoesToTheReportsOwnFolderPrinter() {
        QTemporaryDir out;
        const QString folder = out.filePath("printed");
        report::Report r;
        r.loadFromText("page size=roll80\nband title\n  text | Drawer\nend\n", "drawer.fr3");
        r.setPrinterName(folder);
        ui::PreviewWindow preview(r);
        whenShown<ui::PrinterChoice>([&](ui::PrinterChoice& c) {
            QCOMPARE(c.chosen(), folder);  // chosen before the user touches it
            c.okButton->click();
        });
        click(preview, "printButton");
        const QStringList printed = QDir(folder).entryList({"drawer-*.pdf"});
        QCOMPARE(printed.size(), 1);
        QVERIFY(pdfText(QDir(folder).filePath(printed.first())).contains("Drawer"));
    }

    void exportWritesTheChosenFormat_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("written");  // typed "out": the extension follows the format
        QTest::newRow("PDF") << "export_pdf" << QStringList{"out.pdf"};
        QTest::newRow("HTML") << "export_html" << QStringList{"out.html"};
        QTest::newRow("workbook") << "export_xlsx" << QStringList{"out.xlsx"};
        QTest::newRow("CSV") << "export_csv" << QStringList{"out.csv"};
        QTest::newRow("text") << "export_txt" << QStringList{"out.txt"};
        QTest::newRow("pictures") << "export_png" << QStringList{"out-1.png", "out-2.png", "out-3.png"};
    }
    void exportWritesTheChosenFormat() {
        QFETCH(QString, action);
        QFETCH(QStringList, written);
        ScriptedDialogs dlg;
        QTemporaryDir out;
        LongReport r;
        ui::PreviewWindow preview(r.report);
        QAction* a = preview.exportMenu->findChild<QAction*>(action);
        QVERIFY(a);
        whenShown<QFileDialog>([&](QFileDialog& d) {
            d.selectFile(out.filePath("out"));
            QMetaObject::invokeMethod(&d, "accept");
        });
        a->trigger();
        QCOMPARE(dlg.messages(), QStringList());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), written);
        for (const QString& f : written) QVERIFY(QFileInfo(out.filePath(f)).size() > 0);
    }

    void exportFailureIsSaid() {
        ScriptedDialogs dlg;
        QTemporaryDir out;
        report::Report r;  // a template that is missing: no pages to export
        r.loadFromText(QString(), "missing.fr3");
        ui::PreviewWindow preview(r);
        whenShown<QFileDialog>([&](QFileDialog& d) {
            d.selectFile(out.filePath("out.csv"));
            QMetaObject::invokeMethod(&d, "accept");
        });
        preview.exportMenu->findChild<QAction*>("export_csv")->trigger();
        QCOMPARE(dlg.messages().size(), 1);
        QVERIFY2(dlg.messages().first().contains("not exported"), qPrintable(dlg.messages().first()));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
    }

    void findGoesFromPlaceToPlace() {
        ScriptedDialogs dlg;
        LongReport r;
        ui::PreviewWindow preview(r.report);
        QCOMPARE(preview.pageCount(), 3);
        // "Item 2" and "Item 20": the second is on the last page.
        dlg.ok("input", "item 2").ok("input", "item 2").ok("input", "item 2").ok("input", "coffee");
        QList<int> pages;
        for (int i = 0; i < 3; ++i) {
            click(preview, "findButton");
            pages << preview.currentPage();
            QVERIFY(preview.foundText().page == preview.currentPage() - 1);
        }
        QCOMPARE(pages, QList<int>({1, 3, 1}));  // round to the first again
        shoot(preview, "preview-found");
        click(preview, "findButton");
        QCOMPARE(dlg.messages(), QStringList{"\"coffee\" was not found."});
        QCOMPARE(preview.foundText().page, -1);
        QCOMPARE(dlg.asked.first().text, QString("Text to find:"));
    }

    void pageKeysMove() {
        LongReport r;
        ui::PreviewWindow preview(r.report);
        QList<int> pages;
        for (const char* key :
             {"nextButton", "lastButton", "nextButton", "prevButton", "firstButton", "prevButton"}) {
            click(preview, key);
            pages << preview.currentPage();
        }
        QCOMPARE(pages, QList<int>({2, 3, 3, 2, 1, 1}));
        QCOMPARE(preview.findChild<QLabel*>("pageLabel")->text(), QString("1 / 3"));
    }

    void pageSetupLaysTheReportOutAgain() {
        ScriptedDialogs dlg;
        LongReport r;
        ui::PreviewWindow preview(r.report);
        shoot(preview, "preview");
        // A5 turned: everything fits one page.
        whenShown<ui::PageSetupDialog>([&](ui::PageSetupDialog& d) {
            QCOMPARE(d.paperBox->currentText(), QString("Own size (80 x 40 mm)"));
            shoot(d, "page-setup");
            d.paperBox->setCurrentIndex(d.paperBox->findText("A5"));
            d.orientationBox->setCurrentIndex(1);
            d.topBox->setValue(20);
            d.okButton->click();
        });
        click(preview, "pageSetupButton");
        const report::PageSetup page = r.report.pageSetup();
        QCOMPARE(QList<double>({page.width, page.height, page.left, page.top}),
                 QList<double>({210, 148, 5, 20}));
        QCOMPARE(preview.pageCount(), 1);
        QCOMPARE(r.report.prepared().pages.front().width, 210.0);

        // Margins that leave nothing to print on are refused.
        whenShown<ui::PageSetupDialog>([&](ui::PageSetupDialog& d) {
            for (QDoubleSpinBox* b : {d.leftBox, d.topBox, d.rightBox, d.bottomBox}) b->setValue(80);
            d.okButton->click();
        });
        click(preview, "pageSetupButton");
        QCOMPARE(dlg.messages(), QStringList{"The margins leave no room to print on."});
        QCOMPARE(r.report.pageSetup().left, 5.0);

        // A roll has no orientation.
        whenShown<ui::PageSetupDialog>([&](ui::PageSetupDialog& d) {
            d.paperBox->setCurrentIndex(d.paperBox->findText("Roll 80 mm"));
            QVERIFY(!d.orientationBox->isEnabled());
            d.okButton->click();
        });
        click(preview, "pageSetupButton");
        QCOMPARE(r.report.pageSetup().width, 80.0);
        QVERIFY(r.report.pageSetup().isRoll());
    }

private:
    CupsServer cups_;
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
