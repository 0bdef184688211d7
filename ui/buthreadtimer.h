#pragma once
// A timer whose waiting happens on a worker thread and whose ticks run on the
// user-interface thread, one at a time: the worker sleeps Delay, hands the
// tick over, and waits until the handler has finished before it sleeps
// again, so a handler that takes long (or opens a window) is never entered
// twice.
//
// The worker pauses and ends cooperatively: switching Active off holds it at
// its next step; destroying the timer wakes and joins it, and a tick still on
// its way is dropped.

#include <QObject>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class TBUThreadTimer;

// The worker thread of a TBUThreadTimer.
class TBUThreadTimerclass : public QThread {
    Q_OBJECT
public:
    explicit TBUThreadTimerclass(TBUThreadTimer& owner);
    ~TBUThreadTimerclass() override;

    void setDelay(int ms);
    void setActive(bool on);
    // Ends the loop and waits for the thread.
    void terminateAndWait();
    // Called on the user-interface thread when a tick has been handled.
    void tickDone();

protected:
    void run() override;

private:
    TBUThreadTimer& owner_;
    std::mutex m_;
    std::condition_variable cv_;
    int delay_ = 100;
    bool active_ = false;
    bool stop_ = false;
    bool tickPending_ = false;
};

class TBUThreadTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE setActive)
    Q_PROPERTY(int Delay READ Delay WRITE setDelay)
public:
    using Handler = std::function<void(QObject* sender)>;

    explicit TBUThreadTimer(QObject* parent = nullptr);
    ~TBUThreadTimer() override;

    // Whether ticks are delivered (default false). The first tick comes
    // Delay after the first activation; a pause does not restart the
    // current sleep.
    bool Active() const { return active_; }
    void setActive(bool on);
    // Milliseconds between ticks (default 100), from the next sleep on.
    int Delay() const { return delay_; }
    void setDelay(int ms);
    // Runs on the user-interface thread at each tick; the sender is the timer.
    const Handler& OnTimer() const { return onTimer_; }
    void setOnTimer(Handler h) { onTimer_ = std::move(h); }

    // Ticks delivered so far (handled or not).
    int tickCount() const { return ticks_; }

private:
    friend class TBUThreadTimerclass;
    void deliverTick();

    TBUThreadTimerclass* worker_ = nullptr;
    bool active_ = false;
    int delay_ = 100;
    Handler onTimer_;
    int ticks_ = 0;
};
