#include "ui/buthreadtimer.h"

#include <QDebug>
#include <QPointer>
#include <chrono>

TBUThreadTimerclass::TBUThreadTimerclass(TBUThreadTimer& owner) : owner_(owner) {}

TBUThreadTimerclass::~TBUThreadTimerclass() {
    terminateAndWait();
}

void TBUThreadTimerclass::setDelay(int ms) {
    std::lock_guard lk(m_);
    delay_ = ms;
}

void TBUThreadTimerclass::setActive(bool on) {
    {
        std::lock_guard lk(m_);
        active_ = on;
    }
    cv_.notify_all();
}

void TBUThreadTimerclass::terminateAndWait() {
    {
        std::lock_guard lk(m_);
        stop_ = true;
    }
    cv_.notify_all();
    if (isRunning()) wait();
}

void TBUThreadTimerclass::tickDone() {
    {
        std::lock_guard lk(m_);
        tickPending_ = false;
    }
    cv_.notify_all();
}

void TBUThreadTimerclass::run() {
    std::unique_lock lk(m_);
    while (!stop_) {
        // Sleep: the deadline stands even while paused, so the first tick
        // after a pause may come early, as a suspended sleep would.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(delay_, 0));
        cv_.wait_until(lk, deadline, [this] { return stop_; });
        if (stop_) break;
        cv_.wait(lk, [this] { return stop_ || active_; });
        if (stop_) break;
        // Hand the tick to the user-interface thread and wait until it is done.
        tickPending_ = true;
        lk.unlock();
        QMetaObject::invokeMethod(
            &owner_, [o = &owner_] { o->deliverTick(); }, Qt::QueuedConnection);
        lk.lock();
        cv_.wait(lk, [this] { return stop_ || !tickPending_; });
    }
}

// ---------------------------------------------------------------------------

TBUThreadTimer::TBUThreadTimer(QObject* parent) : QObject(parent) {
    worker_ = new TBUThreadTimerclass(*this);
    worker_->setObjectName(QStringLiteral("TBUThreadTimerclass"));
    worker_->setDelay(delay_);
}

TBUThreadTimer::~TBUThreadTimer() {
    worker_->terminateAndWait();
    delete worker_;
    worker_ = nullptr;
}

void TBUThreadTimer::setActive(bool on) {
    if (on == active_) return;
    active_ = on;
    worker_->setActive(on);
    if (on && !worker_->isRunning() && !worker_->isFinished()) worker_->start();
}

void TBUThreadTimer::setDelay(int ms) {
    delay_ = ms;
    worker_->setDelay(ms);
}

void TBUThreadTimer::deliverTick() {
    ++ticks_;
    QPointer<TBUThreadTimer> alive(this);
    if (active_ && onTimer_) {
        const Handler h = onTimer_;  // the handler may replace itself
        try {
            h(this);
        } catch (const std::exception& e) {
            qWarning() << "timer handler failed:" << e.what();
        }
    }
    // A handler that destroyed the timer has already stopped the worker.
    if (alive && worker_) worker_->tickDone();
}
