// Speed of the report engine: a receipt of 200 lines from the shipped
// receipt template, laid out and written to a PDF file (goal: 50 ms).

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include "platform/report/printer.h"
#include "platform/report/report.h"

using report::MemoryDataSet;
using report::Number;
using report::Value;

namespace {

Value num(const char* s) {
    return Value(*Number::parse(QString::fromLatin1(s)));
}

// A bill of `lines` lines in memory, under the names the till registers.
struct Receipt {
    MemoryDataSet bill{{"ID", "AUTONO", "TABLENO", "USER_", "NAME", "QTY", "DISCOUNT", "VAT", "TOTAL", "us",
                        "CASHIN", "CASHINUS", "CASHOUT", "LONLY"}};
    // The columns of a till's lines that the receipt reads; every line is
    // sold by the unit (PACK 1), as most lines of a real bill are.
    MemoryDataSet items{{"DESCR", "QTY", "PACK", "PRICE", "TOTAL", "DISCOUNT", "MYNOTE"}};
    MemoryDataSet configs{{"CASHNAME", "VATTYPE"}};
    MemoryDataSet company{{"NAME1", "NAME2", "ADDRESS1", "TEL1"}};
    report::DatasetRegistry registry;
    explicit Receipt(int lines) {
        for (int i = 0; i < lines; ++i) {
            items.addRow({i % 3 == 0 ? Value(QString::fromUtf8("قهوة عربية"))
                                     : Value(QString("Club Sandwich %1").arg(i)),
                          num("2"), num("1"), num("12000"), num("24000"), i % 5 == 0 ? num("10") : num("0"),
                          i % 7 == 0 ? Value("no onions") : Value()});
        }
        bill.addRow({Value::integer(57), Value::integer(57), "Take Away", "Manager", "", num("400"), num("0"),
                     num("475675.68"), num("4800000"), num("3200"), num("5000000"), num("0"), num("200000"),
                     "four million eight hundred thousand"});
        configs.addRow({"Demo Till", "TTC"});
        company.addRow({"Demo Restaurant", "Cafe and Pizzeria", "Main Street 1", "01 234 567"});
        registry.add("frxcurrfac", &bill);
        registry.add("frxitems", &items);
        registry.add("frxconfigs", &configs);
        registry.add("company", &company);
    }
};

void BM_Receipt200LinesToPdf(benchmark::State& state) {
    Receipt data(int(state.range(0)));
    QTemporaryDir dir;
    report::Report r;
    r.setDatasets(&data.registry);
    r.setFileLocator(
        [](const QString& name) { return QStringLiteral(TILL_SOURCE_DIR "/templates/") + name; });
    if (!r.loadFromFile(QStringLiteral("touchinv.fr3"))) {
        state.SkipWithError("touchinv.fr3 not found");
        return;
    }
    const QString file = dir.filePath(QStringLiteral("receipt.pdf"));
    for (auto _ : state) {
        r.prepareReport();
        QString error;
        if (!report::writePdf(r.prepared(), file, QStringLiteral("touchinv"), &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.counters["pages"] = double(r.prepared().pages.size());
}
BENCHMARK(BM_Receipt200LinesToPdf)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
