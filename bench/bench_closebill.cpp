// Speed of closing a touch bill: a bill of 50 lines for three kitchen
// stations closed with its receipt, two chef tickets and one ticket per
// station, all printed to the demo till's PDF folders (goal: 250 ms).

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "data/p_posmodule.h"
#include "sale/closebill.h"
#include "sale/touchtotals.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"
#include "ui/p_repmodule.h"

namespace {

// One logged-in demo till with the shipped templates, on its cash bills.
struct Till {
    // Times the close of a touch bill with sale::cashAndPrint on a logged-in demo till. Till
    // copies the shipped report templates and images into a test folder, answers every dialog,
    // starts the module and opens only cash bills. Each iteration rings up a fresh 50-line bill
    // with the timer paused, then times only the close and its printing. The run stops with an
    // error unless the bill closed with its receipt printed and three stations printed. The
    // receipts counter is the number of PDFs in the printed folder afterwards.
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> module;
    std::unique_ptr<Trepmodule> rep;
    Till() {
        for (const QString& f : QDir(TILL_SOURCE_DIR "/templates").entryList({"*.fr3", "*.jpg"}, QDir::Files))
            QFile::copy(TILL_SOURCE_DIR "/templates/" + f, folder.file(f));
        // Every question without a scripted answer is accepted; keypad questions get a fixed code
        // and closetable questions a fixed account text.
        dialogs.fallback = [](const ui::Question& q) {
            ui::Answer a;
            a.accepted = true;
            if (q.kind == QLatin1String("keypad")) a.text = QStringLiteral("1234");
            if (q.kind == QLatin1String("closetable")) a.text = QStringLiteral("5301001");
            return a;
        };
        module = std::make_unique<Tposmodule>();
        if (module->DataModuleCreate() != Tposmodule::StartResult::Ready)
            throw std::runtime_error("start-up failed");
        rep = std::make_unique<Trepmodule>(*module);
        // Limits CURRFAC to cash bills before it opens, since ringUp and the close work on its
        // current row.
        module->CURRFAC->setSqlLine(1, QStringLiteral(" WHERE iactive='C'"));
        module->CURRFAC->open();
    }
};

// A cash bill of `lines` lines over KITCHEN, BAR and PIZZA, totalled and paid.
void ringUp(Tposmodule& m, int lines) {
    static const char* items[][3] = {
        {"3005", "Burger", "KITCHEN"}, {"1001", "Espresso", "BAR"}, {"4001", "Pizza Margherita", "PIZZA"}};
    Dataset& bill = *m.CURRFAC;
    Dataset& line = *m.items;
    // Starts a new bill header when there is none or when the current one already has lines, so
    // each iteration rings up into an empty bill.
    if (bill.isEmpty() || !line.isEmpty()) {
        bill.append();
        bill["TABLENO"].setValue(QStringLiteral("Take Away"));
        bill["IACTIVE"].setValue(QStringLiteral("C"));
        bill.post();
    }
    for (int i = 0; i < lines; ++i) {
        // Cycles the three stations, so 50 lines give 17 KITCHEN, 17 BAR and 16 PIZZA lines.
        const auto& it = items[i % 3];
        line.append();
        line["ITEM"].setValue(QString::fromLatin1(it[0]));
        line["DESCR"].setValue(QString::fromLatin1(it[1]));
        line["MYPRN"].setValue(QString::fromLatin1(it[2]));
        // Price goes 5000 to 8000 in steps of 500 over each run of 7 lines, and quantity
        // alternates 1 and 2.
        line["PRICE"].setValue(Money::fromInt(5000 + 500 * (i % 7)));
        line["QTY"].setValue(Money::fromInt(1 + i % 2));
        line.post();
    }
    sale::RzDBGrid1Exit(m);
    bill.edit();
    // Pays exactly the TOTAL that sale::RzDBGrid1Exit just computed, so this must come after it.
    bill["CASHIN"].setValue(bill["TOTAL"].asMoney());
    bill.post();
}

void BM_CloseBill50Lines(benchmark::State& state) {
    Till t;
    Tposmodule& m = *t.module;
    for (auto _ : state) {
        state.PauseTiming();
        ringUp(m, int(state.range(0)));
        state.ResumeTiming();
        const sale::CloseResult r = sale::cashAndPrint(m, *t.rep);
        // The close counts only when it reports Closed, a printed receipt and exactly three
        // station prints; returning after SkipWithError ends the benchmark.
        if (r.status != sale::CloseStatus::Closed || r.stationsPrinted.size() != 3 || !r.receiptPrinted) {
            const QByteArray why =
                ("the bill did not close: " + r.problems.join(QStringLiteral("; "))).toUtf8();
            state.SkipWithError(why.constData());
            return;
        }
    }
    state.counters["receipts"] =
        double(QDir(t.folder.file("printed")).entryList({"*.pdf"}, QDir::Files).size());
    state.SetLabel("50 lines, receipt + 2 chef + 3 station tickets to PDF");
}
// Arg(50) is the state.range(0) that ringUp gets as its line count.
BENCHMARK(BM_CloseBill50Lines)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
