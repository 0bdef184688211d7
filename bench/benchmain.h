#pragma once
// The main() of every benchmark: a Qt application (on the offscreen platform
// unless another is asked for), the test environment, the runs. What the
// runs keep between them (a till, its windows) is freed before the
// application goes, in the reverse order of its making.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>
#include <vector>

#include "testenv.h"

namespace bench {

inline std::vector<std::function<void()>>& releases() {
    static std::vector<std::function<void()>> r;
    return r;
}

// One T for every run of the program, made at its first use.
template <class T>
T& kept() {
    static T* t = nullptr;
    if (!t) {
        t = new T;
        releases().push_back([] {
            delete t;
            t = nullptr;
        });
    }
    return *t;
}

inline int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    initTestEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    while (!releases().empty()) {
        const std::function<void()> release = releases().back();
        releases().pop_back();
        release();
    }
    return 0;
}

}  // namespace bench
