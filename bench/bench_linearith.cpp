// Speed of the line arithmetic: the sale screens re-total the bill after
// every tap, so one quantity change on a 200-line bill must recompute the
// line and the bill's totals well within a frame.

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QCoreApplication>
#include <vector>

#include "data/linearith.h"
#include "data/p_posmodule.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

namespace {

constexpr int kLines = 200;

// The rules alone: every line of a 200-line bill recomputed, then summed.
void BM_Recompute200Lines(benchmark::State& state) {
    std::vector<LineInputs> lines;
    for (int i = 0; i < kLines; ++i)
        lines.push_back({Money::fromInt(1 + i % 3), Money::fromInt(1 + i % 6), M("2.75"),
                         Money::fromInt(i % 4 * 5), Money::fromInt(11)});
    const LineSettings settings{1, true, 0};
    int tap = 0;
    for (auto _ : state) {
        lines[size_t(tap++ % kLines)].qty += Money::fromInt(1);
        Money total, vat;
        for (const LineInputs& in : lines) {
            const LineAmounts a = computeLine(in, settings);
            total += *a.total();
            vat += *a.vatAmount;
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(vat);
    }
    state.SetLabel("200 lines recomputed and summed");
}
BENCHMARK(BM_Recompute200Lines)->Unit(benchmark::kMicrosecond);

// On the data module: a 200-line bill of the demo till; one quantity
// change runs the field events and calculated fields of the line, then the
// bill's totals are summed over its lines as the sale screens do.
struct Till {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    Tposmodule m;
    Till() {
        dialogs.ok("keypad", "1234");
        if (m.DataModuleCreate() != Tposmodule::StartResult::Ready)
            throw std::runtime_error("start-up failed");
        m.CURRFAC->open();
        m.CURRFAC->append();
        (*m.CURRFAC)["TABLENO"].setValue(QStringLiteral("Take Away"));
        (*m.CURRFAC)["IACTIVE"].setValue(QStringLiteral("C"));
        m.CURRFAC->post();
        for (int i = 0; i < kLines; ++i) {
            m.items->append();
            (*m.items)["ITEM"].setValue(QStringLiteral("1001"));
            (*m.items)["DESCR"].setValue(QStringLiteral("Espresso"));
            (*m.items)["PRICE"].setValue(M("3000"));
            (*m.items)["VAT"].setValue(Money::fromInt(11));
            (*m.items)["QTY"].setValue(Money::fromInt(1 + i % 3));
            m.items->post();
        }
    }
};

void BM_QuantityChangeOn200LineBill(benchmark::State& state) {
    Till& till = bench::kept<Till>();
    Dataset& items = *till.m.items;
    const int total = items.findField(QStringLiteral("TOTAL"))->index();
    const int vat = items.findField(QStringLiteral("VATAMOUNT"))->index();
    int tap = 0;
    for (auto _ : state) {
        items.setRecNo(1 + tap++ % kLines);
        items.edit();
        items[QStringLiteral("QTY")].setValue(Money::fromInt(1 + tap % 5));
        Money billTotal, billVat;
        for (int row = 0; row < kLines; ++row) {
            billTotal += items.valueAt(row, total).toMoney();
            billVat += items.valueAt(row, vat).toMoney();
        }
        benchmark::DoNotOptimize(billTotal);
        benchmark::DoNotOptimize(billVat);
        state.PauseTiming();
        items.cancel();  // the database write is not part of the re-total
        state.ResumeTiming();
    }
    state.SetLabel("one line's events + totals of 200 lines");
}
BENCHMARK(BM_QuantityChangeOn200LineBill)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
