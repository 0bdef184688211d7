// Speed of the schema upgrade: the whole run on a fresh till (POS and back
// office) and again on one it has already upgraded.

#include <benchmark/benchmark.h>

#include "benchmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "data/db/fbconnection.h"
#include "data/schema.h"
#include "data/upgrade.h"
#include "testenv.h"

namespace {

// Holds a temporary folder with a newly made POS database and back-office database, each opened
// through its own connection. Members are destroyed in reverse order, so both connections close
// before the folder goes.
struct Databases {
    QTemporaryDir dir;
    std::unique_ptr<db::FbConnection> pos, office;
    Databases() {
        schema::createPosDatabase(dir.filePath(QStringLiteral("POSLUMERIA.gdb")));
        schema::createBackOfficeDatabase(dir.filePath(QStringLiteral("office.gdb")));
        pos = std::make_unique<db::FbConnection>(dir.filePath(QStringLiteral("POSLUMERIA.gdb")));
        office = std::make_unique<db::FbConnection>(dir.filePath(QStringLiteral("office.gdb")));
        pos->open();
        office->open();
    }
};

// Each iteration makes new databases with the clock paused, so the timing covers the upgrade
// itself rather than database creation.
void BM_UpgradeFresh(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Databases d;
        state.ResumeTiming();
        upgrade::run(*d.pos, d.office.get());
        state.PauseTiming();
        // Connections are closed while paused; the folder is removed when d leaves scope, after
        // timing has resumed.
        d.pos.reset();
        d.office.reset();
        state.ResumeTiming();
    }
    state.SetLabel("whole run, fresh POS and back-office databases");
}
BENCHMARK(BM_UpgradeFresh)->Unit(benchmark::kMillisecond)->Iterations(5);

// One untimed upgrade runs first, so that every timed iteration finds databases that are already
// upgraded.
void BM_UpgradeAgain(benchmark::State& state) {
    Databases d;
    upgrade::run(*d.pos, d.office.get());
    for (auto _ : state) upgrade::run(*d.pos, d.office.get());
    state.SetLabel("whole run, databases upgraded already");
}
BENCHMARK(BM_UpgradeAgain)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return bench::main(argc, argv);
}
