/*
 * Starts a private Xvfb server as a child process when asked, and sends taps and keys either
 * through it with xdotool or, on other platforms, through Qt Test. serverPid is the state the
 * functions share: useOwnXServerWhenAsked sets it, onXServer reads it, and stopServer clears it,
 * called both at exit and from fail. useOwnXServerWhenAsked must run before the QApplication is
 * made, since it sets DISPLAY and QT_QPA_PLATFORM.
 */
#include "xserver.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <QtTest>
#include <cstdio>
#include <cstdlib>

namespace {

// -1 while no server was started.
pid_t serverPid = -1;

void stopServer() {
    // Calling it again does nothing; the wait after SIGTERM means the server has ended before the
    // process goes on.
    if (serverPid <= 0) return;
    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);
    serverPid = -1;
}

// Stops any server first, then ends the process with exit code 2.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "X server for the test: %s\n", what);
    stopServer();
    std::exit(2);
}

}  // namespace

void useOwnXServerWhenAsked() {
    if (qEnvironmentVariableIsEmpty("TILL_TEST_X_SERVER")) return;
    // Xvfb picks a free display itself and writes its number to the pipe.
    int fds[2];
    // Xvfb receives the write end through -displayfd and writes its display number to it.
    if (pipe(fds) != 0) fail("no pipe");
    serverPid = fork();
    if (serverPid < 0) fail("cannot fork");
    if (serverPid == 0) {
        close(fds[0]);
        // The server goes with the test, also when the test is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const QByteArray fd = QByteArray::number(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24", "-nolisten",
               "tcp", "-noreset", static_cast<char*>(nullptr));
        std::fprintf(stderr, "Xvfb cannot be started (is the package xvfb installed?)\n");
        // _exit skips the atexit handlers and the stdio buffers copied from the parent, which
        // belong to the test process.
        _exit(127);
    }
    // Once the parent closes its write end, only Xvfb holds one, so read returns end of file if
    // Xvfb ends before writing.
    close(fds[1]);
    // Registered after the fork, so the child never carries it.
    std::atexit(stopServer);
    QByteArray number;
    // The number is read byte by byte up to the newline, each byte waiting at most 20 s: "1\n"
    // gives DISPLAY ":1".
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) fail("Xvfb gave no display within 20 s");
        char c = 0;
        if (read(fds[0], &c, 1) != 1) fail("Xvfb ended before it gave its display (is xvfb installed?)");
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    qputenv("DISPLAY", ":" + number);
    qputenv("QT_QPA_PLATFORM", "xcb");
}

bool onXServer() {
    // Also true when QT_QPA_PLATFORM was set to xcb from outside, without a server started here.
    return serverPid > 0 || qgetenv("QT_QPA_PLATFORM").startsWith("xcb");
}

namespace {

// xdotool gets 5 s to start and 10 s to finish; a failure only warns and returns false.
bool xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForStarted(5000)) {
        qWarning("xdotool cannot be started (is the package xdotool installed?)");
        return false;
    }
    if (!p.waitForFinished(10000) || p.exitCode() != 0) {
        qWarning("xdotool %s failed: %s", qPrintable(args.join(u' ')), p.readAllStandardError().constData());
        return false;
    }
    // The server's events reach the program.
    QTest::qWait(150);
    return true;
}

QString keyName(Qt::Key key) {
    // Digits map to "0" to "9", F1 to F12 to "F1" to "F12" (Key_F5 gives "F5"); any other key
    // gives an empty name, for which realKey returns false.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return QString(QChar('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    if (key == Qt::Key_Escape) return QStringLiteral("Escape");
    if (key == Qt::Key_Return) return QStringLiteral("Return");
    return {};
}

}  // namespace

bool realTap(QWidget* widget, QPoint pos) {
    if (!widget) return false;
    // A null point is (0,0), so a tap asked for at the widget's top-left corner lands on its
    // centre instead.
    if (pos.isNull()) pos = widget->rect().center();
    if (onXServer()) {
        // xdotool takes screen coordinates; --sync waits until the pointer has moved before
        // clicking.
        const QPoint at = widget->mapToGlobal(pos);
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                        QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    }
    QWidget* window = widget->window();
    if (!window->windowHandle()) return false;
    // The click goes to the top-level window's QWindow at the widget's point in window
    // coordinates, so it is routed as a click from the window system would be.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, pos));
    QCoreApplication::processEvents();
    return true;
}

bool realKey(Qt::Key key) {
    if (onXServer()) {
        const QString name = keyName(key);
        return !name.isEmpty() && xdotool({QStringLiteral("key"), name});
    }
    // The key goes to the window that has the focus; without one nothing is typed and the result
    // is false.
    QWindow* window = QGuiApplication::focusWindow();
    if (!window) return false;
    QTest::keyClick(window, key);
    QCoreApplication::processEvents();
    return true;
}
