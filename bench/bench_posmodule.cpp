// Speed of the data module on the embedded database: ringing up a bill,
// finding an item among many, starting up to the log-in question.

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "data/db/fbconnection.h"
#include "data/p_posmodule.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

using db::Value;

namespace {

// One logged-in till shared by the benchmarks that need it.
struct Till {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> module;
    Till() {
        // Every question is accepted and the keypad one is answered with 1234, so DataModuleCreate
        // can get through start-up and log-in with no one at the screen.
        dialogs.fallback = [](const ui::Question& q) {
            ui::Answer a;
            a.accepted = true;
            if (q.kind == QLatin1String("keypad")) a.text = QStringLiteral("1234");
            return a;
        };
        module = std::make_unique<Tposmodule>();
        // Anything short of Ready throws, so no benchmark runs on a half-started module.
        if (module->DataModuleCreate() != Tposmodule::StartResult::Ready)
            throw std::runtime_error("start-up failed");
    }
};

Till& till() {
    return bench::kept<Till>();
}

void BM_BillWith200Lines(benchmark::State& state) {
    Tposmodule& m = *till().module;
    // The bill table is opened once, outside the loop. Each iteration then appends a new bill, so
    // runs add bills rather than rewrite one.
    m.CURRFAC->open();
    for (auto _ : state) {
        m.CURRFAC->append();
        (*m.CURRFAC)["TABLENO"].setValue(QStringLiteral("Take Away"));
        (*m.CURRFAC)["IACTIVE"].setValue(QStringLiteral("C"));
        m.CURRFAC->post();
        // Quantities cycle 1, 2, 3 through 1 + i % 3, so i = 3 gives 1 again.
        for (int i = 0; i < 200; ++i) {
            m.items->append();
            (*m.items)["ITEM"].setValue(QStringLiteral("1001"));
            (*m.items)["DESCR"].setValue(QStringLiteral("Espresso"));
            (*m.items)["QTY"].setValue(Money::fromInt(1 + i % 3));
            (*m.items)["PRICE"].setValue(M("2.50"));
            m.items->post();
        }
    }
    state.SetLabel("one bill, 200 lines posted");
}
// Five iterations leave five bills and 1,000 lines behind in the test database.
BENCHMARK(BM_BillWith200Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

void fillStock(Tposmodule& m, int rows) {
    db::Connection& c = m.pos();
    // The count covers every stock row, not only bench items. Any total at or above rows returns
    // at once, so the rows are inserted on the first findItem run only.
    if (c.scalar(QStringLiteral("select count(*) from stock")).toInt() >= rows) return;
    // All rows go in one transaction through one prepared statement, reset after each row for the
    // next bind. For i = 42 the row is item B42, barcode1 690000000042 and barcode2 BX42.
    db::inTransaction(c, [&] {
        auto st =
            c.prepare(QStringLiteral("insert into stock (item, descr1, category, posprice1, barcode1, "
                                     "barcode2) values (?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < rows; ++i) {
            st->bindAll({Value(QStringLiteral("B%1").arg(i)), Value(QStringLiteral("Bench item %1").arg(i)),
                         Value(QStringLiteral("BENCH")), Value(M("1.25")),
                         Value(QStringLiteral("690%1").arg(i, 9, 10, QChar(u'0'))),
                         Value(QStringLiteral("BX%1").arg(i))});
            st->execute();
            st->reset();
        }
    });
}

void findItem(benchmark::State& state, bool byBarcode) {
    Tposmodule& m = *till().module;
    fillStock(m, 100000);
    int i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 100,000, so the first 100,000 iterations each ask for a
        // different item and jump about: i = 1, 2 and 13 give 7919, 15838 and 2947.
        const int n = (i++ * 7919) % 100000;
        // The query is closed before its parameter changes and reopened after it, so each
        // iteration runs the lookup afresh.
        m.stock->close();
        m.stock->setParam(QStringLiteral("myitem"), byBarcode
                                                        ? QStringLiteral("690%1").arg(n, 9, 10, QChar(u'0'))
                                                        : QStringLiteral("B%1").arg(n));
        m.stock->open();
        if (m.stock->isEmpty()) state.SkipWithError("item not found");
    }
}
void BM_FindItemByCode(benchmark::State& s) {
    findItem(s, false);
}
void BM_FindItemByBarcode(benchmark::State& s) {
    findItem(s, true);
}
BENCHMARK(BM_FindItemByCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindItemByBarcode)->Unit(benchmark::kMicrosecond);

void BM_StartUpToLogIn(benchmark::State& state) {
    TillTestFolder folder;
    for (auto _ : state) {
        // Each iteration starts a new module with its own dialogs; only the folder is shared.
        ScriptedDialogs dialogs;
        QElapsedTimer clock;
        double seconds = 0;
        dialogs.fallback = [&](const ui::Question& q) {
            // The time is taken when the log-in keypad is asked for. If it never is, seconds stays
            // 0 and the iteration reports no time.
            if (q.kind == QLatin1String("keypad")) seconds = clock.nsecsElapsed() / 1e9;
            return ui::Answer{};  // cancel: the program would end here
        };
        clock.start();
        Tposmodule m;
        m.DataModuleCreate();
        // Only the span up to the keypad question is reported, not what DataModuleCreate does
        // after the cancel.
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartUpToLogIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
