// Speed of the archive files: 100 MB of table files packed into one archive and restored,
// beside "gzip -1" packing and unpacking the same files (goal: at least 80% of its throughput).

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "exchange/backupfile.h"

namespace {

// Builds 20 files of 5 MiB of fixed-width table rows once, in a temporary folder shared by all
// four benchmarks, then times two jobs on them: packing the files into one archive and restoring
// it with TBackupFile, and packing and unpacking the same files with "gzip -1" run through the
// shell. Each benchmark reports its throughput against the same 100 MiB input, so the archive and
// gzip rates compare directly. BM_ArchiveRestore and BM_Gunzip make their input themselves when no
// earlier run has left it.
constexpr int kFiles = 20;
constexpr qint64 kFileSize = 5 * 1024 * 1024;
// 20 × 5,242,880 = 104,857,600 bytes, the input size every benchmark reports its throughput
// against, whatever size the output has.
constexpr qint64 kTotal = kFiles * kFileSize;

// Fixed-width rows as a sales table holds them: codes, names, dates and amounts.
QByteArray tableFile(quint32 seed) {
    // Seeded with the file's index plus one, so every run writes the same bytes and the timings
    // compare from run to run.
    QRandomGenerator g(seed);
    static const char* names[] = {"Club Sandwich", "Espresso",         "Cappuccino",   "Falafel Wrap",
                                  "Mineral Water", "Chicken Shawarma", "Orange Juice", "Cheese Cake"};
    QByteArray out;
    // Rows are at most 92 bytes padded to 96, so 5 MiB holds 54,613 whole rows and part of one
    // more; the extra 256 bytes take that last row before the truncate cuts it.
    out.reserve(kFileSize + 256);
    while (out.size() < kFileSize) {
        const int item = g.bounded(5000);
        QByteArray row = QByteArray("SI") + QByteArray::number(g.bounded(1000000)).rightJustified(9, '0') +
                         QByteArray::number(item).rightJustified(8, '0') + ' ';
        row += QByteArray(names[item % 8]).leftJustified(30, ' ');
        row += QByteArray::number(g.bounded(100) + 1) + "." +
               QByteArray::number(g.bounded(10000)).rightJustified(4, '0');
        row += QByteArray("14/03/2026True 001");
        // One random byte repeated four times, which makes the rows harder to compress than text
        // alone.
        row += QByteArray(4, char(g.bounded(256)));  // binary amounts
        row += QByteArray(12, '\0');
        out += row.leftJustified(96, ' ');
    }
    out.truncate(kFileSize);
    return out;
}

// Made on the first call to data() as a function-local static, so the 100 MiB is written once per
// process; the temporary folder is removed when the program exits.
struct Data {
    QTemporaryDir dir;
    QStringList files;
    Data() {
        QDir().mkpath(dir.filePath("tables"));
        for (int i = 0; i < kFiles; ++i) {
            const QString name =
                dir.filePath(QStringLiteral("tables/TABLE%1.db").arg(i, 2, 10, QLatin1Char('0')));
            QFile f(name);
            // Aborts unless every byte of the file was written, so no benchmark runs on short
            // input.
            if (!f.open(QIODevice::WriteOnly) || f.write(tableFile(quint32(i + 1))) != kFileSize)
                std::abort();
            files << name;
        }
    }
    QString archive() const { return dir.filePath("sales.bsz"); }
    QString gz() const { return dir.filePath("sales.gz"); }
};

Data& data() {
    static Data d;
    return d;
}

void BM_ArchiveBackup(benchmark::State& state) {
    Data& d = data();
    TBackupFile back;
    for (auto _ : state)
        if (!back.Backup({d.dir.filePath("tables/*.db")}, d.archive())) state.SkipWithError("backup failed");
    state.SetBytesProcessed(state.iterations() * kTotal);
    // Archive size in millions of bytes, to set beside the same counter from BM_Gzip1.
    state.counters["archive_MB"] = double(QFileInfo(d.archive()).size()) / 1e6;
}

void BM_ArchiveRestore(benchmark::State& state) {
    Data& d = data();
    TBackupFile back;
    // Restore needs an archive, which BM_ArchiveBackup leaves when it runs first; this makes one
    // when that benchmark was filtered out.
    if (!QFileInfo::exists(d.archive())) back.Backup({d.dir.filePath("tables/*.db")}, d.archive());
    for (auto _ : state)
        if (!back.Restore(d.archive(), d.dir.filePath("restored"))) state.SkipWithError("restore failed");
    state.SetBytesProcessed(state.iterations() * kTotal);
}

void runShell(benchmark::State& state, const QString& command) {
    QProcess p;
    // Runs through /bin/sh so the "*.db" wildcard expands and the ">" redirection works; QProcess
    // does neither itself.
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) state.SkipWithError("gzip failed");
}

void BM_Gzip1(benchmark::State& state) {
    Data& d = data();
    const QString cmd = QStringLiteral("gzip -1 -c %1 > %2").arg(d.dir.filePath("tables/*.db"), d.gz());
    for (auto _ : state) runShell(state, cmd);
    state.SetBytesProcessed(state.iterations() * kTotal);
    state.counters["archive_MB"] = double(QFileInfo(d.gz()).size()) / 1e6;
}

void BM_Gunzip(benchmark::State& state) {
    Data& d = data();
    if (!QFileInfo::exists(d.gz()))
        runShell(state, QStringLiteral("gzip -1 -c %1 > %2").arg(d.dir.filePath("tables/*.db"), d.gz()));
    const QString cmd = QStringLiteral("gzip -d -c %1 > %2").arg(d.gz(), d.dir.filePath("unzipped"));
    for (auto _ : state) runShell(state, cmd);
    state.SetBytesProcessed(state.iterations() * kTotal);
}

// Real time, not CPU time, because gzip runs in a child process whose work this process's CPU
// clock does not count.
BENCHMARK(BM_ArchiveBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Gzip1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ArchiveRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Gunzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
