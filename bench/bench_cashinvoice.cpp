// Speed of the cash invoice on the embedded database, with 20,000 items in
// STOCK and a bill of 200 lines: a scanned barcode until the line is posted,
// the totals run and the running total shown (the window's labels and its
// repaint included). Reports the median and the 99th percentile.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_cashinvoice

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>

#include "benchtill.h"
#include "data/datasetmodel.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "sale/p_cashinv.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_repmodule.h"

using db::Value;

namespace {

constexpr int kItems = 20000;
constexpr int kLines = 200;

// One till with the cash invoice open on a bill of 200 lines.
struct Till {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<Trepmodule> rep;
    std::unique_ptr<Tf_cashinv> screen;

    Till() {
        m = bench::startTill(dialogs);
        bench::fillStock(m->pos(), kItems);
        bench::openBillOfLines(*m, kLines);
        rep = std::make_unique<Trepmodule>(*m);
        screen = std::make_unique<Tf_cashinv>(*m, *rep);
        screen->resize(1280, 720);
        screen->show();
        bench::settle();
    }
};

Till& till() {
    return bench::kept<Till>();
}

void BM_ScanToTotals(benchmark::State& state) {
    Till& t = till();
    Tf_cashinv& w = *t.screen;
    int i = 0;
    QString code;
    bench::timeRuns(
        state, "cash invoice scan, 20,000 items, 200 lines",
        [&] { code = bench::barcodeOf((i++ * 7919) % kItems); },
        [&] {
            w.e_bar->setText(code);
            w.e_barEnter();
        },
        [&] {
            bench::checkLineAdded(state, *t.m, kLines);
            if (w.totalll->text().isEmpty()) state.SkipWithError("no running total");
            bench::dropLastLine(*t.m);  // back to 200 lines
        });
}
BENCHMARK(BM_ScanToTotals)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
