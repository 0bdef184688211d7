// The preview's exports, each read back by a reader that is not ours:
// openpyxl for the workbook, Python's csv and html.parser, PIL for the
// pictures, pdftotext for the PDF. Also finding text in a prepared report.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "pdftext.h"
#include "platform/report/export.h"
#include "platform/report/report.h"
#include "platform/report/textgrid.h"

using report::ExportFormat;
using report::Value;

namespace {

// Reads an exported file with Python's own readers and prints it as JSON.
const char* const kReader = R"PY(
import csv, json, sys
from html.parser import HTMLParser
kind, path = sys.argv[1], sys.argv[2]
if kind == "xlsx":
    import openpyxl
    ws = openpyxl.load_workbook(path).active
    rows = [list(r) for r in ws.iter_rows(values_only=True)]
    formats = [c.number_format for c in ws["B"]]
    print(json.dumps({"rows": rows, "formats": formats}))
elif kind == "csv":
    with open(path, newline="", encoding="utf-8") as f:
        print(json.dumps({"rows": list(csv.reader(f, delimiter=";"))}))
elif kind == "html":
    class Texts(HTMLParser):
        def __init__(self):
            super().__init__()
            self.texts, self.pages, self.skip = [], 0, 0
        def handle_starttag(self, tag, attrs):
            if tag in ("title", "style"): self.skip += 1
            if ("class", "page") in attrs: self.pages += 1
        def handle_endtag(self, tag):
            if tag in ("title", "style"): self.skip -= 1
        def handle_data(self, data):
            if not self.skip and data.strip(): self.texts.append(data)
    p = Texts()
    with open(path, encoding="utf-8") as f:
        p.feed(f.read())
    print(json.dumps({"texts": p.texts, "pages": p.pages}))
elif kind == "png":
    from PIL import Image
    out = []
    for name in sys.argv[2:]:
        im = Image.open(name).convert("L")
        out.append({"size": list(im.size), "dark": sum(1 for v in im.getdata() if v < 128),
                    "dpi": round(im.info.get("dpi", (0, 0))[0])})
    print(json.dumps({"pages": out}))
)PY";

QJsonObject readBack(const QString& kind, const QStringList& files) {
    QProcess py;
    py.start("/usr/bin/python3", QStringList{"-c", kReader, kind} + files);
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        qWarning().noquote() << "reader failed:" << py.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

QJsonArray row(std::initializer_list<QJsonValue> values) {
    QJsonArray a;
    for (const QJsonValue& v : values) a.append(v);
    return a;
}

// A small page (80 x 60 mm) that the lines run over: two pages.
const char* const kTemplate =
    "page width=80mm height=60mm margins=5mm\n"
    "font family=\"DejaVu Sans\" size=8\n"
    "band title\n"
    "  text y=0 w=100% align=center bold | Shop <One> & Co\n"
    "  text y=6mm x=0 w=40mm | Code\n"
    "  text y=6mm x=40mm w=30mm align=right | Total\n"
    "end\n"
    "band master rows\n"
    "  text x=0 w=40mm | [rows.\"DESCR\"]\n"
    "  text x=40mm w=30mm align=right | [rows.\"TOTAL\"]\n"
    "end\n";

struct Fixture {
    report::MemoryDataSet rows{{"DESCR", "TOTAL"}};
    report::DatasetRegistry registry;
    report::Report report;
    Fixture() {
        rows.addRow({"Tea; \"green\"", "1,234.50"});
        rows.addRow({"00123", "2.000"});
        rows.addRow({QStringLiteral("شاي"), "-13.00"});
        for (int i = 4; i <= 18; ++i) rows.addRow({QStringLiteral("Item %1").arg(i), "1.00"});
        registry.add("rows", &rows);
        report.setDatasets(&registry);
        report.loadFromText(QString::fromLatin1(kTemplate), "sales.fr3");
    }
    const report::PreparedReport& prepared() { return report.prepared(); }
};

// The rows a reader should find: the title, the captions, then a row for
// each line of data.
QStringList expectedTexts() {
    QStringList t{"Shop <One> & Co",     "Code",  "Total", "Tea; \"green\"", "1,234.50", "00123", "2.000",
                  QStringLiteral("شاي"), "-13.00"};
    for (int i = 4; i <= 18; ++i) t << QStringLiteral("Item %1").arg(i) << "1.00";
    return t;
}

}  // namespace

class TestReportExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Fixture f;
        QVERIFY2(f.prepared().pages.size() == 2, "the fixture must run over two pages");
    }

    void workbookHoldsRowsColumnsAndFigures() {
        Fixture f;
        QTemporaryDir dir;
        const report::ExportResult r =
            report::exportReport(f.prepared(), ExportFormat::Xlsx, dir.filePath("sales"), "sales");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.files, QStringList{dir.filePath("sales.xlsx")});
        const QJsonObject back = readBack("xlsx", r.files);
        const QJsonArray rows = back["rows"].toArray();
        QCOMPARE(rows.size(), 2 + 18);  // the title's two lines and the data
        QCOMPARE(rows[0].toArray(), row({"Shop <One> & Co", QJsonValue::Null}));
        QCOMPARE(rows[1].toArray(), row({"Code", "Total"}));
        // Figures with decimals become numbers shown as printed; codes stay texts.
        QCOMPARE(rows[2].toArray(), row({"Tea; \"green\"", 1234.5}));
        QCOMPARE(rows[3].toArray(), row({"00123", 2.0}));
        QCOMPARE(rows[4].toArray(), row({QStringLiteral("شاي"), -13.0}));
        QCOMPARE(rows[19].toArray(), row({"Item 18", 1.0}));
        QCOMPARE(back["formats"].toArray()[2].toString(), QString("#,##0.00"));
        QCOMPARE(back["formats"].toArray()[3].toString(), QString("0.000"));
    }

    void csvSeparatesBySemicolonAndQuotes() {
        Fixture f;
        QTemporaryDir dir;
        const report::ExportResult r =
            report::exportReport(f.prepared(), ExportFormat::Csv, dir.filePath("sales.CSV"), "sales");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.files, QStringList{dir.filePath("sales.CSV")});
        const QJsonArray rows = readBack("csv", r.files)["rows"].toArray();
        QStringList flat;
        for (const QJsonValue& v : rows) {
            QCOMPARE(v.toArray().size(), 2);  // every row has every column
            for (const QJsonValue& cell : v.toArray())
                if (!cell.toString().isEmpty()) flat << cell.toString();
        }
        QCOMPARE(flat, expectedTexts());
        QCOMPARE(rows[2].toArray(), row({"Tea; \"green\"", "1,234.50"}));
    }

    void htmlCarriesEveryTextInReadingOrder() {
        Fixture f;
        QTemporaryDir dir;
        const report::ExportResult r =
            report::exportReport(f.prepared(), ExportFormat::Html, dir.filePath("sales.html"), "sales <X>");
        QVERIFY2(r.ok, qPrintable(r.error));
        const QJsonObject back = readBack("html", r.files);
        QCOMPARE(back["pages"].toInt(), 2);
        QStringList texts;
        for (const QJsonValue& v : back["texts"].toArray()) texts << v.toString();
        QCOMPARE(texts, expectedTexts());
    }

    void picturesOnePerPage() {
        Fixture f;
        QTemporaryDir dir;
        const report::ExportResult r =
            report::exportReport(f.prepared(), ExportFormat::Png, dir.filePath("sales.png"), "sales");
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.files, QStringList({dir.filePath("sales-1.png"), dir.filePath("sales-2.png")}));
        QVERIFY(!QFile::exists(dir.filePath("sales.png")));
        const QJsonArray pages = readBack("png", r.files)["pages"].toArray();
        QCOMPARE(pages.size(), 2);
        for (const QJsonValue& p : pages) {
            const QJsonObject page = p.toObject();
            QCOMPARE(page["size"].toArray(), row({473, 355}));  // 80 x 60 mm at 150 dpi
            QCOMPARE(page["dpi"].toInt(), 150);
            QVERIFY(page["dark"].toInt() > 100);  // text was drawn
        }
        // A single page keeps the name it was given.
        report::Report one;
        one.loadFromText("page size=roll80\nband title\n  text | Take Away\nend\n", "one.fr3");
        const report::ExportResult single =
            report::exportReport(one.prepared(), ExportFormat::Png, dir.filePath("one.png"), "one");
        QCOMPARE(single.files, QStringList{dir.filePath("one.png")});
    }

    void pdfAndPlainText() {
        Fixture f;
        QTemporaryDir dir;
        const report::ExportResult pdf =
            report::exportReport(f.prepared(), ExportFormat::Pdf, dir.filePath("sales.pdf"), "sales");
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        const QString pdfText = ::pdfText(pdf.files.first());
        QVERIFY2(pdfText.contains("Tea; \"green\"") && pdfText.contains("Item 18"), qPrintable(pdfText));

        const report::ExportResult txt =
            report::exportReport(f.prepared(), ExportFormat::Text, dir.filePath("sales.txt"), "sales");
        QVERIFY2(txt.ok, qPrintable(txt.error));
        QFile file(txt.files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QCOMPARE(text.count(u'\f'), 1);  // two pages
        const QStringList lines = text.split(u'\n');
        // "Code" starts at the margin (5 mm); "Total" ends where its box
        // ends (75 mm), two millimetres to a character.
        QCOMPARE(lines[1], QString("   Code") + QString(26, u' ') + "Total");
        QVERIFY(lines.contains(QString("   Tea; \"green\"") + QString(15, u' ') + "1,234.50"));
    }

    void failuresWriteNothing() {
        QTemporaryDir dir;
        report::Report empty;
        empty.loadFromText(QString(), "missing.fr3");
        for (const report::ExportFormatInfo& info : report::exportFormats()) {
            const report::ExportResult r =
                report::exportReport(empty.prepared(), info.format, dir.filePath("x"), "x");
            QVERIFY(!r.ok && !r.error.isEmpty());
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        Fixture f;
        for (const report::ExportFormatInfo& info : report::exportFormats()) {
            const report::ExportResult r =
                report::exportReport(f.prepared(), info.format, dir.filePath("no/such/folder/x"), "x");
            QVERIFY2(!r.ok && r.error.contains("no/such/folder"), qPrintable(info.caption + ": " + r.error));
        }
    }

    void findsTextInReadingOrder_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QList<int>>("pages");  // the page of each hit
        QTest::newRow("one line") << "TEA" << QList<int>{0};
        QTest::newRow("over both pages") << "item 1" << QList<int>{0, 0, 0, 1, 1, 1, 1, 1, 1};
        QTest::newRow("nowhere") << "coffee" << QList<int>{};
        QTest::newRow("nothing asked") << "" << QList<int>{};
    }
    void findsTextInReadingOrder() {
        QFETCH(QString, needle);
        QFETCH(QList<int>, pages);
        Fixture f;
        const std::vector<report::TextHit> hits = report::findText(f.prepared(), needle);
        QList<int> found;
        double lastTop = -1;
        int lastPage = 0;
        for (const report::TextHit& h : hits) {
            found << h.page;
            if (h.page == lastPage) QVERIFY(h.rect.top() > lastTop);
            lastPage = h.page;
            lastTop = h.rect.top();
        }
        QCOMPARE(found, pages);
    }
};

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
