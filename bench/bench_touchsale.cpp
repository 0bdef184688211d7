// Speed of the touch cash screen on the embedded database, with 20,000
// items in STOCK and a bill of 200 lines: a tap on an item card, and a
// scanned barcode, each until the line is posted and the totals are shown
// (the screen's own labels and its repaint included). Each run reports the
// median and the 99th percentile of its samples.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_touchsale

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <algorithm>

#include "benchtill.h"
#include "data/datasetmodel.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "sale/p_touchcash2.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

using db::Value;

namespace {

constexpr int kItems = 20000;
constexpr int kLines = 200;

// One till with the touch cash screen open on a bill of 200 lines.
struct Till {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<Tf_touchcash2> screen;

    Till() {
        m = bench::startTill(dialogs);
        bench::fillStock(m->pos(), kItems);
        bench::openBillOfLines(*m, kLines);
        screen = std::make_unique<Tf_touchcash2>(*m);
        screen->resize(1280, 720);
        screen->show();
        bench::settle();
    }
};

Till& till() {
    return bench::kept<Till>();
}

void BM_TapCardToTotals(benchmark::State& state) {
    Till& t = till();
    Tf_touchcash2& w = *t.screen;
    const QModelIndex espresso = w.sDBCardView1->index(0);
    bench::timeRuns(
        state, "card tap, 20,000 items, 200 lines", [&] { w.sDBCardView1CellClick(espresso); },
        [&] { bench::dropAddedLine(state, *t.m, kLines); });
}
BENCHMARK(BM_TapCardToTotals)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_ScanToTotals(benchmark::State& state) {
    Till& t = till();
    Tf_touchcash2& w = *t.screen;
    int i = 0;
    QString code;
    bench::timeRuns(
        state, "barcode scan, 20,000 items, 200 lines",
        [&] { code = bench::barcodeOf((i++ * 7919) % kItems); },
        [&] {
            w.e_bar->setText(code);
            w.e_barKeyDown();
        },
        [&] { bench::dropAddedLine(state, *t.m, kLines); });
}
BENCHMARK(BM_ScanToTotals)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
