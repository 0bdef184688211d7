// Speed of the stock list's search on the embedded database with 100,000
// items in STOCK: a description fragment typed into the search field, until
// the grid shows its first rows (the query run with the typed text bound,
// the first page read and the window repainted). Three fragments: a word in
// one item of ten, a pair of words in one of a hundred, and a number found in
// a handful of items. Each run reports the median and the 99th percentile.
//
// The list is in description order. The items that match are found in an
// in-memory copy of the searchable columns, read once when the list first
// opens and brought up to date before every search; the copy also keeps the
// description order, so the database reads only the matches' rows, a batch
// of codes at a time, however far apart they lie in that order. The
// descriptions here start with one of ten words, so the pairs of words of
// the second case sit together 10 % to 80 % of the way down the order, and
// a number found in a few items lies anywhere in it; the demo till's own
// items ("Caesar Salad", "Cola") put a lone match far above the rest for two
// of the single words. A fourth run reads the copy of 100,000 items afresh
// and reports how long that takes and the memory it holds. The last run
// searches after 30,000 items changed while another connection keeps a
// transaction open, each change to be read once, not at every search.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_stocksearch

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>

#include "benchtill.h"
#include "data/db/connection.h"
#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "sale/p_stocklist.h"
#include "sale/stockindex.h"
#include "sale/stocklistmodel.h"
#include "sale/stocksearch.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

using db::Value;

namespace {

constexpr int kItems = 100000;
const char* kNouns[] = {"Espresso", "Cola", "Orange", "Chicken", "Pizza",
                        "Salad",    "Cake", "Juice",  "Tea",     "Water"};
const char* kKinds[] = {"Small",  "Large", "Spicy",  "Sweet", "Fresh",
                        "Frozen", "Light", "Double", "House", "Extra"};

struct Till {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<sale::StockFilterGuard> keep;
    std::unique_ptr<Tf_stocklist> list;

    Till() {
        m = bench::startTill(dialogs);
        db::Connection& c = m->pos();
        db::inTransaction(c, [&] {
            auto st = c.prepare(
                QStringLiteral("insert into stock (item, descr1, descr2, category, stype, posprice1, "
                               "vat, barcode1, yesno, qty) values (?, ?, ?, ?, 0, ?, 11, ?, 'ALL', 100)"));
            for (int i = 0; i < kItems; ++i) {
                const QString descr =
                    QStringLiteral("%1 %2 %3")
                        .arg(QLatin1String(kKinds[(i / 10) % 10]), QLatin1String(kNouns[i % 10]))
                        .arg(i);
                st->bindAll({Value(QStringLiteral("S%1").arg(i, 6, 10, QChar(u'0'))), Value(descr),
                             Value(descr), Value(QString::number(1 + i % 6)), Value(M("1.25")),
                             Value(QStringLiteral("770%1").arg(i, 9, 10, QChar(u'0')))});
                st->execute();
                st->reset();
            }
        });
        // The list as its callers open it: every item, by description.
        keep = std::make_unique<sale::StockFilterGuard>(*m->stock);
        m->stock->close();
        m->stock->setSqlLine(sale::kStockFilterLine, QString());
        m->stock->open();
        list = std::make_unique<Tf_stocklist>(*m);
        list->setWindowState(Qt::WindowNoState);
        list->resize(1280, 720);
        list->show();
        bench::settle();
    }
};

Till& till() {
    return bench::kept<Till>();
}

void search(benchmark::State& state, const QStringList& fragments, int atLeast, const char* label) {
    Till& t = till();
    Tf_stocklist& w = *t.list;
    int i = 0;
    QString fragment;
    bench::timeRuns(
        state, label,
        [&] {
            fragment = fragments[i++ % fragments.size()];
            w.Edit1->clear();  // an empty text changes nothing
            bench::settle();
        },
        [&] {
            w.Edit1->setText(fragment);
            w.cxGrid1->repaint();
        },
        [&] {
            if (w.dstock->rowCount() < std::min(atLeast, PagedDatasetModel::kFirstPage))
                state.SkipWithError("too few rows found");
        });
}

void BM_IndexLoad(benchmark::State& state) {
    Till& t = till();
    std::vector<double> ms;
    size_t bytes = 0;
    for (auto _ : state) {
        sale::StockIndex::forgetAll();
        QElapsedTimer clock;
        clock.start();
        sale::StockIndex* index = sale::StockIndex::of(t.m->pos());
        const double elapsed = clock.nsecsElapsed() / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000);
        if (!index || index->itemCount() < kItems) state.SkipWithError("the index holds too few items");
        if (index) bytes = index->memoryBytes();
    }
    bench::reportTimes(state, ms);
    state.counters["memory_MB"] = double(bytes) / (1024.0 * 1024.0);
    state.SetLabel("item index read afresh, 100,000 items");
}
BENCHMARK(BM_IndexLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OneInTen(benchmark::State& state) {
    search(state, {"Juice", "Cola", "Pizza", "Salad"}, 200, "word in 1 of 10 items, 100,000 items");
}
BENCHMARK(BM_OneInTen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_OneInHundred(benchmark::State& state) {
    search(state, {"Spicy Juice", "Fresh Cola", "House Pizza", "Extra Salad"}, 200,
           "two words in 1 of 100 items, 100,000 items");
}
BENCHMARK(BM_OneInHundred)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_Rare(benchmark::State& state) {
    search(state, {"77123", "45678", "98765", "31416"}, 1, "number in a few items, 100,000 items");
}
BENCHMARK(BM_Rare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// A "Refresh Stock Only" has rewritten 30,000 items while another
// connection keeps a read-write transaction open (the sales sheet's upload
// holds one for minutes): the searches that follow the first one, which
// reads the changes, until that transaction ends.
void BM_AfterRefreshWhileATransactionIsOpen(benchmark::State& state) {
    Till& t = till();
    db::FbConnection holder(t.m->pos().databaseName());
    holder.open();
    holder.begin();
    holder.scalar(QStringLiteral("select count(*) from CONFIGS"));
    db::Connection& c = t.m->pos();
    db::inTransaction(
        c, [&] { c.exec(QStringLiteral("update stock set descr2 = descr2 || '.' where item < 'S030000'")); });
    Tf_stocklist& w = *t.list;
    QElapsedTimer clock;
    clock.start();
    w.Edit1->setText(QStringLiteral("Refresh"));
    bench::settle();
    state.counters["first_search_ms"] = clock.nsecsElapsed() / 1e6;
    search(state, {"77123", "45678", "98765", "31416"}, 1,
           "number in a few items, 100,000 items, 30,000 just changed, a transaction open");
    holder.rollback();
    holder.close();
}
BENCHMARK(BM_AfterRefreshWhileATransactionIsOpen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
