/*
 * Turns SIGTERM and SIGINT into the Qt signal requested() through a pipe. A detached watcher
 * thread takes the signals with sigwait(), and a process handler catches them in threads that do
 * not block them; both write the signal's number as one byte. A socket notifier on the read end
 * then calls readPipe() on the event loop. install() opens the pipe, creates the notifier, starts
 * the watcher and sets the handlers in that order, skipping each step already done, so calling it
 * again only resets the handlers.
 */
#include "platform/quitsignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#include <QDebug>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

namespace platform {

namespace {

int pipeFds[2] = {-1, -1};
std::atomic<bool> watching{false};

sigset_t quitSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

void notify(int signal) {
    // errno is restored because the handler may run between a call of the interrupted code and
    // that code's check of errno.
    const int saved = errno;
    const char byte = char(signal);
    // A full pipe already holds a request.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

extern "C" void onQuitSignal(int signal) {
    notify(signal);
}

bool openPipe() {
    if (pipeFds[0] >= 0) return true;
    return ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0;
}

bool startWatcher() {
    // exchange() lets only the first caller start the thread; it is reset on failure so a later
    // install() tries again.
    if (watching.exchange(true)) return true;
    try {
        std::thread([] {
            const sigset_t set = quitSet();
            // sigwait() only takes signals that are blocked in the calling thread, so the watcher
            // blocks them itself.
            pthread_sigmask(SIG_BLOCK, &set, nullptr);
            for (;;) {
                int signal = 0;
                if (sigwait(&set, &signal) == 0) notify(signal);
            }
        }).detach();
    } catch (const std::system_error& e) {
        watching = false;
        qWarning() << "no watcher thread for the quit signals:" << e.what();
        return false;
    }
    return true;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {}

QuitSignals::~QuitSignals() = default;

void QuitSignals::blockInThisThread() {
    const sigset_t set = quitSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool QuitSignals::install() {
    if (!openPipe()) {
        qWarning() << "no pipe for the quit signals:" << std::strerror(errno);
        return false;
    }
    if (!notifier_) {
        notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    }
    if (!startWatcher()) return false;
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT}) {
        if (::sigaction(signal, &sa, nullptr) != 0) {
            qWarning() << "cannot handle signal" << signal << ":" << std::strerror(errno);
            return false;
        }
    }
    installed_ = true;
    return true;
}

void QuitSignals::readPipe() {
    char bytes[16];
    const ssize_t n = ::read(pipeFds[0], bytes, sizeof bytes);
    // Requests that pile up before the notifier fires are read together, up to 16 at a time, and
    // only the last one's signal is emitted.
    if (n <= 0) return;
    emit requested(int(bytes[n - 1]));
}

}  // namespace platform
