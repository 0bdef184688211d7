// Speed of the cash invoice on the embedded database, with 20,000 items in
// STOCK and a bill of 200 lines: a scanned barcode until the line is posted,
// the totals run and the running total shown (the window's labels and its
// repaint included). Reports the median and the 99th percentile.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_cashinvoice

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <vector>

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

QString barcodeOf(int n) {
    return QStringLiteral("690%1").arg(n, 9, 10, QChar(u'0'));
}

// One till with the cash invoice open on a bill of 200 lines.
struct Till {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> m;
    std::unique_ptr<Trepmodule> rep;
    std::unique_ptr<Tf_cashinv> screen;

    Till() {
        dialogs.fallback = [](const ui::Question& q) {
            ui::Answer a;
            a.accepted = q.kind == QLatin1String("keypad");
            if (a.accepted) a.text = QStringLiteral("1234");
            return a;
        };
        m = std::make_unique<Tposmodule>();
        if (m->DataModuleCreate() != Tposmodule::StartResult::Ready)
            throw std::runtime_error("start-up failed");
        db::Connection& c = m->pos();
        db::inTransaction(c, [&] {
            auto st =
                c.prepare(QStringLiteral("insert into stock (item, descr1, category, stype, posprice1, vat, "
                                         "barcode1, barcode2, yesno, qty) "
                                         "values (?, ?, ?, 0, ?, 11, ?, ?, 'ALL', 100)"));
            for (int i = 0; i < kItems; ++i) {
                st->bindAll({Value(QStringLiteral("B%1").arg(i)),
                             Value(QStringLiteral("Bench item %1").arg(i)), Value(QString::number(1 + i % 6)),
                             Value(M("1.25")), Value(barcodeOf(i)), Value(QStringLiteral("BX%1").arg(i))});
                st->execute();
                st->reset();
            }
        });
        Dataset& bills = *m->CURRFAC;
        bills.close();
        bills.setSqlLine(1, QStringLiteral(" WHERE iactive='C'"));
        bills.open();
        bills.append();
        bills[QStringLiteral("TABLENO")].setValue(QStringLiteral("Take Away"));
        bills[QStringLiteral("IACTIVE")].setValue(QStringLiteral("C"));
        bills.post();
        const Value bill = bills[QStringLiteral("ID")].value();
        db::inTransaction(c, [&] {
            auto st = c.prepare(QStringLiteral(
                "insert into items (id, currfac, item, descr, qty, pack, price, vat, allqty, total, "
                "vatamount, "
                "yesno, prn) values (?, ?, ?, ?, 1, 1, 3000, 11, 1, 3000, 297.2973, 'ALL', 'False')"));
            for (int i = 0; i < kLines; ++i) {
                st->bindAll({Value(m->GETITEMS()), bill, Value(QStringLiteral("1001")),
                             Value(QStringLiteral("Espresso"))});
                st->execute();
                st->reset();
            }
        });
        m->items->close();
        m->items->open();
        rep = std::make_unique<Trepmodule>(*m);
        screen = std::make_unique<Tf_cashinv>(*m, *rep);
        screen->resize(1280, 720);
        screen->show();
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // Back to 200 lines, outside the measured time.
    void dropLastLine() {
        Dataset& lines = *m->items;
        lines.last();
        lines.remove();
        settle();
    }
};

Till& till() {
    static Till t;
    return t;
}

void report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    state.counters["max_ms"] = ms.back();
}

void BM_ScanToTotals(benchmark::State& state) {
    Till& t = till();
    Tf_cashinv& w = *t.screen;
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        const QString code = barcodeOf((i++ * 7919) % kItems);
        QElapsedTimer clock;
        clock.start();
        w.e_bar->setText(code);
        w.e_barEnter();
        Till::settle();
        const double elapsed = clock.nsecsElapsed() / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000);
        if (t.m->items->recordCount() != kLines + 1) state.SkipWithError("no line added");
        if (w.totalll->text().isEmpty()) state.SkipWithError("no running total");
        t.dropLastLine();
    }
    report(state, ms);
    state.SetLabel("cash invoice scan, 20,000 items, 200 lines");
}
BENCHMARK(BM_ScanToTotals)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    initTestEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
