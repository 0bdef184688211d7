#pragma once
// What the sale benchmarks share: a logged-in demo till, a STOCK of bench
// items, a bill of many lines, the timed loop of a run up to the settled
// window, and the median / p99 / max of its samples.

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "data/dataset.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "scripteddialogs.h"

namespace bench {

// The log-in keypad is answered with the demo Manager's password; every
// other question is cancelled.
inline void answerLogIn(ScriptedDialogs& dialogs) {
    dialogs.fallback = [](const ui::Question& q) {
        ui::Answer a;
        a.accepted = q.kind == QLatin1String("keypad");
        if (a.accepted) a.text = QStringLiteral("1234");
        return a;
    };
}

// The data module of the current till folder, started and logged in.
inline std::unique_ptr<Tposmodule> startTill(ScriptedDialogs& dialogs) {
    answerLogIn(dialogs);
    auto m = std::make_unique<Tposmodule>();
    if (m->DataModuleCreate() != Tposmodule::StartResult::Ready) throw std::runtime_error("start-up failed");
    return m;
}

inline QString barcodeOf(int n) {
    return QStringLiteral("690%1").arg(n, 9, 10, QChar(u'0'));
}

// `count` items "B<n>" in six categories at 1.25, with barcodes
// barcodeOf(n) and "BX<n>".
inline void fillStock(db::Connection& c, int count) {
    db::inTransaction(c, [&] {
        auto st =
            c.prepare(QStringLiteral("insert into stock (item, descr1, category, stype, posprice1, vat, "
                                     "barcode1, barcode2, yesno, qty) "
                                     "values (?, ?, ?, 0, ?, 11, ?, ?, 'ALL', 100)"));
        for (int i = 0; i < count; ++i) {
            st->bindAll(
                {db::Value(QStringLiteral("B%1").arg(i)), db::Value(QStringLiteral("Bench item %1").arg(i)),
                 db::Value(QString::number(1 + i % 6)), db::Value(Money::parse(QStringLiteral("1.25"))),
                 db::Value(barcodeOf(i)), db::Value(QStringLiteral("BX%1").arg(i))});
            st->execute();
            st->reset();
        }
    });
}

// A new open cash "Take Away" bill with `lines` lines of one espresso,
// current in the data module's bills and lines.
inline void openBillOfLines(Tposmodule& m, int lines) {
    Dataset& bills = *m.CURRFAC;
    bills.close();
    bills.setSqlLine(1, QStringLiteral(" WHERE iactive='C'"));
    bills.open();
    bills.append();
    bills[QStringLiteral("TABLENO")].setValue(QStringLiteral("Take Away"));
    bills[QStringLiteral("IACTIVE")].setValue(QStringLiteral("C"));
    bills.post();
    const db::Value bill = bills[QStringLiteral("ID")].value();
    db::Connection& c = m.pos();
    db::inTransaction(c, [&] {
        auto st = c.prepare(QStringLiteral(
            "insert into items (id, currfac, item, descr, qty, pack, price, vat, allqty, total, vatamount, "
            "yesno, prn) values (?, ?, ?, ?, 1, 1, 3000, 11, 1, 3000, 297.2973, 'ALL', 'False')"));
        for (int i = 0; i < lines; ++i) {
            st->bindAll({db::Value(m.GETITEMS()), bill, db::Value(QStringLiteral("1001")),
                         db::Value(QStringLiteral("Espresso"))});
            st->execute();
            st->reset();
        }
    });
    m.items->close();
    m.items->open();
}

// Lets the window finish what a run started: the posted refreshes and the
// repaint.
inline void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Drops the bill's last line (outside the measured time), settled.
inline void dropLastLine(Tposmodule& m) {
    Dataset& lines = *m.items;
    lines.last();
    lines.remove();
    settle();
}

// The run added one line to a bill of `lines` lines.
inline void checkLineAdded(benchmark::State& state, Tposmodule& m, int lines) {
    if (m.items->recordCount() != lines + 1) state.SkipWithError("no line added");
}

// After a run that added one line to a bill of `lines` lines: checks it and
// drops it again.
inline void dropAddedLine(benchmark::State& state, Tposmodule& m, int lines) {
    checkLineAdded(state, m, lines);
    dropLastLine(m);
}

// The median, p99 and max of `ms` as counters of `state`. The p99 is the
// nearest-rank percentile: the smallest time that at least 99 % of the runs
// stay within (of 100 runs the 99th, not the slowest).
inline void reportTimes(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    const size_t rank = (ms.size() * 99 + 99) / 100;  // ceil(0.99 n), 1-based
    state.counters["p99_ms"] = ms[std::clamp<size_t>(rank, 1, ms.size()) - 1];
    state.counters["max_ms"] = ms.back();
}

// Times `run` in every iteration of `state`, up to the settled window, as
// the iteration's manual time: `prepare` runs before the clock starts,
// `after` once it has stopped (its checks, undoing the run). Reports the
// times and `label`.
template <class Prepare, class Run, class After>
void timeRuns(benchmark::State& state, const char* label, Prepare prepare, Run run, After after) {
    std::vector<double> ms;
    for (auto _ : state) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        run();
        settle();
        const double elapsed = clock.nsecsElapsed() / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000);
        after();
    }
    reportTimes(state, ms);
    state.SetLabel(label);
}

template <class Run, class After>
void timeRuns(benchmark::State& state, const char* label, Run run, After after) {
    timeRuns(
        state, label, [] {}, run, after);
}

}  // namespace bench
