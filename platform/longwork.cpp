/*
 * Runs a function on a detached thread and lets its owner stop it, wait for it, or give up on it.
 * The shared State outlives both owner and thread: the thread's lambda and a process-wide registry
 * each hold a shared_ptr, so a work that was left still finds its state when it ends. finish()
 * marks the state done, drops the cancel and removes it from the registry. requestStop() sets the
 * stop flag once and calls the cancel outside the lock. The registry is what stopAll() and
 * unfinishedWork() walk.
 */
#include "platform/longwork.h"

#include <unistd.h>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

namespace platform {

struct LongWork::State {
    QString what;
    std::function<void()> body;
    std::mutex mutex;
    std::condition_variable ended;
    std::function<void()> cancel;  // under mutex; dropped when the owner leaves the work
    std::atomic<bool> done{false};
    std::atomic<bool> stopped{false};
    std::chrono::steady_clock::time_point stoppedAt;  // under mutex
    bool left = false;                                // its owner no longer waits for it
};

namespace {

std::mutex registryMutex;
std::set<std::shared_ptr<LongWork::State>>& registry() {
    // Because the set is never destroyed, a thread that ends after static destruction has begun
    // can still erase its entry.
    static auto* works = new std::set<std::shared_ptr<LongWork::State>>;  // never destroyed
    return *works;
}

void finish(const std::shared_ptr<LongWork::State>& s) {
    {
        std::lock_guard lock(s->mutex);
        // done is set under the mutex, so a waiter checking the predicate in wait() cannot miss
        // the notification.
        s->done = true;
        s->cancel = nullptr;
    }
    s->ended.notify_all();
    std::lock_guard lock(registryMutex);
    // Erasing may drop the registry's reference, but the caller still holds its own shared_ptr, so
    // s stays alive through this call.
    registry().erase(s);
}

// The owner gives up waiting: the work ends on its own, its cancel is not called again.
void leave(LongWork::State& s) {
    qWarning().noquote() << s.what << "did not stop; it is left to end on its own";
    std::lock_guard lock(s.mutex);
    s.cancel = nullptr;
    s.left = true;
}

void requestStop(LongWork::State& s) {
    std::function<void()> cancel;
    {
        std::lock_guard lock(s.mutex);
        // exchange lets only the first request record the time and call cancel. A work that has
        // already finished is marked stopped but not cancelled.
        if (s.stopped.exchange(true) || s.done) return;
        s.stoppedAt = std::chrono::steady_clock::now();
        cancel = s.cancel;
    }
    qWarning().noquote() << "stopping:" << s.what;
    // cancel is a copy taken under the lock and called without it, so a cancel that blocks or ends
    // the work does not hold the mutex.
    if (cancel) cancel();
}

}  // namespace

LongWork::LongWork(QString what, std::function<void()> body, std::function<void()> cancel)
    : state_(std::make_shared<State>()) {
    state_->what = std::move(what);
    state_->body = std::move(body);
    state_->cancel = std::move(cancel);
    {
        std::lock_guard lock(registryMutex);
        // Registered before the thread starts, so a work that ends at once is still counted until
        // finish() erases it.
        registry().insert(state_);
    }
    try {
        // The lambda holds its own shared_ptr, so the state lives until the body ends, even when
        // the LongWork is destroyed first.
        std::thread([s = state_] {
            try {
                s->body();
            } catch (const std::exception& e) {
                qWarning().noquote() << s->what << "ended on an error:" << e.what();
            }
            s->body = nullptr;  // what the work held goes with it
            finish(s);
        }).detach();
    } catch (const std::system_error& e) {
        // No thread: the work runs here, as it would have without one.
        qWarning().noquote() << "no thread for" << state_->what << ":" << e.what();
        state_->body();
        state_->body = nullptr;
        finish(state_);
    }
}

LongWork::~LongWork() {
    {
        std::lock_guard lock(state_->mutex);
        // Nothing to do when the work has ended, or when waitResponsive() already left it.
        if (state_->done || state_->left) return;
    }
    stop();
    // Past the bound, the running work is left; its thread keeps the state alive.
    if (!wait(stopBoundMs())) leave(*state_);
}

const QString& LongWork::what() const {
    return state_->what;
}

bool LongWork::finished() const {
    return state_->done;
}

void LongWork::stop() {
    requestStop(*state_);
}

bool LongWork::stopRequested() const {
    return state_->stopped;
}

bool LongWork::wait(int ms) const {
    std::unique_lock lock(state_->mutex);
    // The predicate covers spurious wakeups and a finish that came before the wait began.
    return state_->ended.wait_for(lock, std::chrono::milliseconds(ms), [&] { return bool(state_->done); });
}

bool LongWork::waitResponsive() {
    if (!finished()) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(25);
        // The loop polls every 25 ms, because finish() runs on the work's thread and sends nothing
        // to this loop.
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finished()) {
                loop.quit();
                return;
            }
            // A work asked to stop has the bound to do so; past it, it is left running.
            std::lock_guard lock(state_->mutex);
            // For example, a stop requested at t=0 ends the loop on the first poll after 5000 ms.
            if (state_->stopped && std::chrono::steady_clock::now() - state_->stoppedAt >
                                       std::chrono::milliseconds(stopBoundMs()))
                loop.quit();
        });
        poll.start();
        loop.exec();  // returns at once, or early, when the program is asked to end
    }
    if (finished()) return true;
    // Does nothing more when a stop was already requested; otherwise it records stoppedAt now, so
    // waited is close to 0.
    stop();
    std::chrono::steady_clock::duration waited{};
    {
        std::lock_guard lock(state_->mutex);
        waited = std::chrono::steady_clock::now() - state_->stoppedAt;
    }
    // The rest of the bound since the stop request. A stop 3000 ms ago leaves 2000 ms. Past the
    // bound the value is clamped to 0, so wait only checks once.
    const auto left = std::chrono::milliseconds(stopBoundMs()) -
                      std::chrono::duration_cast<std::chrono::milliseconds>(waited);
    if (wait(int(std::max<int64_t>(0, left.count())))) return true;
    leave(*state_);
    return false;
}

int LongWork::stopBoundMs() {
    return 5000;
}

int LongWork::unfinishedWork() {
    std::lock_guard lock(registryMutex);
    return int(registry().size());
}

void LongWork::stopAll() {
    std::vector<std::shared_ptr<State>> running;
    {
        std::lock_guard lock(registryMutex);
        // Copied under the registry lock and stopped without it, since a cancel may end a work
        // whose finish() takes that lock.
        running.assign(registry().begin(), registry().end());
    }
    for (const auto& s : running) requestStop(*s);
}

void exitWithin(int seconds, int status) {
    static std::atomic<bool> armed{false};
    // Only the first call arms the watch; later calls return at once.
    if (armed.exchange(true)) return;
    try {
        std::thread([seconds, status] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            std::fprintf(stderr, "the program did not end within %d s of the request to end; ending it now\n",
                         seconds);
            // Flushes every C stream, because _exit skips the flushing that exit would do.
            std::fflush(nullptr);
            ::_exit(status);
        }).detach();
    } catch (const std::system_error& e) {
        qWarning() << "no watch over the end of the program:" << e.what();
    }
}

bool stopBeforeClosing(LongWork* work, bool& closeWhenStopped) {
    if (!work) return false;
    closeWhenStopped = true;
    work->stop();
    return true;
}

}  // namespace platform
