// Barcode label printing on a demo till: the list filled by item code and
// by barcode, the label rows a print makes (blank labels first), the labels
// read back from the printed sheet, and the stock list's way in.
//
// Pictures: with TILL_SHOTS set to a folder, "screenshots" writes
// barprn.png there.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "backoffice/labels.h"
#include "backoffice/p_barprn.h"
#include "backofficetill.h"
#include "modalwindow.h"
#include "pdftext.h"
#include "ui/dialogcaptions.h"
#include "ui/reportdesigner.h"

namespace {

// The codes zbarimg reads in a picture (empty when none).
QStringList scan(const QString& png) {
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), png});
    p.waitForFinished(30000);
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (QString& s : out) s = s.trimmed();
    return out;
}

QStringList labelRows(Tposmodule& m) {
    QStringList out;
    Dataset& rows = *m.sttmp;
    for (rows.first(); !rows.eof(); rows.next())
        out << QStringLiteral("%1/%2/%3")
                   .arg(rows[QStringLiteral("ITEM")].asString(),
                        rows[QStringLiteral("QUANTITY")].asMoney().toExactString(),
                        rows[QStringLiteral("PACK")].asMoney().toExactString());
    return out;
}

}  // namespace

class TestBarprn : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initTestEnvironment(); }

    // Codes typed into the two fields; what the grid and footer show.
    void listFromCodesAndBarcodes() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        Tf_barprn w(*t.m);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Bar Code Printing"));
        // Its contents keep their size below the caption band (no title bar here).
        const QLabel* band = ui::dialogCaption(&w);
        QCOMPARE(w.size(), QSize(714, 538 + (band ? band->height() : 0)));
        // An item code whose item has extra barcodes prints the code itself.
        QTest::keyClicks(w.Edit1, QStringLiteral("2002"));
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QVERIFY(w.Edit1->text().isEmpty());
        // An extra barcode prints that barcode with its pack.
        QTest::keyClicks(w.Edit2, QStringLiteral("5290002000034"));
        QTest::keyClick(w.Edit2, Qt::Key_Return);
        // Unknown codes add nothing and say so; an empty field says nothing.
        QTest::keyClicks(w.Edit1, QStringLiteral("nope"));
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QTest::keyClicks(w.Edit2, QStringLiteral("0000"));
        QTest::keyClick(w.Edit2, Qt::Key_Return);
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QCOMPARE(t.dlg.messages(),
                 QStringList({"No item has the code nope.", "No item has the barcode 0000."}));

        QAbstractItemModel& g = *w.DBGrid1->model();
        QCOMPARE(g.rowCount(), 2);
        auto cell = [&](int r, int c) { return g.index(r, c).data().toString(); };
        QCOMPARE(QStringList({cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
                 QStringList({"2002", "2002", "Cola", "1", "1"}));
        QCOMPARE(QStringList({cell(1, 0), cell(1, 1), cell(1, 2)}),
                 QStringList({"2002", "5290002000034", "Cola"}));
        QCOMPARE((*w.mitems)[QStringLiteral("pack")].asInt(), 6);
        // "Pack" shows the labels: editing it changes the labels.
        QVERIFY(g.setData(g.index(1, 4), 3));
        QCOMPARE(cell(1, 3), QStringLiteral("3"));
        QVERIFY(!g.setData(g.index(1, 3), QStringLiteral("x")));  // not a number: kept
        QCOMPARE(cell(1, 4), QStringLiteral("3"));
        QCOMPARE(w.footer->text(), QStringLiteral("Rows: 2     Labels: 4"));
        // The Delete key drops the chosen row.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.DBGrid1->setFocus();
        w.DBGrid1->setCurrentIndex(g.index(0, 0));
        QTest::keyClick(w.DBGrid1, Qt::Key_Delete);
        QCOMPARE(g.rowCount(), 1);
        // Escape leaves the window, as "Exit" does.
        QTest::keyClick(w.Edit1, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // 3 labels of one row and 2 of another after 4 blank ones: the label
    // rows, then the printed sheet read back cell by cell.
    void blankLabelsFirstThenListOrder() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        // The pack of 6 sells at 11,000, its single item at 2,000.
        t.exec(
            QStringLiteral("update STOCK set POSPRICE1 = 2000 where ITEM = "
                           "(select ITEM from BARCODES where BARCODE = '5290002000034')"));
        t.exec(QStringLiteral(
            "update BARCODES set PRICE = 11000, DESCR = null where BARCODE = '5290002000034'"));
        Tf_barprn w(*t.m);
        w.show();
        labels::addByItemCode(*t.m, *w.mitems, QStringLiteral("1002"));
        labels::addByBarcode(*t.m, *w.mitems, QStringLiteral("5290002000034"));
        Dataset& list = *w.mitems;
        list.first();
        list.edit();
        list[QStringLiteral("qty")].setValue(3);
        list.post();
        list.next();
        list.edit();
        list[QStringLiteral("qty")].setValue(2);
        list.post();

        labels::buildLabelRows(*t.m, list, 4);
        QCOMPARE(labelRows(*t.m), QStringList({"/0/0", "/0/0", "/0/0", "/0/0", "1002/1/1", "1002/1/1",
                                               "1002/1/1", "5290002000034/1/6", "5290002000034/1/6"}));
        QCOMPARE(t.m->sttmp->recNo(), 9);  // on the last row
        labels::emptyLabelRows(*t.m);

        // "Label" asks how many to leave blank, previews the sheet and
        // empties the label rows afterwards.
        t.dlg.ok(QStringLiteral("input"), QStringLiteral("4"));
        QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
        QCOMPARE(t.previewed, QStringList({"labelprn.fr3"}));
        QVERIFY(!t.m->sttmp->isActive() || t.m->sttmp->isEmpty());
        const QString png = t.folder.file(QStringLiteral("sheet.png"));
        QVERIFY(pdfToPng(t.previewPdfs.value(0), png, 200));
        const QImage sheet(png);
        QVERIFY(!sheet.isNull());
        // 3 x 8 cells of 70 x 37 mm, 0.5 mm from the top.
        const double dots = 200 / 25.4;
        QStringList cells;
        for (int cell = 0; cell < 12; ++cell) {
            const QRect r(int((cell % 3) * 70 * dots), int((0.5 + (cell / 3) * 37) * dots), int(70 * dots),
                          int(37 * dots));
            const QString part = t.folder.file(QStringLiteral("cell%1.png").arg(cell));
            QVERIFY(sheet.copy(r).save(part));
            cells << scan(part).join(u',');
        }
        QCOMPARE(cells, QStringList({"", "", "", "", "1002", "1002", "1002", "5290002000034", "5290002000034",
                                     "", "", ""}));
        const QString text = pdfText(t.previewPdfs.value(0));
        // The barcode's labels find their item's description through the item code.
        QVERIFY2(text.contains(QStringLiteral("Cappuccino")) && text.count(QStringLiteral("Cola")) == 2 &&
                     text.contains(QStringLiteral("Pack of 6")),
                 qPrintable(text));
        // A pack's label shows the pack's price.
        QVERIFY2(text.count(QStringLiteral("11,000.00")) == 2 && !text.contains(QStringLiteral("2,000.00")),
                 qPrintable(text));
    }

    // The other two layouts; a blank or wrong answer to "Leave".
    void barcodeLayoutsAndAnswers() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        Tf_barprn w(*t.m);
        w.show();
        labels::addByItemCode(*t.m, *w.mitems, QStringLiteral("1001"));
        QTest::mouseClick(w.RzBitBtn3, Qt::LeftButton);
        QTest::mouseClick(w.RzBitBtn4, Qt::LeftButton);
        QCOMPARE(t.previewed, QStringList({"barcodeprn.fr3", "bar3.rtm"}));
        for (const QString& pdf : t.previewPdfs) {
            const QString png = pdf + QStringLiteral(".png");
            QVERIFY(pdfToPng(pdf, png, 300));
            QCOMPARE(scan(png), QStringList({"1001"}));
        }
        QVERIFY(pdfText(t.previewPdfs[1]).contains(QStringLiteral("3000.00 L.L.")));

        // "RTM Design": the designer on the sheet's layout.
        QString designed;
        whenShown<ui::ReportDesigner>(
            [&](ui::ReportDesigner& d) { designed = d.windowTitle() + u'|' + d.editor->toPlainText(); });
        w.RTMDesign1Click();
        QVERIFY2(designed.startsWith(QStringLiteral("Report Manager|")) &&
                     designed.contains(QStringLiteral("columns=3 colwidth=69.639mm height=34.925mm")),
                 qPrintable(designed));

        // A cancelled question leaves no blank label; letters stop the print.
        t.dlg.cancel(QStringLiteral("input"));
        QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
        QCOMPARE(t.previewed.size(), 3);
        t.dlg.ok(QStringLiteral("input"), QStringLiteral("two"));
        QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
        QCOMPARE(t.previewed.size(), 3);
        QCOMPARE(t.dlg.messages().last(), QStringLiteral("'two' is not a valid integer value"));
        int n = -1;
        QVERIFY(labels::blankLabels(QString(), &n).ok() && n == 0);

        // A missing sheet template names where it was looked for.
        QVERIFY(QFile::remove(t.folder.file(QStringLiteral("labelprn.fr3"))));
        const QString shipped = report::locateReportFile(QStringLiteral("labelprn.fr3"));
        if (shipped.isEmpty()) {
            t.dlg.ok(QStringLiteral("input"), QStringLiteral("0"));
            QTest::mouseClick(w.RzBitBtn2, Qt::LeftButton);
            QVERIFY(t.dlg.messages().last().endsWith(QStringLiteral("labelprn.fr3")));
        }
    }

    // "...": the stock list on the data module's item query, whose search
    // line is put back whatever the answer.
    void stockListKeepsTheItemQuery() {
        BackOfficeTill t;
        QVERIFY(t.ready);
        Tf_barprn w(*t.m);
        const QString line = t.m->stock->sql().value(1);
        t.dlg.cancel(QStringLiteral("stocklist"));
        QTest::mouseClick(w.RzBitBtn5, Qt::LeftButton);
        QCOMPARE(t.m->stock->sql().value(1), line);
        QCOMPARE(w.mitems->recordCount(), 0);
        t.dlg.ok(QStringLiteral("stocklist"), QStringLiteral("3002"));
        QTest::mouseClick(w.RzBitBtn5, Qt::LeftButton);
        QCOMPARE(t.m->stock->sql().value(1), line);
        QCOMPARE((*w.mitems)[QStringLiteral("barcode")].asString(), QStringLiteral("3002"));
        // The sale screens' item entry by code works as before.
        t.m->stock->close();
        t.m->stock->setParam(QStringLiteral("MYITEM"), QStringLiteral("1001"));
        t.m->stock->open();
        QCOMPARE(t.m->stock->recordCount(), 1);
    }

    void screenshots() {
        if (!qEnvironmentVariableIsSet("TILL_SHOTS")) QSKIP("TILL_SHOTS is not set");
        BackOfficeTill t;
        QVERIFY(t.ready);
        Tf_barprn w(*t.m);
        w.show();
        for (const char* code : {"1001", "2002", "3002", "4001"})
            labels::addByItemCode(*t.m, *w.mitems, code);
        labels::addByBarcode(*t.m, *w.mitems, QStringLiteral("5290002000034"));
        QCoreApplication::processEvents();
        QVERIFY(w.grab().save(qEnvironmentVariable("TILL_SHOTS") + QStringLiteral("/barprn.png")));
        t.dlg.ok(QStringLiteral("input"), QStringLiteral("4"));
        w.RzBitBtn2Click();
        QVERIFY(pdfToPng(t.previewPdfs.value(0),
                         qEnvironmentVariable("TILL_SHOTS") + QStringLiteral("/labelprn.png")));
    }
};

QTEST_MAIN(TestBarprn)
#include "tst_barprn.moc"
