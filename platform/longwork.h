#pragma once
// Work that can take long or wait on the outside (a typed statement, a database service, a file
// transfer) runs on a thread of its own, so that the screen's thread goes on painting and
// taking taps while it runs.
//
// A window starts the work and waits for it with waitResponsive(): a local event loop that
// ends when the work ends. The window shows that it is working and offers a way to stop it;
// stop() sets the flag the work polls and calls the work's own cancel (the engine's cancel of
// a statement, the end of a service's wait), from the screen's thread. A request to end the
// program (SIGTERM, SIGINT) ends every event loop: the waiting window then stops the work and
// waits for it within a bound, so the program always goes on to its end.
//
// What the work touches belongs to the work alone while it runs (its own database attachment,
// its own copies of the values it needs), held by the function itself: a work that does not
// end within the bound is left to finish on its own thread, and nothing it uses goes away
// under it. The program then ends without waiting for it (see unfinishedWork()).

#include <QString>
#include <functional>
#include <memory>

namespace platform {

class LongWork {
public:
    // `body` runs on a new thread at once; `cancel`, when given, is called by stop() on the
    // caller's thread while the body may still run, and must be safe for that.
    LongWork(QString what, std::function<void()> body, std::function<void()> cancel = {});
    // A work still running is stopped and waited for up to stopBound(); past it, it is left
    // to finish on its own.
    ~LongWork();
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    const QString& what() const;
    bool finished() const;
    // Asks the work to stop; calling it again does nothing more.
    void stop();
    bool stopRequested() const;

    // Waits for the end, blocking, at most `ms` milliseconds; true when it ended.
    bool wait(int ms) const;

    // Runs a local event loop until the work ends: the window stays live meanwhile. A work
    // asked to stop is waited for up to stopBoundMs() from the request; when the loop ends for
    // another reason (the program is asked to end), the work is stopped and waited for the
    // same. True when the work ended, false when it was left running.
    bool waitResponsive();

    // How long a stopped work is waited for before it is left running.
    static int stopBoundMs();

    // How many works are running now, left ones included. The program ends without waiting for
    // them when this is not 0 at its end (their threads may sit in a call that never returns).
    static int unfinishedWork();
    // Stops every running work (a request to end the program).
    static void stopAll();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// A window asked to close while its `work` runs: the work is asked to stop and
// `closeWhenStopped` is set, so that the window closes once it has stopped; true then. False
// when nothing runs (`work` is null) and the window may close now.
bool stopBeforeClosing(LongWork* work, bool& closeWhenStopped);

// Ends the process with `status` when it has not ended by itself `seconds` from now (a request
// to end the program that something keeps from finishing). Logs why before it does.
void exitWithin(int seconds, int status);

}  // namespace platform
