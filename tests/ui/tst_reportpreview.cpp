// The report preview: "Print..." offers the till's printers (the CUPS
// queues of a private cupsd on 127.0.0.1, the settings' folder printers)
// and a PDF file, and prints where the user chooses; a queue that refuses
// the job is said so. Its keys export (asking before replacing a file and
// saying where each went), find text, set the page up, zoom and move
// between pages; Escape closes it and each of its dialogs.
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
    // Twenty one-column rows; the registry below is given this member's address, not a copy of it.
    // Members are built in declaration order and destroyed in reverse, so the data set and
    // registry exist before the report and outlive it.
    report::MemoryDataSet rows{{"DESCR"}};
    // Maps the name "rows" to the data set, which is how "band master rows" and the field
    // reference [rows."DESCR"] in the template reach the data.
    report::DatasetRegistry registry;
    report::Report report;
    // The page is 40 mm high with 5 mm margins, so 40 - 2 × 5 = 30 mm per page holds the title and
    // twenty lines. The tests below rely on that making three pages.
    LongReport() {
        // "Item 2" is a prefix of "Item 20", and the find test counts on both being present.
        for (int i = 1; i <= 20; ++i) rows.addRow({QStringLiteral("Item %1").arg(i)});
        registry.add("rows", &rows);
        report.setDatasets(&registry);
        // The second argument names the template as if it had been read from that file.
        report.loadFromText(
            "page width=80mm height=40mm margins=5mm\n"
            "band title\n  text | Sales of the day\nend\n"
            "band master rows\n  text | [rows.\"DESCR\"]\nend\n",
            "sales.fr3");
    }
};

// A sheet report on A4 whose columns reach the right margin, closed by a
// grand total.
struct SheetReport {
    // The rows carry no VAT value, so the VAT column has a header but no figures. The totals are
    // already formatted text.
    report::MemoryDataSet rows{{"DESCR", "QTY", "TOTAL"}};
    report::DatasetRegistry registry;
    report::Report report;
    // The rightmost texts end at 152 + 34 = 186 mm and 132 + 54 = 186 mm. That is A4's 210 mm less
    // two 12 mm margins, so the columns touch the right margin.
    SheetReport() {
        // 9,000.00 + 1,285,000.00 = 1,294,000.00, the figure the summary band writes as literal
        // text.
        rows.addRow({"Cappuccino", "3", "9,000.00"});
        rows.addRow({"Mineral Water 1.5 L", "120", "1,285,000.00"});
        registry.add("rows", &rows);
        report.setDatasets(&registry);
        report.loadFromText(
            "page size=A4 margins=12mm\n"
            "band header\n"
            "  text x=0 w=60mm bold | Item\n"
            "  text x=117mm w=14mm bold align=right | Qty\n"
            "  text x=132mm w=20mm bold align=right | VAT\n"
            "  text x=152mm w=34mm bold align=right | Total\n"
            "end\n"
            "band master rows\n"
            "  text x=0 w=60mm | [rows.DESCR]\n"
            "  text x=117mm w=14mm align=right | [rows.QTY]\n"
            "  text x=152mm w=34mm align=right | [rows.TOTAL]\n"
            "end\n"
            "band summary\n"
            "  text y=2mm x=94mm w=38mm bold | TOTAL\n"
            "  text y=2mm x=132mm w=54mm bold align=right | 1,294,000.00\n"
            "end\n",
            "zdetails.fr3");
    }
};

// Finds a push button by its object name and clicks it. If the button is missing, QVERIFY2 records
// the failure and returns from this helper only, so the calling test keeps running.
void click(QWidget& w, const char* name) {
    QPushButton* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    b->click();
}

// Writes only when TILL_SCREENSHOTS is set, as <folder>/<name>.png. The widget is rendered with
// grab().
void shoot(QWidget& w, const QString& name) {
    if (qEnvironmentVariableIsSet("TILL_SCREENSHOTS"))
        w.grab().save(qEnvironmentVariable("TILL_SCREENSHOTS") + "/" + name + ".png");
}

}  // namespace

// All test functions share one CUPS server, which initTestCase starts once. Every printer list a
// test expects is therefore built from the same three queues.
class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    // The queues must exist before TillReject is told to refuse jobs. The expected lists later
    // name exactly these three queues.
    void initTestCase() {
        initTestEnvironment();
        QVERIFY2(cups_.start(), qPrintable(cups_.error()));
        for (const char* queue : {"TillKitchen", "TillAccept", "TillReject"})
            QVERIFY2(cups_.addQueue(QString::fromLatin1(queue)), qPrintable(cups_.error()));
        // A queue that refuses jobs is what produces the "not accepting jobs" message in the
        // printing rows.
        QVERIFY2(cups_.reject("TillReject"), qPrintable(cups_.error()));
    }

    // Each row holds a list entry to pick and a substring of the message it should cause. "PDF
    // file" is the entry after the queues.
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
    // Opens the preview of a one-line receipt and clicks Print. The scripted printer dialog
    // records the offered names, picks the row's entry and presses OK.
    void printOffersTheTillsPrinters() {
        QFETCH(QString, choice);
        QFETCH(QString, said);
        ScriptedDialogs dlg;
        QTemporaryDir out;
        report::Report r;
        r.loadFromText("page size=roll80\nband title\n  text | Take Away 13.00\nend\n", "receipt.fr3");
        ui::PreviewWindow preview(r);
        // Read before printing, because the queues keep their jobs across rows. The test compares
        // the change, not the total.
        const int jobsBefore = cups_.jobCount(choice);
        QStringList offered;
        // Registered before the click that opens the dialog, so the handler is in place when the
        // printer choice appears.
        whenShown<ui::PrinterChoice>([&](ui::PrinterChoice& c) {
            for (int i = 0; i < c.printerList->count(); ++i) offered << c.printerList->item(i)->text();
            shoot(c, "printer-choice");
            // An exact match that must be unique. A duplicate entry in the list would fail here.
            const QList<QListWidgetItem*> found = c.printerList->findItems(choice, Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            c.printerList->setCurrentItem(found.first());
            // The file dialog only comes after OK on "PDF file", so its handler is set up here,
            // before okButton is clicked.
            if (choice == ui::PrinterChoice::pdfFile()) {
                whenShown<QFileDialog>([&](QFileDialog& d) {
                    d.selectFile(out.filePath("receipt.pdf"));
                    QMetaObject::invokeMethod(&d, "accept");
                });
            }
            c.okButton->click();
        });
        preview.findChild<QPushButton*>("printButton")->click();
        // The queues come in name order, then "PDF file". No folder printers appear because this
        // report has no settings and no folder printer.
        QCOMPARE(offered, QStringList({"TillAccept", "TillKitchen", "TillReject", "PDF file"}));
        if (choice == ui::PrinterChoice::pdfFile()) {
            // Where the file went.
            QCOMPARE(dlg.messages(),
                     QStringList{"The report was exported to " + out.filePath("receipt.pdf")});
        } else if (said.isEmpty()) {
            // Printing to a queue that accepts the job shows no message at all.
            QCOMPARE(dlg.messages(), QStringList());
        } else {
            QCOMPARE(dlg.messages().size(), 1);
            // The refusal message must name both the queue and the reason.
            QVERIFY2(dlg.messages().first().contains(choice) && dlg.messages().first().contains(said),
                     qPrintable(dlg.messages().first()));
        }
        if (choice == ui::PrinterChoice::pdfFile()) {
            QVERIFY(pdfText(out.filePath("receipt.pdf")).contains("Take Away 13.00"));
        } else {
            // A refused job adds nothing to the queue's count; an accepted one adds exactly one.
            QCOMPARE(cups_.jobCount(choice), jobsBefore + (said.isEmpty() ? 1 : 0));
        }
    }

    // Checks printerChoices(queues, settings, report printer, default queue). "Default" selects
    // the default queue, so Kitchen is at index 1. With no default queue, nothing is selected
    // (-1).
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
        // Folder settings follow the queues in first-seen order. The duplicate folder, the empty
        // entry and "Bar" (already a queue) are dropped. "kitchen" still selects the queue
        // "Kitchen", so the case of the name does not matter here.
        QTest::newRow("settings folders, once each, queues named there left out")
            << QStringList{"/srv/print/kitchen", "Bar", "C:\\printed", "/srv/print/kitchen", ""} << "kitchen"
            << "Bar" << QStringList{"Bar", "Kitchen", "/srv/print/kitchen", "C:\\printed"} << 1;
        // A report printer that is a folder not in the settings is added last and selected, at
        // index 2 + 2 - 1 = 3.
        QTest::newRow("the report's own folder")
            << QStringList{"/srv/print/kitchen"} << "/srv/print/chef"
            << "Bar" << QStringList{"Bar", "Kitchen", "/srv/print/kitchen", "/srv/print/chef"} << 3;
        // A report printer that is neither a queue nor a folder is not added, and nothing is
        // selected.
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

    // The file a folder printer receives is named after its report.
    void printGoesToTheReportsOwnFolderPrinter_data() {
        // The printed file for zreport.fr3 is expected under "xreport-", not under the template's
        // own name.
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("drawer ticket") << "drawer.fr3"
                                       << "drawer-*.pdf";
        QTest::newRow("X report") << "zreport.fr3"
                                  << "xreport-*.pdf";
    }
    // The folder under the temporary directory is never created by the test. After printing it
    // holds one file, so printing makes the folder.
    void printGoesToTheReportsOwnFolderPrinter() {
        QFETCH(QString, templateName);
        QFETCH(QString, pattern);
        QTemporaryDir out;
        const QString folder = out.filePath("printed");
        report::Report r;
        r.loadFromText("page size=roll80\nband title\n  text | Drawer\nend\n", templateName);
        r.setPrinterName(folder);
        ui::PreviewWindow preview(r);
        whenShown<ui::PrinterChoice>([&](ui::PrinterChoice& c) {
            // The preview preselects the report's own printer, so pressing OK alone prints there.
            QCOMPARE(c.chosen(), folder);  // chosen before the user touches it
            c.okButton->click();
        });
        click(preview, "printButton");
        // The folder must hold exactly one file, and that file must match the row's pattern.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        const QStringList printed = QDir(folder).entryList({pattern});
        QCOMPARE(printed.size(), 1);
        QVERIFY(pdfText(QDir(folder).filePath(printed.first())).contains("Drawer"));
    }

    // The actions are looked up by object name in the export menu. The picture export writes one
    // file per page, so the three pages of LongReport give -1, -2 and -3.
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
    // The file dialog is given "out" with no extension; the listing afterwards shows each format
    // adding its own.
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
        // Sorted by name and compared whole, so no stray or extra file may be written.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), written);
        for (const QString& f : written) QVERIFY(QFileInfo(out.filePath(f)).size() > 0);
        // Where the export went, each file by its whole path.
        QCOMPARE(dlg.messages().size(), 1);
        for (const QString& f : written)
            QVERIFY2(dlg.messages().first().contains(out.filePath(f)), qPrintable(dlg.messages().first()));
    }

    // Replacing files is asked, for every file the export would write (the
    // pictures of a longer report are name-1.png, name-2.png ...): No goes
    // back to the file dialog, Yes writes.
    void exportAsksBeforeReplacing_data() {
        // In the "others, not ours" row, out.png and out-4.png exist but the export writes out-1
        // to out-3.png, so nothing is asked.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("there");  // before the export
        QTest::addColumn<QStringList>("named");  // in the question
        QTest::newRow("pictures") << "export_png" << QStringList{"out-2.png", "out-3.png"}
                                  << QStringList{"out-2.png", "out-3.png"};
        QTest::newRow("one file") << "export_csv" << QStringList{"out.csv"} << QStringList{"out.csv"};
        QTest::newRow("others, not ours")
            << "export_png" << QStringList{"out.png", "out-4.png"} << QStringList();
    }
    // Each row runs twice: first answering No to the replace question, then Yes. Every pass uses a
    // fresh folder, dialog script and preview.
    void exportAsksBeforeReplacing() {
        QFETCH(QString, action);
        QFETCH(QStringList, there);
        QFETCH(QStringList, named);
        for (const bool replace : {false, true}) {
            ScriptedDialogs dlg;
            QTemporaryDir out;
            // Each pre-existing file holds "old" so the test can later tell whether the export
            // overwrote it.
            for (const QString& f : there) {
                QFile file(out.filePath(f));
                QVERIFY(file.open(QIODevice::WriteOnly) && file.write("old") == 3);
            }
            LongReport r;
            ui::PreviewWindow preview(r.report);
            const auto choose = [&](QFileDialog& d) {
                d.selectFile(out.filePath("out"));
                QMetaObject::invokeMethod(&d, "accept");
            };
            // Counts file dialogs shown. It is 1 when the export goes through and 2 when No brings
            // the dialog back.
            int dialogs = 0;
            whenShown<QFileDialog>([&](QFileDialog& d) {
                ++dialogs;
                choose(d);
            });
            // Answers every question the script does not cover. Questions other than "confirm" get
            // a default Answer.
            dlg.fallback = [&](const ui::Question& q) {
                ui::Answer a;
                // The second file dialog only appears after this answer, so its Escape handler is
                // registered here, inside the answer, and only for No.
                if (q.kind != "confirm") return a;
                // No: the file dialog comes again, and is left.
                if (!replace)
                    whenShown<QFileDialog>([&](QFileDialog& d) {
                        ++dialogs;
                        QTest::keyClick(&d, Qt::Key_Escape);
                    });
                a.accepted = replace;
                return a;
            };
            preview.exportMenu->findChild<QAction*>(action)->trigger();
            QStringList asked;
            for (const ui::Question& q : dlg.asked)
                if (q.kind == "confirm") asked << q.text;
            // With nothing to replace, no confirmation is asked.
            if (named.isEmpty()) {
                QCOMPARE(asked, QStringList());
            } else {
                // One question lists every file it would replace, e.g. out-2.png and out-3.png
                // together.
                QCOMPARE(asked.size(), 1);
                for (const QString& f : named) QVERIFY2(asked.first().contains(f), qPrintable(asked.first()));
                // Checks the first question asked, which in these rows is the confirmation.
                QCOMPARE(dlg.asked.first().icon, ui::Icon::Warning);
            }
            // The export writes when the user says Yes or when there was nothing to ask.
            const bool written = replace || named.isEmpty();
            QCOMPARE(dialogs, written ? 1 : 2);
            for (const QString& f : there) {
                QFile file(out.filePath(f));
                QVERIFY(file.open(QIODevice::ReadOnly));
                // A file keeps "old" unless the export wrote and the file was one of those named.
                // Unrelated files such as out-4.png stay untouched even on Yes.
                QCOMPARE(file.readAll() == "old", !written || !named.contains(f));
            }
            // The "exported to" message appears only when files were written.
            QCOMPARE(dlg.messages().size(), written ? 1 : 0);
        }
    }

    // Escape leaves the preview and each of its windows as their Cancel or
    // Close would.
    void escapeClosesEachWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("preview") << "preview";
        QTest::newRow("page setup") << "page setup";
        QTest::newRow("printer choice") << "printer choice";
        QTest::newRow("file dialog") << "file dialog";
    }
    // Presses Escape in one window per row. A changed page setup must be dropped, an export must
    // write nothing, and no message may be shown.
    void escapeClosesEachWindow() {
        QFETCH(QString, window);
        ScriptedDialogs dlg;
        QTemporaryDir out;
        LongReport r;
        ui::PreviewWindow preview(r.report);
        // Shown and exposed so that focus and key events reach the window.
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        bool closed = false;
        // Sends Escape to the focused child, or to the window itself if none has focus. It then
        // records whether the window hid.
        const auto escape = [&closed](QWidget& w) {
            QWidget* target = w.focusWidget() ? w.focusWidget() : &w;
            QTest::keyClick(target, Qt::Key_Escape);
            closed = !w.isVisible();
        };
        if (window == "preview") {
            escape(preview);
            QCOMPARE(preview.result(), int(QDialog::Rejected));
        } else if (window == "page setup") {
            whenShown<ui::PageSetupDialog>([&](ui::PageSetupDialog& d) {
                // Changes the paper before Escape so that the check after it proves the change was
                // thrown away.
                d.paperBox->setCurrentIndex(d.paperBox->findText("A5"));
                escape(d);
            });
            click(preview, "pageSetupButton");
            // 80 mm is the LongReport's own width, so A5 was not applied.
            QCOMPARE(r.report.pageSetup().width, 80.0);  // as it was
        } else if (window == "printer choice") {
            whenShown<ui::PrinterChoice>([&](ui::PrinterChoice& c) { escape(c); });
            click(preview, "printButton");
        } else {
            whenShown<QFileDialog>([&](QFileDialog& d) {
                d.selectFile(out.filePath("out"));
                escape(d);
            });
            preview.exportMenu->findChild<QAction*>("export_pdf")->trigger();
            // A file was chosen, but Escape cancelled the dialog, so nothing was written.
            QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
        }
        QVERIFY(closed);
        QCOMPARE(dlg.messages(), QStringList());
    }

    // "Whole Page" shows the page whole again after zooming in or out.
    void wholePageAfterZooming() {
        report::Report r;
        r.loadFromText("page size=A4\nband title\n  text | Sales of the day\nend\n", "sales.fr3");
        ui::PreviewWindow preview(r);
        // A fixed window size makes the "Whole Page" factor the same each time it is computed.
        preview.resize(900, 720);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        click(preview, "fitButton");
        const double whole = preview.zoomFactor();
        for (const char* zoom : {"zoomOutButton", "zoomInButton"}) {
            for (int i = 0; i < 3; ++i) click(preview, zoom);
            // Three zoom steps must move the factor by more than 10 %, so the following fit has
            // real work to do.
            QVERIFY(std::abs(preview.zoomFactor() - whole) > whole * 0.1);
            click(preview, "fitButton");
            // Fitting again must return within 1 % of the first whole-page factor, after zooming
            // out and after zooming in.
            QVERIFY2(
                std::abs(preview.zoomFactor() - whole) < whole * 0.01,
                qPrintable(QString("%1 after %2, whole %3").arg(preview.zoomFactor()).arg(zoom).arg(whole)));
        }
    }

    // A sheet report set up on a roll keeps every column and its total on
    // screen, on paper and in its exports: it is shrunk to the roll's width,
    // and the preview says so.
    void sheetSetUpOnARollKeepsEveryColumn() {
        ScriptedDialogs dlg;
        QTemporaryDir out;
        SheetReport r;
        r.report.setPrinterName(out.filePath("printed"));
        ui::PreviewWindow preview(r.report);
        // Empty while the sheet is still on the A4 it was laid out for.
        QCOMPARE(preview.findChild<QLabel*>("fitLabel")->text(), QString());
        whenShown<ui::PageSetupDialog>([&](ui::PageSetupDialog& d) {
            d.paperBox->setCurrentIndex(d.paperBox->findText("Roll 80 mm"));
            // Roll 80 mm with 4 mm margins each side leaves 80 - 8 = 72 mm. The columns span 186
            // mm, and 72 / 186 ≈ 0.387 is shown as 38 %.
            for (QDoubleSpinBox* b : {d.leftBox, d.rightBox}) b->setValue(4);
            d.okButton->click();
        });
        click(preview, "pageSetupButton");
        QCOMPARE(r.report.pageSetup().width, 80.0);
        QCOMPARE(preview.findChild<QLabel*>("fitLabel")->text(), QString("Shrunk to fit the paper: 38 %"));
        shoot(preview, "preview-roll");
        // Printed on the report's folder printer and exported as PDF.
        whenShown<ui::PrinterChoice>([&](ui::PrinterChoice& c) { c.okButton->click(); });
        click(preview, "printButton");
        const QStringList printed = pdfFiles(out.filePath("printed"));
        QCOMPARE(printed.size(), 1);
        // The printed file is named after the template, zdetails.fr3.
        QVERIFY2(QFileInfo(printed.first()).fileName().startsWith("zdetails-"), qPrintable(printed.first()));
        whenShown<QFileDialog>([&](QFileDialog& d) {
            d.selectFile(out.filePath("roll.pdf"));
            QMetaObject::invokeMethod(&d, "accept");
        });
        preview.exportMenu->findChild<QAction*>("export_pdf")->trigger();
        // Both the printed PDF and the exported PDF must contain every header, the widest row and
        // the grand total. That includes the rightmost "Total" column that was shrunk onto the
        // roll.
        for (const QString& pdf : {printed.first(), out.filePath("roll.pdf")}) {
            const QString text = pdfText(pdf);
            for (const char* t :
                 {"Item", "Qty", "VAT", "Total", "1,285,000.00", "120", "TOTAL", "1,294,000.00"})
                QVERIFY2(text.contains(QString::fromLatin1(t)), qPrintable(QString(t) + " in\n" + text));
        }
    }

    // Loading empty text leaves no pages. The CSV export must say "not exported" and leave the
    // folder empty.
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

    // Four scripted answers are used in order, one per Find click. Each click asks for the text
    // again.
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
            // The search ignores case, since "item 2" finds "Item 2". currentPage counts from 1,
            // while foundText().page counts from 0.
            pages << preview.currentPage();
            QVERIFY(preview.foundText().page == preview.currentPage() - 1);
        }
        // The first hit is "Item 2" on page 1 and the next is "Item 20" on page 3. After the last
        // hit the search wraps round to page 1.
        QCOMPARE(pages, QList<int>({1, 3, 1}));  // round to the first again
        shoot(preview, "preview-found");
        click(preview, "findButton");
        QCOMPARE(dlg.messages(), QStringList{"\"coffee\" was not found."});
        // A failed search clears the found place to page -1.
        QCOMPARE(preview.foundText().page, -1);
        QCOMPARE(dlg.asked.first().text, QString("Text to find:"));
    }

    // Next and Prev stop at the ends instead of wrapping: Next on page 3 stays on 3, and Prev on
    // page 1 stays on 1.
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
        // The label reads "current / total".
        QCOMPARE(preview.findChild<QLabel*>("pageLabel")->text(), QString("1 / 3"));
    }

    void pageSetupLaysTheReportOutAgain() {
        ScriptedDialogs dlg;
        LongReport r;
        ui::PreviewWindow preview(r.report);
        shoot(preview, "preview");
        // A5 turned: everything fits one page.
        whenShown<ui::PageSetupDialog>([&](ui::PageSetupDialog& d) {
            // The template's own 80 × 40 mm page shows as its own entry before anything is chosen.
            QCOMPARE(d.paperBox->currentText(), QString("Own size (80 x 40 mm)"));
            shoot(d, "page-setup");
            d.paperBox->setCurrentIndex(d.paperBox->findText("A5"));
            d.orientationBox->setCurrentIndex(1);
            d.topBox->setValue(20);
            d.okButton->click();
        });
        click(preview, "pageSetupButton");
        const report::PageSetup page = r.report.pageSetup();
        // A5 turned gives 210 × 148. The left margin keeps the template's 5 mm and the top takes
        // the 20 entered.
        QCOMPARE(QList<double>({page.width, page.height, page.left, page.top}),
                 QList<double>({210, 148, 5, 20}));
        QCOMPARE(preview.pageCount(), 1);
        QCOMPARE(r.report.prepared().pages.front().width, 210.0);

        // Margins that leave nothing to print on are refused.
        whenShown<ui::PageSetupDialog>([&](ui::PageSetupDialog& d) {
            // Top plus bottom is 160 mm, more than the 148 mm height of A5 turned, so no room
            // remains.
            for (QDoubleSpinBox* b : {d.leftBox, d.topBox, d.rightBox, d.bottomBox}) b->setValue(80);
            d.okButton->click();
        });
        click(preview, "pageSetupButton");
        QCOMPARE(dlg.messages(), QStringList{"The margins leave no room to print on."});
        // The refused setup leaves the earlier one in place, with the left margin still 5 mm.
        QCOMPARE(r.report.pageSetup().left, 5.0);

        // A roll has no orientation, and takes a roll's narrow margins; a
        // sheet again takes a sheet's.
        whenShown<ui::PageSetupDialog>([&](ui::PageSetupDialog& d) {
            d.paperBox->setCurrentIndex(d.paperBox->findText("Roll 80 mm"));
            // Choosing a roll disables orientation in the dialog itself, before OK.
            QVERIFY(!d.orientationBox->isEnabled());
            d.okButton->click();
        });
        click(preview, "pageSetupButton");
        QCOMPARE(r.report.pageSetup().width, 80.0);
        QVERIFY(r.report.pageSetup().isRoll());
        const auto margins = [&] {
            const report::PageSetup& p = r.report.pageSetup();
            return QList<double>({p.left, p.top, p.right, p.bottom});
        };
        // Moving from a sheet to a roll replaced the sheet margins with a roll's 3 mm on every
        // side.
        QCOMPARE(margins(), QList<double>({3, 3, 3, 3}));
        whenShown<ui::PageSetupDialog>([&](ui::PageSetupDialog& d) {
            // Only the last choice counts at OK. Roll 58 keeps a roll's 3 mm, then A4 brings a
            // sheet's 10 mm.
            d.paperBox->setCurrentIndex(d.paperBox->findText("Roll 58 mm"));
            QCOMPARE(d.leftBox->value(), 3.0);
            d.paperBox->setCurrentIndex(d.paperBox->findText("A4"));
            QCOMPARE(d.leftBox->value(), 10.0);
            d.okButton->click();
        });
        click(preview, "pageSetupButton");
        QCOMPARE(margins(), QList<double>({10, 10, 10, 10}));
    }

private:
    // Started in initTestCase and shared by every test, so job counts build up across tests and
    // rows.
    CupsServer cups_;
};

// Runs the private slots in the order they are declared, each _data slot supplying rows to its
// test.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
