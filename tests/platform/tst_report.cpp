// The report engine on its own: expressions and display formats, reading
// templates, laying bands out (growth, hidden rows, pages), the template's
// own queries with their filter, folder printers, barcodes.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

#include "pdftext.h"
#include "platform/report/printer.h"
#include "platform/report/report.h"

using report::MemoryDataSet;
using report::Number;
using report::Value;

namespace {

// Dereferences the result of Number::parse without a check, so each literal passed here must be
// text the parser accepts. Every call in this file passes a plain decimal.
Value num(const char* s) {
    return Value(*Number::parse(QString::fromLatin1(s)));
}

// A bill of three lines in memory, registered as a till would register it.
struct Data {
    // EMPTY holds a null Value, MYNOTE a single space and ZERO a zero. These feed the expression
    // rows on null-as-zero, NVL skipping blanks after TRIM, and division by zero.
    MemoryDataSet bill{{"ID", "TOTAL", "RATE", "ZERO", "NAME", "EMPTY", "MYNOTE"}};
    MemoryDataSet lines{{"DESCR", "QTY", "PRICE", "MYPRN"}};
    report::DatasetRegistry registry;
    Data() {
        bill.addRow({Value::integer(57), num("20800"), num("1500"), num("0"), "Take Away", Value(), " "});
        lines.addRow({"Espresso", num("2"), num("3000"), "BAR"});
        lines.addRow({"Club Sandwich", num("1"), num("12000"), "KITCHEN"});
        // The half quantity makes the dataset sum non-integral per row: 2*3000 + 1*12000 +
        // 0.5*14000 = 6000 + 12000 + 7000 = 25000, the value the "sum over a dataset" row expects.
        lines.addRow({"Burger", num("0.5"), num("14000"), "KITCHEN"});
        // A per-field display format, so a bare [lines.PRICE] prints "3,000.00" with no pattern in
        // the expression.
        lines.setDisplayFormat("PRICE", "#,0.00");
        // The registry is given the members' addresses, so a Data is used in place and must
        // outlive any report that was handed its registry.
        registry.add("bill", &bill);
        registry.add("lines", &lines);
    }
};

// Evaluates `[text]` against the data.
QString eval(Data& d, const QString& text, QStringList* warnings = nullptr) {
    // A fresh Report per call keeps the problems of one expression from mixing with another's.
    report::Report r;
    r.setDatasets(&d.registry);
    r.loadFromText("page size=roll80\nband title\n text | " + text + "\nend\n");
    const QStringList texts = r.prepared().texts();
    // Read after prepared() has run, so problems found while evaluating the expression are in the
    // list.
    if (warnings) *warnings = r.problems();
    // An item that lays out no text yields an empty string rather than an error.
    return texts.isEmpty() ? QString() : texts.first();
}

// Runs template queries on memory rows: records what it was given and keeps
// the rows whose MYPRN the filter "myprn='X'" names.
struct FakeRunner : report::QueryRunner {
    // Holds what the last run received, so tests can check binding and filtering after the report
    // has called the runner.
    QList<std::pair<QString, Value>> lastParams;
    QString lastFilter;
    QStringList lastSql;
    // When set, every run fails with an error message and no dataset, imitating a database without
    // the table.
    bool fail = false;
    // Gets its result by ignoring the SQL text and filtering a fixed pair of rows by the station
    // named in the filter.
    std::unique_ptr<report::DataSet> run(const report::QueryDef& q,
                                         const QList<std::pair<QString, Value>>& params,
                                         const QString& filter, QString* error) override {
        lastParams = params;
        lastFilter = filter;
        lastSql = q.sql;
        if (fail) {
            *error = "table ITEMS is missing";
            return nullptr;
        }
        auto rows = std::make_unique<MemoryDataSet>(QStringList{"DESCR", "QTY", "MYPRN"});
        // The capture is greedy, so for "myprn='BAR'" it is BAR. An empty or differently shaped
        // filter captures nothing, and an empty station keeps both rows.
        const QString station = QRegularExpression("myprn='(.*)'").match(filter).captured(1);
        // Only Espresso (BAR) and Burger (KITCHEN) exist here, so a KITCHEN ticket has one line
        // and a PIZZA filter yields no rows at all.
        const QList<QList<Value>> all = {{"Espresso", num("2"), "BAR"}, {"Burger", num("1"), "KITCHEN"}};
        for (const auto& row : all)
            if (station.isEmpty() || row[2].text() == station) rows->addRow(row);
        return rows;
    }
};

// A ticket whose own query takes the bill's ID as parameter BILL. The title band prints the
// station from the query's first row, and the master band prints one "QTY x DESCR" line per query
// row, so with the BAR filter the PDF reads "Station BAR" and "2 x Espresso".
const char* kTicket =
    "page size=roll80\n"
    "query BDEtable1\n"
    "  sql select DESCR, QTY, MYPRN from ITEMS\n"
    "  sql where CURRFAC = :BILL and PRN = 'False'\n"
    "  param BILL [bill.ID]\n"
    "end\n"
    "band title\n  text | Station [BDEtable1.MYPRN]\nend\n"
    "band master BDEtable1\n  text | [BDEtable1.QTY] x [BDEtable1.DESCR]\nend\n";

}  // namespace

// Each slot is a Qt Test case. A slot ending in _data adds rows that the slot of the same name
// reads back with QFETCH and runs once per row.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    void numberFormats_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouped") << "1234567.5"
                                 << "#,0.00;-#,0.00"
                                 << "1,234,567.50";
        QTest::newRow("negative section") << "-3"
                                          << "#,0.00;(#,0.00)"
                                          << "(3.00)";
        QTest::newRow("negative without section") << "-3"
                                                  << "#,0.00"
                                                  << "-3.00";
        // Formatting rounds a half away from zero, unlike reading and arithmetic below, which go
        // to the even neighbour: 2.125 becomes 2.13, not 2.12.
        QTest::newRow("prints halves away from zero") << "2.125"
                                                      << "0.00"
                                                      << "2.13";
        QTest::newRow("optional decimals") << "1234.5"
                                           << "0.##"
                                           << "1234.5";
        QTest::newRow("whole") << "7"
                               << "0.###"
                               << "7";
        QTest::newRow("suffix") << "12.5"
                                << "#,0.00 $"
                                << "12.50 $";
        // A third section is used for an exact zero, so 0 prints as the dash instead of "0.00".
        QTest::newRow("zero section") << "0"
                                      << "#,0.00;-#,0.00;-"
                                      << "-";
        // A negative value that rounds to zero is printed without a minus sign.
        QTest::newRow("negative rounding to zero") << "-0.001"
                                                   << "0.00"
                                                   << "0.00";
        QTest::newRow("printf fixed") << "1234.5"
                                      << "%.2f"
                                      << "1234.50";
        // Printf-style patterns are accepted too. The n conversion groups thousands where f does
        // not.
        QTest::newRow("printf grouped") << "1234.5"
                                        << "%2.2n"
                                        << "1,234.50";
        // An empty pattern prints the stored value exactly, with no rounding or padding.
        QTest::newRow("exact") << "-0.0001"
                               << ""
                               << "-0.0001";
        QTest::newRow("large") << "900000000000.25"
                               << "#,0.00"
                               << "900,000,000,000.25";
        // The report's own reading of patterns, beside the till's money formats.
        QTest::newRow("literal section shows no number") << "7"
                                                         << "'n/a'"
                                                         << "n/a";
        QTest::newRow("no digit left shows 0") << "0"
                                               << "#.##"
                                               << "0";
        // Number keeps four decimal places, so asking for six zeros still shows only four.
        QTest::newRow("at most four decimals") << "1.5"
                                               << "0.000000"
                                               << "1.5000";
        // Only a comma before the decimal point turns on grouping. One after it is taken as text,
        // so the result is two decimals, ungrouped.
        QTest::newRow("comma after the point is no grouping") << "1234.5"
                                                              << "0.0,0"
                                                              << "1234.50";
        QTest::newRow("placeholders after text are text") << "3"
                                                          << "0 of 10"
                                                          << "3 of 10";
    }
    void numberFormats() {
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        // The parse result is dereferenced unchecked. Every value column here is a valid number.
        QCOMPARE(Number::parse(value)->format(pattern), shown);
    }

    // Numbers in report data are read leniently; what does not fit is nothing.
    void numberReading_data() {
        QTest::addColumn<QString>("text");
        // The empty pattern in numberReading prints the exact stored value, which is compared with
        // this column.
        QTest::addColumn<QString>("exact");  // "none" for no number
        QTest::newRow("grouped") << " 1,234.5 "
                                 << "1234.5";
        // Commas are dropped wherever they stand, so "12,34" reads as 1234, not 12.34.
        QTest::newRow("loose grouping") << "12,34"
                                        << "1234";
        // Past four decimals a half goes to the even neighbour, as in Money.
        QTest::newRow("half to even, down") << "0.00025"
                                            << "0.0002";
        QTest::newRow("half to even, up") << "0.00015"
                                          << "0.0002";
        // Half of one unit (0.5 units) goes to the even neighbour 0, and so does its negative
        // below.
        QTest::newRow("half of the smallest unit") << "0.00005"
                                                   << "0";
        QTest::newRow("half in the fifth decimal") << "1.23445"
                                                   << "1.2344";
        QTest::newRow("negative half") << "-0.00005"
                                       << "0";
        // -1.23455 is -12345.5 units, and the even neighbour is -12346, so the result is -1.2346.
        QTest::newRow("negative half up to even") << "-1.23455"
                                                  << "-1.2346";
        QTest::newRow("above half") << "1.234451"
                                    << "1.2345";
        QTest::newRow("point alone") << "12."
                                     << "12";
        QTest::newRow("no whole digits") << "-.5"
                                         << "-0.5";
        QTest::newRow("below half") << "2.00004999"
                                    << "2";
        // Digits from other scripts are read by their value, so the Arabic-Indic digits give
        // 123.5.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0661\u0662\u0663.\u0665") << "123.5";
        // The most negative int64 count of ten-thousandths, the smallest value a Number holds.
        QTest::newRow("largest") << "-922337203685477.5808"
                                 << "-922337203685477.5808";
        // One unit above the largest positive value, so it cannot be held.
        QTest::newRow("too large") << "922337203685477.5808"
                                   << "none";
        // This rounds up to ...5808, the even neighbour, which is already past the maximum, so
        // reading fails instead of clamping.
        QTest::newRow("rounds past the largest") << "922337203685477.58075"
                                                 << "none";
        QTest::newRow("not a number") << "12a"
                                      << "none";
        QTest::newRow("empty") << ""
                               << "none";
    }
    void numberReading() {
        QFETCH(QString, text);
        QFETCH(QString, exact);
        const std::optional<Number> n = Number::parse(text);
        // An empty pattern drops trailing zeros, so "12." prints "12" and a rounded-away half
        // prints "0".
        QCOMPARE(n ? n->format(QString()) : QStringLiteral("none"), exact);
    }

    void numberArithmeticLimits() {
        // fromRaw takes a count of ten-thousandths, so these are the extreme values a Number can
        // hold.
        const Number max = Number::fromRaw(std::numeric_limits<int64_t>::max());
        const Number min = Number::fromRaw(std::numeric_limits<int64_t>::min());
        const Number unit = Number::fromRaw(1);
        const Number two = *Number::fromInt(2);
        // Each operation returns an empty optional on overflow instead of wrapping.
        QVERIFY(!max.plus(unit));
        QVERIFY(!min.minus(unit));
        QVERIFY(!max.times(two));
        // The raw 5000 is 0.5, so dividing by it doubles the maximum.
        QVERIFY(!max.dividedBy(Number::fromRaw(5000)));
        // A default Number is zero, so this is division by zero, which also gives no result.
        QVERIFY(!two.dividedBy(Number()));
        QVERIFY(!min.negated());
        // The maximum ends in .5807, so rounding to whole units goes up one past the largest
        // value.
        QVERIFY(!max.rounded(0));
        // fromInt scales by 10000, so a tenth of that maximum would overflow once scaled.
        QVERIFY(!Number::fromInt(std::numeric_limits<int64_t>::max() / 1000));
        // A step just inside the limits round-trips back to the maximum exactly.
        QCOMPARE(*max.minus(unit)->plus(unit), max);
        // Products, quotients and roundings go to the even neighbour at a half.
        QCOMPARE(*Number::fromRaw(25000).rounded(0), two);
        // The raw 1 divided by 2 is half a unit, so it goes to the even neighbour 0.
        QCOMPARE(*Number::fromRaw(1).dividedBy(two), Number());
        // The raw 3 divided by 2 is 1.5 units, so it becomes 2.
        QCOMPARE(*Number::fromRaw(3).dividedBy(two), Number::fromRaw(2));
        // 0.0015 × 0.1 is 0.00015, which is 1.5 units, so the product becomes the raw 2.
        QCOMPARE(*Number::fromRaw(15).times(Number::fromRaw(1000)), Number::fromRaw(2));
        // The raw 125000 is 12.5, so rounding to whole units gives the even neighbour 12.
        QCOMPARE(*Number::fromRaw(125000).rounded(-3), Number::fromRaw(120000));  // below 0 places: whole
    }

    void expressions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("field") << "[bill.\"TOTAL\" | #,0.00]"
                               << "20,800.00";
        QTest::newRow("unquoted field, any case") << "[Bill.total]"
                                                  << "20800";
        // 20800 / 1500 is 13.8666..., held to four decimals as 13.8667.
        QTest::newRow("exact division") << "[bill.TOTAL / bill.RATE]"
                                        << "13.8667";
        // The angle brackets show that nothing, not even a space, is printed for the failed value.
        QTest::newRow("division by zero is empty") << "<[bill.TOTAL / bill.ZERO]>"
                                                   << "<>";
        QTest::newRow("literal division by zero") << "<[1 / 0 | #,0.00]>"
                                                  << "<>";
        // Decimal arithmetic makes 0.1 + 0.2 exactly 0.3, and a comparison prints as True.
        QTest::newRow("exact decimals") << "[0.1 + 0.2 = 0.3]"
                                        << "True";
        // Multiplication binds tighter and unary minus is allowed: 2 + 12 - (-1) = 15.
        QTest::newRow("precedence") << "[2 + 3 * 4 - -1]"
                                    << "15";
        QTest::newRow("text join") << "['Table ' + bill.NAME]"
                                   << "Table Take Away";
        QTest::newRow("number and text join") << "['No ' + bill.ID]"
                                              << "No 57";
        QTest::newRow("null counts as zero") << "[bill.EMPTY + 1]"
                                             << "1";
        QTest::newRow("iif") << "[IIF(bill.ZERO = 0 and not (bill.NAME = ''), 'yes', 'no')]"
                             << "yes";
        // EMPTY is null and TRIM(" ") is empty text, so NVL passes over both and returns the NAME.
        QTest::newRow("nvl skips empty") << "[NVL(bill.EMPTY, TRIM(bill.MYNOTE), bill.NAME)]"
                                         << "Take Away";
        // The text '57.0' parses as a number, so it is compared numerically with ID 57.
        QTest::newRow("numeric text compares as number") << "[bill.ID = '57.0']"
                                                         << "True";
        QTest::newRow("sum over a dataset") << "[SUM(lines.QTY * lines.PRICE) | #,0.00]"
                                            << "25,000.00";
        QTest::newRow("count") << "[COUNT(lines)] lines"
                               << "3 lines";
        QTest::newRow("lookup by key") << "[LOOKUP('Club Sandwich', lines.DESCR, lines.MYPRN)]"
                                       << "KITCHEN";
        // TOTAL/2 + 3600 = 10400 + 3600 = 14000, Burger's price. The following [lines.DESCR] still
        // prints Espresso, the first row, so LOOKUP leaves the dataset on its row.
        QTest::newRow("lookup leaves the dataset on its row")
            << "[LOOKUP(bill.TOTAL / 2 + 3600, lines.PRICE, lines.DESCR)] [lines.DESCR]"
            << "Burger Espresso";
        QTest::newRow("lookup without a match is empty") << "<[LOOKUP('Tea', lines.DESCR, lines.QTY)]>"
                                                         << "<>";
        QTest::newRow("field's own format") << "[lines.PRICE]"
                                            << "3,000.00";
        // ROUND goes to the even neighbour: 2.5 becomes 2, 3.5 becomes 4, and 2.345 at two places
        // becomes 2.34.
        QTest::newRow("round half even") << "[ROUND(2.5)] [ROUND(3.5)] [ROUND(2.345, 2)]"
                                         << "2 4 2.34";
        // COPY from position 1 for 4 characters gives "Take". "Take Away" has 9 characters, and
        // the two results print back to back.
        QTest::newRow("functions") << "[UPPER(COPY(bill.NAME, 1, 4))][LEN(bill.NAME)]"
                                   << "TAKE9";
        QTest::newRow("format function") << "[FORMAT(bill.TOTAL, '#,0')]"
                                         << "20,800";
        // A backslash makes a bracket literal, and a doubled backslash prints one backslash.
        QTest::newRow("escapes") << "\\[x\\] a\\\\b"
                                 << "[x] a\\b";
        // The product, about 8.1e29, is far past what a Number holds, so the item prints nothing
        // rather than a wrapped value.
        QTest::newRow("overflow is empty") << "<[900000000000000 * 900000000000000]>"
                                           << "<>";
    }
    void expressions() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Data d;
        QStringList warnings;
        QCOMPARE(eval(d, text, &warnings), shown);
        // Every valid expression must also leave the problem list empty.
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void badNamesAndSyntaxPrintEmptyAndAreListed() {
        Data d;
        QStringList warnings;
        // An unknown field, an unknown dataset, a syntax error and an unknown function each print
        // nothing, so only the letters between them remain.
        QCOMPARE(eval(d, "a[bill.NOPE]b[nobody.X]c[1 +]d[MISSING(1)]e", &warnings), QString("abcde"));
        QCOMPARE(warnings.size(), 4);
        // Each problem names what it could not find, and each unknown name is reported once.
        QVERIFY(warnings.filter("NOPE").size() == 1 && warnings.filter("nobody").size() == 1);
        QVERIFY(warnings.filter("line 3").size() == 1);  // the syntax error, with its line
    }

    void templateProblemsKeepTheRest() {
        // Parsing goes on past bad lines and collects each error with its template line.
        const report::Template t = report::Template::parse(
            "page size=roll80 margins=2mm\n"
            "copies 3\n"
            "printer \"Kitchen 1\"\n"
            "band title\n"
            "  text colour=#zzz | one\n"
            "  banner | two\n"
            "  text size=9 bold | three\n"
            "end\n"
            "band master\n"
            "end\n"
            "band summary\n"
            "  image file=POS.jpg\n");
        QCOMPARE(t.copies, 3);
        QCOMPARE(t.printer, QString("Kitchen 1"));
        // size=roll80 gives an 80 mm wide roll page.
        QCOMPARE(t.page.width, 80.0);
        QVERIFY(t.page.isRoll());
        // A master band without a dataset and a summary band without its end are still kept,
        // giving three bands.
        QCOMPARE(t.bands.size(), size_t(3));
        // The unknown banner item is dropped, but the item with a bad colour is kept, so the title
        // band has two items.
        QCOMPARE(t.bands[0].items.size(), size_t(2));
        const QString all = t.errors.join('\n');
        for (const char* e :
             {"line 5: not a colour", "line 6: unknown item banner", "line 9: a master band names",
              "line 12: an image needs its height", "line 11: missing 'end'"})
            QVERIFY2(all.contains(QString::fromLatin1(e)), qPrintable(all));
    }

    void rowsGrowAndHiddenRowsGiveWay() {
        Data d;
        report::Report r;
        r.setDatasets(&d.registry);
        // 30 mm wide names wrap; a note row only when there is a note.
        r.loadFromText(
            "page size=roll80 margins=0\n"
            "band master lines\n"
            "  text y=0 x=0 w=30mm | [lines.DESCR] [lines.DESCR] [lines.DESCR]\n"
            "  text y=0 x=40mm w=20mm | [LINE]\n"
            "  text y=5mm when=[lines.MYPRN = 'BAR'] | bar note\n"
            "  text y=10mm | end of row\n"
            "end\n");
        // The master band's items are laid out once per lines row, and then the rects are
        // compared.
        const report::PreparedReport& p = r.prepared();
        QCOMPARE(p.pages.size(), size_t(1));
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems().join('\n')));
        std::map<QString, std::vector<QRectF>> at;
        // Collects every rect drawn with the same text, in drawing order, so index 0 is row 1, and
        // so on.
        for (const report::DrawOp& op : p.pages[0].ops) at[op.text].push_back(op.rect);
        QCOMPARE(at["bar note"].size(), size_t(1));
        QCOMPARE(at["end of row"].size(), size_t(3));
        // Row 1 (BAR): the wrapped name pushes the note and the end down.
        const QRectF name1 = at["Espresso Espresso Espresso"][0];
        QVERIFY(name1.height() > 5);
        // The "1" is the row counter for row 1, which never wraps, so its height is the height of
        // one line.
        const double oneLine = at["1"][0].height();
        // The note keeps its 5 mm offset plus however much the wrapped name grew beyond one line.
        QVERIFY(qAbs(at["bar note"][0].top() - (5 + name1.height() - oneLine)) < 0.01);
        // Row 2 (no note): "end of row" moves up into the note's room.
        const double row2Top = at["2"][0].top();
        const double gap2 = at["end of row"][1].top() - row2Top;
        const double gap1 = at["end of row"][0].top() - at["1"][0].top();
        QVERIFY2(gap2 < gap1, qPrintable(QString("%1 %2").arg(gap1).arg(gap2)));
        // Rows follow each other: each starts where the one before ended.
        QVERIFY(at["end of row"][0].bottom() <= row2Top + 0.01);
        // The roll is as long as its content.
        QVERIFY(qAbs(p.pages[0].height - std::max(20.0, at["end of row"][2].bottom())) < 0.01);
    }

    void sheetsBreakWithHeadersAndPageNumbers() {
        MemoryDataSet rows({"N"});
        // 120 rows at 6 mm each cannot fit on one A4 sheet, so the report must break across pages.
        for (int i = 1; i <= 120; ++i) rows.addRow({Value::integer(i)});
        report::DatasetRegistry reg;
        reg.add("rows", &rows);
        report::Report r;
        r.setDatasets(&reg);
        r.loadFromText(
            "page size=A4\n"
            "band pageheader\n  text | Head\nend\n"
            "band title\n  text size=20 | Title\nend\n"
            "band master rows when=[rows.N <> 7]\n  text h=6mm | Row [rows.N]\nend\n"
            "band summary\n  text | [COUNT(rows)] rows\nend\n"
            "band pagefooter\n  text align=right | Page [PAGE] of [PAGES]\nend\n");
        const report::PreparedReport& p = r.prepared();
        const int pages = int(p.pages.size());
        QVERIFY(pages >= 3);
        const QStringList texts = p.texts();
        // The page header repeats on every sheet, while the title prints only once.
        QCOMPARE(texts.filter("Head").size(), pages);
        QCOMPARE(texts.count("Title"), 1);
        QVERIFY(!texts.contains("Row 7") && texts.contains("Row 120"));
        QCOMPARE(texts.filter(QRegularExpression("^Row ")).size(), 119);
        // [PAGES] is the final page count on every page, so the last footer reads "Page n of n".
        QVERIFY(texts.contains(QString("Page %1 of %1").arg(pages)));
        QCOMPARE(texts.last(), QString("Page %1 of %1").arg(pages));
        for (const report::PreparedPage& page : p.pages)
            for (const report::DrawOp& op : page.ops) QVERIFY(op.rect.bottom() <= 297 - 10 + 0.01);
    }

    // Labels side by side: across, then down, rows of cells kept whole on a page.
    void columnsFillAcrossThenDown() {
        MemoryDataSet rows({"N"});
        for (int i = 1; i <= 8; ++i) rows.addRow({Value::integer(i)});
        report::DatasetRegistry reg;
        reg.add("rows", &rows);
        report::Report r;
        r.setDatasets(&reg);
        r.loadFromText(
            "page width=210mm height=120mm margins=5mm,10mm,5mm,0mm\n"
            "band master rows columns=3 colwidth=60mm height=50mm\n  text x=2mm w=50mm | L[rows.N]\nend\n");
        QVERIFY2(r.definition().errors.isEmpty(), qPrintable(r.definition().errors.join('\n')));
        const report::PreparedReport& p = r.prepared();
        // The page is 120 mm with a 10 mm top margin, so two 50 mm rows fit (10 + 100) and a third
        // would end at 160. Six labels go on page 1 and two on page 2.
        QCOMPARE(int(p.pages.size()), 2);  // two rows of three fit a page
        QHash<QString, std::pair<int, QPointF>> at;
        for (int page = 0; page < int(p.pages.size()); ++page)
            for (const report::DrawOp& op : p.pages[size_t(page)].ops)
                at[op.text] = {page, op.rect.topLeft()};
        // x = 5 mm margin + 2 mm item offset = 7, and y is the 10 mm top margin.
        QCOMPARE(at["L1"], std::make_pair(0, QPointF(7, 10)));
        // The third column starts at 5 + 2 × 60 = 125, plus the 2 mm item offset, which is 127.
        QCOMPARE(at["L3"], std::make_pair(0, QPointF(127, 10)));
        // The fourth label starts the second row, 50 mm lower at y = 60.
        QCOMPARE(at["L4"], std::make_pair(0, QPointF(7, 60)));
        QCOMPARE(at["L7"], std::make_pair(1, QPointF(7, 10)));
        QCOMPARE(at["L8"], std::make_pair(1, QPointF(67, 10)));
    }

    void ownQueryBindsFiltersAndTellsEmptiness() {
        Data d;
        FakeRunner runner;
        QTemporaryDir out;
        QFile file(out.filePath("touchorder.fr3"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kTicket);
        file.close();
        report::Report r;
        r.setDatasets(&d.registry);
        r.setQueryRunner(&runner);
        // Resolves template names inside the temporary folder only, and returns an empty path when
        // the file is not there.
        r.setFileLocator(
            [&](const QString& n) { return QFile::exists(out.filePath(n)) ? out.filePath(n) : QString(); });
        QVERIFY(r.loadFromFile("touchorder.fr3"));
        // Query names are matched regardless of case.
        report::Query* q = r.findQuery("bdetable1");
        QVERIFY(q);
        QVERIFY(!r.findQuery("BDEtable2"));

        // The parameter is bound from the bill's current row, never pasted in.
        QVERIFY(!q->isEmpty());
        QCOMPARE(runner.lastParams.size(), 1);
        QCOMPARE(runner.lastParams[0].first, QString("BILL"));
        QCOMPARE(runner.lastParams[0].second.text(), QString("57"));
        // The SQL keeps the :BILL placeholder, and the value travels separately as a parameter.
        QVERIFY(runner.lastSql.join(' ').contains(":BILL"));

        int printed = 0;
        for (const char* name : {"KITCHEN", "BAR", "PIZZA"}) {
            const QString station = QString::fromLatin1(name);
            const QString folder = out.filePath(station);
            // The folder is the printer, the filter goes to the runner, and whenRows() skips the
            // print when the query has no rows.
            auto res = r.printTemplate(report::PrintRequest("touchorder.fr3", folder)
                                           .withFilter("myprn='" + station + "'")
                                           .whenRows());
            QCOMPARE(runner.lastFilter, "myprn='" + station + "'");
            if (station == "PIZZA") {
                // No PIZZA row exists in FakeRunner, so the query is empty and nothing is printed.
                QCOMPARE(res.status, report::PrintOutcome::Status::Skipped);
                // A skipped print may or may not create the folder, but it leaves no PDF in it.
                QVERIFY(!QDir(folder).exists() || pdfFiles(folder).isEmpty());
                continue;
            }
            QVERIFY2(res.printed(), qPrintable(res.reason));
            ++printed;
            const QString text = pdfText(res.result.files.value(0));
            QVERIFY2(text.contains("Station " + station), qPrintable(text));
            QVERIFY(text.contains(station == "BAR" ? "2 x Espresso" : "1 x Burger"));
            // The filter must reach the query, so the other station's item is missing from this
            // ticket.
            QVERIFY(!text.contains(station == "BAR" ? "Burger" : "Espresso"));
        }
        QCOMPARE(printed, 2);

        // A query that cannot run is empty, says why, and prints nothing.
        runner.fail = true;
        // With the runner failing, the query cannot produce rows, so whenRows() skips the print
        // and passes on the runner's error.
        auto res = r.printTemplate(report::PrintRequest("touchorder.fr3", out.filePath("X")).whenRows());
        QCOMPARE(res.status, report::PrintOutcome::Status::Skipped);
        QVERIFY2(res.reason.contains("ITEMS is missing"), qPrintable(res.reason));
        // So is one without a runner: the shared datasets are not filtered instead.
        report::Report bare;
        bare.setDatasets(&d.registry);
        bare.loadFromText(kTicket);
        QVERIFY(bare.findQuery("BDEtable1")->isEmpty());
        // The in-memory dataset refuses the filter text, which is why a report without a runner
        // has no fallback filtering.
        QVERIFY(!d.lines.setFilter("myprn='BAR'", nullptr));
    }

    // A printed file appears under its name only when it is whole, so a
    // till killed while printing leaves no cut PDF: watched while a long
    // report prints, every PDF in the folder ends as a PDF ends.
    void folderPrinterShowsOnlyWholeFiles() {
        QTemporaryDir dir;
        report::PreparedReport long_;
        // 400 pages make the PDF slow enough to write that the loop below sees the folder while
        // printing is under way.
        for (int i = 0; i < 400; ++i) {
            report::PreparedPage page;
            page.width = 80;
            page.height = 120;
            report::DrawOp text;
            text.rect = QRectF(5, 5, 70, 10);
            text.text = QStringLiteral("Page %1  13.00").arg(i + 1);
            page.ops.push_back(text);
            long_.pages.push_back(page);
        }
        const QString folder = dir.filePath("printed/KITCHEN");
        QVERIFY(QDir().mkpath(folder));
        // Atomic, so the loop on this thread sees the printing thread's store. result is only read
        // after join().
        std::atomic<bool> done{false};
        report::PrintResult result;
        std::thread printing([&] {
            result = report::printReport(long_, folder, 1, QStringLiteral("orderchef"));
            done = true;
        });
        int looks = 0;
        QStringList cut;
        // Busy polling on purpose, so as many intermediate states of the folder as possible are
        // examined.
        while (!done) {
            ++looks;
            for (const QFileInfo& f : QDir(folder).entryInfoList({"*.pdf"}, QDir::Files)) {
                QFile file(f.filePath());
                // A visible PDF that cannot be opened, or is shorter than its end marker, counts
                // as cut.
                if (!file.open(QIODevice::ReadOnly) || file.size() < 6) {
                    cut << f.fileName();
                    continue;
                }
                file.seek(file.size() - 6);
                // A whole PDF ends with %%EOF, possibly followed by a line break, so the last six
                // bytes must contain it.
                if (!file.read(6).contains("%%EOF")) cut << f.fileName();
            }
        }
        printing.join();
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(' ')));
        // Ensures the loop ran while printing was still going on, not only after it ended.
        QVERIFY(looks > 1);
        // Listing hidden files too shows that no temporary file is left beside the finished PDF.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(result.files.value(0)).fileName()});
        // The finished file must be readable by the group.
        QCOMPARE(QFileInfo(result.files.value(0)).permissions() & QFileDevice::ReadGroup,
                 QFileDevice::ReadGroup);
    }

    // A print killed midway leaves its hidden temporary behind: the next
    // print into that folder removes it, but not the temporary another till
    // is writing there (it holds it), one just made, or any other file.
    void folderPrinterRemovesWhatKilledPrintsLeft() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("printed");
        QVERIFY(QDir().mkpath(folder));
        // Files dated an hour back count as old leftovers. The one left at the current time counts
        // as just made.
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        // Three names follow the hidden-temporary pattern. The last one does not, and must survive
        // even though it is old.
        for (const auto& [name, old] : QList<std::pair<QString, bool>>{{".printing-killed1.part", true},
                                                                       {".printing-writing.part", true},
                                                                       {".printing-justmade.part", false},
                                                                       {"other.part", true}}) {
            QFile f(QDir(folder).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 cut short");
            QVERIFY(f.flush());
            if (old) QVERIFY(f.setFileTime(hourAgo, QFileDevice::FileModificationTime));
        }
        QProcess otherTill;
        // flock holds an exclusive lock on the temporary for as long as its shell runs, imitating
        // another till that is still writing it.
        otherTill.start("flock", {"-x", QDir(folder).filePath(".printing-writing.part"), "sh", "-c",
                                  "echo writing; sleep 60"});
        // Waits for "writing", which is echoed only once the lock is held, so the print below runs
        // against a locked file.
        QVERIFY(otherTill.waitForReadyRead(10000));

        report::PreparedReport one;
        report::PreparedPage page;
        page.width = 80;
        page.height = 60;
        one.pages.push_back(page);
        const report::PrintResult r = report::printReport(one, folder, 1, QStringLiteral("drawer"));
        otherTill.kill();
        otherTill.waitForFinished();
        QVERIFY2(r.ok, qPrintable(r.error));
        // Sorted by name, only the old unlocked temporary is gone. The locked one, the fresh one,
        // the new PDF and the unrelated file remain.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({".printing-justmade.part", ".printing-writing.part",
                              QFileInfo(r.files.value(0)).fileName(), "other.part"}));
    }

    void folderPrinterWritesUniqueFilesPerCopy() {
        QTemporaryDir dir;
        Data d;
        report::Report r;
        r.setDatasets(&d.registry);
        r.loadFromText("page size=roll80\nband title\n text | Total [bill.TOTAL | #,0.00]\nend\n",
                       "drawer.fr3");
        // Without a printer line, a template prints to "Default".
        QCOMPARE(r.printerName(), QString("Default"));
        // A folder path with a space, which does not exist yet, used as the printer.
        const QString folder = dir.filePath("printed/till 1");  // made when missing
        r.setPrinterName(folder);
        // Two prints of two copies each give four files, and each one must have its own name.
        r.setCopies(2);
        QVERIFY(r.print().ok);
        const report::PrintResult again = r.print();
        QVERIFY(again.ok);
        QCOMPARE(again.printer, folder);
        const QStringList files = pdfFiles(folder);
        QCOMPARE(files.size(), 4);
        for (const QString& f : files) {
            // The file name is the document name from "drawer.fr3", then an eight-digit and a
            // six-digit number, then a copy number.
            QVERIFY2(QRegularExpression("/drawer-\\d{8}-\\d{6}-\\d+\\.pdf$").match(f).hasMatch(),
                     qPrintable(f));
            QVERIFY(pdfText(f).contains("Total 20,800.00"));
        }
        // A template that names its printer takes it; one that does not keeps the last.
        r.loadFromText("printer \"" + dir.filePath("named") + "\"\nband title\n text | x\nend\n");
        QCOMPARE(r.printerName(), dir.filePath("named"));
        r.loadFromText("band title\n text | y\nend\n");
        QCOMPARE(r.printerName(), dir.filePath("named"));
        // Loading a template without a copies line sets copies to 1, even though setCopies(2) was
        // called before.
        QCOMPARE(r.copies(), 1);
    }

    // A folder printer names each file after its report: the X report's
    // template keeps its historical file name "zreport.fr3".
    void folderPrinterNamesFilesAfterTheReport_data() {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("document");
        QTest::newRow("X report") << "zreport.fr3"
                                  << "xreport";
        QTest::newRow("Z report") << "zed.fr3"
                                  << "zed";
        QTest::newRow("Z report without ratios") << "zedNO.fr3"
                                                 << "zedNO";
        QTest::newRow("old Z report") << "oldzreport.fr3"
                                      << "oldzreport";
        QTest::newRow("detail report") << "zdetails.fr3"
                                       << "zdetails";
        // Only the base name counts, matched regardless of case, so a Windows path to ZReport.fr3
        // still maps to xreport.
        QTest::newRow("a template by its path") << "C:\\till\\ZReport.fr3"
                                                << "xreport";
        // With no template name, the file is named "report".
        QTest::newRow("no name") << ""
                                 << "report";
    }
    void folderPrinterNamesFilesAfterTheReport() {
        QFETCH(QString, templateName);
        QFETCH(QString, document);
        QTemporaryDir dir;
        report::Report r;
        r.loadFromText("page size=roll80\nband title\n text | Day so far\nend\n", templateName);
        r.setPrinterName(dir.filePath("printed"));
        QCOMPARE(r.documentName(), document);
        const report::PrintResult res = r.print();
        QVERIFY2(res.ok, qPrintable(res.error));
        QCOMPARE(res.files.size(), 1);
        const QString name = QFileInfo(res.files.first()).fileName();
        // The file ends in -1 for its single copy.
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(document) + "-\\d{8}-\\d{6}-1\\.pdf$")
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
    }

    void cupsPrinterFailuresNameThePrinter() {
        report::Report r;
        r.loadFromText("band title\n text | x\nend\n");
        // A name that is not a folder path is sent to a system printer, so an unknown printer
        // fails with its name in the error.
        r.setPrinterName("No_Such_Printer_4711");
        const report::PrintResult res = r.print();
        QVERIFY(!res.ok);
        QVERIFY2(res.error.contains("No_Such_Printer_4711"), qPrintable(res.error));
        // Only where no system printer answers to "Default" is printing to it expected to fail
        // naming it.
        if (report::systemPrinterName("Default").isEmpty()) {
            r.setPrinterName("Default");
            const report::PrintResult def = r.print();
            QVERIFY(!def.ok);
            QVERIFY2(def.error.contains("Default"), qPrintable(def.error));
        }
    }

    void missingTemplateAndPictureAreEmptyNotErrors() {
        QTemporaryDir dir;
        report::Report r;
        r.setFileLocator(
            [&](const QString& n) { return QFile::exists(dir.filePath(n)) ? dir.filePath(n) : QString(); });
        // Loading fails, but the name is kept, so the report stays named and prints as empty.
        QVERIFY(!r.loadFromFile("zed.fr3"));
        QCOMPARE(r.templateName(), QString("zed.fr3"));
        QVERIFY(r.prepared().isEmpty());
        r.setPrinterName(dir.filePath("out"));
        // Printing an empty report succeeds without writing a file.
        QVERIFY(r.print().ok);
        QVERIFY(pdfFiles(dir.filePath("out")).isEmpty());
        QString error;
        // PDF export, unlike printing, returns an error for an empty report.
        QVERIFY(!r.exportToPdf(dir.filePath("x.pdf"), &error));

        // A missing picture is skipped, and the items after it are still laid out.
        r.loadFromText("band title\n image h=10mm file=POS.jpg\n text | after\nend\n");
        QCOMPARE(r.prepared().texts(), QStringList({"after"}));
        QVERIFY(r.problems().join(' ').contains("picture POS.jpg not found"));
    }

    void barcodesScanBack_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("scanned");
        QTest::newRow("code128") << "code128"
                                 << "INV-20800"
                                 << "CODE-128:INV-20800";
        QTest::newRow("ean13") << "ean13"
                               << "5290001000061"
                               << "EAN-13:5290001000061";
        QTest::newRow("qr") << "qr"
                            << "bill 57"
                            << "QR-Code:bill 57";
    }
    void barcodesScanBack() {
        QFETCH(QString, type);
        QFETCH(QString, data);
        QFETCH(QString, scanned);
        // The check decodes the printed symbol with the zbarimg tool, so without it the test is
        // skipped.
        if (QStandardPaths::findExecutable("zbarimg").isEmpty()) QSKIP("zbarimg is not installed");
        QTemporaryDir dir;
        report::Report r;
        r.loadFromText(QString("page width=80mm height=50mm margins=5mm\nband title\n"
                               " barcode x=5mm w=60mm h=30mm type=%1 | %2\nend\n")
                           .arg(type, data));
        const report::PreparedReport& p = r.prepared();
        QVERIFY2(r.problems().isEmpty(), qPrintable(r.problems().join('\n')));
        // 12 pixels per millimetre, matching the scale given to paintPage below, so the 80×50 mm
        // page fills the image.
        QImage img(80 * 12, 50 * 12, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        report::paintPage(painter, p.pages[0], 12);
        painter.end();
        const QString png = dir.filePath("code.png");
        QVERIFY(img.save(png));
        QProcess zbar;
        zbar.start("zbarimg", {"-q", png});
        QVERIFY(zbar.waitForFinished(30000));
        // With -q, zbarimg prints only "SYMBOLOGY:data" for each symbol it finds, so one line must
        // match.
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), scanned);

        // Data the symbology cannot hold leaves the place empty and says so.
        r.loadFromText("band title\n barcode type=ean13 | ABC\n text | after\nend\n");
        QCOMPARE(r.prepared().texts(), QStringList({"after"}));
        QVERIFY(r.problems().join(' ').contains("ean13"));
    }
};

// Makes the application object and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
