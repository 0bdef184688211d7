// Speed of the X report over a busy day: 2,000 bills of 10 lines each
// (20,000 lines, 60 items), the day's lines copied to "items.db" and
// "zreport.fr3" laid out and written to a PDF file (goal: 1 s).

#include <benchmark/benchmark.h>

#include "benchmain.h"
#include "benchtill.h"

#include <QElapsedTimer>
#include <QFile>

#include "backoffice/dayreports.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "platform/report/report.h"
#include "scripteddialogs.h"
#include "tilltestfolder.h"
#include "ui/p_repmodule.h"

namespace {

// 2000 bills of 10 lines make 20,000 ITEMS rows; these constants fill %1 and %2 of the block
// below.
constexpr int kBills = 2000;
constexpr int kLinesPerBill = 10;

// A till folder with its report templates, a started data module, a report module over it, and a
// day of bills made once.
struct Till {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> module;
    std::unique_ptr<Trepmodule> rep;
    Till() {
        folder.installTemplates();
        // This accepts every question and answers a keypad with 1234, unlike bench::answerLogIn,
        // which cancels any question that is not the keypad.
        dialogs.fallback = [](const ui::Question& q) {
            ui::Answer a;
            a.accepted = true;
            if (q.kind == QLatin1String("keypad")) a.text = QStringLiteral("1234");
            return a;
        };
        module = std::make_unique<Tposmodule>();
        // A start that does not reach Ready throws, so the first call to till() fails.
        if (module->DataModuleCreate() != Tposmodule::StartResult::Ready)
            throw std::runtime_error("start-up failed");
        rep = std::make_unique<Trepmodule>(*module);
        QElapsedTimer clock;
        clock.start();
        db::Connection& pos = module->pos();
        // The old bills are cleared first. In the block, bill b gets ID b+100000; every 20th bill
        // is 'True' and every 7th has a discount of 500. Line l takes item (7b+l) mod 60: for b=3
        // and l=4 that is item 25, B1025, at 1500+25*250 = 7750 with qty 1+(4 mod 3) = 2, so the
        // total is 15500.
        pos.exec(QStringLiteral("delete from CURRFAC"));
        // The day's bills and lines, made by the database itself.
        pos.exec(
            QStringLiteral("execute block as\n"
                           "declare b integer = 0;\n"
                           "declare l integer;\n"
                           "declare it integer;\n"
                           "begin\n"
                           "  while (b < %1) do begin\n"
                           "    insert into CURRFAC (ID, AUTONO, IACTIVE, TABLENO, DISCOUNT, USER_)\n"
                           "      values (:b + 100000, :b + 1, iif(mod(:b, 20) = 0, 'True', 'False'),\n"
                           "        'Take Away', iif(mod(:b, 7) = 0, 500, 0), 'Manager');\n"
                           "    l = 0;\n"
                           "    while (l < %2) do begin\n"
                           "      it = mod(:b * 7 + :l, 60);\n"
                           "      insert into ITEMS (ID, CURRFAC, ITEM, DESCR, QTY, ALLQTY, PACK, PRICE,\n"
                           "          VAT, VATAMOUNT, TOTAL, FIDATE, YESNO, PRN)\n"
                           "        values (:b * %2 + :l + 1000000, :b + 100000, 'B' || (1000 + :it),\n"
                           "          'Bench item ' || :it, 1 + mod(:l, 3), 1 + mod(:l, 3), 1,\n"
                           "          1500 + :it * 250, 11, 0, (1 + mod(:l, 3)) * (1500 + :it * 250),\n"
                           "          time '12:00:00', 'ALL', 'True');\n"
                           "      l = l + 1;\n"
                           "    end\n"
                           "    b = b + 1;\n"
                           "  end\n"
                           "end")
                .arg(kBills)
                .arg(kLinesPerBill));
        // VAT is taken as included at 11 %: TOTAL*11/111, so 15500 gives 1536.0360.
        pos.exec(QStringLiteral("update ITEMS set VATAMOUNT = cast(TOTAL * 11 / 111 as numeric(18, 4))"));
        // The set-up time goes to stderr; it runs on the first call to till(), before any timed
        // iteration.
        fprintf(stderr, "a day of %d bills, %d lines made in %.1f s\n", kBills, kBills * kLinesPerBill,
                clock.elapsed() / 1000.0);
    }
};

// One Till is shared by every run, built on first use and freed by bench::main after all runs.
Till& till() {
    return bench::kept<Till>();
}

// What "X : Print" does once the password is accepted: the copy of the
// day's lines, then the report laid out and written as PDF.
void BM_XReportOfADayToPdf(benchmark::State& state) {
    Till& t = till();
    report::Report& r = t.rep->frxReport1;
    const QString pdf = t.folder.file(QStringLiteral("xreport.pdf"));
    std::vector<double> ms, copyMs;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Clearing the report makes each iteration load the template again.
        r.clear();
        const Outcome copied = dayreports::snapshotDayLines(*t.module);
        // A failed step marks the run as an error; the rest of that iteration still runs.
        if (!copied) state.SkipWithError(qPrintable(copied.text()));
        // The copy's own time is measured from the same start as the whole iteration.
        copyMs.push_back(clock.nsecsElapsed() / 1e6);
        if (!r.loadFromFile(dayreports::templateOf(dayreports::DayReport::X)))
            state.SkipWithError("zreport.fr3 not found");
        QString error;
        if (!r.exportToPdf(pdf, &error)) state.SkipWithError(qPrintable(error));
        const double elapsed = clock.nsecsElapsed() / 1e6;
        ms.push_back(elapsed);
        // With UseManualTime, this is the figure the benchmark reports; it is given in seconds, so
        // the milliseconds are divided by 1000.
        state.SetIterationTime(elapsed / 1000);
    }
    // The size of the last PDF written, in KiB.
    state.counters["pdf_kb"] = double(QFile(pdf).size()) / 1024;
    std::sort(copyMs.begin(), copyMs.end());
    // With 7 iterations, index 3 is the median.
    if (!copyMs.empty()) state.counters["copy_median_ms"] = copyMs[copyMs.size() / 2];
    bench::reportTimes(state, ms);
}
BENCHMARK(BM_XReportOfADayToPdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
