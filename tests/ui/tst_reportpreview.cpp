// The report preview's "Print...": it offers the till's printers (the CUPS
// queues of a private cupsd on 127.0.0.1) and a PDF file, and prints where
// the user chooses; a queue that refuses the job is said so.
//
// TILL_SCREENSHOTS=<folder> ui_tst_reportpreview writes the choice as PNG.

#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "cupsserver.h"
#include "modalwindow.h"
#include "pdftext.h"
#include "platform/report/report.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "ui/reportpreview.h"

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
            if (qEnvironmentVariableIsSet("TILL_SCREENSHOTS"))
                c.grab().save(qEnvironmentVariable("TILL_SCREENSHOTS") + "/printer-choice.png");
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

private:
    CupsServer cups_;
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
