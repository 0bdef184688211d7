// Speed of reading the sales sheet's template: the shipped items3.xlsx, read whole as the sheet
// export reads it before every sheet.

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include "exchange/salessheet.h"
#include "exchange/xlsxtemplate.h"

namespace {

void BM_ReadShippedTemplate(benchmark::State& state) {
    const QString path = QStringLiteral(TILL_SOURCE_DIR "/templates/items3.xlsx");
    for (auto _ : state) {
        xlsx::Sheet sheet;
        const Outcome o = xlsx::readSheet(path, salessheet::kSheet, &sheet);
        if (!o) {
            state.SkipWithError(qPrintable(o.text()));
            break;
        }
        benchmark::DoNotOptimize(sheet.cells.size());
    }
}

BENCHMARK(BM_ReadShippedTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
