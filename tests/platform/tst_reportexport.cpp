// The preview's exports, each read back by a reader that is not ours:
// openpyxl for the workbook, Python's csv and html.parser, PIL for the
// pictures, pdftotext for the PDF. Also finding text in a prepared report,
// and a sheet report set up on a roll.

#include <sys/stat.h>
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
#include "platform/report/pagesetup.h"
#include "platform/report/report.h"
#include "platform/report/textgrid.h"

using report::ExportFormat;
using report::Value;

// Exercises the report exporters by preparing reports from small in-memory datasets and text
// templates, writing each export into a temporary directory, and reading it back with readers
// outside this code: an embedded Python script (openpyxl, csv, html.parser, PIL) run through
// readBack, and pdfText for PDFs. Fixture gives a two-page report with awkward texts, and Ledger
// gives an A4 bill sheet that can be moved onto a roll. Each test builds its own fixture, so no
// state is shared between tests. The other tests cover file naming, failure cleanup, file modes
// under a umask, shrinking a sheet onto a roll, and findText. Registering ExportFormat as a
// metatype lets the data-driven tests carry it in QTest columns.
Q_DECLARE_METATYPE(report::ExportFormat)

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
    kinds = [[type(v).__name__ for v in r] for r in rows]
    print(json.dumps({"rows": rows, "formats": formats, "kinds": kinds}))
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
        ink = im.point(lambda v: 255 if v < 128 else 0).getbbox() or (0, 0, 0, 0)
        out.append({"size": list(im.size), "dark": sum(1 for v in im.getdata() if v < 128),
                    "dpi": round(im.info.get("dpi", (0, 0))[0]), "ink": list(ink)})
    print(json.dumps({"pages": out}))
)PY";

// Runs kReader on `files` and returns its JSON output. On a 60-second timeout or a non-zero exit
// it logs the script's stderr and returns an empty object, so the caller's comparisons fail
// instead of the test hanging.
QJsonObject readBack(const QString& kind, const QStringList& files) {
    QProcess py;
    // With -c, Python sets sys.argv[0] to "-c", so `kind` becomes argv[1] and the files start at
    // argv[2]. The png branch reads every file from argv[2] onward.
    py.start("/usr/bin/python3", QStringList{"-c", kReader, kind} + files);
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        qWarning().noquote() << "reader failed:" << py.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(py.readAllStandardOutput()).object();
}

// Builds a JSON array from a brace list so that an expected row can be compared directly with a
// row the reader returned.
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

// Builds the two-page sales report. The registry keeps a pointer to `rows`, and the report keeps a
// pointer to `registry`. Members are constructed in declaration order and destroyed in reverse, so
// both pointers stay valid for as long as `report` exists.
struct Fixture {
    report::MemoryDataSet rows{{"DESCR", "TOTAL"}};
    report::DatasetRegistry registry;
    report::Report report;
    Fixture() {
        // Each row tests something: a semicolon and quotes that CSV must quote, a code with
        // leading zeros that must stay text, a figure with three decimals, right-to-left text, and
        // a negative figure.
        rows.addRow({"Tea; \"green\"", "1,234.50"});
        rows.addRow({"00123", "2.000"});
        rows.addRow({QStringLiteral("شاي"), "-13.00"});
        // Items 4 to 18 bring the data to 18 lines, enough to spill past the 60 mm page onto a
        // second one.
        for (int i = 4; i <= 18; ++i) rows.addRow({QStringLiteral("Item %1").arg(i), "1.00"});
        registry.add("rows", &rows);
        report.setDatasets(&registry);
        // The template is plain ASCII, so reading it as Latin-1 gives the same text.
        report.loadFromText(QString::fromLatin1(kTemplate), "sales.fr3");
    }
    const report::PreparedReport& prepared() { return report.prepared(); }
};

// The rows a reader should find: the title, the captions, then a row for
// each line of data.
QStringList expectedTexts() {
    // The title keeps its literal "<" and "&" because every reader here returns decoded text, not
    // escaped markup.
    QStringList t{"Shop <One> & Co",     "Code",  "Total", "Tea; \"green\"", "1,234.50", "00123", "2.000",
                  QStringLiteral("شاي"), "-13.00"};
    for (int i = 4; i <= 18; ++i) t << QStringLiteral("Item %1").arg(i) << "1.00";
    return t;
}

// Bills as the day's detail report lays them out on A4: figures set to the
// right of their columns, whole and fractional quantities, and the grand
// total in a wider box than the totals above it.
const char* const kLedger =
    "page size=A4 margins=12mm\n"
    "font family=\"DejaVu Sans\" size=9\n"
    "band header\n"
    "  text y=0 x=0 w=16mm bold align=right | Bill\n"
    "  text y=0 x=19mm w=60mm bold | Item\n"
    "  text y=0 x=117mm w=14mm bold align=right | Qty\n"
    "  text y=0 x=132mm w=20mm bold align=right | VAT\n"
    "  text y=0 x=152mm w=34mm bold align=right | Total\n"
    "end\n"
    "band master bills\n"
    "  text x=0 w=16mm align=right | [bills.BILL]\n"
    "  text x=19mm w=60mm | [bills.ITEM]\n"
    "  text x=117mm w=14mm align=right | [bills.QTY | #,0.###]\n"
    "  text x=132mm w=20mm align=right | [bills.VAT | #,0.00]\n"
    "  text x=152mm w=34mm align=right | [bills.TOTAL | #,0.00]\n"
    "end\n"
    "band summary\n"
    "  text y=2mm x=94mm w=38mm size=12 bold | TOTAL\n"
    "  text y=2mm x=132mm w=54mm size=12 bold align=right | [SUM(bills.TOTAL) | #,0.00]\n"
    "end\n";

// Dereferences the parsed Number directly, so every literal passed in must parse.
report::Value num(const char* text) {
    return report::Value(*report::Number::parse(QString::fromLatin1(text)));
}

// Loads kLedger onto A4. For any other paper name it asks choosePage for that paper with margins
// of 4, 3, 4 and 8 mm (left, top, right, bottom). If choosePage returns nothing, the report stays
// on A4.
struct Ledger {
    report::MemoryDataSet bills{{"BILL", "ITEM", "QTY", "VAT", "TOTAL"}};
    report::DatasetRegistry registry;
    report::Report report;
    explicit Ledger(const QString& paper) {
        bills.addRow({report::Value::integer(101), "Cappuccino", num("3"), num("1350"), num("9000")});
        bills.addRow({report::Value::integer(102), "Club Sandwich", num("4.5"), num("6750"), num("45000")});
        bills.addRow(
            {report::Value::integer(103), "Mineral Water 1.5 L", num("120"), num("180000"), num("1200000")});
        bills.addRow({report::Value::integer(104), "Cheesecake", num("64.5"), num("6000"), num("40000")});
        registry.add("bills", &bills);
        report.setDatasets(&registry);
        report.loadFromText(QString::fromLatin1(kLedger), "ledger.fr3");
        if (paper != "A4") {
            const std::optional<report::PageSetup> page =
                report::choosePage(report.pageSetup(), paper, false, QMarginsF(4, 3, 4, 8));
            if (page) report.setPageSetup(*page);
        }
    }
};

// The figures of the ledger's columns, top to bottom, as printed.
const QStringList kQtyColumn{"Qty", "3", "4.5", "120", "64.5"};
const QStringList kVatColumn{"VAT", "1,350.00", "6,750.00", "180,000.00", "6,000.00"};
// The last entry is the summary's grand total: 9,000 + 45,000 + 1,200,000 + 40,000 = 1,294,000.
const QStringList kTotalColumn{"Total", "9,000.00", "45,000.00", "1,200,000.00", "40,000.00", "1,294,000.00"};

// Where each of `column`'s texts ends on the lines of `text`, searched from
// the line of the one before.
QList<int> endsOf(const QStringList& lines, const QStringList& column) {
    QList<int> ends;
    int from = 0;
    for (const QString& t : column) {
        // Matches `t` only as a whole word, bounded by whitespace or by the start or end of the
        // line, so "3" does not match inside "1,350.00".
        const QRegularExpression word("(^|\\s)" + QRegularExpression::escape(t) + "(\\s|$)");
        for (; from < lines.size(); ++from) {
            const QRegularExpressionMatch m = word.match(lines[from]);
            if (m.hasMatch()) {
                // When the match ends in a space, capturedEnd(0) is just past that space, so one
                // is taken off. For "  3 " on a line, the result is the index right after "3".
                ends << m.capturedEnd(0) - (m.captured(2).isEmpty() ? 0 : 1);
                // Searching resumes on the next line, so the texts must appear top to bottom. A
                // text that is never found leaves `from` at the end, and later texts are not found
                // either, which leaves the list short.
                ++from;
                break;
            }
        }
    }
    return ends;
}

}  // namespace

class TestReportExport : public QObject {
    Q_OBJECT

private slots:
    // Every later test depends on the fixture spanning exactly two pages (file naming, form feeds,
    // page counts in HTML and PNG, page numbers in findText), so this is checked once up front.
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
        // The base name "sales" gets the format's suffix appended.
        QCOMPARE(r.files, QStringList{dir.filePath("sales.xlsx")});
        const QJsonObject back = readBack("xlsx", r.files);
        const QJsonArray rows = back["rows"].toArray();
        QCOMPARE(rows.size(), 2 + 18);  // the title's two lines and the data
        // The title becomes its own row, in the first column only, and the second cell is empty.
        QCOMPARE(rows[0].toArray(), row({"Shop <One> & Co", QJsonValue::Null}));
        QCOMPARE(rows[1].toArray(), row({"Code", "Total"}));
        // Figures with decimals become numbers shown as printed; codes stay texts.
        QCOMPARE(rows[2].toArray(), row({"Tea; \"green\"", 1234.5}));
        QCOMPARE(rows[3].toArray(), row({"00123", 2.0}));
        QCOMPARE(rows[4].toArray(), row({QStringLiteral("شاي"), -13.0}));
        QCOMPARE(rows[19].toArray(), row({"Item 18", 1.0}));
        // The formats come from column B, indexed like the rows: index 2 is "1,234.50" and index 3
        // is "2.000", whose three decimals give "0.000".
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
        // The reader counts elements whose class attribute is exactly "page".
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
        // With more than one page, "-N" is inserted before the suffix, starting at 1, and the
        // plain name given is not written.
        QCOMPARE(r.files, QStringList({dir.filePath("sales-1.png"), dir.filePath("sales-2.png")}));
        // exportFiles predicts the same names from a base name without a suffix, without writing
        // anything.
        QCOMPARE(report::exportFiles(f.prepared(), ExportFormat::Png, dir.filePath("sales")), r.files);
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
        // A roll report with one text line prepares as a single page.
        one.loadFromText("page size=roll80\nband title\n  text | Take Away\nend\n", "one.fr3");
        const report::ExportResult single =
            report::exportReport(one.prepared(), ExportFormat::Png, dir.filePath("one.png"), "one");
        QCOMPARE(single.files, QStringList{dir.filePath("one.png")});
        QCOMPARE(report::exportFiles(one.prepared(), ExportFormat::Png, dir.filePath("one")), single.files);
    }

    void pdfAndPlainText() {
        Fixture f;
        QTemporaryDir dir;
        const report::ExportResult pdf =
            report::exportReport(f.prepared(), ExportFormat::Pdf, dir.filePath("sales.pdf"), "sales");
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        // pdftotext output depends on layout, so only the presence of the texts is checked, not
        // their order.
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
        // The data row ends at the same column: 3 + 12 + 15 + 8 = 38, so right-aligned figures
        // line up under their caption.
        QVERIFY(lines.contains(QString("   Tea; \"green\"") + QString(15, u' ') + "1,234.50"));
    }

    void failuresWriteNothing() {
        QTemporaryDir dir;
        report::Report empty;
        // Loading empty text leaves a report with nothing to export. Every format must then report
        // failure with a message.
        empty.loadFromText(QString(), "missing.fr3");
        for (const report::ExportFormatInfo& info : report::exportFormats()) {
            const report::ExportResult r =
                report::exportReport(empty.prepared(), info.format, dir.filePath("x"), "x");
            QVERIFY(!r.ok && !r.error.isEmpty());
        }
        // Hidden files are listed too, so no temporary or partly written file may be left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        Fixture f;
        for (const report::ExportFormatInfo& info : report::exportFormats()) {
            const report::ExportResult r =
                report::exportReport(f.prepared(), info.format, dir.filePath("no/such/folder/x"), "x");
            QVERIFY2(!r.ok && r.error.contains("no/such/folder"), qPrintable(info.caption + ": " + r.error));
        }
    }

    // A sheet report read back in every format, on its own A4 paper and set
    // up on a roll: each figure where it belongs, nothing cut off.
    void ledgerReadsBackWhole_data() {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("paper");
        for (const char* paper : {"A4", "Roll 80 mm"}) {
            for (const report::ExportFormatInfo& f : report::exportFormats()) {
                if (f.format == ExportFormat::Html) continue;  // the same grid as the others, as HTML
                // Rows are named after the format's suffix and the paper, for example "<suffix> on
                // Roll 80 mm".
                QTest::addRow("%s on %s", qPrintable(f.suffix), paper) << f.format << QString(paper);
            }
        }
    }
    void ledgerReadsBackWhole() {
        QFETCH(ExportFormat, format);
        QFETCH(QString, paper);
        Ledger l(paper);
        const report::PreparedReport& prepared = l.report.prepared();
        // The four bills and the summary fit on one page on both papers, so each export is a
        // single file.
        QCOMPARE(prepared.pages.size(), size_t(1));
        const report::PageSetup page = l.report.pageSetup();
        // Confirms that choosePage actually moved the report onto the 80 mm roll. Otherwise the
        // roll rows would silently test A4 again.
        QCOMPARE(page.width, paper == "A4" ? 210.0 : 80.0);
        QTemporaryDir dir;
        const report::ExportResult r =
            report::exportReport(prepared, format, dir.filePath("ledger"), "ledger");
        QVERIFY2(r.ok, qPrintable(r.error));
        switch (format) {
            case ExportFormat::Xlsx: {
                // Every figure is a number: the quantities add up.
                const QJsonObject back = readBack("xlsx", r.files);
                const QJsonArray rows = back["rows"].toArray();
                // A header row, four bills and the summary row.
                QCOMPARE(rows.size(), 6);
                const QJsonArray header = rows[0].toArray();
                int qty = -1, total = -1;
                // Columns are found by their captions rather than fixed indexes, since an exporter
                // may merge or split cells differently on each paper.
                for (int i = 0; i < header.size(); ++i) {
                    if (header[i].toString() == "Qty") qty = i;
                    if (header[i].toString() == "Total") total = i;
                }
                QVERIFY(qty >= 0 && total >= 0);
                double qtySum = 0, totalSum = 0;
                for (int i = 1; i <= 4; ++i) {
                    const QJsonArray kinds = back["kinds"].toArray()[i].toArray();
                    // openpyxl reports a cell's Python type. "str" would mean a figure was written
                    // as text, which would not add up in a spreadsheet.
                    QVERIFY2(kinds[qty].toString() != "str" && kinds[total].toString() != "str",
                             qPrintable(QJsonDocument(rows[i].toArray()).toJson(QJsonDocument::Compact)));
                    qtySum += rows[i].toArray()[qty].toDouble();
                    totalSum += rows[i].toArray()[total].toDouble();
                }
                // 3 + 4.5 + 120 + 64.5 = 192. The fractional quantities survive as numbers.
                QCOMPARE(qtySum, 192.0);
                QCOMPARE(totalSum, 1294000.0);
                QCOMPARE(rows[1].toArray()[0].toDouble(), 101.0);  // the bill's number
                // The grand total stands under the totals.
                QCOMPARE(rows[5].toArray()[total].toDouble(), 1294000.0);
                break;
            }
            case ExportFormat::Csv: {
                const QJsonArray rows = readBack("csv", r.files)["rows"].toArray();
                QCOMPARE(rows.size(), 6);
                // QVariantList::indexOf returns -1 when there is no "Total" caption.
                const int total = rows[0].toArray().toVariantList().indexOf("Total");
                QVERIFY(total >= 0);
                // Every row, including the summary, has as many cells as the header, so the
                // figures stay in their columns.
                for (const QJsonValue& row : rows) QCOMPARE(row.toArray().size(), rows[0].toArray().size());
                QCOMPARE(rows[3].toArray()[total].toString(), QString("1,200,000.00"));
                QCOMPARE(rows[5].toArray()[total].toString(), QString("1,294,000.00"));
                break;
            }
            case ExportFormat::Text: {
                QFile file(r.files.first());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
                // Each column of figures ends in one place, all the way down.
                for (const QStringList& column : {kQtyColumn, kVatColumn, kTotalColumn}) {
                    // One end position per text means each caption and figure was found, in order.
                    const QList<int> ends = endsOf(lines, column);
                    QCOMPARE(ends.size(), column.size());
                    // All ends are equal only if every right-aligned figure finishes in the same
                    // character column as its caption.
                    QVERIFY2(ends.count(ends.first()) == ends.size(),
                             qPrintable(column.first() + ":\n" + lines.join(u'\n')));
                }
                break;
            }
            case ExportFormat::Pdf: {
                const QString text = pdfText(r.files.first());
                for (const QStringList& column : {kQtyColumn, kVatColumn, kTotalColumn})
                    for (const QString& t : column)
                        QVERIFY2(text.contains(t), qPrintable(t + " in\n" + text));
                QVERIFY2(text.contains("TOTAL") && text.contains("Mineral Water 1.5 L"), qPrintable(text));
                break;
            }
            case ExportFormat::Png: {
                // The ink ends at the right margin, within the paper.
                const QJsonObject p = readBack("png", r.files)["pages"].toArray()[0].toObject();
                // 150 dpi is about 5.9 dots per millimetre, so the picture of a 210 mm page is
                // ceil(1240.2) = 1241 dots wide.
                const double dotsPerMm = 150 / 25.4;
                QCOMPARE(p["size"].toArray()[0].toInt(), int(std::ceil(page.width * dotsPerMm)));
                const double inkRight = p["ink"].toArray()[2].toInt() / dotsPerMm;
                const double printRight = page.width - page.right;
                // Ink may end up to 3 mm inside the printable right edge, or at most 0.5 mm past
                // it. On A4 that edge is 210 − 12 = 198 mm.
                QVERIFY2(inkRight > printRight - 3 && inkRight < printRight + 0.5,
                         qPrintable(QString::number(inkRight)));
                break;
            }
            case ExportFormat::Html:
                break;
        }
    }

    // Shrunk to the roll's width: its margins kept, its texts smaller in
    // proportion, and the preview told how much.
    void sheetOnARollIsShrunkToItsWidth() {
        Ledger a4("A4"), roll("Roll 80 mm");
        QCOMPARE(a4.report.prepared().scale, 1.0);
        const report::PreparedReport& r = roll.report.prepared();
        // On the roll the printable width is 80 − 4 − 4 = 72 mm, and on the A4 sheet it is 210 −
        // 12 − 12 = 186 mm, so everything is scaled by 72/186 ≈ 0.387.
        QCOMPARE(r.scale, 72.0 / 186.0);
        const report::PreparedPage& page = r.pages.front();
        QCOMPARE(page.width, 80.0);
        double left = 1e9, right = 0;
        // The outermost edges of all drawn rectangles give the span of everything printed on the
        // page.
        for (const report::DrawOp& op : page.ops) {
            left = std::min(left, op.rect.left());
            right = std::max(right, op.rect.right());
        }
        // The span runs from 4 mm to 76 mm, that is, exactly inside the roll's 4 mm margins.
        QVERIFY2(std::abs(left - 4) < 0.01 && std::abs(right - 76) < 0.01,
                 qPrintable(QString("%1 .. %2").arg(left).arg(right)));
        // A report that fits its roll is left as it is.
        report::Report receipt;
        receipt.loadFromText("page size=roll80\nband title\n  text x=0 w=100% | Take Away\nend\n", "r.fr3");
        QCOMPARE(receipt.prepared().scale, 1.0);
    }

    // A report shrunk to a narrow roll keeps its rows and columns in the
    // text exports: a bill's number and time 3 mm apart on the sheet, and
    // bills 4 mm apart, are less than a millimetre apart on the roll.
    void shrunkReportKeepsItsCells_data() {
        QTest::addColumn<QString>("paper");
        QTest::newRow("80 mm") << "Roll 80 mm";
        QTest::newRow("58 mm") << "Roll 58 mm";
    }
    void shrunkReportKeepsItsCells() {
        QFETCH(QString, paper);
        report::MemoryDataSet rows{{"NO", "TIME", "TOTAL"}};
        rows.addRow({report::Value::integer(1), "09:56", "15,000.00"});
        rows.addRow({report::Value::integer(2), "10:27", "16,500.00"});
        report::DatasetRegistry registry;
        registry.add("rows", &rows);
        // Prepares the same three-column bill report on the given paper. For a roll, the margins
        // come from marginsFor. The registry and its rows outlive every Report created here.
        const auto prepared = [&](const QString& on) {
            report::Report r;
            r.setDatasets(&registry);
            r.loadFromText(
                "page size=A4 margins=12mm\n"
                "band master rows height=4mm\n"
                "  text x=0 w=16mm align=right | [rows.NO]\n"
                "  text x=19mm w=14mm | [rows.TIME]\n"
                "  text x=152mm w=34mm align=right | [rows.TOTAL]\n"
                "end\n",
                "bills.fr3");
            if (on != "A4")
                r.setPageSetup(
                    *report::choosePage(r.pageSetup(), on, false, report::marginsFor(r.pageSetup(), on)));
            return r.prepared();
        };
        const report::PreparedReport sheet = prepared("A4"), roll = prepared(paper);
        // A scale this small pushes cells that were millimetres apart on A4 close together. Rows
        // and columns must still be told apart.
        QVERIFY(roll.scale < 0.45);
        QCOMPARE(QString::fromUtf8(report::csvText(sheet)),
                 QString("1;09:56;15,000.00\r\n2;10:27;16,500.00\r\n"));
        QCOMPARE(QString::fromUtf8(report::csvText(roll)), QString::fromUtf8(report::csvText(sheet)));
        // Whitespace is collapsed before comparing, because the roll's plain text may be narrower.
        // Only the order and grouping of texts must match.
        QCOMPARE(report::plainText(roll).simplified(), report::plainText(sheet).simplified());
    }

    // Every export is written with the mode the umask leaves, as a new file
    // is (the workbook came out 0600).
    void exportsFollowTheUmask_data() {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<int>("mask");
        for (const report::ExportFormatInfo& f : report::exportFormats()) {
            QTest::addRow("%s, umask 022", qPrintable(f.suffix)) << f.format << 022;
            QTest::addRow("%s, umask 027", qPrintable(f.suffix)) << f.format << 027;
        }
    }
    void exportsFollowTheUmask() {
        QFETCH(ExportFormat, format);
        QFETCH(int, mask);
        Fixture f;
        QTemporaryDir dir;
        // umask is process-wide. The old mask is saved so it can be restored right after the
        // export.
        const mode_t old = ::umask(mode_t(mask));
        const report::ExportResult r = report::exportReport(f.prepared(), format, dir.filePath("out"), "out");
        ::umask(old);
        QVERIFY2(r.ok, qPrintable(r.error));
        for (const QString& file : r.files) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
            // A new file gets 0666 minus the mask: 022 gives 0644 and 027 gives 0640.
            QCOMPARE(int(st.st_mode & 0777), 0666 & ~mask);
        }
        // The directory holds exactly the files reported, with no leftover temporary files.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), r.files.size());
    }

    void findsTextInReadingOrder_data() {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QList<int>>("pages");  // the page of each hit
        QTest::newRow("one line") << "TEA" << QList<int>{0};
        // The search ignores case, so "item 1" matches Item 10 to Item 18. Of these, 10 to 12 fall
        // on the first page and 13 to 18 on the second.
        QTest::newRow("over both pages") << "item 1" << QList<int>{0, 0, 0, 1, 1, 1, 1, 1, 1};
        QTest::newRow("nowhere") << "coffee" << QList<int>{};
        // An empty needle finds nothing rather than matching everywhere.
        QTest::newRow("nothing asked") << "" << QList<int>{};
    }
    void findsTextInReadingOrder() {
        QFETCH(QString, needle);
        QFETCH(QList<int>, pages);
        Fixture f;
        const std::vector<report::TextHit> hits = report::findText(f.prepared(), needle);
        QList<int> found;
        // Starting at -1 lets the first hit on page 0 pass the ordering check, since every top is
        // at least 0.
        double lastTop = -1;
        int lastPage = 0;
        for (const report::TextHit& h : hits) {
            found << h.page;
            // Hits on the same page must move strictly downward. The first hit on a new page is
            // not compared with the previous page.
            if (h.page == lastPage) QVERIFY(h.rect.top() > lastTop);
            lastPage = h.page;
            lastTop = h.rect.top();
        }
        QCOMPARE(found, pages);
    }
};

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
