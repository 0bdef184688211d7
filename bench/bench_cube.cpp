// Speed of the sales cube over a year of history: 1,000,000 sold lines in
// ITEMS3 (about 2,740 a day, three lines a bill, 60 items). The first view
// is the cube window's activation: the lines read and the standard slice
// (five row fields, two measures) summed, ready for the grid.

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QApplication>
#include <QElapsedTimer>

#include "backoffice/cube.h"
#include "backoffice/p_cube.h"
#include "data/db/connection.h"
#include "data/p_posmodule.h"
#include "scripteddialogs.h"
#include "testenv.h"
#include "tilltestfolder.h"

namespace {

constexpr int kLines = 1000000;
const QDate kLastDay(2026, 11, 30);

struct Till {
    TillTestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<Tposmodule> module;
    Till() {
        dialogs.fallback = [](const ui::Question& q) {
            ui::Answer a;
            a.accepted = true;
            if (q.kind == QLatin1String("keypad")) a.text = QStringLiteral("1234");
            return a;
        };
        module = std::make_unique<Tposmodule>();
        if (module->DataModuleCreate() != Tposmodule::StartResult::Ready)
            throw std::runtime_error("start-up failed");
        QElapsedTimer clock;
        clock.start();
        // A year of lines, made by the database itself, in place of the few
        // closed lines the till folder comes with.
        module->pos().exec(QStringLiteral("delete from ITEMS3"));
        module->pos().exec(
            QStringLiteral(
                "execute block as\n"
                "declare i integer = 0;\n"
                "declare it integer;\n"
                "begin\n"
                "  while (i < %1) do begin\n"
                "    it = mod(i * 7 + i / 11, 60);\n"
                "    insert into ITEMS3 (ID, MID, ITEM, DESCR, BARCODE, SITE, QTY, ALLQTY, PACK, PRICE, "
                "DISCOUNT, VAT,\n"
                "        VATAMOUNT, TOTAL, FDATE, FIDATE, CURRFAC, AUTOCURRFAC, CONTACT, SID, MYPRN, "
                "EXTRANOTE)\n"
                "      values (:i + 1, 'SI' || (:i / 2740), 'B' || (1000 + :it), 'Bench item ' || :it,\n"
                "        '690' || (100000 + :it), iif(mod(:i, 5) = 0, '02', '01'), 1 + mod(:i, 3), 1 + "
                "mod(:i, 3), 1,\n"
                "        1500 + :it * 250, 0, 11, 0, (1 + mod(:i, 3)) * (1500 + :it * 250),\n"
                "        dateadd(-(:i / 2740) day to date '%2'), dateadd(mod(:i * 37, 50400) second to time "
                "'08:00:00'),\n"
                "        :i / 3, mod(:i / 3, 913) + 1, mod(:i, 40), '5301001', 'KITCHEN', '');\n"
                "    i = i + 1;\n"
                "  end\n"
                "end")
                .arg(kLines)
                .arg(kLastDay.toString(Qt::ISODate)));
        fprintf(stderr, "history of %d lines made in %.1f s\n", kLines, clock.elapsed() / 1000.0);
    }
};

Till& till() {
    return bench::kept<Till>();
}

// The cube window's first view over the whole year: the outer row field
// summed, on the screen.
void BM_CubeFirstViewOfAYear(benchmark::State& state) {
    Tposmodule& m = *till().module;
    CubeFromDate = kLastDay.addDays(-365);
    CubeToDate = kLastDay;
    for (auto _ : state) {
        Tf_cube cube(m);
        const Outcome o = cube.activate();
        if (!o) state.SkipWithError(qPrintable(o.text()));
        benchmark::DoNotOptimize(cube.pivot.nodes.size());
        state.PauseTiming();
        state.counters["first_rows"] = cube.pivot.nodes[0].childCount;
        cube.waitForLines();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CubeFirstViewOfAYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// Until every line is in and the whole standard slice is summed.
void BM_CubeAllLinesOfAYear(benchmark::State& state) {
    Tposmodule& m = *till().module;
    CubeFromDate = kLastDay.addDays(-365);
    CubeToDate = kLastDay;
    for (auto _ : state) {
        Tf_cube cube(m);
        cube.activate();
        const Outcome o = cube.waitForLines();
        if (!o) state.SkipWithError(qPrintable(o.text()));
        state.counters["lines"] = cube.data.rowCount();
        state.counters["rows_in_tree"] = double(cube.pivot.nodes.size());
    }
}
BENCHMARK(BM_CubeAllLinesOfAYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading the lines alone, and summing the standard slice alone.
void BM_CubeReadAYear(benchmark::State& state) {
    Tposmodule& m = *till().module;
    cube::CubeQuery q;
    const cube::Slice s = cube::Slice::standard();
    QStringList fields = s.rowFields;
    for (const cube::Measure& me : s.measures) fields << me.field;
    for (auto _ : state) {
        cube::Data d;
        d.load(m.pos(), q, kLastDay.addDays(-365), kLastDay, fields);
        benchmark::DoNotOptimize(d.rowCount());
    }
}
BENCHMARK(BM_CubeReadAYear)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CubeSumTheStandardSlice(benchmark::State& state) {
    Tposmodule& m = *till().module;
    cube::CubeQuery q;
    const cube::Slice s = cube::Slice::standard();
    QStringList fields = s.rowFields;
    for (const cube::Measure& me : s.measures) fields << me.field;
    cube::Data d;
    d.load(m.pos(), q, kLastDay.addDays(-365), kLastDay, fields);
    for (auto _ : state) {
        cube::Pivot p;
        cube::buildPivot(d, s, p);
        benchmark::DoNotOptimize(p.nodes.size());
    }
}
BENCHMARK(BM_CubeSumTheStandardSlice)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
