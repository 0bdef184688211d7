// Speed of the multi-price screen on the embedded database, with 20,000
// items in the local item list (and in STOCK) and a bill of 200 lines: a
// tap on an item card at price level 2, until the line is posted and the
// totals are shown (the screen's labels and its repaint included). Reports
// the median and the 99th percentile of its samples.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_multiprice

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>

#include "benchtill.h"
#include "data/db/sqliteconnection.h"
#include "data/localtable.h"
#include "data/p_posmodule.h"
#include "platform/paths.h"
#include "sale/p_touchcash3.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

namespace {

constexpr int kItems = 20000;
constexpr int kLines = 200;

struct Till {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<Tf_touchcash3> screen;

    Till() {
        m = bench::startTill(dialogs);
        bench::fillStock(m->pos(), kItems);
        // The local item list as a till import brings it: every item sold
        // on the touch screens.
        m->pos().exec(
            QStringLiteral("update stock set stype = 19, pricec = 1.5 where item starting with 'B'"));
        const QString file = platform::localFile(QStringLiteral("stock.db"));
        data::writeLocalTable(m->pos().query(QStringLiteral("select * from STOCK")), file);
        bench::openBillOfLines(*m, kLines);
        screen = std::make_unique<Tf_touchcash3>(*m);
        screen->resize(1280, 720);
        screen->show();
        bench::settle();
        screen->Cbprice->setCurrentText(QStringLiteral("2"));
    }
};

Till& till() {
    return bench::kept<Till>();
}

void BM_MultiPriceTapToTotals(benchmark::State& state) {
    Till& t = till();
    Tf_touchcash3& w = *t.screen;
    if (w.cxGrid1DBCardView1->rowCount() == 0) {
        state.SkipWithError("no cards");
        return;
    }
    const QModelIndex card = w.cxGrid1DBCardView1->index(0, 0);
    bench::timeRuns(
        state, "multi-price card tap, 20,000 local items, 200 lines",
        [&] { w.cxGrid1DBCardView1CellClick(card); }, [&] { bench::dropAddedLine(state, *t.m, kLines); });
}
BENCHMARK(BM_MultiPriceTapToTotals)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
