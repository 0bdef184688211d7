#pragma once
// SIGTERM and SIGINT as a request to end the program, handled on the event
// loop like the Exit command instead of inside a signal handler.
//
// The program blocks both signals first thing in main(), so that every
// thread started later (the database engine's among them) has them blocked
// too; a watcher thread takes them with sigwait() and writes the signal's
// number to a pipe, and a QSocketNotifier on the pipe emits requested() on
// the thread that created the object. No system call of the engine or of
// the event loop is then interrupted by the signal, and the handlers that
// the embedded Firebird engine installs for both signals at the first
// attach of the process (they shut its connections down and leave the
// program running) never run. For threads that do not block them, a
// handler that writes to the same pipe replaces the engine's: install() is
// called after each attach and may be called again.

#include <QObject>

class QSocketNotifier;

namespace platform {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;  // later signals are taken and dropped

    // Blocks SIGTERM and SIGINT in the calling thread and so in every
    // thread it starts afterwards. Call at the start of main().
    static void blockInThisThread();

    // Starts the watcher (once) and installs the handlers. False when the
    // pipe, the watcher or a handler could not be set up.
    bool install();
    bool installed() const { return installed_; }

signals:
    void requested(int signal);

private:
    void readPipe();
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};

}  // namespace platform
